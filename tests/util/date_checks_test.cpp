// Date checks answered through a recording stand-in of the message box, on a fixed clock.
#include <gtest/gtest.h>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "util/date_checks.h"
#include "util_test_support.h"

namespace vab {
namespace {

using rt::Date;
using rt::Value;

class DateChecksTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    rt::clock::setFixedLocal(2024, 6, 15, 10);
    provide("RMESSAGEBOX", [this](rt::Args a) {
      asked.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      colours.push_back(a[7].logicalOr(false));
      std::string r = next < answers.size() ? answers[next++] : " ";
      return Value(r);
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    UtilTest::TearDown();
  }
  void script(std::vector<std::string> a) {
    answers = std::move(a);
    next = 0;
    asked.clear();
    colours.clear();
  }
  void language(int i) {
    provide("R_NYELVM", [i](rt::Args) { return Value(i); });
  }
  void lastKey(int k) {
    provide("NLASTKEY", [k](rt::Args) { return Value(k); });
  }
  std::vector<std::string> answers, asked;
  std::vector<bool> colours;
  size_t next = 0;
};

Value d(int y, int m, int day) { return Value(Date::fromYmd(y, m, day)); }

TEST_F(DateChecksTest, SingleDateByCase) {
  const std::string q = "|Jóváhagyja ?";
  struct Case {
    const char* what;
    Value date, allowFuture, far;
    int lastKey;
    std::vector<std::string> answers;
    bool want;
    std::vector<std::string> asked;
  } cases[] = {
      {"this year, past", d(2024, 3, 1), {}, {}, 0, {}, true, {}},
      {"empty date: year differs", Value(Date()), {}, {}, 0, {"I"}, true, {"Hibás dátum ?!" + q}},
      {"past year, far check, yes yes", d(2023, 1, 2), {}, Value(true), 0, {"I", "I"}, true,
       {"Hibás dátum ?!" + q, "Hibás dátum ?!" + q}},
      {"past year, far check, no", d(2023, 1, 2), {}, Value(true), 0, {"N"}, false, {"Hibás dátum ?!" + q}},
      {"past year near, far check", d(2023, 12, 30), {}, Value(true), 0, {"J"}, true, {"Hibás dátum ?!" + q}},
      {"later this year", d(2024, 7, 1), {}, {}, 0, {"N"}, false, {"Későbbi dátum !" + q}},
      {"later, future allowed (even .F.)", d(2024, 7, 1), Value(false), {}, 0, {}, true, {}},
      {"page down, 2 years ahead", d(2026, 5, 5), {}, {}, 3, {}, true, {}},
      {"page down, 3 years ahead", d(2027, 5, 5), {}, {}, 3, {"Y"}, true, {"Hibás dátum ?!" + q}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lastKey(c.lastKey);
    script(c.answers);
    EXPECT_EQ(DATELL1(c.date, c.allowFuture, c.far), c.want);
    EXPECT_EQ(asked, c.asked);
  }
  // The far-check question is message 5: message 1 with the colour argument.
  lastKey(0);
  script({"I", "I"});
  DATELL1(d(2023, 1, 2), {}, Value(true));
  EXPECT_EQ(colours, (std::vector<bool>{false, true}));
}

TEST_F(DateChecksTest, FarCheckFiveHundredDaysBackInGerman) {
  language(2);
  script({"J", "J"});
  EXPECT_TRUE(DATELL1(Value(rt::clock::today() - 500), {}, Value(true)));
  EXPECT_EQ(asked, (std::vector<std::string>{"Falsches Datum ?!|Bestätigen ?", "Falsches Datum ?!|Bestätigen ?"}));
}

TEST_F(DateChecksTest, RangeAndReference) {
  script({});
  EXPECT_TRUE(DATELL2(d(2024, 1, 1), Value(Date())));
  EXPECT_TRUE(DATELL2(d(2024, 1, 1), d(2024, 1, 1)));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(DATELL2(d(2024, 2, 1), d(2024, 1, 1)));
  EXPECT_EQ(asked, std::vector<std::string>{"Hibás dátum !|Dátumsorrend hiba !"});

  struct Case {
    const char* what;
    Value ref, date, gap;
    std::vector<std::string> answers;
    bool want;
    std::vector<std::string> asked;
    Value gapAfter;
  } cases[] = {
      {"equal", d(2024, 5, 1), d(2024, 5, 1), {}, {}, true, {}, {}},
      {"a day before", d(2024, 5, 2), d(2024, 5, 1), {}, {"N"}, false, {"Korábbi mint 2024.05.02. !|Jóváhagyja ?"}, {}},
      {"6 years apart", d(2024, 5, 2), d(2018, 5, 1), Value(true), {"I", "I"}, true,
       {"Nem idei dátum !|Jóváhagyja ?", "Hibás dátum !|Túl nagy az évszám-különbség : 6 év ?!"}, Value(false)},
      {"5 years apart", d(2024, 5, 2), d(2019, 5, 1), Value(true), {"I"}, true, {"Nem idei dátum !|Jóváhagyja ?"},
       Value(true)},
      {"6 apart, first no", d(2024, 5, 2), d(2018, 5, 1), Value(true), {"N"}, false,
       {"Nem idei dátum !|Jóváhagyja ?"}, Value(true)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    script(c.answers);
    Value gap = c.gap;
    EXPECT_EQ(DATELL3(c.ref, c.date, &gap), c.want);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(gap.isNil(), c.gapAfter.isNil());
    if (!c.gapAfter.isNil()) {
      EXPECT_EQ(gap.logicalOr(true), c.gapAfter.logicalOr(true));
    }
  }
}

TEST_F(DateChecksTest, DateFormats) {
  rt::Settings& s = rt::currentTask().settings;
  rt::setDateFormat(s, "yyyy.mm.dd");
  // No settings handler and no setting: the default (four-digit years).
  EXPECT_EQ(BDATFORMSET(), "yyyy.mm.dd");
  EXPECT_EQ(s.dateFormat, "yyyy.mm.dd");
  // The handler makes the missing setting with its default, then it is read.
  int made = 0;
  provide("SMERROR", [&made](rt::Args) {
    ++made;
    rt::publics::set("SMXEvezred", Value(false));
    return Value(true);
  });
  BDATFORMSET();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(s.dateFormat, "yy.mm.dd");
  EXPECT_EQ(BDATFORMSET(), "yy.mm.dd");  // read directly now
  EXPECT_EQ(made, 1);

  rt::publics::set("SMEvezred", Value(false));
  GDATFORMSET(Value(1));
  EXPECT_EQ(s.dateFormat, "yy.mm.dd");
  EXPECT_EQ(GDATFORMSET(Value(3)), "yy.mm.dd");
  EXPECT_EQ(s.dateFormat, "yyyy.mm.dd");
}

}  // namespace
}  // namespace vab
