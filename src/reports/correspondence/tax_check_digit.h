// The check digit of a Hungarian tax number's base number (its eighth digit over the first seven).
#pragma once

#include <string_view>

namespace vab::correspondence {

// The check digit of the digits in `digits` (weights 9, 7, 3, 1 in turn; other characters take
// none): '0' to '9'.
char ADOSZAMCDWGEN(std::string_view digits);
// The last character is the check digit of those before it (an empty text is not).
bool ADOSZAMCDWELL(std::string_view number);

}  // namespace vab::correspondence
