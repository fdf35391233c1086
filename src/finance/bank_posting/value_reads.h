// How the bank routines read a value of a form array or a record: a number (0 for none), a text
// ("" for none).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::bank::reads {

inline double num(const rt::Value& v) { return v.numberOr(0); }
inline std::string text(const rt::Value& v) { return v.stringOr(""); }

}  // namespace vab::finance::bank::reads
