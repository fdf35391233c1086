// The printer or PDF question of a letter.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// Asks printer or PDF; on "P" the first installed printer whose name holds "PDF" becomes the
// graphic printer (SMPRTIP_G) and the answer is true.
bool BUSUTPDF();

}  // namespace vab::ledger
