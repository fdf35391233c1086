// The one-number prompts end only on Esc or on acceptance with a number given.
#include "sales/helpers/number_prompts.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"

namespace vab::sales::number_prompts_test {

using rt::Value;

class NumberPrompts : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* f : {"ABLAKNYIT", "WMG", "SAYGEN", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      data = a[8];
      picture = a[10].stringOr("");
      return Value();
    });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, key] = script.at(reads++);
      if (!typed.isNil()) {
        Value v = typed;
        rt::evalBlock(data, std::span<Value>(&v, 1));
      }
      return Value(key);
    });
  }
  Value data;
  std::string picture;
  std::vector<std::pair<Value, int>> script;
  size_t reads = 0;
};

TEST_F(NumberPrompts, AcceptanceNeedsANumber) {
  script = {{Value(), 3}, {Value(0), 3}, {Value(12), 13}, {Value(), 3}};
  EXPECT_EQ(rt::callFunction("SZALLKEZDTET").numberOr(-1), 12);
  EXPECT_EQ(reads, 4u);
  EXPECT_EQ(picture, "999");
}

TEST_F(NumberPrompts, EscGivesWhatWasEntered) {
  script = {{Value(), 27}};
  EXPECT_EQ(NAPIARF(), 0);
  reads = 0;
  script = {{Value::number(391.12345), 27}};
  EXPECT_EQ(NAPIARF(), 391.12345);
  EXPECT_EQ(picture, "999.99999");
}

}  // namespace vab::sales::number_prompts_test
