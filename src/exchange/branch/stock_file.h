// The stock list file of the branch transfer: the stock of every warehouse and article as a
// table file, renamed from ".DBF" to ".TXT" once it is complete.
#pragma once

#include <string>

namespace vab::branch {

// Writes `base` + ".DBF" (base relative to the data directory, or a full path) with one record
// per warehouse and article that has stock, then moves it to `base` + ".TXT" when no file of that
// name is there. False with a message when the list could not be written whole.
bool RAKTOV(const std::string& base);

}  // namespace vab::branch
