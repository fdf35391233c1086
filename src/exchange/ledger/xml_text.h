// The text form of XML hand-over files.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::ledger {

// Text to UTF-8 for XML: the letters of the code-page pair list as they are, the five XML
// characters escaped, characters XML 1.0 cannot hold left out; with `drop`, also every other
// character above code 122.
std::string TO_WIN2M(std::string_view text, bool drop);

}  // namespace vab::ledger
