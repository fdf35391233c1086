// The purchase-batch maintenance view: every batch with the received and used totals, and the
// deletion of a batch by hand when nothing uses it.
#pragma once

namespace vab::stock {

// BESZJLIST(): the browse; F9 deletes the batch under the cursor.
void BESZJLIST();

}  // namespace vab::stock
