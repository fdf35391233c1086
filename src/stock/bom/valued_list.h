// The valued bill of one product: per component its stock, the quantity it allows, its unit
// price and value, the product's rolled-up cost under the value column; F5 breaks a
// sub-assembly down into a nested list of the same kind.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::bom {

// nSzam the product; `producible` the quantity shown in the title; nSzor the units of this
// product in one unit of the product at the top of the nested lists (1 for the top list). NIL,
// or false when the bill table cannot be selected.
rt::Value BEEPA_LST(const rt::Value& nSzam, const rt::Value& producible, const rt::Value& nSzor);

}  // namespace vab::stock::bom
