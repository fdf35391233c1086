// A list of rows written to a text file: one line per row, each value as DATATOSTR gives it
// followed by a tab, the line ended by CR LF. The lists beside the online invoice files (the
// amount differences of an invoice) are written this way.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// RSARRAYSAV: writes `rows` (an array of arrays) to `file` (resolved against the task's data
// directory) anew, whole or not at all; false when it could not be written.
bool RSARRAYSAV(const rt::Value& rows, const std::string& file);
// The text that RSARRAYSAV writes.
std::string rowsFileText(const rt::Value& rows);

}  // namespace vab
