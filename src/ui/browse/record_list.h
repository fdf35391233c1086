// The record list of a browse over a chosen set of records (the browse state's CWBFILENEV, in
// display order): adding and removing record numbers, rebuilding it for another header, and
// putting the grid's cursor on a record.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// Adds `recno` (default: the current record) to the list, before `before` when that is listed;
// with `remove` takes it out. True when it was not listed before the call.
bool WBADD(const rt::Value& list, const rt::Value& recno = {}, const rt::Value& remove = {},
           const rt::Value& before = {});
// The lines of header `key` in the current work area (order 1, field 1 holds the key) become the
// state's record list, and the table goes to the first of them; a header without lines leaves
// the list as it was.
bool TETBRUPDATE(const rt::Value& key, const rt::Value& state);
// From the first row, moves the cursor of the thread's line browse (`lineBrowse`) or table
// browse to the row of `recno`.
void WBSEEK(const rt::Value& recno, const rt::Value& lineBrowse = {});

}  // namespace vab::browse
