// The window-manager, shell and single-instance services the system calls by name.
#pragma once

#include <string>

namespace vab {

// True when another copy of the program runs and the user does not want a second one; the
// running copy is then asked to show its window.
bool ISAPPRUNNING(const std::string& title, const std::string& programCode);

}  // namespace vab
