// The work-in-progress list: the customer-order items the order-item report shows, one job each
// (order number, date, subject, deadline, quantity, unit, forint price and value, customer, the
// person in charge, the invoiced value), with the ordered and the invoiced totals. Graphic
// printing through the print job, text printing through the printer device.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// The two heading lines of the list's columns.
extern const char* const kJobColumns;
extern const char* const kJobColumns2;

// LUZRENDPR(selection area, order-header descriptor): the items of the selection's work table in
// its order (its first field the item's record), or the whole order-item table when the area is
// empty, 0 or 1. The caller's item and work-table row stay where they were.
void LUZRENDPR(const rt::Value& selection, const rt::Value& headers);
// LUZRENDFEJ(page, column line): the heading of a page (1: the first).
void LUZRENDFEJ(const rt::Value& page, const rt::Value& columnLine);

}  // namespace vab::purchase::supplies
