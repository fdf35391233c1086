// Beside the lot ledger: the guard that keeps a supply whose lots were drawn on from being
// deleted, and the manual fill of a document item from its article's open lots.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::lots {

// BSZSTORNOOK(credit-note flag): whether the supply of the header form (PRIVATE aGet, element 2
// its identifier) may be deleted. A credit note always may; otherwise no lot of the supply, in
// any warehouse and of any item, may have been drawn on. Says so when refused.
bool BSZSTORNOOK(const rt::Value& credit);
// KSZHFELD(warehouse, quantity): allocates the quantity of the item row under the cursor (the
// document number in aGet element 1) to the open lots of its article, oldest first, and, when
// they cover it, sets the item's settlement price to the average purchase price taken.
void KSZHFELD(const rt::Value& warehouse, const rt::Value& quantity);

}  // namespace vab::stock::lots
