// Display pictures of numbers with thousand separators, and the function-key test of the
// browse event loops.
#pragma once

#include <string>

namespace vab::browse {

// The picture with "," after every third digit position left of the (last) decimal point;
// every character other than "." becomes a digit position.
std::string B_P_GEN(const std::string& picture);
// F2 to F12 under either of their codes.
bool FKEY_1_12(double key);

}  // namespace vab::browse
