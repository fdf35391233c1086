// An offer turned into a customer order, or an order into an offer: the header and every line
// copied under a new number of the other kind, then opened in the order form.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// AJTOREND(nNumber, lOffer): the source header is the current record of the current work area
// (the header list's record under the cursor); lOffer: the source is an offer.
void AJTOREND(const rt::Value& number, bool offer);

}  // namespace vab::sales
