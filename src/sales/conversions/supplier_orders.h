// Supplier orders from the open items of customer orders that name a supplier: the items are
// gathered by supplier, the clerk picks the suppliers (and may leave items out), and each chosen
// supplier gets one new supplier order. Each customer item is taken under its record lock and
// its reference read again, so an item another station ordered meanwhile is left out and named:
// an item is never ordered twice. A supplier order is written as one unit (header, lines, then
// the references in the customer items), so one cut short is finished at the next start.
#pragma once

#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::sales {

// REND_SREND(): the menu function.
void REND_SREND();
// RTETLIST(nRow, aSzallito, aRendFej, lHetBont): the gathered items of supplier row nRow, for
// leaving items out; an item left out stays out for the rest of the run.
void RTETLIST(const rt::Value& nRow, const rt::Value& aSzallito, const rt::Value& aRendFej, const rt::Value& lHetBont);
// RENDBEIR(nArea, aItem, nNumber, nItem, nWidth): the supplier-order reference into the customer
// item {order, item, ...}, under its record lock; an item that is not found, is held elsewhere
// or already names another supplier order keeps what it has.
void RENDBEIR(const rt::Value& area, const rt::Value& item, const rt::Value& number, const rt::Value& itemNo, const rt::Value& width);
// SRENDMOD(nRow, aRendFej): the supplier order of the review row in its header form.
void SRENDMOD(const rt::Value& nRow, const rt::Value& aRendFej);

namespace supplier_orders_detail {
// The gathering over the customer-order items of area `w` (walked from the top in its current
// order): aSzallito, one row {supplier code, item count, quantity sum, {items}} per supplier in
// order of first appearance; `weekPos` the week field (0: none); with `progress` the walk runs
// under its progress window ("Szállítói rendelések összeállítása").
rt::Value gather(table::WorkArea* w, int weekPos, bool fofado, bool progress);
}  // namespace supplier_orders_detail

}  // namespace vab::sales
