// The array picker: a modal browse over an in-memory array (rows of equal length) that lets the
// user move, search, mark, edit, print, filter and sort the rows and returns the choice. It runs
// its own event loop in the calling thread; its state (ABrowseData) is published for hot-key
// blocks and nested pickers while it runs.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// The thirteen parameters of AVALASZT, in order.
struct PickerCall {
  rt::Value aWindow;       // 1 window plan; its bottom row is changed in place by the height fitting
  rt::Value xTitle;        // 2 a title, or {title, key list, start block, pre-show block}
  rt::Value aHeadings;     // 3
  rt::Value xResultMode;   // 4 .T.: .T.; .F.: the value of the chosen row; other: the row number
  rt::Value aColorBlocks;  // 5 per column: a block or the text of one
  rt::Value xFooting;      // 6 per-column footings, or the picture of the selected total
  rt::Value aDataBase;     // 7 the caller's context
  rt::Value aMoveWith;     // 8 moved along with the rows on Ctrl+Up / Ctrl+Down
  rt::Value lColumnValue;  // 9 the value comes from the cursor's column
  rt::Value aArray;        // 10 the rows, shown and changed in place
  rt::Value aFldLen;       // 11 per row, what a marked row adds to the selected total
  rt::Value nCursorMode;   // 12
  rt::Value lAutoSize;     // 13 the height follows the number of rows
};

// AVALASZT: runs the picker; .F. whenever it does not end with Enter.
rt::Value AVALASZT(PickerCall& call);
// BVALASZT(aWindow, xTitle, aArray, aHeadings, xResultMode, aColorBlocks, xFooting, lColumnValue,
// lKeepColors, nCursorMode, lAutoSize): the public entry; the colour blocks count only for a
// multi-choice key list ("+/-") or when lKeepColors is set.
rt::Value BVALASZT(rt::Args args);

}  // namespace vab::browse
