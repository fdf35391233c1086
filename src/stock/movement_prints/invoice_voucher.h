// The goods-movement voucher of an outgoing invoice (FNYOMSZ): the invoice's goods lines with
// article, tariff or ITJ number, VAT rate, unit and quantity, and unless prices are switched off
// ("FNINCSAR.TXT") their price and value, the net and gross totals (VAT per rate) and the amount
// in words. FFEJNYOMSZ prints its page header.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// `number`: the invoice; the current work area is the invoice header table on that invoice.
void FNYOMSZ(const rt::Value& number);
// page by reference (raised), the invoice number, whether prices are shown, the work area of the
// header record.
void FFEJNYOMSZ(int& page, const rt::Value& number, bool prices, int headerArea);

}  // namespace vab::stock
