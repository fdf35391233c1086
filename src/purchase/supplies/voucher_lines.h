// The body of the incoming-supply voucher: the item table with its page changes and column
// headings, the net total, the VAT breakdown and gross total of a domestic supplier or the
// amount in forints of a foreign one, and the header's remark. It prints into the job the
// voucher opened, graphic or text as SMGrafic says, in the wide layout (FOFADO) or the standard
// one.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZNYOM(identifier, @page, domestic, prices, positions): called with BSZFEJ selected on the
// supply's header; `page` comes back as the number of the last page, and the header's area is
// selected again.
void BSZNYOM(const rt::Value& id, rt::Value& page, bool domestic, bool prices, bool positions);
// BSZTETFEJ(page, currency): starts page `page` when it is past the first, with its number at
// column 72, and prints the column headings.
void BSZTETFEJ(const rt::Value& page, const rt::Value& currency);

}  // namespace vab::purchase::supplies
