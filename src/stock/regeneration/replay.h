// The regeneration's replay: the work table walked in key order, every row posted to stock with
// its receipts valued at the forint purchase price and its issues at the cost of the batches they
// take, the new values written back into the documents, and the revaluation list.
#pragma once

#include "stock/regeneration/regen_common.h"

namespace vab::stock::regen {

// Replays the work table; true when the revaluation list was written.
bool replayRows(Run& run);

}  // namespace vab::stock::regen
