// A supplier offer turned into a supplier order, or an order into an offer: the header browse
// of either kind with F7, and the conversion, which stores the new document whole under a new
// number and opens its header form. The source stays as it was.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// The header browse: Enter opens the header form in mode nKod (default 4), F7 converts the row.
// lAj true browses offers.
void SRENDFLST1(const rt::Value& nKod, const rt::Value& lAj);
// Converts the document `number` on which the current header table stands: lAj true makes an
// order from the offer, false an offer from the order.
void SAJTOREND(const rt::Value& number, const rt::Value& lAj);

}  // namespace vab::purchase::supplier_orders
