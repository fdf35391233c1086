// The incoming-supply item list: the lines of goods received by line and header criteria, each
// with its value in the document's currency and in forints; on the item-list pass loop.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

void BSZT_LST();
rt::Value BSZT_LST2();
// Quantity times purchase unit price of the current supply line times `rate`, rounded to one
// decimal, as a 12-character text with two decimals.
std::string BSZERT(double rate);

}  // namespace vab::doclists
