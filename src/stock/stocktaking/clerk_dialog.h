// The questions, messages and key texts the stock-taking runs share.
#pragma once

#include <string>

#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::stock::count::dialog {

// Only "I" (Igen) counts as yes.
inline bool yes(const std::string& answer) { return rt::upper(answer) == "I"; }
using vab::ask;
using vab::say;
// A code or number as text: numbers without decimals, texts trimmed.
inline std::string trimmed(const rt::Value& v) {
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 0);
  return std::string(rt::alltrim(v.stringOr("")));
}

}  // namespace vab::stock::count::dialog
