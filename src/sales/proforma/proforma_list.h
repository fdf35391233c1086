// Pro-forma invoices of customer orders: the print of one order in the installation's layout
// (with a PDF copy in layout 2 where the installation keeps one) and the order list they are
// printed from, with envelopes for the payer.
#pragma once

#include "platform/rt/value.h"

namespace vab::proforma {

// ESZAMLANY(order, unused): prints the pro-forma of the order (the type of RRENDSZAM) through
// ESZ2NYOM when SMsznytip is 1, else ESZNYOM; without an order it opens the order list. An
// order that is not there gets the no-data message. The installation with PDF copies (LVOZOVE)
// writes a layout-2 copy of an order paid by transfer ("AT…") through PdfSzla. `rendfej` is
// left selected, on the order, with the index order of the caller's work area.
void ESZAMLANY(const rt::Value& order = {}, const rt::Value& unused = {});

// ESZAMLALST: the order headers from the lowest number; Enter prints the row's pro-forma, F5
// an envelope for the payer (field 7). F5 and F7 are free again when the list closes.
void ESZAMLALST();

}  // namespace vab::proforma
