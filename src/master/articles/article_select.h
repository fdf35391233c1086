// The article list drawn by criteria: selection, stock list, price list and the price lists
// that change prices.
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// Criteria window, sort order, then a browse of the matching articles, again and again until the
// criteria window is left. `nListTip`: NIL the list column set AgtorLstSp; 1 stock columns with
// totals and marks; 2 the price list with gross prices; 3 sale prices, 4 settlement price, both
// picked up and written on F3/F4; 5 sale prices with the mass correction on F4; any other value
// the table's own fields. `withOrders` (called with two arguments) adds the open order columns.
void AGTOR_LEV(const rt::Value& nListTip = {}, bool withOrders = false);

}  // namespace vab::articles
