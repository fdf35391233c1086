// The article check list: selected articles with their consumer price, price I, today's
// promotional price gross and net, the stock of warehouse 1 and the barcode.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

// The gross value of price field `field` of the current article record, to whole units, as
// "999,999.9" shows it.
std::string BRAR2(const rt::Value& field);
// Today's promotional price I of the current article record, gross (to whole units) or net.
std::string AKCBRAR(const rt::Value& gross);
// The barcode added last for the article, right-aligned in 14 characters ("0" when none).
std::string RVONALKOD(const rt::Value& code);
// The check list of the article master (menu entry).
void RAKARLIST();

}  // namespace vab::prices
