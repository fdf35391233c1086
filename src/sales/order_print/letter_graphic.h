// The order letter of the LSULAVA installation: a banner bitmap, the graphic order header, two
// rows per item with discount notes, item remarks and the customs tariff, a VAT breakdown per
// code for forint orders (a subtotal for foreign-currency ones), the remark, the terms texts,
// place and date and the closing text. On a Windows printer or to PDF, or on a text printer.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// LEVELP1(nRendSzam, lAj, lSzallito): prints the order (offer) `number`, the current record of
// its header table (sought when the current record is another one).
void LEVELP1(const rt::Value& number, const rt::Value& offer, const rt::Value& delivery);

// One VAT code of the breakdown: its text, rate, net and VAT sums.
struct VatEntry {
  std::string code;
  double rate = 0;
  double net = 0;
  double vat = 0;
};
// The net sums rounded to whole units, the difference between their total and `total` added
// to the entry whose rounding moved it most (the first on a tie), so the printed nets add up.
void roundNets(std::vector<VatEntry>& entries, double total);

}  // namespace vab::sales::order_print
