// The sales item lists: the lines of the invoices (or of the delivery notes) by criteria on the
// line, its header, the header's customer and the line's article, sorted as the clerk chooses,
// in a browse with the quantity and forint totals; Enter views the document. Repeated until Esc
// in the criteria window.
#pragma once

#include "platform/rt/value.h"

namespace vab::doclists {

// The criteria window of the invoice lines (left open for the caller to close) and what the
// pass needs of it: {criteria rows (empty after Esc), query fields, sum columns, browse
// columns, title + criteria text}.
rt::Value SZLAT_LST2();
// The same over the delivery-note lines.
rt::Value SZALLT_LST2();

// The lists. `settlement` not NIL: the last browse column is the settlement unit price and the
// line's value at that price is shown and totalled.
void SZLAT_LST(const rt::Value& settlement = {});
void SZALLT_LST(const rt::Value& settlement = {});

// The line's value at its settlement price: settlement price × quantity rounded to whole forints
// when the unit price is above 0, else 0.
double settlementValue(double settlementPrice, double quantity, double unitPrice);

}  // namespace vab::doclists
