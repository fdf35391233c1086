// The currency arithmetic of the bank forms against the own account's rounding: the forint
// value of a currency amount, the currency amount of a forint amount, the second (settlement)
// currency, the rate of the settlement currency, and what a form left with PgDn keeps.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "finance/bank_documents/bank_window.h"
#include "finance/bank_documents/bwin_fixture.h"
#include "finance/bank_posting/currency_arith.h"

namespace vab::finance::bank::bwin_test {
namespace {

class BwinArith : public BwinTest {};

double at(const Value& a, int n) { return a.asArray()->at(n).numberOr(-1); }

TEST_F(BwinArith, ForintAmountsFollowTheAccountsDecimals) {
  struct Case {
    const char* what;
    const char* account;
    std::map<int, Value> given;  // aGet positions before the call
    int lastKey;                 // the form's last key
    std::function<bool()> run;
    int position;                // the position looked at afterwards
    double expect;
  };
  const Case cases[] = {
      {"2 x 385.12345 on a whole-forint account", kWhole, {{kDevertek, Value(2.0, 2)}, {kDevszorz, Value(385.12345, 5)}}, 0,
       [] { return DFTSZAMOL(); }, kOsszeg, 770},
      {"the same to the fillér", kHuf, {{kDevertek, Value(2.0, 2)}, {kDevszorz, Value(385.12345, 5)}}, 0,
       [] { return DFTSZAMOL(); }, kOsszeg, 770.25},
      {"half a fillér rounds away from zero", kHuf, {{kDevertek, Value(-1.0, 2)}, {kDevszorz, Value(0.005, 5)}}, 0,
       [] { return DFTSZAMOL(); }, kOsszeg, -0.01},
      // 0.30 x 389.15 is 116.745 on its decimals (116.74499... as a binary product): 116.75.
      {"a product's half fillér rounds up", kHuf, {{kDevertek, Value(0.30, 2)}, {kDevszorz, Value(389.15, 5)}}, 0,
       [] { return DFTSZAMOL(); }, kOsszeg, 116.75},
      {"the same through DFTDSZAMOL", kHuf, {{kDevertek, Value(0.30, 2)}, {kDevszorz, Value(389.15, 5)}}, 0,
       [] { return DFTDSZAMOL(); }, kOsszeg, 116.75},
      {"and through BKDEVFT", kHuf, {{kDevertek, Value(0.30, 2)}, {kDevszorz, Value(389.15, 5)}}, 0,
       [] { return BKDEVFT(); }, kOsszeg, 116.75},
      {"400 kept when left with PgDn", kWhole,
       {{kOsszeg, Value(400.0, 2)}, {kDevertek, Value(2.0, 2)}, {kDevszorz, Value(385.12345, 5)}}, 3,
       [] { return DFTSZAMOL(); }, kOsszeg, 400},
      {"400 replaced after any other key", kWhole,
       {{kOsszeg, Value(400.0, 2)}, {kDevertek, Value(2.0, 2)}, {kDevszorz, Value(385.12345, 5)}}, 13,
       [] { return DFTSZAMOL(); }, kOsszeg, 770},
      {"an empty amount is filled even on PgDn", kWhole, {{kDevertek, Value(2.0, 2)}, {kDevszorz, Value(385.12345, 5)}}, 3,
       [] { return DFTSZAMOL(); }, kOsszeg, 770},
      {"a settlement currency of its own keeps the amount", kHuf,
       {{kOsszeg, Value(5.0, 2)}, {kDeviza, Value("USD")}, {kSzdeviza, Value("EUR")}, {kDevertek, Value(2.0, 2)},
        {kDevszorz, Value(300.0, 5)}}, 0, [] { return DFTSZAMOL(); }, kOsszeg, 5},
      {"1000 / 3 gives 333.33 on a whole-forint account", kWhole, {{kOsszeg, Value(1000.0, 2)}, {kDevszorz, Value(3.0, 5)}}, 0,
       [] { return FTDSZAMOL(); }, kDevertek, 333.33},
      {"a rate below 0.01 leaves the currency amount", kHuf,
       {{kOsszeg, Value(1000.0, 2)}, {kDevertek, Value(7.0, 2)}, {kDevszorz, Value(0.009, 5)}}, 0,
       [] { return FTDSZAMOL(); }, kDevertek, 7},
      {"the currency amount to the account's decimals", kWhole, {{kOsszeg, Value(1000.0, 2)}, {kDevszorz, Value(3.0, 5)}}, 0,
       [] { return DDEVSZAMOL(); }, kDevertek, 333},
      {"a zero rate leaves the currency amount", kHuf, {{kOsszeg, Value(1000.0, 2)}, {kDevertek, Value(7.0, 2)}}, 0,
       [] { return DDEVSZAMOL(); }, kDevertek, 7},
      {"EUR account, USD document, 0.05 EUR at 390", kEur,
       {{kDeviza, Value("USD")}, {kDevertek, Value(1.0, 2)}, {kDevszorz, Value(350.0, 5)}, {kSzdeviza, Value("EUR")},
        {kSzdevert, Value(0.05, 2)}, {kSzdevsz, Value(390.0, 5)}}, 0, [] { return DFTDSZAMOL(); }, kOsszeg, 20},
      {"EUR account, 0.01 EUR at 5 is not above 0.1", kEur,
       {{kDeviza, Value("USD")}, {kDevertek, Value(1.0, 2)}, {kDevszorz, Value(350.0, 5)}, {kSzdeviza, Value("EUR")},
        {kSzdevert, Value(0.01, 2)}, {kSzdevsz, Value(5.0, 5)}}, 0, [] { return DFTDSZAMOL(); }, kOsszeg, 350},
      {"a forint account takes the document's own currency", kHuf,
       {{kDeviza, Value("USD")}, {kDevertek, Value(1.0, 2)}, {kDevszorz, Value(350.0, 5)}, {kSzdeviza, Value("EUR")},
        {kSzdevert, Value(10.0, 2)}, {kSzdevsz, Value(390.0, 5)}}, 0, [] { return DFTDSZAMOL(); }, kOsszeg, 350},
      {"the coding form's forint amount from the settlement currency", kEur,
       {{kOsszeg, Value(1.0, 2)}, {kDeviza, Value("USD")}, {kDevertek, Value(1.0, 2)}, {kDevszorz, Value(350.0, 5)},
        {kSzdeviza, Value("EUR")}, {kSzdevert, Value(0.01, 2)}, {kSzdevsz, Value(5.0, 5)}}, 0, [] { return BKDEVFT(); },
       kOsszeg, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::PrivateScope scope;
    Value a = formArray(scope, c.account);
    for (const auto& [p, v] : c.given) a.asArray()->at(p) = v;
    form::SETGETLASTKEY(Value(c.lastKey));
    c.run();
    EXPECT_DOUBLE_EQ(at(a, c.position), c.expect);
  }
}

TEST_F(BwinArith, SettlementRateAndTheCopiedSecondCurrency) {
  struct Case {
    const char* what;
    const char* account;
    bool changed;                // the active entry reports a change
    std::map<int, Value> given;
    std::function<void()> run;
    std::map<int, double> expect;
  };
  const Case cases[] = {
      {"10000 / 30.5", kHuf, false, {{kOsszeg, Value(10000.0, 2)}, {kSzdevert, Value(30.5, 2)}},
       [] { DEVVSZAM(Value(true)); }, {{kSzdevsz, 327.86885}}},
      {"a settlement amount of 0.005 changes nothing", kHuf, true,
       {{kOsszeg, Value(10000.0, 2)}, {kSzdevert, Value(0.005, 3)}, {kSzdevsz, Value(1.5, 5)}},
       [] { DEVVSZAM(Value(true)); }, {{kSzdevsz, 1.5}}},
      {"an account with the rate marker 900 changes nothing", kMarker, true,
       {{kOsszeg, Value(10000.0, 2)}, {kSzdevert, Value(30.5, 2)}, {kSzdevsz, Value(1.5, 5)}},
       [] { DEVVSZAM(Value(true)); }, {{kSzdevsz, 1.5}}},
      {"the coding form: 900 keeps the rate", kMarker, true,
       {{kOsszeg, Value(10000.0, 2)}, {kSzdevert, Value(30.5, 2)}, {kSzdevsz, Value(1.5, 5)}},
       [] { BKSZDEVFT(); }, {{kSzdevsz, 1.5}}},
      {"the coding form: exactly 0.02 apart, unchanged entry, no update", kHuf, false,
       {{kOsszeg, Value(1000.0, 2)}, {kSzdevert, Value(100.0, 2)}, {kSzdevsz, Value(10.02, 5)}},
       [] { BKSZDEVFT(); }, {{kSzdevsz, 10.02}}},
      {"the coding form: a changed entry updates", kHuf, true,
       {{kOsszeg, Value(1000.0, 2)}, {kSzdevert, Value(100.0, 2)}, {kSzdevsz, Value(10.02, 5)}},
       [] { BKSZDEVFT(); }, {{kSzdevsz, 10}}},
      {"blank settlement currency: rate and amount copied, forints untouched", kHuf, true,
       {{kOsszeg, Value(123.0, 2)}, {kDevertek, Value(10.0, 2)}, {kDevszorz, Value(390.0, 5)}, {kSzdevert, Value(4.0, 2)},
        {kSzdevsz, Value(1.0, 5)}},
       [] { DSZFTSZAMOL(Value(true)); }, {{kSzdevsz, 390}, {kSzdevert, 10}, {kOsszeg, 123}}},
      {"another settlement currency gives forints and the document rate", kHuf, true,
       {{kDeviza, Value("USD")}, {kSzdeviza, Value("EUR")}, {kDevertek, Value(110.0, 2)}, {kSzdevert, Value(100.0, 2)},
        {kSzdevsz, Value(400.0, 5)}},
       [] { DSZFTSZAMOL(Value(true)); }, {{kOsszeg, 40000}, {kDevszorz, 363.63636}}},
      {"nothing without a change of the entry", kHuf, false,
       {{kOsszeg, Value(1.0, 2)}, {kDeviza, Value("USD")}, {kSzdeviza, Value("EUR")}, {kSzdevert, Value(100.0, 2)},
        {kSzdevsz, Value(400.0, 5)}},
       [] { DSZFTSZAMOL(Value(true)); }, {{kOsszeg, 1}}},
      {"an unchanged settlement currency keeps amount and rate", kHuf, false,
       {{kSzdevert, Value(5.0, 2)}, {kSzdevsz, Value(6.0, 5)}}, [] { SZDEVVALT(); }, {{kSzdevert, 5}, {kSzdevsz, 6}}},
      {"a changed one clears them", kHuf, true, {{kSzdevert, Value(5.0, 2)}, {kSzdevsz, Value(6.0, 5)}},
       [] { SZDEVVALT(); }, {{kSzdevert, 0}, {kSzdevsz, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::PrivateScope scope;
    Value a = formArray(scope, c.account);
    for (const auto& [p, v] : c.given) a.asArray()->at(p) = v;
    active(c.changed);
    c.run();
    for (const auto& [p, v] : c.expect) EXPECT_NEAR(at(a, p), v, 1e-9) << "position " << p;
  }
}

TEST_F(BwinArith, TheAnswersOfTheBlocks) {
  rt::PrivateScope scope;
  formArray(scope, kHuf);
  EXPECT_FALSE(DFTSZAMOL());
  EXPECT_TRUE(DFTSZAMOL(Value(true)));
  EXPECT_TRUE(FTDSZAMOL());
  EXPECT_FALSE(FTDSZAMOL(Value(false)));
  EXPECT_TRUE(DFTDSZAMOL());
  EXPECT_FALSE(DDEVSZAMOL(Value(false)));
  EXPECT_FALSE(DSZFTSZAMOL());
  EXPECT_EQ(DEVVSZAM(Value(7)).numberOr(0), 7);
}

}  // namespace
}  // namespace vab::finance::bank::bwin_test
