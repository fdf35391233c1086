// The contract-terms field of the order and offer header: the header keeps up to five term
// codes in two-character places; the pick lists every term with the beginning of its text,
// marked where the field names it, and writes the marked codes back.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// How many term codes the field holds.
inline constexpr int kTermPlaces = 5;

// SZERZFELTGEN(cValue[, lWhen]): the pick, on Enter only; always true.
bool SZERZFELTGEN(const rt::Value& value);
// RKIVELEM(aArray, xValue): the value is an element of the array.
bool RKIVELEM(const rt::Value& array, const rt::Value& value);

}  // namespace vab::sales::orders
