// The prices around an incoming item: the article's selling prices I to IV from a new purchase
// price and its margins (with its settlement price), the prices proposed for an item from its
// article, and the checks of an item's unit price.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BELADAR_S1(area, purchase price, position of AHASZON1, article): the article in `area` (a
// work-area number, alias or descriptor; its record lock held by the caller), or, with no area,
// the article `code` found and locked here.
// Price I (and II to IV) from the purchase price and the margins, rounded to AKEREKIT decimals;
// the purchase price becomes the settlement price. A lower price I is asked about first, showing
// the old and new settlement and selling prices; "N" keeps all of them. Nothing changes without
// margin I.
void BELADAR_S1(const rt::Value& area, const rt::Value& purchasePrice, const rt::Value& marginPos,
                const rt::Value& code = {});
// ELSZARBEIR(lForm): with lForm, the item form's unit price and settlement price proposed from
// the article's settlement price (cleared first when the article entry changed); without it the
// current item record's empty unit price. Nothing under exact settlement prices. Always true.
bool ELSZARBEIR(const rt::Value& lForm = {});
// A unit price of 0 or more; when the item is its article's latest, the price becomes the
// article's last purchase price.
bool ARELL1(const rt::Value& price);
// Which unit prices an item may have: any on a credit note, at least 0.1 under exact settlement
// prices, else 0 or more.
bool ARELL_B(const rt::Value& price);

}  // namespace vab::purchase::supplies
