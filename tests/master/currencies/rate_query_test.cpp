// The rate query under each rate model, and the fill of a form's rate field: the currency list
// trusted only when written today, the latest dated rate not after the asked day whatever the
// order the rates were added in, the unit, the middle-rate installation, and the bank rates'
// pair form.
#include <chrono>
#include <filesystem>

#include "currency_fixture.h"
#include "master/currencies/rate_query.h"

namespace vab::testing::currencies {
namespace {

namespace cur = vab::currencies;

class CurQuery : public ::testing::Test {
 protected:
  void TearDown() override { dir.close(); }
  double rate(const char* code, rt::Date d, bool buy = true) {
    return cur::DEVARF(Value(code), Value(d), Value(buy), Value("MNB  ")).numberOr(-1);
  }
  CurrencyDir dir;
};

Row dated(const char* code, rt::Date d, double buy, double sell = 0) {
  return {{"DEVKOD", Value(code)}, {"DEVDAT", Value(d)}, {"DEVVETEL", Value::number(buy)},
          {"DEVELAD", Value::number(sell)}};
}

TEST_F(CurQuery, TheCurrencyListCountsOnlyWhenWrittenToday) {
  dir.make({});
  dir.open();
  dir.seed("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(100)}, {"DEVARF", Value(250)}},
                      {{"DEVKOD", Value("USD")}, {"DEVEGYS", Value(3)}, {"DEVARF", Value(10)}},
                      {{"DEVKOD", Value("CHF")}, {"DEVEGYS", Value(0)}, {"DEVARF", Value::number(280.5)}}});
  table::workAreas().closeAll();
  ASSERT_EQ(cur::DEVTIP(), 0);
  const auto file = dir.data() / "DEVIZA.DBF";
  const auto written = std::filesystem::last_write_time(file);
  const auto stamp = std::chrono::system_clock::now();
  rt::clock::setFixed(stamp);
  EXPECT_DOUBLE_EQ(rate("EUR", ymd(2019, 3, 4)), 2.5);
  EXPECT_DOUBLE_EQ(rate("USD", ymd(2019, 3, 4)), 3.33333);  // 5 decimals
  EXPECT_DOUBLE_EQ(rate("CHF", ymd(2019, 3, 4)), 280.5);   // a unit of 0 counts as 1
  EXPECT_EQ(rate("GBP", ymd(2019, 3, 4)), 0);
  EXPECT_EQ(rate("", ymd(2019, 3, 4)), 0);
  // Written yesterday: not trusted.
  std::filesystem::last_write_time(file, written - std::chrono::hours(24));
  EXPECT_EQ(rate("EUR", ymd(2019, 3, 4)), 0);
}

TEST_F(CurQuery, TheLatestDateNotAfterTheAskedOneWhateverTheOrderOfAdding) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    rt::Date asked;
    double want;
  } cases[] = {
      {"added 03-01, 03-05, 03-03, asked 03-04",
       {dated("EUR", ymd(2019, 3, 1), 301), dated("EUR", ymd(2019, 3, 5), 305), dated("EUR", ymd(2019, 3, 3), 303)},
       ymd(2019, 3, 4), 303},
      {"one date twice before the asked day: the last added",
       {dated("EUR", ymd(2019, 3, 2), 310), dated("EUR", ymd(2019, 3, 2), 311), dated("EUR", ymd(2019, 3, 9), 399)},
       ymd(2019, 3, 4), 311},
      {"twice on the asked day: the last added",
       {dated("EUR", ymd(2019, 3, 4), 320), dated("EUR", ymd(2019, 3, 4), 321)}, ymd(2019, 3, 4), 321},
      {"eight falling: the latest",
       {dated("EUR", ymd(2019, 2, 28), 228), dated("EUR", ymd(2019, 2, 27), 227), dated("EUR", ymd(2019, 2, 26), 226),
        dated("EUR", ymd(2019, 2, 25), 225), dated("EUR", ymd(2019, 2, 24), 224), dated("EUR", ymd(2019, 2, 23), 223),
        dated("EUR", ymd(2019, 2, 22), 222), dated("EUR", ymd(2019, 2, 21), 221)},
       ymd(2019, 3, 4), 228},
      {"eight rising: the latest",
       {dated("EUR", ymd(2019, 2, 21), 221), dated("EUR", ymd(2019, 2, 22), 222), dated("EUR", ymd(2019, 2, 23), 223),
        dated("EUR", ymd(2019, 2, 24), 224), dated("EUR", ymd(2019, 2, 25), 225), dated("EUR", ymd(2019, 2, 26), 226),
        dated("EUR", ymd(2019, 2, 27), 227), dated("EUR", ymd(2019, 2, 28), 228)},
       ymd(2019, 3, 4), 228},
      {"only later rates", {dated("EUR", ymd(2019, 3, 5), 305)}, ymd(2019, 3, 4), 0},
      {"other currencies around it",
       {dated("CHF", ymd(2019, 3, 3), 280), dated("EUR", ymd(2019, 3, 1), 301), dated("USD", ymd(2019, 3, 3), 270)},
       ymd(2019, 3, 4), 301},
      {"no rate of the currency", {dated("USD", ymd(2019, 3, 3), 270)}, ymd(2019, 3, 4), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.make({"DATED4", true});
    dir.open();
    dir.seed("deviza", c.rows);
    EXPECT_EQ(cur::DEVTIP(), 1);
    EXPECT_DOUBLE_EQ(rate("EUR", c.asked), c.want);
    dir.close();
  }
}

