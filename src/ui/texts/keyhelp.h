// Key-help lines: one-letter action codes turned into "caption:key" pieces in the current
// language. Code "F" is the standard title of message boxes.
#pragma once

#include <string>
#include <string_view>

namespace vab {

std::string WMG(std::string_view codes);
// WMG with every ":" spaced as " : ".
std::string WMG_S(std::string_view codes);

}  // namespace vab
