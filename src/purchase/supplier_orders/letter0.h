// The supplier order letter in the fixed-pitch layout: the firm's letterhead, a title, the
// supplier, the order details in Hungarian, German or English, the item table (letter0_items),
// the remark, place and date and the closing text; on a character printer (redirected into the
// file or port "PRRENDAJ.TXT" names) or on the graphic print object.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SLEVELPH0(number, lHun, lAj): prints the order (request for quotation with lAj) `number`,
// sought in the header table of its kind, which is the current work area as a list leaves it.
// Without a number the order is picked from the header list first (Esc: nothing printed); lHun
// not given is Hungarian. The caller's work area, its order and record come back.
void SLEVELPH0(const rt::Value& number, const rt::Value& hungarian, const rt::Value& request);

}  // namespace vab::purchase::supplier_orders
