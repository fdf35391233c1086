// The two logs of the branch transfer: MUSZAK at a branch, one record per transfer sent to the
// head office, and MFOGAD at the head office, one record per branch transfer merged.
#pragma once

#include "platform/rt/value.h"

namespace vab::branch {

// Builds the PUBLIC descriptor `muszak` and brings an older log up to 13 and 15 fields; the log
// is left closed.
void FILESMUSZ();
// The descriptor of the receiving log; the file is neither looked for nor opened.
rt::Value FILESGGAM();

}  // namespace vab::branch
