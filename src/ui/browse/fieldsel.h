// The column chooser: which of a list's or browse's available columns are shown, in which
// order, and which are totalled. One picker row per available column: its title, its sum
// marker (when the list keeps totals), its length and whether it is shown.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// FIELDSEL(descriptor or NIL, full set, current set, sum set, headings, data): table mode with
// a descriptor, array mode with the caller's headings and the data whose first row gives the
// sample values. `full` may come back reordered; `current` receives the new set, `sums` (when
// it is an array) the new sum set. Returns the new current set.
rt::Value FIELDSEL(const rt::Value& descriptor, rt::Value& full, rt::Value& current, rt::Value* sums = nullptr,
                   const rt::Value& headings = {}, const rt::Value& data = {});
// FIELDARRGEN: the chooser's rows; `longest` (in: 0) receives the longest title, `lengths` one
// length per available column.
rt::Value FIELDARRGEN(const rt::Value& descriptor, double& longest, const rt::Value& full, const rt::Value& current,
                      const rt::Value& sums, const rt::Value& headings, const rt::Value& data, rt::Value& lengths);
// T_E_KERES(array, value): the position of the first element of the value's type that equals
// it exactly (an array spec: the same array); 0 when none does.
size_t T_E_KERES(const rt::Value& array, const rt::Value& value);
// BRFLDSPEC(browse or picker state, headings, data): runs the chooser on the state's column
// sets; true when the shown columns changed (in number, order or identity).
bool BRFLDSPEC(const rt::Value& state, const rt::Value& headings = {}, const rt::Value& data = {});

}  // namespace vab::browse
