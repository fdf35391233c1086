// Cross rates over the banks (KEARF with ARFKERES and VBANKGET) and the rate of an exact day
// (ARFVAN), on a bank-rate table seeded per case; today is 2019.03.04.
#include "master/currencies/cross_rates.h"

#include <gtest/gtest.h>

#include "master/currencies/rate_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

class CrossRates : public RateTest {
 protected:
  void SetUp() override {
    RateTest::SetUp();
    bankModel();
  }
  // ARF and VBANK emptied and seeded again.
  void seedCase(const std::vector<RateRow>& arf, const std::vector<std::string>& banks) {
    table::workAreas().closeAll();
    for (const char* d : {"arf", "vbank"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true)));
      table::workAreas().currentArea()->zap();
      DB_IO(rt::publics::get(d), DBIO_CLOSE);
    }
    rows("arf", arf);
    std::vector<RateRow> b;
    for (const auto& code : banks) b.push_back({{"VBKOD", Value(code)}, {"VBNEV", Value(code + " bank")}});
    rows("vbank", b);
  }
};

TEST_F(CrossRates, CrossRatesOverTheBanksAsATable) {
  const Value today = dayValue(2019, 3, 4), yesterday = dayValue(2019, 3, 3), tomorrow = dayValue(2019, 3, 5);
  struct Case {
    const char* what;
    std::vector<RateRow> arf;
    std::vector<std::string> banks;
    const char *c1, *c2, *bank;
    double expected;
  };
  const Case cases[] = {
      {"both middle rates, the second per 100 units",
       {arfRow("EUR", "MNB", today, 1, 0, 0, 320, 0), arfRow("JPY", "MNB", today, 100, 0, 0, 250, 0)}, {}, "EUR", "JPY", "MNB", 128},
      {"the first only in dollars, the second in forints",
       {arfRow("CHF", "MNB", today, 1, 0, 0, 0, 1.2), arfRow("EUR", "MNB", today, 1, 0, 0, 300, 0), arfRow("USD", "MNB", today, 1, 0, 0, 250, 1)},
       {}, "CHF", "EUR", "MNB", 1.0},
      {"both only in dollars",
       {arfRow("CHF", "MNB", today, 1, 0, 0, 0, 1.2), arfRow("GBP", "MNB", today, 1, 0, 0, 0, 0.6), arfRow("USD", "MNB", today, 1, 0, 0, 250, 1)},
       {}, "CHF", "GBP", "MNB", 2.0},
      {"the bank given has none, the third bank of the table has both",
       {arfRow("EUR", "OTP", today, 1, 0, 0, 330, 0), arfRow("EUR", "CIB", today, 1, 0, 0, 320, 0), arfRow("CHF", "CIB", today, 1, 0, 0, 280, 0)},
       {"KHB", "OTP", "CIB"}, "EUR", "CHF", "MNB", 320.0 / 280},
      {"dollars without the bank's dollar middle rate: the next bank",
       {arfRow("CHF", "KHB", today, 1, 0, 0, 0, 1.2), arfRow("GBP", "KHB", today, 1, 0, 0, 0, 0.6),
        arfRow("CHF", "OTP", today, 1, 0, 0, 0, 1.5), arfRow("GBP", "OTP", today, 1, 0, 0, 0, 0.5), arfRow("USD", "OTP", today, 1, 0, 0, 250, 1)},
       {"KHB", "OTP"}, "CHF", "GBP", "", 3.0},
      {"yesterday's rate stands, tomorrow's record is not used",
       {arfRow("EUR", "MNB", yesterday, 1, 0, 0, 310, 0), arfRow("EUR", "MNB", tomorrow, 1, 0, 0, 999, 0), arfRow("CHF", "MNB", today, 1, 0, 0, 310, 0)},
       {}, "EUR", "CHF", "MNB", 1.0},
      {"only a rate of tomorrow: none",
       {arfRow("EUR", "MNB", tomorrow, 1, 0, 0, 310, 0), arfRow("CHF", "MNB", today, 1, 0, 0, 310, 0)}, {}, "EUR", "CHF", "MNB", 0},
      {"no bank gives both", {arfRow("EUR", "MNB", today, 1, 0, 0, 310, 0)}, {"OTP"}, "EUR", "CHF", "MNB", 0},
  };
  for (const Case& c : cases) {
    seedCase(c.arf, c.banks);
    EXPECT_NEAR(currencies::KEARF(Value(c.c1), Value(c.c2), Value(c.bank)), c.expected, 1e-9) << c.what;
    // Reached by name from a compiled text as well.
    EXPECT_NEAR(rt::callFunction("KEARF", {Value(c.c1), Value(c.c2), Value(c.bank)}).numberOr(-1), c.expected, 1e-9) << c.what;
  }
}

