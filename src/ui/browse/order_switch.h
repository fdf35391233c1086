// Switching the sort order of a browse: after the browsed area's order changed, everything the
// browse keeps of it follows; a double click on a heading picks the order that sorts by it.
#pragma once

#include "platform/gui/browse.h"
#include "platform/rt/value.h"
#include "ui/browse/browsedata.h"

namespace vab::browse {

// The active order of the browsed area changed: the search text (RENDNEVSET), the grid's cargo,
// the state's nOrdNr and, on the current area, the heading colours follow it; the rows are read
// again.
void orderSwitched(BrowseData& d, gui::BrowseControl& grid, const rt::Value& state);
// A double click on the heading of column `col`: the first order whose key is the heading's
// cargo becomes active (among the descriptor's orders on the current area, among the work
// table's otherwise); nothing happens when the area is sorted by it already.
void headingOrder(BrowseData& d, gui::BrowseControl& grid, const rt::Value& state, const rt::Value& descriptor,
                  int col);

}  // namespace vab::browse
