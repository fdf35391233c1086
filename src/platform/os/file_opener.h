// Opening a file with the desktop's handler, from an argument vector.
#pragma once

#include <string>
#include <vector>

namespace vab::os {

// The argument vector that opens a file: the opener ("xdg-open", or the program named by the
// setting VAB_FILE_OPENER) and the file.
std::vector<std::string> openFileCommand(const std::string& path);
// Runs it and waits for the opener; empty on success, else a message naming the file.
std::string openFileWithDesktop(const std::string& path);

// The desktop's handler of a URL scheme ("skype"), as `xdg-mime query default
// x-scheme-handler/SCHEME` names it; "" when there is none or the query cannot run.
std::string schemeHandler(const std::string& scheme);

}  // namespace vab::os
