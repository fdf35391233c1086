// Stepping from one document to the previous or next one while its header form and line browse
// stay open: the list the document came from moves, the header form is refilled, and the line
// browse shows the new header's lines under a title that carries the new document number.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// The header table's alias of a line table: "TET" becomes "FEJ", a leading "SZT" becomes "SZF";
// empty for any other alias.
std::string headerAliasOf(const std::string& lineAlias);

// Finds what a step moves: `lineGrid` is the line browse's grid, `win2`/`win3` grids that may be
// the header table's own browse (`fejGet` true: step through the header form) or a list over
// the line table (`list`). `fejArea` gets the header table's work area.
bool FEJTETLIST(const rt::Value& lineGrid, const rt::Value& win2, const rt::Value& win3, rt::Value& fejArea,
                rt::Value& fejGet, rt::Value& list);
// Steps to another header with Shift/Alt/Ctrl + Up/Down; true when a step was made (also when it
// stayed on the same header).
bool SZLAMOVE(const rt::Value& key, const rt::Value& win, const rt::Value& browseData, const rt::Value& win4 = {},
              const rt::Value& win5 = {}, const rt::Value& fejGetData = {});
// Seeks `key` on order 1 of the current work area and leaves the order as it was.
void BRFEJGOTO(const rt::Value& key);
// Every occurrence of `oldText` in the window's title becomes `newText` (both as trimmed text).
void GTITLEUPDATE(const rt::Value& win, const rt::Value& oldText, const rt::Value& newText);

}  // namespace vab::browse
