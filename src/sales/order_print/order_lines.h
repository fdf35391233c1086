// The body of an order or offer letter in the character layout: the item rows with their page
// changes, then the net total, the VAT breakdown and gross total of forint orders, and the total
// in words. A delivery note prints the items only.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// RNYOM(order number, offer flag, @page counter, language 1..4). Called with the order's header
// current in the current work area and K_ROW, K_POS and lSzallito declared by the letter; the
// item table is the task's print pair. The current work area is given back.
void RNYOM(const rt::Value& number, const rt::Value& offer, rt::Value& page, const rt::Value& language);

}  // namespace vab::sales::order_print
