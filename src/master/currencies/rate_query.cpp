// The rate query under the three rate models, and the fill of a form's rate field.
#include "master/currencies/rate_query.h"

#include "db/access/access.h"
#include "master/currencies/bank_lookup.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/files_paths.h"
#include "util/workarea_save.h"

namespace vab::currencies {

using rt::Value;

namespace {

double unitOrOne(double u) { return u == 0 ? 1 : u; }

// Model 0: the dictionary's currency list, one rate per currency; trusted only when its file was
// written today (an installation rule: the list is refreshed every working day).
double listRate(const std::string& code) {
  const std::string file = FILEPATH("DEVIZA.DBF");
  if (file.empty() || FILEDATE(file) != rt::clock::today()) return 0;
  const Value deviza = rt::publics::get("deviza");
  if (!TableDesc::isDescriptor(deviza) || code.empty()) return 0;
  const Value fields = lookup::KODKIF(deviza, Value(code), Value::array({Value(3), Value(4)}), Value(false));
  if (!fields.isArray() || fields.asArray()->size() < 2) return 0;
  const double unit = unitOrOne(fields.asArray()->at(1).numberOr(0));
  return rt::money::quotient(fields.asArray()->at(2).numberOr(0), unit, 5);
}

// Model 1: the rate of the latest date on or before `date`; of one date, the record added last.
// Every record of the currency is looked at, whatever order they were added in.
double datedRate(const std::string& code, rt::Date date, bool buy) {
  if (code.empty()) return 0;
  CurrentAreaBack back;
  const Value deviza = rt::publics::get("deviza");
  if (!TableDesc::isDescriptor(deviza) || !DBSELECT(deviza, Value(false), Value(kDevKod))) return 0;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !w->seek(Value(code), std::nullopt, true)) return 0;
  const bool withUnit = w->fieldCount() > 4;
  const int dateCol = w->fieldPos("DEVDAT");
  double result = 0;
  rt::Date best;
  bool have = false;
  // From the last added backwards: of equal dates the first met (the last added) stays.
  for (; !w->bof() && w->fieldGet(1).stringOr("") == code; w->skip(-1)) {
    const Value dv = dateCol > 0 ? w->fieldGet(dateCol) : Value();
    const rt::Date d = dv.isDate() ? dv.asDate() : rt::Date();
    if (d > date || (have && d <= best)) continue;
    double r = w->fieldGet(buy ? 3 : 4).numberOr(0);
    if (withUnit) r /= unitOrOne(w->fieldGet(2).numberOr(0));
    result = r;
    best = d;
    have = true;
  }
  return result;
}

}  // namespace

Value DEVARF(const Value& code, const Value& date, const Value& buyArg, const Value& bank) {
  DeletedHidden hidden;
  const std::string c = code.stringOr("");
  const rt::Date d = date.isDate() ? date.asDate() : rt::Date();
  bool buy = buyArg.logicalOr(false);
  switch (DEVTIP()) {
    case 1:
      // Column 3 holds the middle rate then, for either question.
      if (util::varValue("lKozepArf").logicalOr(false)) buy = true;
      return Value::number(datedRate(c, d, buy));
    case 2:
      return ARFVISZFL(code, bank, date, Value(buy ? "V" : "E"), Value(true), Value(true), Value(true));
    default:
      return Value::number(listRate(c));
  }
}

bool DEVARFSET(const Value& ratePos, const Value& code, const Value& date, const Value& buy, const Value& bank,
               const Value& bankPos) {
  Value aGet;
  if (!ratePos.isNumeric() || !rt::findVar("aGet", aGet) || !aGet.isArray()) return true;
  rt::Array& a = *aGet.asArray();
  const int64_t pos = ratePos.asInt();
  if (pos < 1 || pos > static_cast<int64_t>(a.size())) return true;
  // A rate already there is kept, and nothing is asked for it.
  if (!rt::isEmpty(a.at(pos))) return true;
  Value rate = DEVARF(code, date, buy, bank);
  if (rate.isArray()) rate = rate.asArray()->size() >= 1 ? rate.asArray()->at(1) : Value(0);
  const Value value = Value::number(rt::roundHalfAway(rate.numberOr(0), 5), 5);
  a.at(pos) = value;
  // Shown in the form's field, the explanation beside it blanked.
  entry::GETSET(ratePos, value);
  if (bankPos.isNumeric() && !rt::isEmpty(bank)) {
    const int64_t bp = bankPos.asInt();
    if (bp >= 1 && bp <= static_cast<int64_t>(a.size())) a.at(bp) = bank;
  }
  return true;
}

VAB_REGISTER(master_rate_query) {
  rt::registerFunction("DEVARF", [](rt::Args a) { return DEVARF(a[1], a[2], a[3], a[4]); }, 0, 4);
  rt::registerFunction(
      "DEVARFSET", [](rt::Args a) { return Value(DEVARFSET(a[1], a[2], a[3], a[4], a[5], a[6])); }, 0, 6);
}

}  // namespace vab::currencies
