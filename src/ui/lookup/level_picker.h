// The code and menu picker: a modal window over the table of the current work area that lists
// one level of a hierarchical code table (a code's descendants are the longer codes beginning
// with it) and walks down level by level, or, in menu mode, lists the menus of the menu table
// and sets this workstation's mark on menu items. Each level is one call; a deeper level is a
// nested call in the same window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/value.h"

namespace vab::lookup {

struct PickerCall {
  rt::Value aWin;                // 1 window description when the picker opens its own window
  rt::Value xTitle;              // 2 title, or {title, key line}
  rt::Value aFldSpec;            // 3 field numbers, optionally ending with a logical
  std::string cParent;           // 4 parent code; "MENU..." switches menu mode
  rt::Value aHeader;             // 5 column headings
  int nCodeCol = 1;              // 6
  int nTitleCol = 2;             // 7
  rt::Value aColorBlk;           // 8 per-column colour blocks
  bool lSubLevel = false;        // 9
  rt::Value oWin;                // 10 the window to build in; empty: a window of its own
  bool* lDone = nullptr;         // 11 by reference: a row was chosen (ends every level)
  std::string cStart;            // 12 start code
  rt::Value aEditBlk;            // 13 menu mode: per-column in-cell edit blocks
  std::string* cTarget = nullptr;  // 14 by reference: a code to drill down to
};

// KODKERES: {code, description, Chr(24) × (row − 1)[, last listed field]} of the chosen row;
// an empty array when nothing was chosen, and always in menu mode.
rt::Value KODKERES(PickerCall& c);

// MEPOVESSTR: the code itself when some code begins with it, else the longest leading part
// that is a code of its own, else the code unchanged (order 2 is the code order).
std::string MEPOVESSTR(const std::string& code);

// The menu table as the current work area (record 1 the header; field 4 the marks, field 7 of
// record 1 the "|"-separated workstation ids). Both write under the record lock with the row
// read again after locking, so two workstations never lose each other's change.
// The workstation's mark position, registering the workstation (and giving it the marks of
// position 1) when it is not listed yet.
int registerStation();
// Sets or clears the mark at `pos` of the menu row `record`; false when nothing was written.
bool setMenuMark(uint32_t record, int pos, bool on);

}  // namespace vab::lookup
