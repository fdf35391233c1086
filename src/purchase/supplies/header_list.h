// The list of incoming-supply headers: the picker of the header form's maintenance modes, or,
// without a mode, the list from which a supply's voucher is printed.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZLST (mode): 2 modify, 3 delete, 4 and above view; NIL the print list.
void BSZLST(const rt::Value& mode);

}  // namespace vab::purchase::supplies
