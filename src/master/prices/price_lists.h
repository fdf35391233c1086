// The views of the partner price table: one partner's price list on a day, the browse of every
// entry from which price lists are opened, created and deleted, and the view of one price list.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

void PARTARLIST();
void PARTARLST();
void PARTARLST1();
// The consumer price of `net` for the article `code`: with its VAT, to one decimal; a value too
// wide for a 10-place number text gives 0.
double FOGYAR(const rt::Value& code, double net);

}  // namespace vab::prices
