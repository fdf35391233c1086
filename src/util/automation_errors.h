// COM error codes (HRESULTs, read as negative 32-bit numbers) of the automation calls as a
// readable English text followed by the code.
#pragma once

#include <string>

namespace vab {

// The text of the code ("" when not known) and the code right-aligned in 13 characters.
std::string AUTOMATIONERROR(double code);

}  // namespace vab
