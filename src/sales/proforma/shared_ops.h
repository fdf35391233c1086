// What the pro-forma printouts of both layouts share: the order's currency code, the due date of
// a pro-forma counted from today, the closing text kept in "ESZALAIR.TXT", and the envelope for
// an order's paying partner. Each is registered by name; the layout-2 printout reaches them so.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// ESZFDEVNEM(): field 15 of the current work area as stored (the order header's currency code,
// blanks included; empty for a home-currency order). NIL when no table is current.
rt::Value ESZFDEVNEM();

// EFIZHATGEN(cFizMod): the due date of the payment mode counted from today: bank days (printed
// text holding "BANKI") as working days corrected by the exceptional days, otherwise calendar
// days. An unknown or empty mode gives today. The caller's work area stays selected.
rt::Date EFIZHATGEN(const rt::Value& mode);

// ESZLAZAR1(xCount): with an argument (anything but NIL) the number of lines of the closing text
// (0 without the file or with an empty one), printing nothing; without one it prints every line
// of it at K_POS from two rows below the current print row, and answers NIL.
rt::Value ESZLAZAR1(const rt::Value& count = {});

// ESZBORITPR(nRendSzam): the envelope for the paying partner of an order (BORITPR of the
// correspondence printing), when the order exists and is not deleted. `rendfej` stays selected.
void ESZBORITPR(const rt::Value& order);

}  // namespace vab::sales
