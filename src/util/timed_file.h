// Trace and log files named by the time of day: prefix + hhmmss + ".LOG", or ".001" to ".999"
// when that name is taken, so two of the same second keep both.
#pragma once

#include <string>
#include <string_view>

namespace vab::util {

// Creates the file new in the work directory, never wherever the process happens to stand;
// returns its descriptor (-1 when no name could be created, or the work directory cannot be
// had) and its path. While it works a runtime error only means "no file": the task's error
// block is set aside so that it never reaches the handler from here.
int createTimedWorkFile(std::string_view prefix, std::string& path);

}  // namespace vab::util
