// The screen list of a table browse (Ctrl+O): the browse's records condensed into one row per
// group of its sort order with the totals of its sum columns and a record count, and a total
// row, written into a work table "WS" + time of day on the work drive and shown in a browse of
// its own. The work table is gone when the list closes.
#pragma once

#include "platform/rt/value.h"

namespace vab::report {

// SLIST(oBrowseData, aBrAblak, nKind, aPicture, sCim): runs the screen list of the calling
// browse in its thread; always NIL. nKind: 0/NIL ask, 1 group subtotals, 2 totals only.
rt::Value SLIST(const rt::Value& oBrowseData, const rt::Value& aBrAblak, const rt::Value& nKind,
                const rt::Value& aPicture, const rt::Value& sCim);

}  // namespace vab::report
