// The company information window "Céginfo": the maker's contact card (and up to two partner
// firms), texts that come from the settings.
#pragma once

#include <string>
#include <string_view>

namespace vab {

void BELEPO1();

// A text of the maker's card, of a partner block or of the information menu by the name the
// program reads it under ("cGyartoNev", "cGyartoWebRegi", "cPartner1Nev", ...): the station's
// setting of it (VAB_MAKER_NAME, VAB_MAKER_WEB, VAB_PARTNER1_NAME, ...; blanks trimmed) when set
// and not empty, else this program's own text ("" where it has none, and for a name it does not
// know).
std::string makerText(std::string_view name);

}  // namespace vab
