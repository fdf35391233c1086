// The VAT codes of the VAT-rate table (FADO), as the tax documents list them.
#pragma once

#include <string>
#include <vector>

namespace vab::tax::exports {

// AFAKODGY: the first field of every record of the VAT-rate table, sorted; empty without it.
std::vector<std::string> AFAKODGY();

}  // namespace vab::tax::exports
