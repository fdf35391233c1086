// Small value helpers the list-generator parts share (internal to the print library).
#pragma once

#include <span>
#include <vector>

#include "platform/rt/value.h"

namespace vab::lists_detail {

// Element i (from 1) of an array value; a NIL for any other value or a position outside it.
inline const rt::Value& elem(const rt::Value& a, size_t i) {
  static const rt::Value nil;
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : nil;
}

// A method of an object value; NIL when the value is no object.
inline rt::Value call(const rt::Value& obj, const char* method, std::vector<rt::Value> args = {}) {
  if (!obj.isObject()) return {};
  return obj.asObject()->callMethod(method, rt::Args(std::span<rt::Value>(args)));
}

}  // namespace vab::lists_detail
