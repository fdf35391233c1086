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
#include "finance/tables/money.h"
#include "platform/rt/money.h"
#include "sales/lines/cash_sale/cash_sale_fixture.h"
#include "sales/lines/cash_sale/totals.h"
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

// The cash sale: lines of four VAT codes in the sale's work table, the net and the gross with
// the VAT rounded once per code (totals at one decimal or in whole forints), and the payable in
// cash rounded to 0 or 5 forints: units 0 to 2.49 down, 2.50 to 7.49 to 5, 7.50 up.
class CashSaleOracle : public CashSaleTest {};

// KEREKIT5 done exactly on the fillér.
Dec toFive(Dec x) {
  const Dec f = at(x, 2);
  const i128 m = f.u < 0 ? -f.u : f.u;
  i128 forints = m / 1000 * 10;
  if (m % 1000 >= 750) forints += 10;
  else if (m % 1000 >= 250) forints += 5;
  return {f.u < 0 ? -forints : forints, 0};
}

TEST_F(CashSaleOracle, NetGrossAndTheCashPayable) {
  add("agtor", {{"ASZAM", Value("B18")}, {"AAFA", Value("18")}});
  add("agtor", {{"ASZAM", Value("B05")}, {"AAFA", Value(" 5")}});
  struct Article {
    const char* code;
    int percent;
  };
  const Article kArticles[] = {{"123", 27}, {"B18", 18}, {"B05", 5}, {"AM", 0}};
  Gen g;
  Tally t;
  for (const int totalPlaces : {1, 0}) {
    setKerekit(totalPlaces == 0 ? "0" : nullptr);
    for (int n = 0; n < 100; ++n) {
      std::vector<WorkLine> lines;
      std::vector<int> order;
      std::vector<Dec> nets;
      std::string inputs = "sale " + std::to_string(totalPlaces) + "-" + std::to_string(n) + ":";
      const int count = static_cast<int>(g.in(1, 6));
      for (int k = 0; k < count; ++k) {
        const Dec qty = g.in(0, 2) == 0 ? Dec{g.in(1, 40) * 50, 2} : Dec{g.in(1, 5000), 2};
        const Dec price = g.amount(2000000), disc = g.in(0, 1) == 0 ? Dec{0, 1} : Dec{g.in(0, 500), 1};
        const int c = static_cast<int>(g.in(0, 3));
        lines.push_back({kArticles[c].code, nearest(qty), nearest(price), nearest(disc)});
        inputs += " " + text(qty) + " x " + text(price) + " less " + text(disc) + " % (" + kArticles[c].code + ")";
        const Dec unitExact = percentOff(price, disc);
        t.noteTie(unitExact, 1);
        const Dec net = at(mul(qty, at(unitExact, 1)), 1);
        size_t i = 0;
        while (i < order.size() && order[i] != c) ++i;
        if (i == order.size()) {
          order.push_back(c);
          nets.push_back({0, 1});
        }
        nets[i] = oracle::add(nets[i], net);
      }
      Dec net{0, 1};
      for (const Dec& x : nets) net = oracle::add(net, x);
      Dec gross = net;
      for (size_t i = 0; i < nets.size(); ++i) {
        const Dec vat = percentOf(nets[i], {kArticles[order[i]].percent, 0});
        t.noteTie(vat, 0);
        gross = oracle::add(gross, at(vat, 0));
      }
      t.noteTie(net, totalPlaces);
      workTable(lines);
      const double gotNet = sales::cash_sale::SZSZLAOSSZ(Value(true)), gotGross = sales::cash_sale::SZSZLAOSSZ();
      t.check("SZSZLAOSSZ net", inputs, gotNet, at(net, totalPlaces));
      t.check("SZSZLAOSSZ gross", inputs, gotGross, at(gross, totalPlaces));
      // The payable in cash, and the VAT shown beside it as the gross less the net.
      const Dec payable = toFive(at(gross, totalPlaces));
      t.check("KEREKIT5 of the gross", inputs, finance::KEREKIT5(gotGross), payable);
      t.check("VAT shown", inputs, rt::money::sub(gotGross, gotNet), sub(at(gross, totalPlaces), at(net, totalPlaces)));
    }
  }
  // Amounts at the fillér around every boundary of the cash rounding, and sums of three amounts
  // whose doubles fall just below 12.50 or 17.50.
  for (int n = 0; n < 3000; ++n) {
    const Dec x = n % 3 == 0 ? Dec{g.in(-100000, 100000) * 250 + g.in(-1, 1), 2} : Dec{g.in(-99999999, 99999999), 2};
    t.check("KEREKIT5", text(x), finance::KEREKIT5(nearest(x)), toFive(x));
  }
  t.check("KEREKIT5", "12.2 + 0.1 + 0.2", finance::KEREKIT5(12.2 + 0.1 + 0.2), Dec{15, 0});
  t.check("KEREKIT5", "17.2 + 0.1 + 0.2", finance::KEREKIT5(17.2 + 0.1 + 0.2), Dec{20, 0});
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 20);
  EXPECT_GT(t.cases, 3500);
}

}  // namespace
}  // namespace vab::testing::oracle
