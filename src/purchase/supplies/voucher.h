// The incoming-supply voucher: the list of supply headers it is printed from, and the print of
// one supply (a goods-receipt note, or a delivery note to the supplier for a return) with the
// firm's letterhead and the header block; the item table and the totals are voucher_lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZALLNYOM(): the supply headers, newest last; Enter prints the voucher, F5 shows the supply.
void BSZALLNYOM();
// BSZPRINT(identifier): prints the voucher of the supply `id` from the BSZFEJ area the caller
// has selected (opened when it has none), and leaves that area selected with its order, its
// record and the date format as they were.
void BSZPRINT(const rt::Value& id);

}  // namespace vab::purchase::supplies
