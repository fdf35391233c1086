#include "sales/order_intake/calendar.h"

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/order_link.h"
#include "ui/entry/field_access.h"
#include "util/holidays.h"
#include "util/working_days.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Date;
using rt::Value;

namespace {

bool offDay(Date d) {
  const int dow = d.dow();
  return dow == 1 || dow == 7 || SPECUNNEP(d);
}

int monthLength(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

}  // namespace

Date moveByExceptionalDays(table::WorkArea& unnep, Date start, Date due) {
  unnep.seek(Value(start), true);
  // The stop test reads the deadline as moved so far: a day a holiday brings into range counts.
  for (; !unnep.eof() && !due.empty(); unnep.skip()) {
    const Value day = unnep.fieldGet(1);
    if (day.isDate() && day.asDate() > due) break;
    if (unnep.deleted()) continue;
    due = unnep.fieldGet(2).logicalOr(false) ? due - 1 : due + 1;
  }
  return due;
}

Value SZALLHATGEN(const Value& start, const Value& write) {
  VAB_PROC("SZALLHATGEN");
  const Date from = start.isDate() ? start.asDate() : Date();
  Date due = WEEKDAYS(from, 5);
  const Value unnep = doc::descriptor("UNNEP");
  if (!unnep.isNil()) {
    Value save;
    if (DBSET(unnep, save, Value(1))) {
      if (table::WorkArea* w = table::workAreas().currentArea()) due = moveByExceptionalDays(*w, from, due);
    }
    DBREST(save);
  }
  if (rt::isEmpty(write)) return Value(due);
  entry::GETSET(Value(8), Value(due));
  return Value(true);
}

Date HOUTMUNKANAP(Date d) {
  if (d.empty()) return d;
  Date last = Date::fromYmd(d.year(), d.month(), monthLength(d.year(), d.month()));
  // A year whose 29 February the calendar lacks (1900, 2100) takes the 28th.
  if (last.empty()) last = Date::fromYmd(d.year(), d.month(), 28);
  while (!last.empty() && offDay(last)) last = last - 1;
  return last;
}

Date KOVHOELSOMNAP(Date d) {
  if (d.empty()) return d;
  Date first = d.month() == 12 ? Date::fromYmd(d.year() + 1, 1, 1) : Date::fromYmd(d.year(), d.month() + 1, 1);
  while (!first.empty() && offDay(first)) first = first + 1;
  return first;
}

VAB_REGISTER(sales_order_intake_calendar) {
  using rt::Args;
  auto date = [](const Value& v) { return v.isDate() ? v.asDate() : Date(); };
  rt::registerFunction("SZALLHATGEN", [](Args a) { return SZALLHATGEN(a[1], a[2]); }, 1, 2);
  rt::registerFunction("HOUTMUNKANAP", [date](Args a) { return Value(HOUTMUNKANAP(date(a[1]))); }, 1, 1, true);
  rt::registerFunction("KOVHOELSOMNAP", [date](Args a) { return Value(KOVHOELSOMNAP(date(a[1]))); }, 1, 1, true);
}

}  // namespace vab::sales::order_intake
