// The carriers of a delivery week: a carrier slot given to the rows from the top of the list
// down to the current row that have none yet, all of them taken away, and the carrier key by
// which the list's second order groups the rows. The mark is written into the order header or
// the supplement itself, each under its own record lock.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "reports/evaluations/delivery_week.h"

namespace vab::evaluations {

// The mark written for carrier slot `slot` on `day`: month and day, "_T" and the slot.
std::string carrierMark(const rt::Date& day, int slot);
// UGYNOKMEZO: the slot digit and the mark of field `nMezo` of the current record (8 blanks
// without a mark).
std::string UGYNOKMEZO(int nMezo);

// SETUGYNOK (F5): the chosen slot for the rows without a carrier down to the current row.
void SETUGYNOK(const WeekRows& rows);
// UGYNOKTOROL (F6): after a yes, every row of the list loses its carrier.
void UGYNOKTOROL(const WeekRows& rows);

}  // namespace vab::evaluations
