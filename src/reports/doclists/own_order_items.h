// The own-order item list: the lines of the firm's orders to its suppliers by line and header
// criteria, with the quantity still expected and its values, the overdue test and, in the
// completion installation, the completion test; on the item-list pass loop.
#pragma once

#include "platform/rt/value.h"

namespace vab::doclists {

void SRENDT_LST();
rt::Value SRNDT_LST2();
// The current own order (header current) or own-order line is past its deadline with quantity
// still to arrive; a line without its header never is.
bool SRDATLEJART();
// Some line of the current own-order header, not deleted, has arrived less than ordered.
bool SRMEMARADT();
// The current own order, or the order of the current line, is complete (its completion field
// above 0); a line without its header is not.
bool SRKESZ();
// The installation whose own orders are selected by completion and whose articles come from the
// alternate article table.
bool ownOrderCompletionInstallation();

}  // namespace vab::doclists
