// The letterhead of the firm's letters: on a later page the page change and its number, then
// four lines of the site (firm name in bold, site address, postal address, phone and fax).
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// CEGFEJLEC(left column, site, page, language): the block starts 37 columns right of the left
// column, one row below K_ROW. An empty site is site 1; the language is a number or a letter
// ("M", "N", "A", "O"). Page 0 is the first sheet of a letter that its caller has already
// begun (its caption line stands above): nothing is ejected. A first page given as 1 or not
// given at all ejects the sheet when the print row is past 0, so the letterhead starts a fresh
// one.
void CEGFEJLEC(const rt::Value& left, const rt::Value& site = {}, const rt::Value& page = {},
               const rt::Value& language = {});

}  // namespace vab::sales::order_print
