// The firm's own orders to its suppliers in the order printing: the print list "Saját
// megrendelések" that hands an order to the graphic supplier letter, and the supplier order
// letter in the character layout (Hungarian or German), on a character printer, a port or a
// file named in "PRRENDAJ.TXT", or on the graphic output in a fixed-pitch font.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// SVISSZNYOM(lAj): the browse of the supplier order headers, newest last. Enter and F4 print
// the graphic letter (SLEVELPH by name, lAj handed on), F5 shows the order, F6 sets the print
// position, F7 exports the order where the export routine exists. The task's letter tables are
// the supplier-order ones; the work area and the hot keys come back.
void SVISSZNYOM(const rt::Value& offer);

// SLEVELP(order number, lHun): prints the order sought in the current work area (the supplier
// order header table, in its current order); "Nincs ilyen rendelésszám !" when it is not there
// or deleted. The work area, its order and record come back.
void SLEVELP(const rt::Value& number, const rt::Value& hungarian);

}  // namespace vab::sales::order_print
