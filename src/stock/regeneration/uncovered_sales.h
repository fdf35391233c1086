// The list of sales that the purchase batches could not cover during a regeneration: written line
// by line into "KSZLHIBA.TXT" in the data directory, then offered to the clerk to view or print.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// HIBADOK(nQty): with an uncovered quantity above 0.01 (either sign), writes the current sales
// line of the current work area (heading first, when the file is new); without a number, or 0,
// closes the file.
void HIBADOK(const rt::Value& quantity = {});
// HIBAIR(): asks to view or print the list when it holds lines; printing deletes it.
void HIBAIR();
// The list's full path in the task's data directory.
std::string uncoveredListPath();

}  // namespace vab::stock
