// The browse of supplier order or request-for-quotation headers (SRENDFEJLST) and its menu
// function (SRENDFEJMOD): every row action opens the header form or prints the letter.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SRENDFEJLST(nKod, lAj): nKod 2 modify, 3 delete, 4 view (NIL); runs until Esc.
void SRENDFEJLST(const rt::Value& nKod, const rt::Value& lAj);
// SRENDFEJMOD(nKod, lAj): the menu function of the browse.
void SRENDFEJMOD(const rt::Value& nKod, const rt::Value& lAj);
// The same list to pick from: Enter picks the row and gives its order number, Esc gives NIL.
// The header table of the kind stays selected.
rt::Value pickSupplierOrder(const rt::Value& lAj);

}  // namespace vab::purchase::supplier_orders
