// A user's name from the user-rights table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// The name of the user with this code in the user-rights table, "" when none.
std::string ILLDOLGNEV(const rt::Value& code);

}  // namespace vab::ledger
