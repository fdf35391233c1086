// The partner-name key that index keys call.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// The partner-name key: the collation form of the first n characters of the partner's name; n
// is fixed on the first call (PNEVILEN.TXT through PNEVILEN, else 5).
std::string PNK(const rt::Value& partner);

}  // namespace vab::ledger
