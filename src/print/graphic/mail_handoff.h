// The hand-off of a list's spreadsheet file to the mail module.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// MAILKULD_(file, text): the mail module's answer; false (after a message) without the module.
bool MAILKULD_(const std::string& file, const rt::Value& text);
void OODLLHIBA(const std::string& name);

}  // namespace vab
