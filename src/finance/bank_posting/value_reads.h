// How the bank routines read a value of a form array or a record: a number (0 for none), a text
// ("" for none), element n of an array (1-based, NIL outside it), a yes answer ("I", "J" or "Y"
// first, as the message box gives it).
#pragma once

#include <cstddef>
#include <string>

#include "platform/rt/value.h"

namespace vab::finance::bank::reads {

inline double num(const rt::Value& v) { return v.numberOr(0); }
inline std::string text(const rt::Value& v) { return v.stringOr(""); }

inline rt::Value item(const rt::Value& a, size_t n) {
  if (!a.isArray() || n < 1 || n > a.asArray()->size()) return {};
  return a.asArray()->at(n);
}

inline bool yes(const rt::Value& answer) {
  const std::string a = answer.stringOr("");
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

}  // namespace vab::finance::bank::reads
