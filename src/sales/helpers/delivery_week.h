// Delivery weeks of customer orders: a week number as a date, a date's day number within its
// year and back, and a changed week carried over to the delivery note and invoice made from the
// order.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// Day 7 × week − 2 of the delivery year (DAYOFYEAR1's reverse direction). Week 53 runs past the
// year's end into January of the next year.
rt::Value HETTODAT(const rt::Value& week);

// With an empty flag: the date's day number in its year (1 to 366; 0 for an empty date). With a
// flag: the day number as a date of the delivery year (today's year; in November and December a
// day number below 100 is in the next year); a day number past the year's end rolls into the
// next year, one of 0 or less gives NIL.
rt::Value DAYOFYEAR1(const rt::Value& value, const rt::Value& reverse = {});

// The order header's delivery week (the active entry) written into the delivery note or invoice
// made from the current order, and from such a delivery note on into its invoice. Always true.
bool ZASETHET();

}  // namespace vab::sales
