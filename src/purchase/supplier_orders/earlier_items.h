// The items of the supplier's earlier orders not yet fully delivered, printed after the closing
// text of a supplier order letter on a page of their own, grouped by order.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SRTETNYOM(@page, language, request, item number width, language letter, row budget, local):
// the header table of the letter selected and on the printed order. The local-currency flag is
// taken and not used.
void SRTETNYOM(rt::Value& page, int language, bool request, int posWidth, const std::string& letter, double rows,
               bool local);

}  // namespace vab::purchase::supplier_orders
