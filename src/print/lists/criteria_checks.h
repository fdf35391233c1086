// The checks the criteria window puts on its entry fields (a "from" not above its "to", a valid
// date) and the enumeration window that gives a criterion up to ten alternative values.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// The VALID block of a range's "to" field: the field's own check first, then TOLIGELL(n).
rt::Value TOLIGBLK(int n, const rt::Value& valid = {});
// False, after "Adatsorrend hiba !", when row n of aFelt has a "from" above its "to".
bool TOLIGELL(int n);
// False, after "Nem érvényes dátum !", when the active entry field's text is no date.
bool D_JODAT();
// The enumeration window (";" in a criterion's field): a nested criteria window of ten copies of
// the active field's criterion; its accepted rows become the row's alternatives (colour 7), Esc
// removes alternatives and marks (colour 0).
void FELSOROL(const rt::Value& table, const rt::Value& specs, const rt::Value& controls, const rt::Value& toCol,
              const rt::Value& rows, const rt::Value& win, const rt::Value& type = {});
// The enumeration window's spec: a copy of `win` moved to the right edge, placement code 10.
rt::Value enumerationWindowSpec(const rt::Value& win);

}  // namespace vab
