#include "ui/browse/numpicture.h"

#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

std::string B_P_GEN(const std::string& picture) {
  // Walked from the end; the result is built backwards and turned round once.
  const size_t count = rt::utf8Length(picture);
  std::string reversed;
  bool grouping = picture.find('.') == std::string::npos;
  int digits = 0;
  size_t pos = picture.size();
  for (size_t i = count; i >= 1; --i) {
    // Step back over one (possibly multi-byte) character.
    size_t start = pos - 1;
    while (start > 0 && rt::utf8IsContinuation(static_cast<unsigned char>(picture[start]))) --start;
    const bool point = picture.compare(start, pos - start, ".") == 0;
    pos = start;
    if (point) {
      reversed += '.';
      grouping = true;
      continue;
    }
    reversed += '9';
    if (grouping && ++digits == 3 && i > 1) {
      reversed += ',';
      digits = 0;
    }
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

bool FKEY_1_12(double key) {
  return (key >= -9 && key <= -1) || (key >= -41 && key <= -40) || (key >= 65649 && key <= 65659);
}

VAB_REGISTER(browse_numpicture) {
  rt::registerFunction("B_P_GEN", [](Args a) { return Value(B_P_GEN(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("FKEY_1_12", [](Args a) { return Value(a[1].isNumeric() && FKEY_1_12(a[1].asNumber())); }, 1, 1, true);
}

}  // namespace vab::browse
