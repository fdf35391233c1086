// The network cache switch of the start-up. The lifetimes of the file-information, not-found
// and directory caches of a network share are, on Linux, options of the share's mount
// (actimeo=0), not registry values: nothing is written here, and with the report flag the box
// says so.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The report the box shows ("" when none is shown).
std::string SMB2ELL(const rt::Value& reportFlag = {});

}  // namespace vab
