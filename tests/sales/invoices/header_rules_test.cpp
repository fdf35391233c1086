// Small rules of the header form: foreign partners for currency, the rate entry, the payer
// default and the new number's display.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rt/registry.h"
#include "sales/invoices/header_rules.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class HeaderRules : public SalesTest {
 protected:
  void SetUp() override {
    openData("hdrrules");
    sales::header_rules_detail::reset();
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PORSZ", Value("HU")}},
                                          {{"PSZAM", Value(2)}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(3)}, {"PORSZ", Value("")}},
                                          {{"PSZAM", Value(4)}, {"PORSZ", Value("A")}, {"PFIZKOD", Value(1)}}});
    active = fakeObj({{"changed", Value(false)}});
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return val(active); });
    aGet = scope.declare("aGet", headerValues());
  }
  Value& at(int n) { return aGet.asArray()->items[static_cast<size_t>(n - 1)]; }

  rt::PrivateScope scope;
  std::shared_ptr<FakeObj> active;
  Value aGet;
};

TEST_F(HeaderRules, ForeignForCurrencyByCountryAndTheDomesticCurrencyMarker) {
  struct Case {
    int partner;
    bool foreign;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    Value flag("untouched");
    EXPECT_EQ(sales::LEXPVIZSG(Value(c.partner)), c.foreign) << c.partner;
    EXPECT_EQ(sales::LEXPVIZSG(Value(c.partner), &flag), c.foreign) << c.partner;
    EXPECT_EQ(flag.stringOr(""), "untouched");
  }
  // Noticed at the next start only.
  std::ofstream((data_ / "BELFDVSZ.TXT").string()) << "1";
  Value flag;
  EXPECT_FALSE(sales::LEXPVIZSG(Value(1), &flag));
  sales::header_rules_detail::reset();
  for (const auto& c : cases) {
    EXPECT_TRUE(sales::LEXPVIZSG(Value(c.partner), &flag)) << c.partner;
    EXPECT_EQ(flag.logicalOr(c.foreign), !c.foreign) << c.partner;
    EXPECT_EQ(sales::LEXPVIZSG(Value(c.partner)), c.foreign) << c.partner;
  }
}

TEST_F(HeaderRules, TheRateIsEnteredOnlyForAForeignCurrencyAndEmptiedOtherwise) {
  at(19) = Value("EUR");
  at(20) = Value::number(390.5, 5);
  EXPECT_TRUE(sales::DEVSZELL(Value(true)));
  EXPECT_EQ(at(20).numberOr(0), 390.5);
  EXPECT_FALSE(sales::DEVSZELL(Value(false)));
  EXPECT_EQ(at(20).numberOr(-1), 0);
}

TEST_F(HeaderRules, ThePayerFollowsTheCustomerOrItsPayingFirm) {
  at(5) = Value(4);
  at(6) = Value(3);
  EXPECT_TRUE(sales::SZFIZGEN(aGet));
  EXPECT_EQ(at(6).numberOr(0), 3);  // a filled payer, field unchanged
  active->members["CHANGED"] = Value(true);
  EXPECT_TRUE(sales::SZFIZGEN(aGet));
  EXPECT_EQ(at(6).numberOr(0), 1);  // the customer's paying firm
  at(5) = Value(2);
  EXPECT_TRUE(sales::SZFIZGEN(aGet));
  EXPECT_EQ(at(6).numberOr(0), 2);
}

TEST_F(HeaderRules, ANewNumberIsShownInTheFirstSpecialField) {
  auto special = fakeObj();
  form::SETOGETDATA(val(fakeObj({{"aSpeckod", Value::array({val(special)})}})));
  at(1) = Value("2025000042");
  for (int mode : {2, 3, 4}) EXPECT_TRUE(sales::SZSZAMIR(aGet, Value(mode)));
  EXPECT_TRUE(special->calls.empty());
  EXPECT_TRUE(sales::SZSZAMIR(aGet, Value(1)));
  EXPECT_EQ(special->getMember("value").stringOr(""), "2025000042");
}

}  // namespace
}  // namespace vab::testing
