// The order's discount as order totals and line checks read it from the current record.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// The position of "RFENG" in the current work area (0 without it), and its value there (0 when
// missing or empty).
int RFENGPOS();
double RF_ENG();

}  // namespace vab::ledger
