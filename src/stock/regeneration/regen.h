// The stock and book-value regeneration run: the turnover of the stock table rebuilt from every
// stock-moving document, the documents from a start date on replayed per article in date order
// with their issues valued anew, and (exact settlement prices) the purchase batches and their
// links rebuilt on the way. It runs alone: its task is in single-user mode for the run.
#pragma once

#include <string>

namespace vab::stock {

// REGEN(): the menu entry.
void REGEN();

}  // namespace vab::stock
