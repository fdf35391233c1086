// Raising or lowering the four sale prices of every article of an article list by one
// percentage.
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// ARKORR(nWork): nWork is the list's work table, or the current area when the list shows the
// article table itself. Articles another workstation holds are left as they are and counted.
void ARKORR(const rt::Value& work);

// One price corrected by k percent: multiplied or divided by (100 + k) / 100, to one decimal.
double correctedPrice(double price, double percent, bool multiply);

}  // namespace vab::articles
