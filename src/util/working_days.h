// Working days: Monday to Friday count, Saturday and Sunday are the weekend. Holidays and extra
// working days are not known here; the due-date callers correct by the exceptional-days table.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// ISWKEND(d): Saturday or Sunday. The empty date is no weekend day.
bool ISWKEND(rt::Date d);
// WEEKDAYS(d, n): the date n working days after d (before it for a negative n); 0 gives d itself,
// also on a weekend. A weekend start moves to the Monday (or the Friday), which counts as the first
// working day. The empty date stays empty.
rt::Date WEEKDAYS(rt::Date d, int64_t n);
// INWKDAYS(a, b): the working days from a to b, both included; -1 when a is after b.
int64_t INWKDAYS(rt::Date a, rt::Date b);

}  // namespace vab
