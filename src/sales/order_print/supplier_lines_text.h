// The item table of the supplier order letter in the character layout: the rows of one order
// under the letter's header block, and the table heading that begins a new page with its number
// when the table runs over. Hungarian or German; the columns follow the installation (the firm
// name beginning with "GU" prints unit prices, "TEB" delivery weeks).
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// SRNYOM(order number, lHun, @page): the heading and the items of the order from the task's
// letter item table, quantities 0 left out; "A rendeléstételek nem találhatók !" when the order
// has none. The caller's work area comes back.
void SRNYOM(const rt::Value& number, const rt::Value& hungarian, rt::Value& page);

// STETFEJLEC(lHun, @page): raises the page counter; from the second call on it ends the page,
// begins the next one and prints its number; then the two heading rows between double rules.
void STETFEJLEC(const rt::Value& hungarian, rt::Value& page);

}  // namespace vab::sales::order_print
