// The partner discount rows (PARTKEDV) one partner at a time: the list of every row, deleted ones
// included, and the record form of one partner's row.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// The list: Enter views, F3 new, F4 change, F9 delete.
void ARENGLIST();
// The row of `partnerCode` (0 or empty: a new row whose partner is typed) in mode 1-4; a partner
// without a row is offered a new one. True when a row was written or deleted.
bool ARENGKARB(const rt::Value& partnerCode, int mode);

}  // namespace vab::partners
