// The navigation a browse grid calls through its blocks: skipping over a table (directly, or
// through a work table whose field 1 holds the browsed table's record numbers, within top and
// bottom bounds), over only the records a filter lets through, and over a list of record numbers
// kept in the browse state. The browse state (BROWSEDATA) is reached through its members.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// Skips n rows (negative: back) in the state's navigated area (NDBWORK) within its bounds
// (BBOF/BEOF, or the work table's own ends when LWORKGEN), in `order` when given. `append`:
// moving past the last row reaches the empty end-of-file row. Returns the rows skipped. Through
// a work table the browsed table (NFILE) follows field 1 and NREKPOS/NDBREKPOS are written.
int SKIPPER(int n, bool append, rt::Object& state, const rt::Value& order = {});
// The same over the records the state's filter (BFILTER) lets through; NREKPOS is written.
int FSKIPPER(int n, rt::Object& state, const rt::Value& order = {});
// To the first / last record the filter lets through (in `area` when it is a work table of the
// current one, which then follows field 1).
void FGOTOP(const rt::Value& filter, const rt::Value& area = {});
void FGOBOTTOM(const rt::Value& filter, const rt::Value& area = {});
// After a jump to a scroll position: to the nearest record the filter lets through, backwards
// when the position is below 33, else forwards.
void FGOPOS(const rt::Value& filter, const rt::Value& area, const rt::Value& position);
// The record list (CWBFILENEV, current row NROW): the skip that fits in the list, and the
// browsed table put on the record n rows from the current one (the list's row is not changed).
int ASKIPPER(rt::Object& state, int n);
void ASKIPGOTO(rt::Object& state, int n);

}  // namespace vab::browse
