// The difference line of a corrective invoice in layout 2: after every pair of lines (the line
// of the invoice corrected, then its corrected line) the sums of the pair's quantity, net value,
// VAT and gross value under the columns of the line values. The item block keeps the pair sums
// and calls it by name (kDiff2Stage) at the start of every further pair and after the last line.
#pragma once

#include <array>

#include "platform/rt/value.h"

namespace vab::sales {

// KULONB2IR(aKulonb, lSuru, lKerekFt, lUtolso): "Különbözet:" and the sums {quantity, net, VAT,
// gross} on the next row; the dense columns with `dense`; the VAT without its trailing decimal
// zeros for a home-currency document; after the last pair (`last`) the row below is left empty.
// The quantity is printed as its STR text, so it keeps the decimals it was summed with.
void KULONB2IR(const std::array<rt::Value, 4>& sums, bool dense, bool homeCurrency, bool last);

}  // namespace vab::sales
