// Cash rounding to 0 or 5 forints and the tests of when it applies.
#include "finance/tables/finmoney_fixture.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using finance::KEREKIT5;

TEST(FinMoneyCashRounding, UnitsGoToZeroOrFiveSymmetrically) {
  struct Case {
    double amount, rounded;
  } cases[] = {
      {12, 10},      {12.49, 10},  {12.5, 15},   {13, 15},     {17.49, 15},   {17.5, 20},   {18, 20},
      {0, 0},        {-12, -10},   {-13, -15},   {-18, -20},   {2.5, 5},      {7.5, 10},    {-2.5, -5},
      {-7.5, -10},   {-17, -15},   {12.6, 15},   {1233, 1235}, {1232, 1230},  {2.49, 0},    {-2.49, 0},
      {7.49, 5},     {123456789012.5, 123456789015}, {0.004, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::fixedText(KEREKIT5(c.amount), 2), rt::fixedText(c.rounded, 2)) << c.amount;
  // The amount is taken at the fillér it shows: 12.2+0.1+0.2 is 12.50, although the double sum
  // lies just below it.
  const double sum = 12.2 + 0.1 + 0.2;
  ASSERT_LT(sum, 12.5);
  EXPECT_EQ(KEREKIT5(sum), 15);
  EXPECT_EQ(KEREKIT5(17.5 - 1e-12), 20);
  EXPECT_EQ(rt::macroEval("KEREKIT5(12.2+0.1+0.2)").numberOr(0), 15);
  EXPECT_EQ(rt::macroEval("KEREKIT5(-2.5)").numberOr(0), -5);
}

TEST(FinMoneyCashRounding, PaymentModesThatTakeCashRounding) {
  struct Case {
    const char* mode;
    bool rounds;
  } cases[] = {{"KPB", false}, {"KP", true}, {"KP ", true}, {"UT", true}, {"UTX", true}, {"CS", true},
               {"HKP", true},  {"HK", false}, {"BANK", false}, {"", false}, {"P ", false}, {" U", false},
               {"K", false},    {"AT", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(finance::KELLKEREKFIZ(c.mode), c.rounds) << "'" << c.mode << "'";
    EXPECT_EQ(rt::macroEval(std::string("KELLKEREKFIZ('") + c.mode + "')").logicalOr(!c.rounds), c.rounds) << c.mode;
  }
}

class FinMoneyRoundingTest : public FinMoneyTest {};

TEST_F(FinMoneyRoundingTest, RoundingIsInForceFromItsStartOrWithTheMarkerOnceARun) {
  rt::clock::setFixedLocal(2008, 2, 29, 12);
  EXPECT_FALSE(finance::KELLKEREK5());
  marker("KEREKIT5.TXT", "");
  EXPECT_FALSE(finance::KELLKEREK5());  // the first answer stays for the run
  finance::money_detail::forgetCaches();
  EXPECT_TRUE(finance::KELLKEREK5());
  marker("KEREKIT5.TXT", nullptr);
  for (int day : {1, 2}) {
    rt::clock::setFixedLocal(2008, 3, day, 0);
    finance::money_detail::forgetCaches();
    EXPECT_TRUE(finance::KELLKEREK5());
  }
  rt::clock::setFixedLocal(2026, 12, 29, 8);
  marker("KEREKIT5.TXT", "");
  finance::money_detail::forgetCaches();
  EXPECT_TRUE(rt::macroEval("KELLKEREK5()").logicalOr(false));
}

TEST_F(FinMoneyRoundingTest, AnInvoiceAmountRoundsWhenCompletedSinceTheStartAndPaidInCash) {
  struct Case {
    rt::Date done;
    const char* mode;
    double amount, result;
  } cases[] = {
      {rt::Date::fromYmd(2008, 2, 29), "KP", 1233, 1233},  {rt::Date::fromYmd(2008, 3, 1), "KP", 1233, 1235},
      {rt::Date::fromYmd(2008, 3, 1), "KP", -1232, -1230}, {rt::Date::fromYmd(2025, 1, 1), "UT", 1237.4, 1235},
      {rt::Date::fromYmd(2025, 1, 1), "CS", 1238, 1240},   {rt::Date::fromYmd(2025, 1, 1), "HK", 1233, 1233},
      {rt::Date::fromYmd(2025, 1, 1), "B", 1233, 1233},    {rt::Date(), "KP", 1233, 1233},
      // The invoice print's test: these are not paid in cash, so the list shows what was printed.
      {rt::Date::fromYmd(2025, 1, 1), "P ", 1233, 1233},  {rt::Date::fromYmd(2025, 1, 1), " U", 1233, 1233},
  };
  for (const Case& c : cases) {
    invoice("K1", {{"SZALLDAT", Value(c.done)}, {"FIZETMOD", Value(c.mode)}});
    EXPECT_EQ(fill(finance::KPKEREK5(c.amount)), fill(c.result)) << c.done.dtos() << " " << c.mode << " " << c.amount;
  }
  // From a column block of the invoice list.
  invoice("K2", {{"SZALLDAT", Value(rt::Date::fromYmd(2025, 1, 1))}, {"FIZETMOD", Value("KP")}, {"SZOSSZEG", Value(1232.0, 2)}});
  EXPECT_EQ(rt::macroEval("KPKEREK5(FieldGet(12))").numberOr(0), 1230);
  // No current table: the amount as it is.
  table::workAreas().select(0);
  EXPECT_EQ(finance::KPKEREK5(1233), 1233);
}

}  // namespace
}  // namespace vab::testing
