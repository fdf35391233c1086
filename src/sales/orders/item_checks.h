// What the order and offer item form hangs on its fields and keys: the availability line of the
// ordered quantity, the defaults an article brings (partner discount, supplier, commission,
// promotion and packaging notes), the code checks and pick lists of item fields, the offer's
// value at purchase prices, and the row delete and recall, price choice and customer check that
// other document line entries bind as well. The item form's values are its PRIVATE aGet, the
// header's aFejGet; every routine is registered under its name.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// VANARUR(nTelep, nJel, lPromoVan, @lPromoOk): the last step of the quantity's check. The stock
// check (and, in the installation that keeps pending orders, the availability line on row 3 from
// column 35); a lowered quantity of a promotion article withdraws the promotion's confirmation.
bool VANARUR(const rt::Value& nTelep, const rt::Value& nJel, bool lPromoVan, bool& lPromoOk);
// The availability line: stock, pending customer orders (when not 0), free stock and own orders
// (when not 0) in the language of the run, padded or cut to 70 characters.
std::string availabilityLine(double stock, double customerOrders, bool showCustomerOrders, double ownOrders);

// RKEDVSET(nPromoPos, @lPromoVan, lGongyoleg, @lGongyVan): the article's defaults for the item,
// the last step of the article field's check. Always true.
bool RKEDVSET(int nPromoPos, bool& lPromoVan, bool lGongyoleg, bool& lGongyVan);
// GONGYVAN(article): the article carries returnable packaging.
bool GONGYVAN(const rt::Value& article);
// UJTPROMOELL(nTJel, @lPromoOk): a new row of a promotion article withdraws the confirmation.
bool UJTPROMOELL(const rt::Value& nTJel, bool& lPromoOk);

// SZALLELLP([x]): the supplier code check of an item (and of a supplier order's header).
bool SZALLELLP(const rt::Value& allowEmpty = {});
// CZSETIGEN(): the default of item field 11 for a new item in the installation that has it.
bool CZSETIGEN();
// SZKODELL(table, pick): a code field checked against a table, with a pick list (a block, or a
// text of the program's own that is compiled) and its own error message.
bool SZKODELL(const rt::Value& table, const rt::Value& pick);
// CIKKVAL(articles): the article pick list; {code, code} of the chosen article, {} without one.
rt::Value CIKKVAL(const rt::Value& articles);
// AJBARON(firstRecord, endBlock): the offer's value at the articles' purchase prices, shown in a
// small window until a key is pressed. The item table is the current work area.
void AJBARON(const rt::Value& firstRecord, const rt::Value& endBlock);
// The value AJBARON shows, worked out without the window (the item table current, its record kept).
double offerPurchaseValue(const rt::Value& firstRecord, const rt::Value& endBlock);
// FRENDPBSET(x): hands the item browse's push buttons to PBKapcs when an installation has it.
void FRENDPBSET(const rt::Value& x);

// RTTOROL(itemTable): deletes the current row of the thread's item browse after the question, or
// recalls a deleted one.
void RTTOROL(const rt::Value& itemTable);
// ARVALASZ(start): the four price levels of the current article in a choice box; the chosen one
// goes into the active entry field. Always true.
bool ARVALASZ(const rt::Value& start);
// VEVELL(x, @priceLevel): the customer code check of the active field; the price level is the
// partner's price category (1 when the check was left with Esc). The code check's verdict.
bool VEVELL(rt::Value& priceLevel);

namespace item_checks_detail {
// Forgets this task's remembered code check and availability label (tests).
void reset();
}  // namespace item_checks_detail

}  // namespace vab::sales::orders
