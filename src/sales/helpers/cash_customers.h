// The cash-customer codes of "KPVEVO.TXT": the generic partner codes under which walk-in buyers
// are sold to, one a line. The quick cash sale books its receipts under the first of them, and
// the prints tell a real customer from a cash customer by the whole list.
#pragma once

#include <optional>
#include <vector>

namespace vab::sales {

// The codes of "KPVEVO.TXT" found on the data path, in their order: every line read as a number
// (at the default memo width), lines worth 0 left out; nothing when the file is not found.
std::optional<std::vector<double>> cashCustomerFileCodes();

}  // namespace vab::sales
