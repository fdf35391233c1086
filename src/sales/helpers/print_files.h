// Saved print files: the list of the ".PRN" files and their viewer, the pause between printed
// invoice copies and the print row of the copy label.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// Lists the ".PRN" files of the data directory; F4 opens the one in the current row.
void PRNVIEW();
// Opens a print file: with the program named on the first line of "VIEWER.TXT", started from
// the argument vector [program, file] (never a command line), else with the desktop's opener.
// A program that does not start, or may not, is named in a message.
void PRNALLVIEW(const rt::Value& cFile);
// The argument vector PRNALLVIEW starts for a file. "VIEWER.TXT" lies in the shared data
// directory: it may name only a known viewer ("wpview") of the program folder; any other name
// or a path gives an empty vector, *why naming it.
std::vector<std::string> viewerCommand(const std::string& file, std::string* why = nullptr);
// Waits the seconds "SZP_WAIT.TXT" holds (above 0), cut short by a key.
void SZPLDWAIT();
// The print row of the copy label from "SZP_SOR.TXT"; 0 without it.
double SZPLDSOR();

}  // namespace vab::sales
