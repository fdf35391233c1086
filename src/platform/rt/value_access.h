// The accessors the business code reads dynamic values with: a value as text or as a number
// (anything else reads as "" or 0), and an array's element by its 1-based index (NIL for a value
// that is no array or an index outside it).
#pragma once

#include <cstddef>
#include <string>

#include "platform/rt/value.h"

namespace vab::rt {

inline std::string text(const Value& v) { return v.stringOr(""); }
inline double num(const Value& v) { return v.numberOr(0); }
// A negative index given as int reads as a very large one: NIL as well.
inline Value at(const Value& a, size_t n) {
  if (!a.isArray() || n < 1 || n > a.asArray()->size()) return {};
  return a.asArray()->items[n - 1];
}

}  // namespace vab::rt
