// The installation switches by customer code: the firm name's beginning, upper case on both sides.
#include "util/firm_name.h"

#include <gtest/gtest.h>

#include "platform/rt/memvar.h"

namespace vab {
namespace {

using rt::Value;

TEST(FirmName, BeginsWithTheCodeInUpperCase) {
  struct Case {
    const char* firm;
    const char* code;
    bool want;
  } cases[] = {
      {"Nepo Kft", "NEPO", true},          {"Mérő Ede Bt", "Mé", true},   {"SOBÁRU Zrt", "SOBáRU", true},
      {"LI Raktár", "LI ", true},          {"LIMA Kft", "LI ", false},     {"Kis NEPO", "NEPO", false},
      {"NEP", "NEPO", false},              {"Bármi", "", true},            {"", "NEPO", false},
  };
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    EXPECT_EQ(firmBegins(c.code), c.want) << c.firm << " / " << c.code;
  }
  rt::publics::release("FelhNev");
}

}  // namespace
}  // namespace vab
