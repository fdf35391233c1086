// The agent-check switch, the line-VAT mode and the agent field's position.
#include "sales/helpers/order_switches.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"

namespace vab::sales::order_switches_test {

using rt::Value;

class OrderSwitches : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    order_switches_detail::reset();
    variants_detail::reset();
  }
  void write(const std::string& name, const std::string& text = "") { std::ofstream(root_ + "/" + name) << text; }
};

TEST_F(OrderSwitches, LineVatModeIsOneToThree) {
  struct Case {
    const char* text;
    int mode;
  } cases[] = {{nullptr, 0}, {"2", 2}, {"7", 3}, {"0", 1}, {"-1", 1}, {"", 1}, {"abc", 1}};
  for (const auto& c : cases) {
    std::filesystem::remove(root_ + "/TETELAFA.TXT");
    if (c.text) write("TETELAFA.TXT", c.text);
    Value mode(99);
    Value args[] = {Value(true)};
    rt::callFunction("TETELAFA", rt::Args(std::span<Value>(args)));  // reread
    Value byRef[] = {mode};
    const bool on = rt::callFunction("TETELAFA", rt::Args(std::span<Value>(byRef))).logicalOr(false);
    EXPECT_EQ(on, c.text != nullptr) << (c.text ? c.text : "-");
    EXPECT_EQ(byRef[0].numberOr(-1), c.mode) << (c.text ? c.text : "-");
  }
  write("TETELAFA.TXT", "3");
  int mode = 0;
  TETELAFA(mode);
  EXPECT_EQ(mode, 1);  // kept until asked to read again
  TETELAFA(mode, true);
  EXPECT_EQ(mode, 3);
}

TEST_F(OrderSwitches, AgentCheckByInstallation) {
  struct Case {
    const char* firm;
    bool marker;
    Value flag;
    bool want;
  } cases[] = {{"Demo", false, Value(), false},         {"Demo", true, Value(), true},
               {"FOFA Kft.", true, Value(), false},     {"Vozove-Ku Kft.", true, Value(), false},
               {"Vozove-Ku Kft.", true, Value(1), true}, {"Zavobu Med", false, Value(1), true},
               {"FOFA Kft.", false, Value(1), true}};
  for (const auto& c : cases) {
    order_switches_detail::reset();
    variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    c.marker ? write("MAGEREND.TXT") : (void)std::filesystem::remove(root_ + "/MAGEREND.TXT");
    EXPECT_EQ(MAGEREND(c.flag), c.want) << c.firm << c.marker;
  }
}

TEST_F(OrderSwitches, AgentFieldPosition) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 19; ++i) f.push_back({"F" + std::to_string(i), 'C', 2, 0});
  f.push_back({"UGYNOK", 'N', 4, 0});
  makeTable("SZLAFEJ", "szlafej", f, {"F1"});
  rt::publics::set("lJutalek", Value(false));
  EXPECT_EQ(UGYNPOS(), 20);
  table::workAreas().closeAll();
  makeTable("SZLAFEJ", "szlafej", {{"F1", 'C', 2, 0}}, {"F1"});
  EXPECT_EQ(UGYNPOS(), 0);
  rt::publics::set("lJutalek", Value(true));
  EXPECT_EQ(rt::callFunction("UGYNPOS").numberOr(-1), 14);
}

}  // namespace vab::sales::order_switches_test
