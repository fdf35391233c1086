// The list generator's criteria window (GENLEV): one row of values per criterion of one table,
// entry fields beside the numbered list-field panel, ranges for numbers and dates, hidden
// criteria with fixed values, "!" and "#" marks, the enumeration window on ";". The window stays
// open for the calling list function, which closes it with ABLAKZAR.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab {

// GENLEV(nOffset, aTable, aWin, xTitle, aSpecs, aControls, nToCol, nCharWidth, nRowStep,
// nLabelCol, @cHeading, aPreset, aPages): aFelt on accept, an empty array after Esc.
rt::Value GENLEV(rt::Args args);

// The geometry of the window, computed apart from the widgets.
namespace genlev_layout {
// Rows the criteria need: the visible count, or with tab pages the largest page. Pages whose
// element 2 is a count are given the specs of their criteria (in criteria order).
size_t rowsNeeded(size_t visible, const rt::Value& pages, const std::vector<rt::Value>& visibleSpecs);
// Bottom row: top + rows × step + label column + 4, with tab pages 2.5 more.
double bottomRow(double top, size_t rows, double rowStep, double labelCol, bool pages);
// The entry column from the panel's result w: c = w + 1, less the integer part of c / 7.5.
double entryColumn(double panelResult);
struct ButtonRow {
  double gap, width;
  std::vector<double> x;  // Back, Accept[, F3]
};
ButtonRow buttons(double windowWidth, bool previous);
// "to" fields that stand left of the x they need move there together: {from x, to x} or none.
struct Shift {
  bool any = false;
  double from = 0, to = 0;
};
void noteShift(Shift& s, double toX, double neededX);
}  // namespace genlev_layout

}  // namespace vab
