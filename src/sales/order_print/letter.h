// The order letter in the character layout: one customer order (an order confirmation, or a
// delivery note when the clerk pressed F4) or one offer, placed by row and column on a grid of
// fixed-width characters, on a character printer or on the simple graphic output of the print
// engine. The LSULAVA installation prints the graphic layout instead (letter_graphic.h).
//
// While a letter prints, the routines it calls read its PRIVATE K_ROW, K_POS, lPrinter, cVezer,
// lSzallito and the print engine's oPrint, oWin, oLapTxt.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// LEVELP(nRendSzam, lAj): prints the order (or offer) `number` of the current work area, which is
// the header table of its kind in its first order; the work area, its order and record come back.
void LEVELP(const rt::Value& number, const rt::Value& offer);

}  // namespace vab::sales::order_print
