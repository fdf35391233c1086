// One level of the hierarchical code and menu picker: the rows of the level read from the
// current table into the level's PRIVATE row array (aArray), the level's browse over it, the
// descendant test of a code, and the button bar, width and resize handling of the picker window.
//
// A level's PRIVATEs (declared by the picker, filled here): aArray the rows, n the current row,
// nTo the fields read per code row, nACol the column counter, aSeged per menu row {submenu id,
// record number (0 for a submenu row)}, oAktBrows the level's browse.
#pragma once

#include <string>

#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::lookup {

// The arguments of building a level.
struct LevelBuild {
  rt::Value* oBrowse = nullptr;  // out: the level's browse (created, hidden)
  rt::Value* oWin = nullptr;     // in/out: the picker window; opened here when empty
  rt::Value aWin;                // window description; its bottom row may be lowered
  rt::Value xTitle;              // text, or {title, key line}
  rt::Value aFldSpec;            // field numbers, optionally ending with a logical
  std::string cParent;           // parent code, a menu id ("MENU...") or "" for the top
  rt::Value aHeader;             // column headings by position
  rt::Value aColorBlk;           // per-column colour blocks
  bool* lRetLast = nullptr;      // out: the last listed field is read but not shown
  std::string cStart;            // start code of the top level
  bool lRightCol = false;        // menu rows carry the required right
};

// nTo of a field list: its length, less a trailing logical (which is never a field); without
// a list the table's field count. `retLast` receives whether the list ends with true.
int fieldsRead(const rt::Value& aFldSpec, bool* retLast = nullptr);

// KODKERESGEN: positions the table, reads the rows, opens the window when none is given and
// creates the browse. False, with nothing opened, when cParent is a code without descendants.
bool KODKERESGEN(LevelBuild& b);
// KODFELTOLT: the rows of a level from the current record; in menu mode also sets aSeged.
rt::Value KODFELTOLT(const std::string& parent, const rt::Value& aFldSpec, int nTo, bool menu, bool rightCol);
// ARRGEN: one code row, the first nTo listed fields of the current record.
rt::Value ARRGEN(const rt::Value& aFldSpec, int nTo);
// MENUARRGEN: one menu row {caption, mark text[, required right], marked flag}.
rt::Value MENUARRGEN(bool rightCol, int captionField);
// JELOLES: "X" centred in three characters, or three blanks.
std::string JELOLES(bool marked);
// BOMLIK: whether the code has descendants up to three characters longer (moves the pointer).
bool BOMLIK(const std::string& code, const rt::Value& aFldSpec);
// ABLOCK: get/set accessor of column `col` of the current row of the named row array.
rt::Value ABLOCK(const std::string& arrayName, int col);
// COLCOLOR: the column's colour block around the caller's block.
rt::Value COLCOLOR(const rt::Value& colorBlock);
// KPBGEN: the button bar of a key line on the owner window (created, not visible).
rt::Value KPBGEN(const rt::Value& owner, const rt::Value& browse, const std::string& keyLine);
// KKSIZECALC: the width in pixels the columns need; with `set` the window and browse get it.
double KKSIZECALC(const rt::Value& window, const rt::Value& browse, bool set);
// KSIZE: the drawing area's resize handler: the browses fill the area above the button row.
void KSIZE(gui::Control& area, gui::Size newSize);

}  // namespace vab::lookup
