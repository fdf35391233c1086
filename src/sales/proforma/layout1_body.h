// The layout-1 pro-forma invoice ("Előszámla") of one customer order, whole: the print job, the
// page head on every page (ESZFEJNYOM), one item block per order line, the net total and its
// rounding, the VAT by rate from each rate's net sum, the final total and the amount in words, for
// a foreign-currency order the exchange rate and the home-currency value in words, the closing
// text and the footer, then the print, preview or PDF step. Hungarian only.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// ESZNYOM(x1, x2): prints the pro-forma of the current order header record (`rendfej`); the
// first argument is not used, the second is handed to every ESZFEJNYOM call. The order header is
// current again at the end, and the left margin as it was, however the run ends.
void ESZNYOM(const rt::Value& unused = {}, const rt::Value& headerArg = {});

namespace proforma1 {

// One VAT rate of the printout: the rate and its net sum; `vat` is worked out from the net.
struct VatGroup {
  double rate = 0;
  double net = 0;
  double vat = 0;
};

// The groups' VAT, each ROUND(net × rate / 100, 0) of its own net sum, and (for more than one
// group) the groups ordered by rate, lowest first.
void settleVat(std::vector<VatGroup>& groups);

}  // namespace proforma1

}  // namespace vab::sales
