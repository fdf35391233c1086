// The loading list of a document (the lines as the warehouse loads them: stock, stock position
// and weight), the weight of a line, the offer to record a work process, and the stock-position
// text the supply voucher prints under a line.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// The lines of the document the current header record stands on (an order or offer with
// `orderType`, else an invoice or delivery note; `offerOrDelivery` picks the second of each), in
// a browse titled by the document and its customer. The line table's title is this window's
// own and comes back however the list is left.
void RAKJEGYZ(const rt::Value& offerOrDelivery, const rt::Value& orderType);
// The weight of the current line: its quantity times the article's field `weightField`, to
// two decimals.
double TETSULY(int weightField);
// Offers a work-process entry for the document unless it has one.
void FBEJEGYEZ(const rt::Value& number);
// "Rakt.pozíció: " and the positions of the current article record's memo joined by ", ";
// "" when it has none.
std::string RAKPOS();

}  // namespace vab::ledger
