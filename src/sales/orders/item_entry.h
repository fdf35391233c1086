// The item entry of one customer order or offer (RTETKARB): the items in the line-item browse
// below the header form, the item form's field list, the keys of the browse and what leaving
// asks. Items are written row by row by the browse's item editor; a new order starts with the
// offer items picked into it, or with the form of its first item.
#pragma once

#include <string>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::sales::orders {

// RTETKARB's parameters, by position.
struct ItemEntryArgs {
  rt::Value nRendSzam;  // 1: the order or offer number
  int nJel = 4;         // 2: 1 new, 2 change, 3 delete, 4 view
  rt::Value nJellAr;    // 3: the customer's price category, for the article check
  bool lAj = false;     // 4: an offer
};

// The record of the order's first item row, or 0 (in delete mode: 0 unless deleting was confirmed).
int RTETKARB(const ItemEntryArgs& args);
// What the header form opens the item entry through: RTETKARB, or a stand-in.
rt::Seam<int(const ItemEntryArgs&)>& itemEntry();

// What the item form is built from; the entry fills it, the form builder reads it.
struct ItemFormContext {
  int nJel = 4;
  bool lAj = false;
  rt::Value nJellAr;
  rt::Value nTelep;       // the site whose stock the article pick list shows
  rt::Value cDev;         // the header's currency code
  int nRTAfaPos = 0;      // RTAFA in the item table
  int nPromoPos = 0;      // APROMKOD in the article table
  int nAnyagtor = 0;      // the article table's work area
  bool lGongyoleg = false;
  bool headerDiscount = false;  // RFENG in the header and above 0
  int columnsBeforeValues = 0;  // optional browse columns placed before the value columns
  rt::Value nRendSzam;          // the order or offer number: a new row takes the next item number
};

// Builds the item form's field list and positions into the PRIVATE TBFldVez and TBFldPos of
// the caller's scope, with the item table current. The promotion and packaging flags the checks
// raise live in PRIVATE lPromoVan, lPromoOk and lGongyVan.
void buildItemForm(const ItemFormContext& c);

// The promotion component, present when the PUBLIC aprom exists: the promotion of a code at a
// date applies when element 1 or 2 of PromoKeres's answer is not empty; PromoSzam applies the
// promotions to an order (its item table's area positioned on its first item).
bool promotionComponent();
bool promotionApplies(const rt::Value& code, const rt::Value& date);
// True when the calculation ran.
bool applyPromotions(const rt::Value& number, int itemArea, const rt::Value& date);

}  // namespace vab::sales::orders
