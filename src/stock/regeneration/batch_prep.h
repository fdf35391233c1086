// The purchase batches made ready for a regeneration with exact settlement prices: sorted by
// article and batch date and renumbered, usage reset, the batches the replay makes again
// removed, opening-stock batches refilled from the stock table, goods-movement batches checked
// against their movements, and the links of sales lines to batches cleared.
#pragma once

#include "stock/regeneration/regen_common.h"

namespace vab::stock::regen {

// Runs the preparation for the run's article (or all). False when the batch tables could not be
// had exclusively; nothing is changed then.
bool prepareBatches(Run& run);

// The descriptor of the batch copy BESZALLW, made from that of `beszall`.
rt::Value batchCopyDescriptor(const rt::Value& beszall, bool charArticle);

}  // namespace vab::stock::regen
