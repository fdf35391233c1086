// The size of a table browse window: rows, width and the place of the browse, the buttons and
// the seek controls, kept when the user resizes the window; the system metrics the sizes use,
// the data-area test of mouse events, and the request to go to the last record.
#pragma once

#include "platform/gui/browse.h"
#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::browse {

// The data rows a window gets: `wanted` NIL keeps what `fitting` (the rows the present height
// holds) says; otherwise at least 5 and at most 18 (17 with a two-line first column), or, on a
// screen of 30 rows or more, what the root window's height allows.
int browseRows(const rt::Value& wanted, int fitting, bool twoLine, double screenRows, double rootHeight,
               double rowHeight, double headingHeight);

// SIZECALC: sizes the window to its columns and rows; answers the width computed.
double SIZECALC(gui::Window& window, gui::BrowseControl& grid, const rt::Value& rows, const rt::Value& minWidth,
                bool footing, const rt::Value& layout, bool search, bool oneRow);
// BRSIZE: keeps the window inside the desktop and fits the browse to the drawing area.
void BRSIZE(gui::BrowseControl& grid, gui::Window& window, bool oneRow, bool search);
// SIZE: the drawing area's resize handling of a table browse window.
void SIZE(const rt::Value& oldSize, gui::Control& area, const rt::Value& newSize, bool& oneRow,
          const rt::Value& browseData, bool search);
// SETLABKETSOR: makes room for a second button row: the window grows, the browse starts above
// the last button and is shrunk to fit.
void SETLABKETSOR(gui::Window& window, gui::BrowseControl& browse);
// BGETSYSTEMMETRICS: 2 the width of a vertical scroll bar, 3 the height of a horizontal one.
int BGETSYSTEMMETRICS(int index);
// BROWSEPOS: whether a mouse position {x, y} on the control lies in a browse's data rows.
bool BROWSEPOS(const rt::Value& control, const rt::Value& pos = {});
// KBRGOBOTTOM: asks the thread's table browse to go to its last record (Ctrl+PgDn).
void KBRGOBOTTOM();

}  // namespace vab::browse
