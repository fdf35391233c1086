// The incoming supplies of one article (with value totals, optionally of one site and within
// dates), or every incoming item of a site or of all sites; Enter shows the supply.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZFEJTET_LST (site, article, {first day, last day}): site 0 every site, an empty article
// every article; the dates count only with an article and a date as their first element.
void BSZFEJTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& aDatTolIg);

}  // namespace vab::purchase::supplies
