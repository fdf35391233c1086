#include "sales/conversions/conversion_common.h"

#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab::sales::conv {

using rt::Value;

bool yes(const std::string& text, const std::string& title) {
  const std::string a = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), title.empty() ? Value() : Value(title), Value(text), Value(), Value("IN")})
                                      .stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

}  // namespace vab::sales::conv
