// Marking lists: the records marked with "+" in a browse, kept as an array in the cargo of the
// browsed table's work area (DBCARGO). Freed slots stay (NIL) and are reused, so the other keys
// never move. PRIVATE switches of the opener: bCargoEllB (veto a mark), bCargoKieg (key
// supplement), bCargoEllA / bCargoEllK (after a mark / unmark, with the slot), bCargoSkip and
// SelDown (the cursor moves down after each change).
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// "+" / "-" on the current record of the current work area; `grid` is redrawn and moved.
void GLBEVESZ(const rt::Value& grid);
void GLKIVESZ(const rt::Value& grid);
// Whether the current record's field 1 is in the list (for row colours; never moves).
bool GLBENNVAN();
// At the end of a browse: the result pair {code, text} becomes the last marked code and its
// field `textField`, found in order 1.
void GLKODCSERE(const rt::Value& result, const rt::Value& textField);
// The cargo made from rows whose element 1 is a code: the record numbers of the codes found.
void SETDBCARGO(const rt::Value& rows);
// The marked codes into element 4 of the list generator's criteria row that the active entry
// field edits, as {code, empty value} pairs.
void GLFELDOLG();

}  // namespace vab::browse
