// Small partner helpers of the document modules: a partner's last order date, the town line's
// postcode and county from the postcode-town list, and a few value helpers (two-decimal amounts,
// "I"/"N" letters, the invoice-number marker).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// Writes the date as the partner's last order date (field 20) when it is later than the stored
// one; an equal or earlier date, or an unknown partner, touches nothing and takes no lock.
void PARTRDATKARB(const rt::Value& code, const rt::Value& date);
// VALID of the town line of the partner form: an empty town line offers the postcode-town list
// and fills postcode and county from the chosen row. Never refuses.
bool VAROSELL(const rt::Value& postcodePos = {});
// The number rounded to two decimals through the picture "999999999999.99"; 0 when it does not fit.
double NTAG(const rt::Value& n);
// "I" for true, "N" for anything else.
std::string KIVK(const rt::Value& v);
// True when the marker file "SZLASTNM.TXT" is found.
bool SZLASGAT();

}  // namespace vab::sales
