// Folding the turnover up to a date into the opening stock of every stock record.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// KESZLHALM: every record whose opening date is before the day after `upTo` gets the stock at
// the end of `upTo` as its opening stock (quantity from the movement summaries, which start
// from the record's own opening figures), that day as its opening date and no turnover;
// duplicate keys are removed. False when it did not run.
bool KESZLHALM(const rt::Date& upTo);
// The menu entry: asks the date and a confirmation.
void KESZLHALMM();

}  // namespace vab::stock
