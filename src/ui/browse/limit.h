// Record-set limiting of a running table browse: its navigation swapped for a list of record
// numbers or for a filter condition, with everything changed saved in one state that puts it
// back (limitings nest).
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// SETLIMITED(row list or saved state, restore, intersect, state object, condition, start
// record, saved heading colours by reference): the saved state in limit mode, NIL in restore.
rt::Value SETLIMITED(const rt::Value& list, const rt::Value& restore = {}, const rt::Value& intersect = {},
                     const rt::Value& browseData = {}, const rt::Value& condition = {},
                     const rt::Value& startRecord = {}, rt::Value* savedColours = nullptr);

}  // namespace vab::browse
