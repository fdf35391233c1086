// In-cell editing of browse cells: an entry field laid over the current cell, the typed value
// written back through the column's data block (with the record lock, commit and change trace
// for a table browse), memo cells in the memo editor, and the memo preview of cells and lists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::entry {

// DOGET(oBrowse, aDataBase, lAppend, nKodFNo): edits the current cell of a table browse; the
// last key of the edit, NIL when no key reached an entry field.
rt::Value DOGET(const rt::Value& browse, const rt::Value& descriptor, bool append = false);
// DOGETA(oBrowse, cPicture): the same for a browse over an array.
rt::Value DOGETA(const rt::Value& browse, const rt::Value& picture = {});
// GETGEN_B(oParent, bWhen, bValid, bData, cPicture, aRect, xReadOnly): the field over the cell.
rt::Value GETGEN_B(const rt::Value& parent, const rt::Value& when, const rt::Value& valid, const rt::Value& data,
                   const rt::Value& picture, const rt::Value& rect, const rt::Value& readOnly = {});
// VCONV(cText, cType): a value of the type from its text.
rt::Value VCONV(const std::string& text, const std::string& type);
// KEYTRANS(nKey): the hot-key code of a function key (and Alt+E); NIL for the others.
rt::Value KEYTRANS(int key);
// MEMOJELZ(cMemo, nWidth, lFull): the one-line preview of a memo; the memo itself when `full`,
// or while an editor reads the cell (FullMemoRead). `browseWidth` keeps a width below 40 (the
// browse generator's own columns).
std::string MEMOJELZ(const std::string& memo, int width, bool full = false, bool browseWidth = false);
// BRGETGET(): the thread's active in-cell entry field, NIL outside an edit.
rt::Value BRGETGET();

// After an edit's record lock, which reads the record again: true, with a message to the user,
// when another workstation has meanwhile deleted the record or moved it out of the filter or
// scope. `outside`: the caller has found it out of the browse's own range. The edit is then
// refused and the browse refreshed.
bool recordGone(table::WorkArea& w, bool outside = false);

// While one lives, MEMOJELZ in this thread gives editors the whole memo.
class FullMemoRead {
 public:
  FullMemoRead();
  ~FullMemoRead();
  FullMemoRead(const FullMemoRead&) = delete;
  FullMemoRead& operator=(const FullMemoRead&) = delete;
};

}  // namespace vab::entry
