// The company information window "Céginfo": the maker's contact card (and up to two partner
// firms), texts that come from the settings.
#pragma once

namespace vab {

void BELEPO1();

}  // namespace vab
