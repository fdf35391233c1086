// Short notices inside an open entry form that checks place once and later re-caption in place:
// ABLAKSAY keeps its text objects in the cargo of the form's entry fields, ABLAKSAYS among the
// form window's code-description labels, found by row and column.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// ABLAKSAY(nEntry, nRow, nCol, xValue): the entry number holding the text, to pass again.
rt::Value ABLAKSAY(const rt::Value& entry, const rt::Value& row, const rt::Value& col, const rt::Value& value);
// ABLAKSAYS(nPos, nRow, nCol, cText): the label's position in aKodKif (0 for a new label in a
// list that had others; the caller's position when the list was empty).
rt::Value ABLAKSAYS(const rt::Value& pos, const rt::Value& row, const rt::Value& col, const rt::Value& text);

}  // namespace vab::sales
