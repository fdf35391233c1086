#include "util/scrambler.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/rt/codepage.h"
#include "platform/rt/registry.h"

namespace vab {

std::array<int, 8> encryptShifts() {
  std::array<int, 8> shifts{7, 3, 11, 5, 13, 2, 17, 9};
  if (const char* s = std::getenv("VAB_ENCRYPT_SHIFTS"); s && *s) {
    std::array<int, 8> given{};
    std::stringstream in(s);
    std::string item;
    size_t n = 0;
    while (n < 8 && std::getline(in, item, ',')) {
      char* end = nullptr;
      const long v = std::strtol(item.c_str(), &end, 10);
      if (end == item.c_str()) break;
      given[n++] = static_cast<int>(v % 256);
    }
    if (n == 8) shifts = given;  // an incomplete setting is not used
  }
  return shifts;
}

std::string ENCRYPT(std::string_view text, double factor) {
  const std::array<int, 8> shifts = encryptShifts();
  // The shifts work on the code page 852 bytes that the text is stored as.
  const std::string bytes = rt::fromUtf8Subst(text, rt::CodePage::Cp852);
  std::string out(bytes.size(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const double shifted = static_cast<unsigned char>(bytes[i]) + shifts[i % 8] * factor;
    long code = static_cast<long>(std::llround(shifted)) % 256;
    if (code < 0) code += 256;
    out[i] = static_cast<char>(code);
  }
  return rt::toUtf8(out, rt::CodePage::Cp852);
}

VAB_REGISTER(scrambler) {
  rt::registerFunction("ENCRYPT", [](rt::Args a) {
    return rt::Value(ENCRYPT(a[1].stringOr(""), a[2].numberOr(1)));
  }, 0, 2);
}

}  // namespace vab
