// Small rules of the document header form: whether a partner counts as foreign for currency, the
// exchange-rate entry's condition, the payer default and the new number's display.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// LEXPVIZSG(nPartner, @lMagyarDev): `magyarDev` non-null when the flag was passed.
bool LEXPVIZSG(const rt::Value& partner, rt::Value* magyarDev = nullptr);
// DEVSZELL(lExp): the rate may be entered; a rate that may not is emptied.
bool DEVSZELL(const rt::Value& exp);
// SZFIZGEN(aGet): the payer from the customer (or the customer's paying firm); always true.
bool SZFIZGEN(const rt::Value& aGet);
// SZSZAMIR(aGet, nJel): shows a new document's number in the form's first special field.
bool SZSZAMIR(const rt::Value& aGet, const rt::Value& nJel);

namespace header_rules_detail {
void reset();  // forgets the cached BELFDVSZ.TXT answer (tests)
}

}  // namespace vab::sales
