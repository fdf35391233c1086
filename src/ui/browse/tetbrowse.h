// TETBROWSE: the browse over the lines of one document header. Built like the table browse
// (the generator makes the window, the columns and the state), confined to the header's lines,
// with running totals in the footers, lines edited through the line editor's form chosen by the
// button captions, stepping to the neighbouring header, and re-entrant: some keys return to the
// caller with the window left open, and a second call with the same browse variable resumes it.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// The twenty-two parameters; the pointers are the caller's variables (written back).
struct TetBrowseCall {
  rt::Value aDataBase;           // 1 the line table's descriptor
  rt::Value aAblak;              // 2 the window plan
  rt::Value title;               // 3 {title, key help, totals block, opening block}
  rt::Value* fldSpec = nullptr;  // 4 in/out: the columns
  rt::Value* browse = nullptr;   // 5 in/out: empty on a first call, the open browse when resuming
  rt::Value ctrlEnter;           // 6 the Ctrl+Enter block
  rt::Value lAuto;               // 7 automatic first line and the action on Enter in a later column
  rt::Value colorBlocks;         // 8
  rt::Value flag9;               // 9 (not read)
  rt::Value bBof, bEof;          // 10, 11 the header's bounds
  rt::Value view;                // 12 the view block (double click in the first column)
  rt::Value dbWork;              // 13 the work area of the rows
  rt::Value mezoEdit;            // 14 edit marks per column
  rt::Value action;              // 15 the action block (or its text); the number 0 asks for the first line
  rt::Value sumSpec;             // 16
  rt::Value* lastKey = nullptr;  // 17 out: the last key at a normal end
  rt::Value outerBrowse, outerData;  // 18, 19 the enclosing line browse, kept for the end
  rt::Value totals;              // 20 the totals block
  rt::Value lineEdit;            // 21 replaces the line editor
  rt::Value perColumn;           // 22 handed to the generator
};

rt::Value TETBROWSE(TetBrowseCall& call);

// The line browse open in the current thread and its state (NIL when none).
rt::Value GETTBROWS();
rt::Value GETTBROWSDATA();

// Window growth of a browse showing fewer than 4 rows: the whole row heights by which the window
// moves down (and grows), its bottom edge `bottom` pixels above the parent's bottom.
int growRows(int shownRows, double bottom, double rowHeight);
// Placement under a header form: the window's bottom y for its top edge at `top`, and how much
// window and browse lose when it would reach below the parent (`shrink`).
double placeUnder(double top, double height, double rowHeight, double* shrink);

}  // namespace vab::browse
