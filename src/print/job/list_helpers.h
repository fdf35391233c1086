// Small helpers of the list printers: row spacing and paper class defaults, a title printed word
// by word at its own columns, the extra-columns test and the comparison of column lists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

rt::Value SOREMELL(const rt::Value& n);
rt::Value PAPIRELL(const rt::Value& n);
void CIMFELD(const std::string& text, const rt::Value& col = {}, const rt::Value& sameRow = {});
bool VANSEMICOLUMN();
bool FLDEGYEZIK(const rt::Value& a, const rt::Value& b);

}  // namespace vab
