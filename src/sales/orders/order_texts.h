// The small services of the order forms: the texts of the order and offer header forms, the
// order-number part of the item key, the greater-than-zero check of an item field, and the
// check that an order still has room for another item (the item number has two places).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::orders {

// The text of a one-character code in the language of R_Nyelv; "" for an unknown code.
std::string R_WMG(const rt::Value& code);
// A number right-aligned in `width` (its own width without one); any other value unchanged.
rt::Value TO_STR(const rt::Value& value, const rt::Value& width = {});
// True when the value is above zero.
bool ME1ELL(const rt::Value& value);

// The highest item number an order can hold: the key and the item field have two places.
inline constexpr int kMaxItemNumber = 99;
// True when `item` fits an order's items; otherwise says so and answers false, so that the item
// is never written (a key of three digits would be cut to another item's key).
bool RTETSZELL(const rt::Value& item);

}  // namespace vab::sales::orders
