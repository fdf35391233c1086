// The disposition lists: the dispositions (lots) of an article or of one incoming item with their
// received, delivered and remaining quantities, the deliveries of one disposition or the
// dispositions of one invoice item, and the look-ups of a lot's disposition and design codes.
// Titles changed for a list live in the task's own view of the descriptor.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::dispo {

// DISPOKESZL(cCikk, nBsz, nTet).
void DISPOKESZL(const rt::Value& cCikk, const rt::Value& nBsz, const rt::Value& nTet);
// DIPOKI(nBSorsz, xDocument, cInvoice, nItem).
void DIPOKI(const rt::Value& nBSorsz, const rt::Value& xDocument, const rt::Value& cInvoice, const rt::Value& nItem);
// DISPFORGNINCS(): the no-data message.
void DISPFORGNINCS();
// DISPOSZAM(nLot): the lot's disposition code, 15 blanks when there is no such lot.
rt::Value DISPOSZAM(const rt::Value& nLot);
// DISPDESSZAM(nLot): {disposition code, design code}, blanks when there is no such lot.
rt::Value DISPDESSZAM(const rt::Value& nLot);
// DISPDES(cInvoice, nItem): {quantity, disposition, design} per link of the invoice item.
rt::Value DISPDES(const rt::Value& cInvoice, const rt::Value& nItem);

}  // namespace vab::stock::dispo
