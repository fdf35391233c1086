// Pro-forma invoices of the firm's own supplier orders: the list of the orders ("Saját
// megrendelések") and the form of one order addressed to its partner, in German (Enter) or in
// Hungarian (F4). The item part is proforma_lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// PROFNYOM(): the list of the supplier orders, on the newest; ends when it is left.
void PROFNYOM();

// PROFORM(number, german): the pro-forma invoice of order `number`, the German form when
// `german` is true. An order that is not there (deleted at another station too) is named in a
// message and nothing is printed; a foreign partner's currency question left with Esc prints
// nothing either. The header table's record comes back.
void PROFORM(const rt::Value& number, const rt::Value& german);

}  // namespace vab::purchase::supplier_orders
