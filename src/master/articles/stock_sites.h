// The stock key of the article form: where the article on screen is in stock, site by site, or
// under the foreign-master installation that master's stock, order and packaging figures.
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// KMUTAT(nJel): the read-only list for the code in aGet[1]; nothing for a new record (mode 1).
void KMUTAT(int mode);

}  // namespace vab::articles
