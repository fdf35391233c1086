#include "sales/helpers/partner_helpers.h"

#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kLastOrderField = 20;
constexpr int kCountyField = 5;

// Days of a date value; an empty date (or no date) is earlier than every date.
long long dayOf(const Value& v) { return v.isDate() && !v.asDate().empty() ? v.asDate().julian() : -1; }

// The value of form position n (the PRIVATE aGet of the running form).
Value formValue(int n) {
  const Value a = util::varValue("aGet");
  if (!a.isArray() || n < 1 || static_cast<size_t>(n) > a.asArray()->size()) return {};
  return a.asArray()->at(static_cast<size_t>(n));
}

// Whether the partner table has the field (looked at in this task's work area of it).
bool partnerHas(const char* name) {
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner)) return false;
  Value save;
  bool has = false;
  if (DBSET(partner, save))
    if (table::WorkArea* w = table::workAreas().currentArea()) has = w->fieldPos(name) > 0;
  if (save.isArray()) DBREST(save);
  return has;
}

}  // namespace

void PARTRDATKARB(const Value& code, const Value& date) {
  VAB_PROC("PARTRDATKARB");
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner)) return;
  Value save;
  if (!DBSET(partner, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  if (w && !rt::isEmpty(code) && w->seek(code) && dayOf(w->fieldGet(kLastOrderField)) < dayOf(date)) {
    if (DB_IO(partner, 4)) {
      w->fieldPut(kLastOrderField, date);
      DB_IO(partner, 7);
      DB_IO(partner, 6);
    }
  }
  DBREST(save);
}

bool VAROSELL(const Value& postcodePos) {
  VAB_PROC("VAROSELL");
  const Value field = callIfExists("XGETACTIVE");
  Value towns;
  if (!field.isObject() || !rt::findVar("helysegk", towns) || !towns.isArray()) return true;
  if (!rt::isEmpty(field.asObject()->callMethod("GetData", {}))) return true;

  // The pick list: the towns by name; the chosen row gives the town name and its postcode.
  const Value window = Value::array({Value(1), Value(1), Value(23), Value(45)});
  const Value picker = lookup::common::blockArgs(
      [towns, window](rt::Args) {
        return callIfExists("KODEDIT", {towns, Value(2), Value(false), window, Value(), Value(), Value(1), Value(), Value(2)});
      },
      "{||KODEDIT(helysegk,2,.F.,{1,1,23,45},,,1,,2)}");
  const bool chosen = util::logicalIfExists("KODELL", {towns, picker, Value(false), Value(false)}, false);
  Value postcode, county;
  {
    Value save;
    if (DBSET(towns, save))
      if (table::WorkArea* w = table::workAreas().currentArea(); w && !w->eof()) {
        postcode = w->fieldGet(1);
        county = w->fieldGet(3);
      }
    if (save.isArray()) DBREST(save, Value(true));
  }
  const Value town = field.asObject()->callMethod("GetData", {});
  if (!chosen || rt::isEmpty(town)) return true;

  // The entry's place is its instance variable, not a method.
  const Value sub = field.asObject()->getMember("Subscript");
  const int townPos = sub.isArray() && sub.asArray()->size() > 0 ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : 0;
  if (townPos <= 0) return true;
  const int target = townPos + 1;
  const bool changed = field.asObject()->callMethod("Changed", {}).logicalOr(false);
  if (!changed && !rt::isEmpty(formValue(target))) return true;

  if (partnerHas("PIRSZAM")) {
    if (postcodePos.isNumeric() && postcodePos.asNumber() > 0) callIfExists("GETSET", {postcodePos, postcode});
    return true;
  }
  callIfExists("GETSET", {Value(target), postcode});
  if (!rt::isEmpty(county) && (changed || rt::isEmpty(formValue(kCountyField))))
    callIfExists("GETSET", {Value(kCountyField), county, Value::array({util::varValue("megye"), Value(2)})});
  return true;
}

double NTAG(const Value& n) {
  if (!n.isNumeric()) return 0;
  return rt::val(rt::transform(n, "999999999999.99")).value;
}

std::string KIVK(const Value& v) { return v.isLogical() && v.asLogical() ? "I" : "N"; }

bool SZLASGAT() { return !FILEPATH("SZLASTNM.TXT").empty(); }

VAB_REGISTER(sales_partner_helpers) {
  using rt::Args;
  rt::registerFunction("PARTRDATKARB", [](Args a) { PARTRDATKARB(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("VAROSELL", [](Args a) { return Value(VAROSELL(a[1])); }, 0, 1);
  rt::registerFunction("NTAG", [](Args a) { return Value::number(NTAG(a[1])); }, 1, 1, true);
  // Index keys call it (the bank statement's "KivK(KKESZ)").
  rt::registerFunction("KIVK", [](Args a) { return Value(KIVK(a[1])); }, 1, 1, true);
  rt::registerFunction("SZLASGAT", [](Args) { return Value(SZLASGAT()); }, 0, 0);
}

}  // namespace vab::sales
