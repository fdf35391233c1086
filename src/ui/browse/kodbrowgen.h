// KODBROWGEN: the browse window of a table from its descriptor and column descriptions: the
// window, the browse with its columns, navigation, menus and tooltips, and the state object.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// The generator's eighteen parameters; those marked "in/out" are the caller's variables.
struct BrowGenCall {
  rt::Value* oBrowse = nullptr;      // 1 out: the browse
  rt::Value aDataBase;               // 2 the table descriptor
  rt::Value aWin;                    // 3 the window plan (elements 1, 3 and 5 changed in place)
  rt::Value title;                   // 4 a text or {title, second text}
  rt::Value* fldSpecs = nullptr;     // 5 in/out: the column descriptions
  rt::Value sumSpec;                 // 6
  rt::Value codeField;               // 7 (not used)
  rt::Value colorBlocks;             // 8 per column
  rt::Value mezoEdit;                // 9 per column: cell-edit settings
  rt::Value* fit = nullptr;          // 10 in/out: fit the height to the records
  rt::Value pictures;                // 11 per column
  rt::Value* oWin = nullptr;         // 12 out: the window
  rt::Value bounded;                 // 13 bounded, or rows from another work area
  rt::Value* oBrowseData = nullptr;  // 14 out: the state object
  rt::Value lowerBound, upperBound;  // 15, 16
  rt::Value dbWork;                  // 17 the work area of the rows
  rt::Value footing;                 // 18 footing sums shown
};

bool KODBROWGEN(BrowGenCall& call);

// The data-area width of a column `width` characters wide, with the width factor (NIL: none).
int dataAreaWidth(double width, const rt::Value& factor = {});
// Fits the window plan's rows to `records` (RMAXROW rows on screen; `tallDesktop`: at least 768
// pixels high).
void fitRows(rt::Array& win, double records, double maxRow, bool tallDesktop);

}  // namespace vab::browse
