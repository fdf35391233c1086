// The batch side of the regeneration before the documents are replayed: every stock record with
// an opening quantity gets its opening-stock batch, and the batch links of one article are
// removed so that its sales can be allocated again.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// The source number of an opening-stock batch and of a batch made for an uncovered sale.
constexpr double kOpeningBatch = 11111111;
constexpr double kUncoveredBatch = 22222222;

// NYITOELL(): with `beszall` current and exclusive, appends an empty opening-stock batch for each
// live stock record with a non-zero opening quantity that has none; `beszall` current again,
// order 1.
void NYITOELL();
// NYITOKERES(warehouse, article): {opening quantity, opening value / quantity} of the stock
// record, {0, 0} when there is none or its opening quantity is 0. Leaves the caller's state.
rt::Value NYITOKERES(const rt::Value& warehouse, const rt::Value& article);
// KGYKSZLURIT(article): with `kgykszl` current and exclusive, marks deleted the links of the
// article's invoice and delivery-note lines and of its issuing goods movements.
void KGYKSZLURIT(const rt::Value& article);
// CPICKERES(area): the picture goods-movement numbers are stored with in the link table.
std::string CPICKERES(int area);

namespace opening_batches_detail {
// Forgets the movement-number picture found by the first KGYKSZLURIT.
void resetForTests();
}  // namespace opening_batches_detail

}  // namespace vab::stock
