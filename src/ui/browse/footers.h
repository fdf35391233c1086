// Column headings split into two lines, and the footer sums of a browse refreshed where their
// columns are shown.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// The heading's first line; with `at` > 0 (the separator's position, 1-based) `second` gets the
// text after the separator and `width` the longer line's length, else the whole heading's.
std::string BRFEJSPLIT(const std::string& heading, int at, std::string* second = nullptr, int* width = nullptr);
// Each entry {display column, block[, home column]} of the footer list with a display column
// above 0: that column's footer shows the block's value for the column.
void TFOOTINGFRISS(const rt::Value& grid, const rt::Value& sums);

}  // namespace vab::browse
