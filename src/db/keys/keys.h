// Key functions that index keys and document code share: the warehouse number as key text.
#pragma once

#include "platform/rt/value.h"

namespace vab::db {

// A block of one argument giving Str(site number, nLen).
rt::Value RAKSTRBLOCK(int nLen);
// The first call with a block installs it for the run (returns NIL); from then on the site
// number as key text. Without a block installed, and for a later block (the first one stays), NIL.
rt::Value RAKSTR(const rt::Value& x);

namespace keys_detail {
// Forgets the installed block (tests).
void resetForTests();
}  // namespace keys_detail

}  // namespace vab::db
