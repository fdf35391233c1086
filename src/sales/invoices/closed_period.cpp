#include "sales/invoices/closed_period.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

void refuse() { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Lezárt időszak !")}); }

bool beginsWith(const Value& v, const char* prefix) {
  return v.isString() && v.asString().rfind(prefix, 0) == 0;
}

// A journal period that closes the day: first day <= date <= last day, its state not "H...".
bool closedByJournal(const rt::Date& date) {
  const Value naplo = rt::publics::get("naplo");
  if (!TableDesc::isDescriptor(naplo) || !DBSELECT(naplo, Value(false), Value(1))) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    const Value first = wa->fieldGet(1), last = wa->fieldGet(2);
    if (!first.isDate() || !last.isDate()) continue;
    if (first.asDate() <= date && date <= last.asDate() && !beginsWith(wa->fieldGet(4), "H")) return true;
  }
  return false;
}

// A number as the hand-over log compares it: its text without leading blanks.
std::string numberText(const Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return std::string(rt::ltrim(rt::str(v.asNumber(), 10, v.decimals())));
  return {};
}

// The number after the last one handed over. Text numbers follow the numbering eras of the
// branches: two numbers of one era compare as texts, and a number of the old era ("9...")
// never passes a newer one. Numeric numbers compare as numbers.
bool afterHandOver(const Value& number, const Value& last, bool direct) {
  if (number.isNumeric() || direct) {
    if (number.isNumeric() && last.isNumeric()) return number.asNumber() > last.asNumber();
    if (number.isNumeric()) return number.asNumber() > rt::val(numberText(last)).value;
    return numberText(number) > numberText(last);
  }
  const std::string n = numberText(number);
  const std::string c = numberText(last);
  const char n0 = n.empty() ? ' ' : n[0];
  const char c0 = c.empty() ? ' ' : c[0];
  const bool bothOld = n0 == '9' && std::string(rt::left(c, 2)) >= "98";
  const bool bothNew = (n0 == '1' || n0 == '2') && (c0 == '1' || c0 == '2');
  if (bothOld || bothNew) return n > c;
  return n0 != '9' && std::string(rt::left(n, 2)) >= "19";
}

// The hand-over tests of the branch installations; true when they refuse.
bool closedByHandOver(const rt::Date& date, const Value& number, const Value& logField, const Value& direct) {
  const Value muszak = rt::publics::get("muszak");
  if (!TableDesc::isDescriptor(muszak) || !DBSELECT(muszak, Value(false), Value(1))) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goBottom();
  const Value lastDay = util::callIfExists("UTBIZDAT");
  if (lastDay.isDate() && date <= lastDay.asDate()) return true;
  const bool noNumber = number.isNil() || rt::isEmpty(number);
  const int pos = logField.isNumeric() ? static_cast<int>(logField.asInt()) : 0;
  // A number without the log field it goes with is not compared (cash and bank link deletions).
  if (noNumber || pos < 1 || pos > wa->fieldCount()) return false;
  table::workAreas().select(wa->number());
  return !afterHandOver(number, wa->fieldGet(pos), !(direct.isNil() || rt::isEmpty(direct)));
}

}  // namespace

namespace {
bool periodOpen(const Value& date, const Value& number, const Value& logField, const Value& direct, bool show);
}

bool NAPDELL(const Value& date, const Value& number, const Value& logField, const Value& direct) {
  VAB_PROC("NAPDELL");
  return periodOpen(date, number, logField, direct, true);
}

bool dayOpen(const Value& date) { return periodOpen(date, Value(), Value(), Value(), false); }

namespace {
bool periodOpen(const Value& date, const Value& number, const Value& logField, const Value& direct, bool show) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  const rt::Date day = date.isDate() ? date.asDate() : rt::Date();
  bool ok = true;
  if (!FILEPATH("NAPLO.DBF").empty()) {
    if (closedByJournal(day)) {
      if (show) refuse();
      ok = false;
    }
    const bool branch = util::logicalIfExists("LRAZUN", {}, false) || util::logicalIfExists("LFEMIR", {}, false);
    if (branch && !FILEPATH("MUSZAK.DBF").empty() && closedByHandOver(day, number, logField, direct) && ok) {
      if (show) refuse();
      ok = false;
    }
  }
  areas.select(back);
  return ok;
}
}  // namespace

VAB_REGISTER(sales_closed_period) {
  rt::registerFunction("NAPDELL", [](rt::Args a) { return Value(NAPDELL(a[1], a[2], a[3], a[4])); }, 1, 4);
}

}  // namespace vab::sales
