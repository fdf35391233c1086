// Column headings of the browses: the one highlight colour of the active order's heading, its
// move after an order change, the heading tool tip, and the searches that tie headings and
// fields to sort orders.
#pragma once

#include "platform/gui/browse.h"
#include "platform/rt/value.h"

namespace vab::browse {

// The highlight colour (RGB 250, 250, 170) as a colour number of the GUI layer.
long AKTINDEXCOLOR();
// A heading's background as a colour number (gui::colour::Default when it has none), and
// setting it from one.
long headingBG(const gui::BrowseColumn& col);
void setHeadingBG(gui::BrowseColumn& col, long colourNumber);
// Moves the highlight to the heading whose cargo is the current order's key.
void HEADINGCOLORVALT(gui::Browse& browse);
std::string HEADINGTOOLTIP(int language);
bool R_FEJKERES(const rt::Value& descriptor, const rt::Value& spec, const rt::Value& text);
std::string R_HUPPERVAG(const std::string& key);
bool R_INDEXKERES(const rt::Value& keys, const std::string& field);

// The grid of a browse control value, or null.
gui::Browse* gridOf(const rt::Value& browse);

}  // namespace vab::browse
