// The sort-order menu of a list window: the block a list puts on its order key, and the menu
// "Rendezettség beállítás" that sets the chosen index order of the list's work area.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// ORDVALT(nWork, aRendNev, lOszlopIs): shows the names of the orders (";" a blank, "-;" dropped)
// in a box beside the top window, starting on the area's current order. True when a different
// order was chosen and set; false for no names, Esc, or the current order chosen again. The
// record of the area is left where it stands.
bool ORDVALT(const rt::Value& nWork, const rt::Value& aRendNev, const rt::Value& lOszlopIs = {});

// ORDVALTBLK(nWork, aRendNev, lOszlopIs): a block without arguments running ORDVALT over its own
// deep copy of the names, taken now (later changes of the caller's array do not reach it).
rt::Value ORDVALTBLK(const rt::Value& nWork, const rt::Value& aRendNev, const rt::Value& lOszlopIs = {});

}  // namespace vab::finance::settle
