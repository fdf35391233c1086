// Inside the finance form helpers: the footer text of their own summed columns and the resets of
// what they keep for the run.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::detail {

// The footer of a summed browse column: the sum under the column's picture, or under
// "999,999,999" (no decimals) when the column has none. Not the report generator's COLSUMSTR.
std::string financeColSumText(double sum, const rt::Value& column);

void resetAdvanceCodes();
void resetPrintHelpers();
void resetCashCustomer();
void resetMenuHelpers();

}  // namespace vab::finance::detail
