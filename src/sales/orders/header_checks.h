// The small checks and defaults of the order and offer header form: payer, payment mode, route
// or site and currency from the customer; the delivery-address text; the cost fields and the
// week fields of the installation that has them; a typed order number that must be new; the
// number shown in the form's first special field.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// RFIZGEN(aGet): defaults from the customer (field 6) once it changed or while no payer is set.
bool RFIZGEN(const rt::Value& aGet);
// RFSZALLSET(): the customer's delivery address into field 18 of the form's aGet.
bool RFSZALLSET();
// ZAKOLTSON(lValid): field 24 := field 26 × field 25 where they disagree by more than 100.
bool ZAKOLTSON(bool validation);
// SZHETELL(nJel, nField, lForward): asks about a week number that looks wrong for a new header.
bool SZHETELL(int nJel, int field, bool forward);
// VANREND(): the typed order number (aGet[2]) is not empty and not in the header table yet.
bool VANREND();
// RSZAMIR(aGet, lAj): the number into the form's first special entry field.
bool RSZAMIR(const rt::Value& aGet);

}  // namespace vab::sales::orders
