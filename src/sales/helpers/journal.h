// The journal of closed periods: closing the books up to a day, the last closed day, the list.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The last day of the last journal record that is not deleted; an empty date without one. The
// caller's work area, record, order and deleted-records setting stay as they were.
rt::Date NAPLUTDAT();
// Closes the books up to a day the user gives: after the last closed day, not after today.
void NAPLZAR();
// The journal records in a browse.
void NAPLO_LST();

}  // namespace vab::sales