TEST_F(CrossRates, TheFindOfOneBankAndCurrencyNeverTakesALaterDay) {
  seedCase({arfRow("EUR", "MNB", dayValue(2019, 3, 1), 1, 0, 0, 300, 1.1), arfRow("EUR", "MNB", dayValue(2019, 3, 3), 100, 0, 0, 310, 1.2),
            arfRow("EUR", "MNB", dayValue(2019, 3, 5), 1, 0, 0, 999, 9.9), arfRow("EUR", "OTP", dayValue(2019, 3, 4), 1, 0, 0, 500, 5)},
           {});
  Value save;
  ASSERT_TRUE(DBSET(rt::publics::get("arf"), save, Value(3)));
  const Value r = currencies::ARFKERES(Value("MNB  "), Value("EUR"));
  ASSERT_TRUE(r.isArray());
  EXPECT_EQ(r.asArray()->at(1).numberOr(0), 100);
  EXPECT_EQ(r.asArray()->at(2).numberOr(0), 310);
  EXPECT_EQ(r.asArray()->at(3).numberOr(0), 1.2);
  const Value none = currencies::ARFKERES(Value("CIB  "), Value("EUR"));
  EXPECT_EQ(none.asArray()->at(2).numberOr(-1), 0);
  DBREST(save);
}

TEST_F(CrossRates, TheBankStepStartsWithTheBankGivenOrTheFirstRecord) {
  seedCase({}, {"KHB", "OTP"});
  Value pos;
  EXPECT_EQ(text(currencies::VBANKGET(Value("MNB  "), pos)), "MNB");
  EXPECT_EQ(text(currencies::VBANKGET(Value("MNB  "), pos)), "KHB");
  EXPECT_EQ(text(currencies::VBANKGET(Value("MNB  "), pos)), "OTP");
  EXPECT_EQ(text(currencies::VBANKGET(Value("MNB  "), pos)), "");
  Value fromEmpty;
  EXPECT_EQ(text(currencies::VBANKGET(Value("     "), fromEmpty)), "KHB");
}

TEST_F(CrossRates, TheRateOfAnExactDayPerUnit) {
  seedCase({arfRow("JPY", "MNB", dayValue(2019, 3, 1), 100, 0, 0, 0, 0, 38000), arfRow("EUR", "MNB", dayValue(2019, 3, 1), 0, 0, 0, 0, 0, 315.5)}, {});
  const int here = table::workAreas().current();
  EXPECT_DOUBLE_EQ(currencies::ARFVAN(Value("MNB  "), Value("JPY"), dayValue(2019, 3, 1)), 380);
  EXPECT_DOUBLE_EQ(currencies::ARFVAN(Value("MNB  "), Value("EUR"), dayValue(2019, 3, 1)), 315.5);  // no unit: the rate itself
  EXPECT_EQ(currencies::ARFVAN(Value("MNB  "), Value("JPY"), dayValue(2019, 3, 2)), 0);
  EXPECT_EQ(currencies::ARFVAN(Value("OTP  "), Value("JPY"), dayValue(2019, 3, 1)), 0);
  EXPECT_EQ(table::workAreas().current(), here);
}

}  // namespace
}  // namespace vab::testing
