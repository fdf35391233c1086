// Small value helpers the report runners share (internal to the print library).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value.h"
#include "print/job/list_helpers.h"

namespace vab::report::detail {

// Element i (from 1) of an array value; NIL for any other value or a position outside it.
inline rt::Value elem(const rt::Value& a, int64_t i) {
  if (!a.isArray() || i < 1 || i > static_cast<int64_t>(a.asArray()->size())) return {};
  return a.asArray()->at(i);
}
inline rt::Value elementOf(const rt::Value& a, size_t i) {
  if (!a.isArray() || i < 1 || i > a.asArray()->size()) return {};
  return a.asArray()->at(static_cast<int64_t>(i));
}

// The number of elements of an array value, 0 for any other value.
inline int64_t sizeOf(const rt::Value& a) { return a.isArray() ? static_cast<int64_t>(a.asArray()->size()) : 0; }

// Characters (not bytes) of a text.
inline int len(std::string_view s) { return static_cast<int>(rt::utf8Length(s)); }

inline bool isSet(const rt::Value& v) { return !v.isNil() && !rt::isEmpty(v); }

inline double num(const rt::Value& v, double def = 0) { return v.isNumeric() ? v.asNumber() : def; }

// Same type and exactly equal; arrays and blocks only when they are the same one.
inline bool sameValue(const rt::Value& a, const rt::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isArray()) return a.asArray() == b.asArray();
  if (a.isBlock()) return a.asBlock() == b.asBlock();
  return rt::valuesEqual(a, b, true);
}

// Whether a column spec is one of the summed columns.
inline bool isSumColumn(const rt::Value& spec, const rt::Value& aSum) {
  if (!aSum.isArray()) return false;
  for (const rt::Value& s : aSum.asArray()->items)
    if (s.type() == spec.type() && FLDEGYEZIK(s, spec)) return true;
  return false;
}

// A routine called by name with arguments the callee may change (by reference); NIL when
// nothing of that name is registered.
inline rt::Value byName(std::string_view name, std::vector<rt::Value>& args) {
  const rt::FunctionInfo* f = rt::findFunction(name);
  if (!f) return {};
  return f->fn(rt::Args(std::span<rt::Value>(args)));
}

// Upper case of the ASCII letters only (names, codes).
inline std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace vab::report::detail
