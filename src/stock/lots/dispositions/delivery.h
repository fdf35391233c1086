// Posting a disposition choice to the lot ledger: a sale or a sales return as usage links and
// used quantities, a return of received goods as lower received quantities, and the plain lot
// of an incoming item.
//
// Each chosen row is posted whole or not at all: its lot is locked first, then its link is
// appended; a lot that is missing or cannot be locked, or a link that cannot be appended, writes
// neither, and every such row is named to the clerk when the posting ends. The choice table is
// closed and its files removed however the posting ends.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::dispo {

// DISZPOKISZLA(xChoice, xDocument[, lDeliveryNote]): the choice as a sale of the document.
void DISZPOKISZLA(const rt::Value& xChoice, const rt::Value& xDocument, const rt::Value& lDeliveryNote = {});
// DISZPOKIVISSZA(xChoice, xDocument[, lDeliveryNote]): the choice as a sales return.
void DISZPOKIVISSZA(const rt::Value& xChoice, const rt::Value& xDocument, const rt::Value& lDeliveryNote = {});
// DISPBEVISSZA(xChoice): the choice as a return of received goods.
void DISPBEVISSZA(const rt::Value& xChoice);
// BSZHFELD(): one lot for the current incoming item, from the header form's aGet.
void BSZHFELD();

}  // namespace vab::stock::dispo
