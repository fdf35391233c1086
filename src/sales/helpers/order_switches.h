// Switches other modules ask before they choose a behaviour: the agent check of order headers,
// line-VAT printing and its mode, and where the agent field of the invoice header is.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The order header's agent check; called without an argument by every caller.
bool MAGEREND(const rt::Value& xFlag = {});
// Whether invoices print VAT per line ("TETELAFA.TXT" found); `mode` gets 1 to 3, 0 without
// the file. A logical `reread` forgets the remembered answer first.
bool TETELAFA(int& mode, bool reread = false);
// The field position of UGYNOK in SZLAFEJ; 14 without it while commissions are recorded.
int UGYNPOS();

namespace order_switches_detail {
void reset();
}  // namespace order_switches_detail

}  // namespace vab::sales
