// Grand totals of a one-level screen list with text keys (F9): total rows over shorter and
// shorter beginnings of the key, each shown right after the rows it sums; a second F9 takes
// them away again.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// FOOSSZEG(lVoltOsszeg, aElozoBrPar, cSzov): builds the grand totals when `shown` is false,
// removes them when it is true. The current area is the screen list's work table; its own rows
// are records 1 to nSLastRec (the last the total row).
void FOOSSZEG(rt::Value& shown, rt::Value& savedNavigation, rt::Value& savedCaption);

}  // namespace vab
