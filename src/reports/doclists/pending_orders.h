// What is still missing of the open orders, per article: the open items of customer orders
// (RENDARU) with the stock, the quantity on order from suppliers and the quantity still to order,
// and the open items of the firm's own supplier orders (SRENDARU) with the stock and the open
// customer orders. Both read their item table once, show the sums in an array browse and open
// the item list of the article under the cursor with F5.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::doclists {

enum class PendingSide { Customer, Supplier };

// One article's sums before they are shown: code, name, ordered, delivered, missing, stock, the
// other side's open quantity and (customer side only) the quantity to order.
struct PendingArticle {
  rt::Value code;
  rt::Value name;
  double ordered = 0, delivered = 0, missing = 0, stock = 0, otherSide = 0, toOrder = 0;
};

// The open items of the side's item table summed per article, in the order the articles first
// occur (first index, deleted records left out), with name, stock and the other side filled in.
std::vector<PendingArticle> pendingArticles(PendingSide side);

// The browse rows: code, name and the quantities as texts of the picture "9999,999.99".
rt::Value pendingRows(PendingSide side, const std::vector<PendingArticle>& articles);

void RENDARU();
void SRENDARU();

}  // namespace vab::doclists
