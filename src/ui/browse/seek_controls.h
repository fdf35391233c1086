// The seek controls of a browse window: the seek field, the sort-order caption and the
// sort-order button, at the right of the drawing area.
#pragma once

#include "platform/gui/window.h"
#include "platform/rt/value.h"
#include "ui/browse/browsedata.h"

namespace vab::browse {

// Makes the three controls (caption and button hidden; each keeps its distance from the right
// edge of `area` in its cargo, so that resizing keeps them anchored right), puts them into the
// state, and fills the state's search text for the active order (RENDNEVSET). The caption and
// the button get their tool tips when `tooltips`.
void makeSeekControls(gui::Control& area, BrowseData& d, const rt::Value& state, bool tooltips);

}  // namespace vab::browse
