// The date and period dialog and the open offer and order notices.
#include "sales/helpers/dialogs.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"

namespace vab::sales::dialogs_test {

using rt::Value;

class Dialogs : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* f : {"ABLAKNYIT", "WMG", "HELPCOLLECT"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      says.push_back(a[6].stringOr(""));
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      names.push_back(a[9].stringOr(""));
      blocks.push_back(a[8]);
      return Value();
    });
    // Each read: the dates typed into the fields (NIL: left as they are), then the key.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, key] = script.at(reads++);
      shown.clear();
      for (size_t i = 0; i < blocks.size(); ++i) {
        if (i < typed.size() && !typed[i].isNil()) {
          Value v = typed[i];
          rt::evalBlock(blocks[i], std::span<Value>(&v, 1));
        }
        shown.push_back(rt::evalBlock(blocks[i]));
      }
      blocks.clear();
      return Value(key);
    });
  }
  static Value d(int y, int m, int day) { return Value(rt::Date::fromYmd(y, m, day)); }

  std::vector<std::pair<std::vector<Value>, int>> script;
  std::vector<std::string> says, names;
  std::vector<Value> blocks, shown;
  size_t reads = 0;
  int closed = 0;
};

TEST_F(Dialogs, PeriodKeepsTheDatesAsEntered) {
  script = {{{}, 3}};
  Value got = DATBEKER(d(2019, 5, 31), Value("Időszak"), Value(true));
  ASSERT_TRUE(got.isArray());
  EXPECT_TRUE(got.asArray()->at(1).asDate().empty());
  EXPECT_EQ(got.asArray()->at(2).asDate(), rt::Date::fromYmd(2019, 5, 31));
  EXPECT_EQ(names, (std::vector<std::string>{"dI", "dU"}));
  EXPECT_EQ(says.at(0), "Időszak határai");

  reads = 0;
  script = {{{d(2019, 6, 1), d(2019, 5, 1)}, 3}};
  got = DATBEKER(Value(), Value(), Value(true));
  EXPECT_EQ(got.asArray()->at(1).asDate(), rt::Date::fromYmd(2019, 6, 1));
  EXPECT_EQ(got.asArray()->at(2).asDate(), rt::Date::fromYmd(2019, 5, 1));
  EXPECT_EQ(closed, 2);
}

TEST_F(Dialogs, ADateMustBeGivenToAccept) {
  script = {{{}, 3}, {{}, 13}, {{d(2020, 2, 29)}, 3}};
  const Value got = DATBEKER();
  EXPECT_EQ(reads, 3u);
  ASSERT_TRUE(got.isDate());
  EXPECT_EQ(got.asDate(), rt::Date::fromYmd(2020, 2, 29));
  EXPECT_EQ(says.at(0), "A dátum ");
  EXPECT_EQ(closed, 1);
}

TEST_F(Dialogs, EscGivesNothing) {
  for (bool range : {false, true}) {
    reads = 0;
    script = {{{d(2020, 1, 1), d(2020, 1, 2)}, 27}};
    EXPECT_TRUE(DATBEKER(d(2020, 1, 5), Value(), Value(range)).isNil()) << range;
  }
  EXPECT_EQ(closed, 2);
}

TEST_F(Dialogs, NoticesInTheUsersLanguage) {
  struct Case {
    int lang;
    bool offers;
    const char* offer;
    const char* order;
  } cases[] = {{1, false, "Nincs ajánlata", "Nincs rendelése"},
               {2, false, "Keine Angebote ", "Kein Bestellung  "},
               {1, true, "Van ajánlata  ", "Van rendelése  "},
               {3, true, "There is offer   ", "There is open order   "}};
  for (const auto& c : cases) {
    rt::registerFunction("R_NYELVM", [l = c.lang](rt::Args) { return Value(l); });
    says.clear();
    const Value list = c.offers ? Value::array({Value(1)}) : Value::array();
    rt::callFunction("AJVANKIIR", {list});
    rt::callFunction("RENDVANKIIR", {list});
    EXPECT_EQ(says, (std::vector<std::string>{c.offer, c.order})) << c.lang;
  }
}

}  // namespace vab::sales::dialogs_test
