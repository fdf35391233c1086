// The delivery deadline of a customer order and the month-end working days of the order intake.
// Two calendars: the deadline counts Monday to Friday corrected by the exceptional days of the
// UNNEP table; the month routines skip weekends and the public holidays and never read UNNEP.
#pragma once

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales::order_intake {

// The deadline `due` of a date counted from `start`, moved one day earlier for every working
// exceptional day and one day later for every holiday from `start` on, up to the deadline as
// moved so far. `unnep` stands in the exceptional-days table in date order; deleted records are
// ignored.
rt::Date moveByExceptionalDays(table::WorkArea& unnep, rt::Date start, rt::Date due);

// Five working days after `start`, corrected by UNNEP. With `write` not empty the deadline goes
// into entry field 8 of the current form and the answer is true; else the answer is the date.
rt::Value SZALLHATGEN(const rt::Value& start, const rt::Value& write = {});
// The last working day of the date's month.
rt::Date HOUTMUNKANAP(rt::Date d);
// The first working day of the month after the date's.
rt::Date KOVHOELSOMNAP(rt::Date d);

}  // namespace vab::sales::order_intake
