// The three small value tests the item and totals code of orders and supplies asks at every turn.
#pragma once

#include "platform/rt/types.h"
#include "platform/rt/value.h"
#include "platform/rt/value_access.h"

namespace vab::util {

// Neither NIL nor empty (EMPTY()).
inline bool given(const rt::Value& v) { return !v.isNil() && !rt::isEmpty(v); }
using rt::num;
// Two numbers or two texts that are equal; any other pair (NIL with NIL too) is not.
inline bool sameValue(const rt::Value& a, const rt::Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  return false;
}

}  // namespace vab::util
