// The head of every page of the layout-1 pro-forma invoice ("Előszámla") of a customer order: the
// page change and page number, the own site's data on the left, the paying partner (and the
// ordering customer when another) on the right, the row of order data with the issue and the due
// date, the two clerks and the order's remark. Placed from the run's K_ROW and K_POS; the item
// lines go on below the last row it used (K_ROW + 18 at the earliest).
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// ESZFEJNYOM(@nLap, x2): prints the head of the order header record that is current; `page`
// comes back one higher, and from the second page on the page before is finished first. The
// site and payment-mode tables are closed afterwards; the order header stays current. The
// second argument is accepted and not used.
void ESZFEJNYOM(rt::Value& page, const rt::Value& unused = {});

}  // namespace vab::sales
