// A sale beyond the stock during the regeneration's replay, covered by posting later receipts of
// the same article into the same warehouse at once; and the forint purchase price of a supply
// line.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// BEFTAR(): the unit purchase price of the current supply line in forints (the header, alias
// BSZFEJ, on the line's supply): unchanged in forints, else times the rate, rounded to 2 places.
double BEFTAR();

// BEKERES(work, bsztet, forg, missing, agtor, print, stockBefore, bszfej[, warehouse]): posts the
// later receipt rows of the sale's article into its warehouse until `missing` is covered, lowering
// what the replay still posts of them. Work area and record as before.
void BEKERES(int work, int bsztet, int forg, double missing, int agtor, bool print, const rt::Value& stockBefore, int bszfej,
             double warehouse = 0);

}  // namespace vab::stock
