// A browse sorted by the column the user stands on: a temporary index on the browsed table with
// a key from that column. The index file gets a name of its own in the work directory and goes
// (dropped from the work area and deleted) when its browse closes; a key read from a browse
// column never reads a browse that is gone.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// SWSORT(cID, aFldSpec | column object): the key of the current browse column, the index built
// on the current work area (its new controlling order) and the browse refreshed. The path of
// the index file made, empty when nothing was built.
std::string SWSORT(const rt::Value& id, const rt::Value& columns);

// The value of column n's data link of the current thread's table browse on the current record
// (NIL without such a column); through HUPPER; upper-cased.
rt::Value SWS_FUNC(int n);
rt::Value SWS_FUNCH(int n);
rt::Value SWS_FUNCA(int n);

}  // namespace vab
