// The clerk's way into the stored customer orders and offers: new documents one after another,
// and the header list from which each is changed, viewed, deleted, recalled, printed, or its
// invoices and delivery notes shown.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// RFFELV(lAj): new orders (offers with lAj) one after another, or the order the clerk chose in
// the customer check to go on with.
void RFFELV(const rt::Value& lAj = {});
// RFMOD(nKod, lAj): the header list in mode nKod (2 change, 3 delete, 4 view).
void RFMOD(const rt::Value& nKod = {}, const rt::Value& lAj = {});
// RENDFEJLST(nKod, lAj, aRecno): the header list until Esc; with a non-empty aRecno only those
// records of the header table.
void RENDFEJLST(const rt::Value& nKod = {}, const rt::Value& lAj = {}, const rt::Value& aRecno = {});

// The invoices (nTip 1) or delivery notes (2) made from an order, in a list.
void RSZLALIST(const rt::Value& nRendszam, const rt::Value& nTip);
// The cell text of a linked-document column: the first document's number and "+" when there is
// another, or a blank; eleven blanks without one. `area` stands on the index by order number.
std::string RENDKAPCS(const rt::Value& area, const rt::Value& nRendszam);
// The promotion of the current header record's order (offer with lAj).
void PROMOSZAMT(const rt::Value& lAj = {});

// RTORLVISSZA(DB_FEJ, number, lAj): the deleted header under the list's cursor and the deleted
// items of its number recalled, once the clerk says yes.
void RTORLVISSZA(const rt::Value& dbFej, const rt::Value& number, const rt::Value& lAj);

// VEVORTLST(): the customer-order items the current supplier-order item covers, in a list.
void VEVORTLST();

}  // namespace vab::sales::orders
