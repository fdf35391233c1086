// Trace and log files named by the time of day: prefix + hhmmss + ".LOG", or ".001" to ".999"
// when that name is taken, so two of the same second keep both.
#pragma once

#include <string>
#include <string_view>

namespace vab::util {

// Creates the file new in `dir`; returns its descriptor (-1 when no name could be created)
// and its path.
int createTimedFile(const std::string& dir, std::string_view prefix, std::string& path);

}  // namespace vab::util
