// The supply period read from invoice texts into the caller's variables, run in 2019.
#include "tax/exports/supply_period.h"

#include <gtest/gtest.h>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::tax::exports {
namespace {

using rt::Value;

class TaxSupplyPeriod : public ::testing::Test {
 protected:
  void SetUp() override {
    format_ = rt::currentTask().settings.dateFormat;
    rt::setDateFormat(rt::currentTask().settings, "yyyy.mm.dd");
    rt::clock::setFixedLocal(2019, 6, 15, 10);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    rt::setDateFormat(rt::currentTask().settings, format_);
  }
  struct Seen {
    int month = 0, quarter = 0;
    std::string from, to, start, end;  // the Roman-numeral range, the argument range
  };
  static Value var(const char* name) {
    Value v;
    rt::findVar(name, v);
    return v;
  }
  static std::string text(const Value& v) { return v.isDate() && !v.asDate().empty() ? rt::dtoc(v.asDate()) : ""; }
  // The texts read one after the other with all four variables declared empty, as the online
  // report does for one invoice.
  static Seen read(std::initializer_list<const char*> texts) {
    rt::PrivateScope scope;
    scope.declare("nHonap", Value(0));
    scope.declare("nNegyedEv", Value(0));
    scope.declare("dFTKezdDat", Value(rt::Date()));
    scope.declare("dFTVegDat", Value(rt::Date()));
    Value start{rt::Date()}, end{rt::Date()};
    for (const char* t : texts) FOLYTELJIDOSZ(t, &start, &end);
    Seen s;
    s.month = static_cast<int>(var("nHonap").numberOr(-1));
    s.quarter = static_cast<int>(var("nNegyedEv").numberOr(-1));
    s.from = text(var("dFTKezdDat"));
    s.to = text(var("dFTVegDat"));
    s.start = text(start);
    s.end = text(end);
    return s;
  }
  std::string format_;
};

TEST_F(TaxSupplyPeriod, MonthsQuartersHalvesAndRanges) {
  struct Case {
    const char* text;
    int month, quarter;
    const char *from, *to, *start, *end;
  };
  const Case cases[] = {
      {"Bérleti díj 2019. MÁRCIUS", 3, 0, "", "", "", ""},
      {"Bérleti díj 2019. március", 3, 0, "", "", "", ""},
      {"JANUÁR-MÁRCIUS", 1, 0, "", "", "", ""},
      {"2019. 3. N.ÉV", 0, 3, "", "", "", ""},
      {"III. NEGYEDÉV", 0, 3, "", "", "", ""},
      {"I. NEGYEDÉV", 0, 1, "", "", "", ""},
      {"IV. NEGYEDÉV", 0, 4, "", "", "", ""},
      {"2019 II. NEGYEDÉV", 0, 1, "", "", "", ""},
      {"12. HÓNAP", 12, 0, "", "", "", ""},
      {"3 HÓ", 3, 0, "", "", "", ""},
      {"3 HÓ.", 3, 0, "", "", "", ""},
      {"5 havi díj", 5, 0, "", "", "", ""},
      {"2019. 3. HÓ", 3, 0, "", "", "", ""},  // the year before the month is not read into it
      {"IX. HÓ", 9, 0, "", "", "", ""},
      {"13. HÓ", 0, 0, "", "", "", ""},
      {"2019. évi II. FÉLÉV", 0, 0, "", "", "2019.07.01", "2019.12.31"},
      {"2018. évi I. FÉLÉV", 0, 0, "", "", "2018.01.01", "2018.06.30"},
      {"2019. II. FÉLÉV", 2, 0, "", "", "", ""},
      {"I. FÉLÉV", 0, 0, "", "", "", ""},
      {"2019.III.01-2019.IV.30", 0, 0, "2019.03.01", "2019.04.30", "", ""},
      {"2019.III.01-31", 0, 0, "2019.03.01", "2019.03.31", "", ""},
      {"2019.III.01-15", 0, 0, "", "", "", ""},
      {"2017.III.01-2017.IV.30", 0, 0, "", "", "", ""},  // two years back
      {"2019.01.01-2019.03.31", 0, 0, "", "", "2019.01.01", "2019.03.31"},
      {"2019.01.01-2019.03.31 és 2019.04.01 - 2019.06.30", 0, 0, "", "", "2019.04.01", "2019.06.30"},
      {"2019.01.01-2019.02.30", 0, 0, "", "", "", ""},  // no such day
      {"Fuvardíj", 0, 0, "", "", "", ""},
      {"", 0, 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const Seen s = read({c.text});
    EXPECT_EQ(s.month, c.month) << c.text;
    EXPECT_EQ(s.quarter, c.quarter) << c.text;
    EXPECT_EQ(s.from, c.from) << c.text;
    EXPECT_EQ(s.to, c.to) << c.text;
    EXPECT_EQ(s.start, c.start) << c.text;
    EXPECT_EQ(s.end, c.end) << c.text;
  }
}

TEST_F(TaxSupplyPeriod, TheFirstTextThatYieldsWins) {
  const Seen s = read({"MÁJUS", "2019. évi II. FÉLÉV", "2019.01.01-2019.03.31", "DECEMBER"});
  EXPECT_EQ(s.month, 5);
  EXPECT_EQ(s.start, "");
  EXPECT_EQ(s.end, "");
  const Seen q = read({"Fuvardíj", "III. NEGYEDÉV", "IX. HÓ"});
  EXPECT_EQ(q.quarter, 3);
  EXPECT_EQ(q.month, 0);
}

TEST_F(TaxSupplyPeriod, WithoutTheVariablesNothingIsFilledOrMade) {
  // The tax-audit export declares none of them: nothing is filled and no variable is made.
  Value start{rt::Date()}, end{rt::Date()};
  FOLYTELJIDOSZ("2019.III.01-2019.IV.30 MÁJUS 3 HÓ", &start, &end);
  FOLYTELJIDOSZ("2019.01.01-2019.03.31", &start, &end);
  EXPECT_FALSE(rt::varExists("nHonap"));
  EXPECT_FALSE(rt::varExists("dFTKezdDat"));
  EXPECT_TRUE(start.asDate().empty());
  // By name, as the line collection calls it with the text alone.
  rt::PrivateScope scope;
  scope.declare("nHonap", Value(0));
  scope.declare("nNegyedEv", Value(0));
  rt::callFunction("FOLYTELJIDOSZ", {Value("2019. XII. hó")});
  EXPECT_EQ(TaxSupplyPeriod::var("nHonap").numberOr(-1), 12);
}

}  // namespace
}  // namespace vab::tax::exports
