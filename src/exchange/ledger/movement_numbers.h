// The one-off widening of a numeric number field whose last two digits become three
// (1234 → 12034), applied to the goods movements.
#pragma once

#include "platform/rt/value.h"

namespace vab::ledger {

// The value rule: INT(x / 100) * 1000 + x modulo 100 (the sign of x kept); 0 stays 0.
double widenedNumber(double x);

// GYSZAMCONV(descriptor, field number, width): while the field is narrower than `width`, a copy
// of the table is widened through DBCONV and every value of the field rewritten in it; the copy
// then replaces the table in one rename and the indexes are rebuilt. The table is held for the
// whole run, so a crash leaves the old table or the converted one, never half of each. A field
// that is not numeric (or not there) is refused and said; a field already wide enough changes
// nothing. True when the table holds the converted field afterwards.
bool GYSZAMCONV(const rt::Value& descriptor, int field, int width);

// FUNKCCONV(): GYSZAMCONV on the goods movements, field 12, width 9.
void FUNKCCONV();

}  // namespace vab::ledger
