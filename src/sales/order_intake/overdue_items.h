// The overdue order items: customer-order and supplier-order items not delivered in full whose
// order's deadline has passed, each list over a work table of the selected items; and the
// supplier-order item a customer-order item is linked to. All three only read.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// KESRENDLST(): the overdue customer-order items in a browse until it is closed.
void KESRENDLST();
// KESSRENDLST(): the overdue supplier-order items.
void KESSRENDLST();
// SRTETDISP(cLink): the supplier-order item of a customer-order item's link text (supplier
// order number in its first 10 characters, the item number after), or a message.
void SRTETDISP(const rt::Value& cLink);

}  // namespace vab::sales::order_intake
