// What the partner price grid and the price-table browse share: deleting one price list (or one
// article's grid rows), the rounding modes of prices computed from a margin, and the margin and
// price recalculation after a cell of the grid was edited.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

// Deletes every row of the current table whose field 1 is `first` and field 4 `fourth`; rows of
// the partner price table are locked one by one, a row that cannot be locked stays.
void PARTARDEL(const rt::Value& first, const rt::Value& fourth);
// One decimal place finer (direction 1) or coarser; the topmost window's title becomes `title`
// followed by the new mode's name.
void KEREK_SET(int& mode, int direction, const std::string& title);
std::string KEREKNEV(int mode);
// After column 1 (the price W2) or 2 (the margin W3) of the current grid row was edited: the
// other one from the article's purchase price at `purchasePos`, prices to `mode` decimals.
bool ARHKSZAM(int column, int purchasePos, int mode);

}  // namespace vab::prices
