// The customer and payer check of the order and offer header form: accepts a partner of the
// partner table and brings what the partner decides for the form (tax number, payment mode,
// price category, the customer's open offers and, where the installation keeps them, the
// customer's current orders to continue).
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// VEVOELLR(@aGet, @nJellAr, lRend, nJel): `lRend` true for a customer order, false for an offer.
bool VEVOELLR(const rt::Value& aGet, rt::Value& nJellAr, bool lRend, int nJel);

// Asks the header form that runs in this task to close as its own Kilép button does (no key is
// posted); nothing without an open form.
void cancelHeaderForm();

}  // namespace vab::sales::orders