TEST_F(CurQuery, BuyOrSellTheUnitAndTheMiddleRate) {
  for (bool middle : {false, true}) {
    SCOPED_TRACE(middle);
    dir.make({"DATED5", true});
    dir.open([&] {
      if (middle) rt::publics::set("lKozepArf", Value(true));
    });
    dir.seed("deviza", {{{"DEVKOD", Value("JPY")}, {"DEVEGYS", Value(100)}, {"DEVVETEL", Value(250)},
                         {"DEVELAD", Value(260)}, {"DEVDAT", Value(ymd(2019, 3, 1))}},
                        {{"DEVKOD", Value("CHF")}, {"DEVEGYS", Value(3)}, {"DEVVETEL", Value(1)},
                         {"DEVELAD", Value(2)}, {"DEVDAT", Value(ymd(2019, 3, 1))}}});
    EXPECT_DOUBLE_EQ(rate("JPY", ymd(2019, 3, 4), true), 2.5);
    EXPECT_DOUBLE_EQ(rate("JPY", ymd(2019, 3, 4), false), middle ? 2.5 : 2.6);
    EXPECT_DOUBLE_EQ(rate("CHF", ymd(2019, 3, 4), true), 1.0 / 3);  // not rounded
    EXPECT_EQ(rate("", ymd(2019, 3, 4)), 0);
    dir.close();
  }
}

class CurRateField : public CurQuery {
 protected:
  // The header form's value array with the rate at 20 and the bank at 8.
  Value& form(rt::PrivateScope& scope, const Value& rate) {
    std::vector<Value> v(30, Value());
    v[19] = rate;
    return scope.declare("aGet", Value::array(v));
  }
};

TEST_F(CurRateField, AnEmptyFieldGetsTheRateAFilledOneIsKeptAndNothingAsked) {
  dir.make({"DATED4", true, true});
  dir.open();
  std::vector<std::string> boxes;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value("E");
  });
  // Bank rates: the 03-03 rate for an asked 03-04 comes in the pair form; the field takes the
  // rate of one unit in 5 decimals.
  dir.seed("arf", {{{"ARDEV", Value("EUR")}, {"ARBANK", Value("MNB  ")}, {"ARDAT", Value(ymd(2019, 3, 3))},
                    {"AREGYS", Value(3)}, {"ARVETEL", Value(1000)}, {"ARELAD", Value(320)}}});
  {
    rt::PrivateScope scope;
    Value& aGet = form(scope, Value(0));
    const Value pairForm = cur::DEVARF(Value("EUR"), Value(ymd(2019, 3, 4)), Value(true), Value("MNB  "));
    ASSERT_TRUE(pairForm.isArray());
    EXPECT_EQ(pairForm.asArray()->at(2).asDate(), ymd(2019, 3, 3));
    boxes.clear();
    EXPECT_TRUE(rt::callFunction("DEVARFSET", {Value(20), Value("EUR"), Value(ymd(2019, 3, 4)), Value(true),
                                               Value("MNB  "), Value(8)})
                    .logicalOr(false));
    EXPECT_DOUBLE_EQ(aGet.asArray()->at(20).numberOr(0), 333.33333);
    EXPECT_EQ(aGet.asArray()->at(8).stringOr(""), "MNB  ");
    EXPECT_EQ(boxes.size(), 1u);  // the missing day was asked about once
  }
  {
    rt::PrivateScope scope;
    Value& aGet = form(scope, Value::number(390.5));
    boxes.clear();
    EXPECT_TRUE(cur::DEVARFSET(Value(20), Value("EUR"), Value(ymd(2019, 3, 4)), Value(true), Value("MNB  "), Value(8)));
    EXPECT_DOUBLE_EQ(aGet.asArray()->at(20).numberOr(0), 390.5);
    EXPECT_TRUE(aGet.asArray()->at(8).isNil());
    EXPECT_TRUE(boxes.empty());
  }
}

}  // namespace
}  // namespace vab::testing::currencies
