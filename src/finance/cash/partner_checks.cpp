#include "db/access/access.h"
#include "finance/cash/partner_checks.h"
#include "finance/cash/value_at.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

using detail::at;
Value pub(const char* name) { return rt::publics::get(name); }
using rt::text;

// The active entry field of the form and whether the user changed its contents.
bool activeField(bool& changed) {
  const Value get = entry::XGETACTIVE();
  changed = false;
  if (!get.isObject()) return false;
  changed = get.asObject()->getMember("Changed").logicalOr(false);
  return true;
}

}  // namespace

bool PPPARTKI(const Value& aGet, const Value& code, bool flag, bool fieldActive, bool fieldChanged) {
  if (!fieldActive || code.numberOr(0) == 0) return true;
  const Value name = at(aGet, kPartnerName);
  if (!rt::isEmpty(name) && !(flag && fieldChanged)) return true;
  const Value found = lookup::KODKIF(pub("partner"), code, Value(2), Value(false));
  const size_t width = name.isString() && !name.asString().empty() ? rt::utf8Length(name.asString()) : 30;
  const Value v(rt::padr(text(found), width));
  aGetPut(aGet, kPartnerName, v);
  entry::GETSET(Value(kPartnerName), v, Value(true));
  return true;
}

bool PPPARTELL(const Value& aGet, const Value& code, const ItemLayout& l) {
  if (!util::varValue("lFelad").logicalOr(false) || !rt::isEmpty(code)) return true;
  const Value chart = pub("foksz");
  for (int r = 1; r <= l.rows; ++r) {
    const Value account = at(aGet, l.rowStart(r) + kRowAccount);
    if (rt::alltrim(text(account)).empty()) break;
    if (!TableDesc::isDescriptor(chart)) continue;
    const Value category = lookup::KODKIF(chart, account, Value(4), Value(false));
    const double c = category.isString() ? rt::val(category.asString()).value : category.numberOr(0);
    if (c == 3) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Folyószámla karton esetén a partnerkód megadása kötelező !")});
      return false;
    }
  }
  return true;
}

bool V_SZEMN(const Value& aGet, const std::string& role, int element) {
  const Value persons = pub("szemely");
  if (!util::callOrSay("KODELLEDIT", {persons, Value(), Value(true), Value(true)}, "A személyek ellenőrzése (KODELLEDIT)")
           .logicalOr(false))
    return false;
  const Value code = at(aGet, element);
  if (rt::isEmpty(code)) return true;
  const std::string rights = text(lookup::KODKIF(persons, code, Value(3), Value(false)));
  return !role.empty() && rights.find(role) != std::string::npos;
}

std::string PADOSZAM(const Value& code) {
  if (rt::isEmpty(code)) return "";
  const Value d = pub("partner");
  Value save;
  if (!TableDesc::isDescriptor(d) || !DBSET(d, save, Value(1))) return "";
  std::string out;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const int pos = w->fieldPos("PADO");
    if (pos > 0 && w->seek(code, false) && !w->eof()) {
      const Value tax = w->fieldGet(pos);
      if (!rt::isEmpty(tax)) out = "(Adószám:" + DATATOSTR(tax) + ")";
    }
  }
  DBREST(save);
  return out;
}

VAB_REGISTER(finance_cash_partner_checks) {
  rt::registerFunction("PPPARTKI", [](rt::Args a) {
    bool changed = false;
    const bool active = activeField(changed);
    return Value(PPPARTKI(util::varValue("aGet"), a[1], !rt::isEmpty(a[2]) && a[2].logicalOr(true), active, changed));
  }, 0, 2);
  rt::registerFunction("PPPARTELL", [](rt::Args a) { return Value(PPPARTELL(util::varValue("aGet"), a[1], windowLayout())); }, 0, 1);
  rt::registerFunction("V_SZEMN", [](rt::Args a) {
    return Value(V_SZEMN(util::varValue("aGet"), a[1].stringOr(""), static_cast<int>(a[2].numberOr(0))));
  }, 2, 2);
  rt::registerFunction("PADOSZAM", [](rt::Args a) { return Value(PADOSZAM(a[1])); }, 0, 1);
}

}  // namespace vab::finance::cash
