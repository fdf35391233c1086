// The invoiced value of customer-order items: the value of the invoices that refer to an order,
// shared out among the order's items and kept in whole forints in the items' "Kiszámlázott"
// field, which the order items carry in the installations of the RIGEP switch.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::purchase::supplies {

// The field of the invoiced value in the order-item table open in `items` (RTKISZAML, numeric),
// 0 when this installation's order items have none.
int invoicedValueField(table::WorkArea& items);

// The invoiced value of an order shared out among its items by their net values, in whole
// forints: an item with a value takes what remains up to its value, an item of value 0 the
// remainder over the number of items; what remains after the last goes to the first, and the
// rounding to forints too, so the shares add up to the rounded invoiced value.
std::vector<double> invoicedShares(double invoiced, const std::vector<double>& netValues);

// SZLAERTGY(order number, invoice-header area, invoice-item area): the value of every invoice
// item of the invoices of the order, at the invoice's exchange rate rounded to forints per item.
// The headers in their order by order number, the items by invoice number; the selected work
// area is selected again.
double SZLAERTGY(const rt::Value& order, int headerArea, int itemArea);

// RTSZERTSET(): the job over every order. The number of order items written; -1 when it could not
// run (the reason was shown, nothing was written).
int RTSZERTSET();

}  // namespace vab::purchase::supplies
