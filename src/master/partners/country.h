// The partner's country: where its code sits, whether the partner is domestic, whether a country
// is in the EU country table, and the check of the EU VAT-number entry of the partner form
// against the country's number patterns, with the optional online confirmation.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::partners {

// The field number of the country code in a partner record.
int ORSZPOS();
// A domestic country code: it begins with "H " or "HU".
bool domesticCountry(std::string_view code);
// True when the partner's country code begins with "H " or "HU".
bool BELFOLDI(const rt::Value& position, const rt::Value& partnerCode);
// The country code at aGet[index] is in the EU country table.
bool EUORSZ(const rt::Value& index);
// The code is not empty, not Hungarian and in the EU country table.
bool EUORSZF(const rt::Value& code);
// The number matches the pattern ("9": any digit; otherwise the same letter, case aside).
bool PILLESZT(std::string_view number, std::string_view pattern);
// The VALID block of the EU VAT-number entry, bound to the two aGet positions.
rt::Value EUVALIDBLK(const rt::Value& countryIndex, const rt::Value& numberIndex);
bool EUASZELL(const rt::Value& countryIndex, const rt::Value& numberIndex);

namespace country_detail {
// Forgets what the online check remembered for the run (availability, the answer, the last
// number accepted).
void resetForTests();
}  // namespace country_detail

}  // namespace vab::partners
