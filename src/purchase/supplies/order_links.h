// The two look-up windows over the link between incoming items and the supplier-order items they
// delivered (the incoming item's fulfilment memo): the incoming items of one supplier-order item
// (SBTETDISP), and the supplier-order items of one incoming item (BSRTETDISP).
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// The records of the live incoming items of `article` whose memo names the supplier-order item
// of `key` (order number, ",", item number in two places).
std::vector<uint32_t> itemsDelivering(const rt::Value& article, const std::string& key);
// The records of the live supplier-order items that the memo names, in its order.
std::vector<uint32_t> orderItemsOf(const std::string& memo);

// SBTETDISP(article, key) and BSRTETDISP(memo): the lists, or "A tételhez nem tartoznak
// beszállítások !" when nothing is linked. The caller's work area, record, order and hot keys
// are as before.
void SBTETDISP(const rt::Value& article, const rt::Value& key);
void BSRTETDISP(const rt::Value& memo);

}  // namespace vab::purchase::supplies
