// The items of one incoming supply under its header form: a new supply is entered on the user's
// item work copy (prefilled with the open order rows marked as arrived) and saved and posted as
// one unit on Ctrl+Enter and the stock-change confirmation, or thrown away; a stored supply is
// shown for viewing or with the delete confirmation.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZTETKARB(nSzlSzam, nJel): nJel 1 new, 3 delete, 4 view. The record, in the real item table,
// of the supply's first item when a new supply was saved or a deletion confirmed; otherwise 0.
int BSZTETKARB(const rt::Value& nSzlSzam, int nJel);

}  // namespace vab::purchase::supplies
