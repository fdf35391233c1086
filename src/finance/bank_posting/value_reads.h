// How the bank routines read a value of a form array or a record: a number (0 for none), a text
// ("" for none), element n of an array (1-based, NIL outside it), a yes answer ("I", "J" or "Y"
// first, as the message box gives it).
#pragma once

#include <cstddef>
#include <string>

#include "platform/rt/value.h"
#include "platform/rt/value_access.h"
#include "ui/dialog_words.h"

namespace vab::finance::bank::reads {

using rt::num;
using rt::text;

inline rt::Value item(const rt::Value& a, size_t n) {
  if (!a.isArray() || n < 1 || n > a.asArray()->size()) return {};
  return a.asArray()->at(n);
}

using vab::yes;

}  // namespace vab::finance::bank::reads
