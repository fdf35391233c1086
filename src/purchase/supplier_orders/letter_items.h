// The item rows of the supplier order letter: one block per item of the order in item order
// (compressed rows, the FOFADO layout or the normal layout), its note lines, and its net value,
// VAT code and VAT amount added to the letter's VAT groups.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

struct SupplierLetter;

// Prints the items of order `number` from the current item (the item table selected and
// positioned on the order's first item); items of quantity 0 and deleted ones are skipped.
void printItems(SupplierLetter& l, const rt::Value& number);

}  // namespace vab::purchase::supplier_orders
