// Numbers of new document headers from the per-year counters, the two short message titles, and
// the open quantities of an article in supplier and customer orders.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::lookup {

// Gives element nElem of the form's values aGet the next number of the current table's counter
// for the year of dDate, in the form (text or number, width) of field nField. Only mode 1 (new
// record) numbers; lReserve advances the counter, else the number is provisional. A reserved
// number that a header already carries is passed over. False only when the user cancelled a
// reservation: the element is then left empty.
bool SZLASZGEN(const rt::Value& nJel, const rt::Value& aGet, const rt::Value& nElem, const rt::Value& nField,
               const rt::Value& dDate, const rt::Value& nRow = {}, const rt::Value& nCol = {},
               const rt::Value& lReserve = {});

// The error title (1) or the no-data notice (2) in the current language; "" otherwise.
std::string HMG(int n);

// The quantity of an article ordered and not yet delivered, over the supplier order lines
// (SUMSREND) and the customer order lines (SUMREND). The caller's work area stays as it was.
double SUMSREND(const rt::Value& article);
double SUMREND(const rt::Value& article);

}  // namespace vab::lookup
