// The invoice header's rate fill with the rate query of the currency tables behind it: the
// dated forint rate of the header's date is proposed (per unit, in 5 decimals), a rate already there is kept.
#include "master/currencies/currency_fixture.h"
#include "sales/helpers/header_rates.h"

namespace vab::testing::currencies {
namespace {

class HeaderRatesRoad : public ::testing::Test {
 protected:
  void TearDown() override { dir.close(); }
  CurrencyDir dir;
};

TEST_F(HeaderRatesRoad, TheDatedRateOfTheHeadersDateIsProposed) {
  dir.make({"DATED5", true});
  dir.open();
  dir.seed("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(3)}, {"DEVVETEL", Value(1000)},
                       {"DEVELAD", Value(320)}, {"DEVDAT", Value(ymd(2019, 3, 3))}},
                      {{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(1)}, {"DEVVETEL", Value(330)},
                       {"DEVELAD", Value(331)}, {"DEVDAT", Value(ymd(2019, 3, 5))}}});
  rt::publics::set("nSzDevPos", 19);
  for (double before : {0.0, 390.5}) {
    SCOPED_TRACE(before);
    rt::PrivateScope scope;
    std::vector<Value> v(31, Value());
    v[1] = Value(ymd(2019, 3, 4));
    v[18] = Value("EUR");
    v[19] = Value::number(before);
    Value& aGet = scope.declare("aGet", Value::array(v));
    EXPECT_TRUE(sales::DSZSETK());
    EXPECT_DOUBLE_EQ(aGet.asArray()->at(20).numberOr(0), before == 0 ? 333.33333 : before);
  }
}

}  // namespace
}  // namespace vab::testing::currencies
