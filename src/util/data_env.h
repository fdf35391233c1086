// The data environment choice: archived years lie in sub-directories of the data directory named
// "A" and the year (A2018). MENU0 lets the user put one of them in front of the data path list,
// or go back to the current data, and shows the choice in the main window's title. The switch is
// program-wide; a function window already running keeps the list it started with.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The chosen row's text ("2018 év", "Aktuális adatok"), "" without archives or without a choice.
std::string MENU0();
// The path list of the current data as it was before any switch; NIL before MENU0 first ran.
rt::Value GETSAVPATH();

// Forgets the saved path list (tests).
void resetSavedPath();

}  // namespace vab
