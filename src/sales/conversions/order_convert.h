// A customer order or an offer turned whole into a new delivery note or invoice: the header and
// the lines in one pass, the stock decrease of each stock-kept line, the delivered quantities of
// the order lines, then the new document in the header editor.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// AJTOSZALL(nNumber, lInvoice, lOffer): the source header is the current record of the current
// work area.
void AJTOSZALL(const rt::Value& number, bool invoice, bool offer);

// RENDFLST1(nKod, lAj): the list of order headers (offer headers with lAj), with F5 delivery
// note, F6 invoice and F7 the other kind; Enter opens the header in mode nKod (default 4).
void RENDFLST1(const rt::Value& nKod = {}, const rt::Value& lAj = {});

// The eleven columns of an order header list: number, site, the customer's short name, dates,
// payment mode, contact, reference, parity, the delivery mode's name and readiness.
rt::Value orderListColumns();

}  // namespace vab::sales
