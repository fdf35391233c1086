// The selective bill-of-materials list: the bill rows that meet criteria on product, component
// and quantity, in a chosen order; with argument 0 or any other value the names, the
// component's unit and stock and the product's producible quantity beside them.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::bom {

// `argCount`: how many arguments the call gave (with 2 or more the extended list has no sums).
void BEEP_LEV(const rt::Value& x, int argCount = 1);
rt::Value BEEP_LEV2(const rt::Value& x);
// The extended column set.
rt::Value beepLevColumns();

}  // namespace vab::stock::bom
