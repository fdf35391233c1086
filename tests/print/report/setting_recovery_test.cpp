// Missing print settings are made with their recovery values; anything else reaches the handler
// that was in force.
#include "print/report/setting_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "../print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
using report::readRecoveredSetting;

class SettingRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::publics::clearAll();
    oldBlock_ = rt::setErrorBlock(Value(rt::errorHandlerBlock([this](rt::ErrorInfo& e) -> Value {
      seenByPrevious.push_back(e.operation);
      return Value(false);
    })));
  }
  void TearDown() override {
    rt::setErrorBlock(oldBlock_);
    rt::publics::clearAll();
  }
  std::vector<std::string> seenByPrevious;

 private:
  Value oldBlock_;
};

TEST_F(SettingRecoveryTest, MissingSettingsAreMadeWithTheirRecoveryValues) {
  int prkodker = 0;
  StandIn codes("PRKODKER", [&prkodker](rt::Args) {
    ++prkodker;
    return Value();
  });
  struct Case {
    const char* name;
    Value want;
  } cases[] = {{"SMAlaHuz", Value(false)},  {"SMTagol", Value(true)},        {"SMDbOssz", Value(true)},
               {"SMSor_Lap", Value(0)},     {"SMPrinter", Value("LPT1")},    {"SMPRTIP", Value("EPSON FX")},
               {"SMPrKod", Value(437)},     {"SMEvezred", Value(true)},      {"SMXEvezred", Value(true)}};
  for (const Case& c : cases) {
    ASSERT_FALSE(rt::publics::exists(c.name));
    const Value v = readRecoveredSetting(c.name);
    EXPECT_EQ(v.type(), c.want.type()) << c.name;
    EXPECT_TRUE(rt::valuesEqual(v, c.want, true)) << c.name;
    EXPECT_TRUE(rt::publics::exists(c.name)) << c.name;  // PUBLIC: stays for the program
  }
  EXPECT_EQ(prkodker, 1);  // the printer code routine runs after SMPrKod is made
  EXPECT_TRUE(seenByPrevious.empty());
  // An existing setting is read as it stands.
  rt::publics::set("SMTagol", Value(false));
  EXPECT_FALSE(readRecoveredSetting("SMTagol").asLogical());
}

TEST_F(SettingRecoveryTest, OtherNamesReachThePreviousHandlerAndAreNotMade) {
  // A longer name is another setting: not made with SMPRTIP's value.
  for (const char* name : {"SMPRTIP_G", "SMTAGOLX", "SMUNKNOWN"}) {
    seenByPrevious.clear();
    EXPECT_THROW(readRecoveredSetting(name), rt::RuntimeError) << name;
    EXPECT_FALSE(rt::publics::exists(name)) << name;
    ASSERT_EQ(seenByPrevious.size(), 1u) << name;
    EXPECT_EQ(rt::upperName(seenByPrevious[0]), name);
  }
}

TEST_F(SettingRecoveryTest, HandlerGivesBOldErrorBackAndRepairsOnlyMissingVariables) {
  rt::PrivateScope scope;
  Value& old = scope.declare("bOldError");
  const Value previous = Value(rt::errorHandlerBlock([](rt::ErrorInfo&) -> Value { return Value(false); }));
  old = previous;
  rt::setErrorBlock(Value(rt::macroBlock("{|oError| SMError(oError)}")));
  // A fault of another kind changes nothing but the handler.
  rt::ErrorInfo other = rt::makeError(rt::EG_OPEN, "SMTAGOL", "open", {}, "DBFNTX", 1001);
  EXPECT_TRUE(report::SMERROR(rt::errorValue(other)).asLogical());
  EXPECT_FALSE(rt::publics::exists("SMTagol"));
  EXPECT_EQ(rt::setErrorBlock(Value()).asBlock(), previous.asBlock());
  // A missing variable by the classic code, with blanks around the name.
  rt::ErrorInfo classic = rt::makeError(0, " SMSOR_LAP ", "no variable", {}, "BASE", 1003);
  EXPECT_TRUE(report::SMERROR(rt::errorValue(classic)).asLogical());
  EXPECT_EQ(rt::publics::get("SMSor_Lap").asNumber(), 0);
}

}  // namespace
}  // namespace vab::test
