// The small print routines the order letters share: the closing text, the heading of the item
// table with its page change, the printer attribute strings and the place of a site.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// The closing text of "RENDZAR.TXT" (orders) or "AJ_ZAR.TXT" (offers), or of its numbered
// variant when the variant number is above 1 and that file exists. `countOnly` not empty: the
// number of lines the text takes, nothing printed; otherwise each line from two rows below the
// print row at K_POS, and 0.
int RENDVEG(const rt::Value& countOnly = {}, const rt::Value& offer = {}, const rt::Value& variant = {});

// The heading of an order letter's item table in language 1..3 (another prints the rules only).
// Raises the page counter; from the second call on it begins a new page and prints its number.
// An empty currency text is " Ft".
void TETFEJLEC(rt::Value& page, const rt::Value& currency, const rt::Value& language);

// The control string of print attribute 1..8, "" unless the caller's lPrinter is true.
std::string PR_VI(const rt::Value& code);

// The town of the site's address (the postal address when the site address has no postcode),
// cut before its first blank or a comma before it; an empty site code is site 1.
std::string FELHSZEKH(const rt::Value& site = {});

// Kept for the letters that call it: there is nothing to set.
void SETDBFEJTET();

}  // namespace vab::sales::order_print
