// The array picker's window fitted to its columns, rows and button rows within the screen, and
// kept fitted while the user resizes it.
#pragma once

#include "platform/gui/browse.h"
#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::browse {

// A screen metric asked of its function by name (def while that function is missing), and the lines
// of a heading or footing text (";" separates them; 0 for an empty text): shared by the window sizings.
double sizeMetric(std::string_view name, double def, std::vector<rt::Value> args = {});
int headingLines(const std::string& text);

// WINCALC(dialog, browse, buttons, rows, footing, -, lEgySor, row-height factor): sizes and
// moves the dialog; returns the width it computed.
double WINCALC(gui::Window& dialog, gui::BrowseControl& browse, const rt::Value& buttons, const rt::Value& rows,
               bool footing, bool oneRow, const rt::Value& factor = {});
// BROWCALC: the browse fitted into the drawing area above the button rows.
void BROWCALC(gui::Window& dialog, gui::BrowseControl& browse, bool oneRow);
// The drawing area's resize handling: the browse fills the area, the buttons re-flow when the
// width changed.
void pickerResize(gui::Control& area, gui::BrowseControl& browse, bool& oneRow);

}  // namespace vab::browse
