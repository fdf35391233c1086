// Removing the records marked as deleted from a table for good, behind a small waiting window.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// Reopens the table exclusively, packs it (indexes rebuilt) and closes it in this task, whether
// the pack ran or not; the work area current before is current again. When the table is open
// elsewhere nothing changes.
void FIZTORLO(const rt::Value& table);
bool VANHELY();

}  // namespace vab
