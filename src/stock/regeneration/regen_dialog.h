// The start dialog of the stock and book-value regeneration: the start date and, optionally, the
// one article the run is limited to; and the check that keeps the start date out of a closed
// period.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// ADATBE(@dDatTol, @nCikkszam, dDatMin): the form; the key that ended it, 27 (cancelled) or 3
// (confirmed). The start date always starts empty; the article keeps what the caller gave.
int ADATBE(rt::Value& dDatTol, rt::Value& nCikkszam, const rt::Value& dDatMin);

// ZARELL(date, dDatMin): whether the date may start a regeneration: later than the end of the last
// closed period, unless "ARREGZAR.TXT" lies in the data directory; shows the refusal.
bool ZARELL(const rt::Value& date, const rt::Value& dDatMin);

}  // namespace vab::stock
