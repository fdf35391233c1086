// Numbers from a product's bill: its material cost, how many can be made from the stock of a
// warehouse, and the job that refreshes the material values stored in the rows.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::bom {

// BEEPAR(product): the material cost of one unit over all levels at last purchase prices.
double BEEPAR(const rt::Value& product);
// BEEPEGYSAR(article): BEEPAR for an article with rows, else its last purchase price.
double BEEPEGYSAR(const rt::Value& article);
// VANALABONT(article): the article has rows as a product (a plain seek).
bool VANALABONT(const rt::Value& article);
// AKTANYKTG(product): one level at settlement prices (rows above 0, not deleted).
double AKTANYKTG(const rt::Value& product, const rt::Value& unused = {});
// KESZM(init, warehouse, product, result, multiplier, no-message): the producible quantity into
// result[1] (-9 and below: not yet set); the result array is returned.
rt::Value KESZM(const rt::Value& init, const rt::Value& warehouse, const rt::Value& product, rt::Value& result,
                const rt::Value& multiplier = {}, const rt::Value& noMessage = {});
// How many units of a product one of its rows lets the warehouse's stock make: the whole
// number of `qty` (the row's quantity per unit) in a part's stock there, or for a sub-assembly
// what its own parts make of it at `qty` per unit. The smallest over a product's rows is its
// KESZM. 0 for a row of quantity 0 or less.
double rowCovers(const rt::Value& warehouse, const rt::Value& component, double qty);
// BEEPARBEALL(): clears the rows' material values and fills those of the "59 " and "58 "
// products again.
void BEEPARBEALL();

}  // namespace vab::stock::bom
