// The lists of a count before it is posted: every count line against the book quantity of the
// frozen stock (LELTARLST), the frozen stock records of the count's warehouse not counted or
// with their counted quantity (LKESZLLST), and the merge of the lines of one article into one
// line (LELTAREGY).
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::count {

// The count list; a non-empty xParam offers the branch counts too.
void LELTARLST(const rt::Value& xParam = {});
// The frozen stock of the count's warehouse: not counted only, or all with the counted quantity.
void LKESZLLST();
// Sums the lines of each article into its first line; the others are deleted (and packed away
// when the count's lines can be had exclusively).
void LELTAREGY();
// RAKAR(nRakFile, nRaktar, nPos): field nPos of the frozen stock record of warehouse nRaktar and
// the current count line's article, read in work area nRakFile; 0 without such a record.
rt::Value RAKAR(const rt::Value& rakFile, const rt::Value& warehouse, const rt::Value& pos);

}  // namespace vab::stock::count
