// The small array and text readers that business code uses on the values it is handed: none of
// them fails on a value of another type or an index out of range.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::util {

// An array of the given elements.
inline rt::Value arr(std::vector<rt::Value> v) { return rt::Value::array(std::move(v)); }
// Element n (from 1) of an array; NIL for anything else or beyond its end.
inline rt::Value item(const rt::Value& a, size_t n) {
  return a.isArray() && n >= 1 && a.asArray()->size() >= n ? a.asArray()->at(static_cast<int64_t>(n)) : rt::Value();
}
// The length of an array; 0 for anything else.
inline size_t sizeOf(const rt::Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
// A text value as it stands; "" for anything else.
inline std::string textOf(const rt::Value& v) { return v.isString() ? v.asString() : std::string(); }

}  // namespace vab::util
