// The allocation of sales to supply lots: a sale takes from the open lots of its warehouse and
// article oldest first, a return gives back newest first, and an item posted again or removed
// first gives its old links back. Each take is one usage link in KGYKSZL.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::stock {

// KSZALL: allocates the current invoice or delivery-note item (or `item`, an array {article,
// quantity, document number, sale price}) to lots. `value` receives the purchase value handled,
// `uncovered` the part of a sale no lot covered (a chosen lot that is missing or short counts,
// and so does anything that could not be written). `chosen`: an explicit list of
// {quantity, production number, lot number}.
void KSZALL(const rt::Value& warehouse, const rt::Value& mode, rt::Value& value, const rt::Value& commit, const rt::Value& item,
            rt::Value& uncovered, const rt::Value& chosen = {});

// KOV: the text with its last character one code higher; a soft seek of it lands just after
// every key that begins with the text.
std::string KOV(std::string_view text);

// The filters of the usage links by their kind: invoice and movement links (no mark) and
// delivery-note links (marked).
rt::Value invoiceLinkFilter();
rt::Value deliveryLinkFilter();

}  // namespace vab::stock
