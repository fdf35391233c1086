// The cost estimate: a customer order ("Költségvetés") or offer ("Költségvetési ajánlat") printed
// with its items priced by multiplier and grouped by cost centre, for installations that keep
// the "KOLTSEGV.TXT" marker. Hungarian only; a delivery note when the clerk pressed F4.
//
// While it prints, the routines it calls read its PRIVATE K_ROW, K_POS, lPrinter, cVezer,
// lSzallito and the print engine's oPrint, oWin, oLapTxt.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// KTGVPRN(number, lAj): asks the three print options and prints the estimate of the order (or
// offer) `number` of the current work area, which is the header table of its kind; the work area,
// its order and record come back. Esc on the options prints nothing.
void KTGVPRN(const rt::Value& number, const rt::Value& offer);

}  // namespace vab::sales::order_print
