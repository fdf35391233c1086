// The items of one supplier order or request for quotation: the line-item browse under the
// header form with its columns and footer totals, the item form with its computed entries, the
// keys and their help line. Rows are written by the browse's item editor; a new order starts
// with its first, empty row, which is removed again when the browse ends with it still empty.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SRTETKARB's parameters, by position (the third is not read).
struct SupplierItemsArgs {
  rt::Value nRendSzam;  // 1: the order or request number
  int nJel = 4;         // 2: 1 new, 2 change, 3 delete, 4 view
  bool lAj = false;     // 4: a request for quotation
};

// The record of the order's first item when the order has items, the mode is 2 to 4 and the
// browse ended with a yes letter (in delete mode: the deletion confirmed); otherwise 0.
int SRTETKARB(const SupplierItemsArgs& args);

// The display block of an article column: field `nMezo` of the row's article.
rt::Value AGKIFBLK(const rt::Value& nMezo);

// Puts the article's foreign-currency purchase price into the current item's unit price when
// `n` is above 0 (true); false when nothing was written.
bool ME3ELL(const rt::Value& n);

}  // namespace vab::purchase::supplier_orders
