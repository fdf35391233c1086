// The sold items of one article inside the cost-of-sales report: its rows of the report's
// sales-line work table with sale value, settlement price, purchase value and margin.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::cos {

// SZLALST(nAru, nWorkW, aDescriptor, lSzall): the browse over the rows of article nAru in the
// work table open in area nWorkW (indexed on W1), titled with the article's name; Enter opens
// BARUMOZG for the row when exact purchase prices are kept. The caller's work area, hot keys and
// the descriptor are as they were afterwards.
void SZLALST(const rt::Value& article, const rt::Value& workArea, const rt::Value& descriptor, const rt::Value& deliveryNote);

}  // namespace vab::stock::cos
