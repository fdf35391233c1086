// The character-cell grid every window is laid out on: the cell size (and the size before the
// user's zoom), the screen scale factor it comes from, the resize handling of the root window's
// drawing area (status bar, screen rows and columns, re-flow of the quick-start buttons), and
// the program-wide no-quit flag.
#pragma once

#include <memory>
#include <optional>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Control;
}

// The cell height and width; a non-zero argument is stored first.
double DEF_FONTHEIGHT(double n = 0);
double DEF_FONTWIDTH(double n = 0);
// The cell size before the user's zoom.
double DEF_FONTHEIGHT0();
double DEF_FONTWIDTH0();
// Logical pixels per inch / 96 (1 at 96 DPI).
double BETUSZORZO();
// Sets the cell size and the screen rows and columns from the root window's size, the program
// font and the user's zoom. Run once by the root window's set-up.
void setupCellGrid(double rootWidth, double rootHeight);
// The resize handler of the root window's drawing area (old size, new size, the area).
void SIZE(const rt::Value& oldSize, const rt::Value& newSize, const std::shared_ptr<gui::Control>& area);
// Raises (first argument .T., with a level below 3) or clears NO_X; true when this call raised it.
bool SET_NO_X(const rt::Value& flag = {}, const rt::Value& level = {});

namespace screen_detail {
// Stands in for the screen's logical DPI (nullopt: the screen's own).
void setLogicalDpi(std::optional<double> dpi);
// Back to 16 x 8 cells.
void resetCells();
}  // namespace screen_detail

}  // namespace vab
