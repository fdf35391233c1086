#include "sales/helpers/delivery_week.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

// Days before the first of each month in a year of 365 days.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr int kWeekField = 27;

table::WorkArea* current() { return table::workAreas().currentArea(); }

// Writes the week into field 27 of the header numbered `number` in `desc` (order 1), under a
// record lock held for this write only. The number of the header's invoice (field 9, first ten
// characters) when asked for and filled.
std::string writeWeek(const Value& desc, const Value& number, const Value& week, bool wantInvoice) {
  std::string invoice;
  Value save;
  if (!desc.isArray() || !DBSET(desc, save, Value(1))) {
    if (!save.isNil()) DBREST(save);
    return invoice;
  }
  table::WorkArea* w = current();
  if (w && w->seek(number, false) && w->fieldCount() >= kWeekField) {
    if (DB_IO(desc, DBIO_RLOCK)) {
      w->fieldPut(kWeekField, week);
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
    }
    if (wantInvoice && w->fieldCount() >= 9) {
      const Value f9 = w->fieldGet(9);
      const std::string text = f9.stringOr("");
      if (!rt::isEmpty(f9)) invoice = std::string(rt::left(text, 10));
    }
  }
  DBREST(save);
  return invoice;
}

}  // namespace

Value DAYOFYEAR1(const Value& value, const Value& reverse) {
  if (rt::isEmpty(reverse)) {
    if (!value.isDate() || value.asDate().empty()) return Value(0);
    const rt::Date d = value.asDate();
    const int leap = d.year() % 4 == 0 && d.month() > 2 ? 1 : 0;
    return Value(kMonthStart[d.month() - 1] + d.day() + leap);
  }
  const int n = static_cast<int>(value.numberOr(0));
  if (n <= 0) return Value();
  const rt::Date today = rt::clock::today();
  int year = today.year();
  if (today.month() > 10 && n < 100) ++year;
  // Counting from the first of January gives the month table's date for every real day of the
  // year, and a real date in January of the next year for a day number past its end.
  return Value(rt::Date::fromYmd(year, 1, 1) + (n - 1));
}

Value HETTODAT(const Value& week) {
  return DAYOFYEAR1(Value(7 * static_cast<int>(week.numberOr(0)) - 2), Value(true));
}

bool ZASETHET() {
  table::WorkArea* w = current();
  if (!w || w->fieldCount() < 37) return true;
  const std::string kind = w->fieldGet(36).stringOr("");
  const Value number = w->fieldGet(37);
  const Value week = util::callIfExists("GETVAR");
  if (rt::isEmpty(number)) return true;
  const bool note = kind.rfind("SL", 0) == 0;
  const Value desc = util::varValue(note ? "szallfej" : "szlafej");
  const std::string invoice = writeWeek(desc, number, week, note);
  if (!invoice.empty()) writeWeek(util::varValue("szlafej"), Value(invoice), week, false);
  return true;
}

VAB_REGISTER(sales_delivery_week) {
  rt::registerFunction("HETTODAT", [](rt::Args a) { return HETTODAT(a[1]); }, 1, 1);
  rt::registerFunction("DAYOFYEAR1", [](rt::Args a) { return DAYOFYEAR1(a[1], a[2]); }, 1, 2);
  rt::registerFunction("ZASETHET", [](rt::Args) { return Value(ZASETHET()); }, 0, 0);
}

}  // namespace vab::sales
