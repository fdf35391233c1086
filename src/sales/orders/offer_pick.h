// The offer-number field of the order header form: the clerk picks one of the customer's open
// offers, its header data fill the form and its open items wait for the item entry. The offer
// counts as taken into an order only once the order is saved: the header save marks it.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// AJELL(aGet): the field's check; always true.
bool AJELL(const rt::Value& aGet);

// The offer this task's form picked, while field 19 of aGet still holds it; NIL otherwise.
rt::Value pickedOffer(const rt::Value& aGet);
// Marks the offer as taken into an order (status 1) under its record lock; true when it stands
// on 1 afterwards. Doing it twice changes nothing, so a save may repeat it after a kill.
bool markOfferTaken(const rt::Value& offerNumber);
// AJELLMENT(aGet or offer number): what the order header's save calls once the order is
// written. With aGet: the offer this form picked (nothing when none, or when field 19 no longer
// holds it); with a number: that offer. True when an offer was marked.
bool AJELLMENT(const rt::Value& arg);

}  // namespace vab::sales::orders
