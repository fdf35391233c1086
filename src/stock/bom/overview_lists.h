// The bill-of-materials browses of the menu: the article list for bill work (BAGTOR_LST), the
// products that have a bill with their material cost and producible quantity (BEEPU_LST), and
// every bill row with names, stock and producible quantity (BEEP_LST). Mode 3 shows deleted
// records while the list is open.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::bom {

void BAGTOR_LST(const rt::Value& mode);
void BEEPU_LST(const rt::Value& mode);
void BEEP_LST(const rt::Value& mode);

// The column sets the lists hand to the browse (for the lists and their tests).
rt::Value bagtorColumns();
rt::Value beepuColumns();
rt::Value beepColumns();

}  // namespace vab::stock::bom
