// The columns of an open browse brought in line with its working column list: the unchanged
// leading columns stay, the rest is removed and added again in the new order from the column
// objects the browse was built with, each with its settings, and the footers follow their
// columns.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// BROSZLUPDATE: rebuilds the browse of the state object from its aFldSpecW; with a non-empty
// footer list ({display column, block[, home column]} entries, changed in place) every footer
// is moved to where its column is shown now (0: not shown) and refreshed.
void BROSZLUPDATE(const rt::Value& browseData, const rt::Value& sums = {});
// COLPARSAV1: a column's settings as a record {xFldSpec, aSzazalek, cDataType, data block,
// heading cargo, second heading line of a two-line column or ""}.
rt::Value COLPARSAV1(const rt::Value& column, bool twoLine);
// COLPARSET1: puts such a record back on the column; an empty record changes nothing.
void COLPARSET1(const rt::Value& column, const rt::Value& record);

}  // namespace vab::browse
