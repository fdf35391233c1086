// The decimal oracle of the finance computations: the two-decimal rounding of the payments view
// and its printed text, and the bank form's forint and currency amounts, driven with generated
// amounts and rates (many of them ties at the half fillér) and compared with the same computation
// done exactly in whole units, and the open and paid amounts of currency invoices. The seed is
// fixed; the first case that differs is named.
#include <gtest/gtest.h>

#include <string>

#include "decimal_oracle.h"
#include "finance/bank_documents/bwin_fixture.h"
#include "finance/bank_posting/currency_arith.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/slink_fixture.h"
#include "sales/helpers/partner_helpers.h"

namespace vab::testing::oracle {
namespace {

using rt::Value;

class DecimalOracle : public finance::bank::bwin_test::BwinTest {};

// The two-decimal rounding of the payments view (NTAG) and its printed text, over amounts in
// thousandths: every half fillér rounds up.
TEST_F(DecimalOracle, TwoDecimalAmountsAndTheirPrintedText) {
  Gen g;
  Tally t;
  for (int n = 0; n < 4000; ++n) {
    Dec x = n % 2 ? Dec{g.in(1, 200000000) * 5, 3} : Dec{g.in(-99999999, 999999999), 3};
    const Dec r = at(x, 2);
    t.noteTie(x, 2);
    const double got = sales::NTAG(Value(nearest(x), 3));
    t.check("NTAG", text(x), got, r);
    t.checkText("NTAG text", text(x), std::string(rt::alltrim(rt::str(got, 15, 2))), text(r));
  }
  // Thirteen integer digits do not fit: 0.
  t.check("NTAG", "1e12", sales::NTAG(Value::number(1e12)), Dec{0, 0});
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 1000);
}

// The bank form: forints from a currency amount and its rate at the account's decimals, and the
// currency amount back from forints.
TEST_F(DecimalOracle, BankAmountsFromCurrencyAndBack) {
  Gen g;
  Tally t;
  for (int n = 0; n < 2000; ++n) {
    const bool whole = n % 2 == 1;
    const int places = whole ? 0 : 2;
    Dec dev = g.amount(100000000), rate = g.rate();
    const Dec forint = g.amount(10000000000);
    // Half of the products a tie at the account's decimals: 2.50 at 389 in whole forints, 0.03 at
    // 389.5 in fillér.
    if (n % 4 < 2 && whole) {
      dev = {100 * g.in(0, 1000000) + 50, 2};
      rate = {1000 * (2 * g.in(0, 300) + 1), 3};
    } else if (n % 4 < 2) {
      dev = {2 * g.in(0, 50000000) + 1, 2};
      rate = {500 * (2 * g.in(0, 600) + 1), 3};
    }
    rt::PrivateScope scope;
    Value a = formArray(scope, whole ? finance::bank::bwin_test::kWhole : finance::bank::bwin_test::kHuf);
    const std::string inputs = text(dev) + " at " + text(rate) + (whole ? ", whole forints" : "");
    form::SETGETLASTKEY(Value(0));
    a.asArray()->at(finance::bank::kDevertek) = Value(nearest(dev), 2);
    a.asArray()->at(finance::bank::kDevszorz) = Value(nearest(rate), 5);
    a.asArray()->at(finance::bank::kOsszeg) = Value(0);
    const Dec product = mul(dev, rate);
    t.noteTie(product, places);
    finance::bank::DFTSZAMOL();
    t.check("DFTSZAMOL", inputs, a.asArray()->at(finance::bank::kOsszeg).numberOr(-1), at(product, places));
    a.asArray()->at(finance::bank::kOsszeg) = Value(0);
    finance::bank::DFTDSZAMOL(Value(true));
    t.check("DFTDSZAMOL", inputs, a.asArray()->at(finance::bank::kOsszeg).numberOr(-1), at(product, places));
    // Back: the currency amount of a forint amount, at 2 decimals and at the account's.
    a.asArray()->at(finance::bank::kOsszeg) = Value(nearest(forint), 2);
    finance::bank::FTDSZAMOL(Value(true));
    t.check("FTDSZAMOL", text(forint) + " at " + text(rate), a.asArray()->at(finance::bank::kDevertek).numberOr(-1),
            quotient(forint, rate, 2));
    finance::bank::DDEVSZAMOL(Value(true));
    t.check("DDEVSZAMOL", text(forint) + " at " + text(rate), a.asArray()->at(finance::bank::kDevertek).numberOr(-1),
            quotient(forint, rate, places));
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 400);
}

// The settlement remainders: currency invoices paid in parts, the open amount in the currency
// (the total less what was paid), in forints at the rate, and the paid amount in forints, each
// at the fillér.
class RemainderOracle : public SlinkTest {};

TEST_F(RemainderOracle, OpenAndPaidAmountsOfCurrencyInvoicesPaidInParts) {
  Gen g;
  Tally t;
  int cash = 500;
  struct Invoice {
    std::string number, inputs;
    Dec total, paid, rate;
  };
  std::vector<Invoice> invoices;
  for (int n = 0; n < 150; ++n) {
    Invoice inv{"E" + std::to_string(n), "", g.amount(10000000), {0, 2}, {0, 0}};
    // Rates at five decimals, at two, and at a half forint, where an odd number of cents open
    // is a tie at the half fillér.
    inv.rate = n % 3 == 0 ? Dec{g.in(20000000, 50000000), 5} : n % 3 == 1 ? Dec{g.in(20000, 50000), 2} : Dec{100 * g.in(200, 500) + 50, 2};
    euroInvoice(inv.number.c_str(), nearest(inv.total), nearest(inv.rate), 3);
    inv.inputs = inv.number + ": " + text(inv.total) + " at " + text(inv.rate) + ", paid";
    const int parts = static_cast<int>(g.in(1, 4));
    for (int k = 0; k < parts; ++k) {
      const Dec left = sub(inv.total, inv.paid);
      if (left.u <= 0) break;
      const Dec part{g.in(1, static_cast<int64_t>(left.u)), 2};
      salesLink(inv.number.c_str(), 0, nearest(part), ++cash);
      inv.paid = oracle::add(inv.paid, part);
      inv.inputs += " " + text(part);
    }
    invoices.push_back(inv);
  }
  const auto shown = [](const std::string& s) { return std::string(rt::alltrim(s)); };
  for (const Invoice& inv : invoices) {
    ASSERT_NE(onInvoice(inv.number.c_str()), nullptr);
    const Dec open = sub(inv.total, inv.paid);
    t.noteTie(mul(open, inv.rate), 2);
    t.noteTie(mul(inv.paid, inv.rate), 2);
    using finance::settle::FIZET;
    t.checkText("FIZET open EUR", inv.inputs, shown(FIZET(Value("K"), Value(true))), text(open));
    t.checkText("FIZET open", inv.inputs, shown(FIZET(Value("K"))), text(at(mul(open, inv.rate), 2)));
    t.checkText("FIZET paid", inv.inputs, shown(FIZET(Value("K"), Value(), Value(true))), text(at(mul(inv.paid, inv.rate), 2)));
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 10);
}

}  // namespace
}  // namespace vab::testing::oracle
