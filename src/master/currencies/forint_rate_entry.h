// Rate model 1: the forint rates of one day entered by one user at a time in the work copy
// DEVIZAW (DEVFELV, with its row form ARFREKEDIT) and written back into DEVIZA; the rates of a
// day, of the nearest earlier day, or all of them listed (DEVLIST).
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

void DEVFELV(const rt::Value& dDat);
void ARFREKEDIT();
// A date or NIL (every rate by date).
void DEVLIST(const rt::Value& dDat);

}  // namespace vab::currencies
