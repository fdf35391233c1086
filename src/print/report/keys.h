// Group keys of a running list: the key values taken from the record, the caller's key row,
// the fill characters and separators of a printed cell, the search of a column among the list's
// columns and the column of a work table's sort field.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::report {

// Refreshes the key value, the per-level key values and (when asked) the key texts of the
// running list from the current record.
void KULCSGEN(int nWork, bool texts);
// A block that reads field `field` of the record current in area `nWork` whenever it runs.
rt::Value WKULCSGEN(int nWork, int field);
// The heading of a column, from the descriptor named like the selected area's alias when one
// exists, else from the given descriptor.
std::string FEJGEN_W(const rt::Value& descriptor, const rt::Value& spec);
// Whether column spec `x` shows field number `y` or equals column spec `y`.
bool FKERES(const rt::Value& x, const rt::Value& y);
// Prints the caller's key row (the block's text; character 255 starts its second row).
void KULCSVBIR(const rt::Value& block);
// Prints the fill characters in front of (direction 1) or behind (-1) a cell.
void SPCGEN(int direction, const rt::Value& width, const rt::Value& noSeparator = {},
            const rt::Value& underline = {}, const rt::Value& fill = {});

}  // namespace vab::report
