// Element n (1-based) of an array value, NIL outside it or for a value that is no array: the
// cash voucher routines read their form array and their callers' hand-overs through it.
#pragma once

#include <cstddef>

#include "platform/rt/value.h"

namespace vab::finance::cash::detail {

inline rt::Value at(const rt::Value& a, int n) {
  if (!a.isArray() || n < 1 || static_cast<size_t>(n) > a.asArray()->size()) return {};
  return a.asArray()->at(static_cast<size_t>(n));
}

}  // namespace vab::finance::cash::detail
