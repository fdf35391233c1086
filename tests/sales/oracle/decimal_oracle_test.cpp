// The decimal oracle of the invoice totals: generated domestic invoices (quantities and prices in
// hundredths, line and header discounts in tenths, four VAT codes, the totals rounded to forints
// or to tenths) totalled by SZLAOSSZ per code, net, VAT and gross, and each figure compared with
// the same totalling done exactly in whole units: the header discount per code, the rounding
// remainder given to the code that lost most, the VAT per code in whole forints. The seed is
// fixed; the first case that differs is named with its invoice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal_oracle.h"
#include "platform/rt/macro.h"
#include "sales/invoices/invoice_fixture.h"
#include "sales/invoices/totals.h"

namespace vab::testing::oracle {
namespace {

using rt::Value;

class InvoiceOracle : public InvoiceTest {};

struct Code {
  const char* code;
  int percent;
};
const Code kCodes[] = {{"27", 27}, {"18", 18}, {" 5", 5}, {"AM", 0}};

TEST_F(InvoiceOracle, TotalsPerCodeNetVatAndGross) {
  Gen g;
  Tally t;
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  for (const int totalPlaces : {0, 1}) {
    setKerekit(totalPlaces == 0 ? "0" : nullptr);
    for (int n = 0; n < 150; ++n) {
      const std::string number = "O" + std::to_string(totalPlaces) + "-" + std::to_string(n);
      const Dec head = n % 3 == 0 ? Dec{0, 1} : Dec{g.in(0, 400), 1};
      invoice(number.c_str(), {{"SZFENG", Value(nearest(head), 1)}});
      // The lines: each code's nets summed exactly, the codes in the order the lines meet them.
      std::vector<int> order;
      std::vector<Dec> nets;
      std::string inputs = number + ", header " + text(head) + " %:";
      const int count = static_cast<int>(g.in(1, 6));
      for (int k = 0; k < count; ++k) {
        const Dec qty = g.in(0, 2) == 0 ? Dec{g.in(1, 40) * 50, 2} : Dec{g.in(1, 20000), 2};
        const Dec price = g.amount(5000000), disc = g.in(0, 1) == 0 ? Dec{0, 1} : Dec{g.in(0, 500), 1};
        const int c = static_cast<int>(g.in(0, 3));
        add("szlatet", {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(nearest(qty), 2)},
                        {"ELEGYSAR", Value(nearest(price), 2)}, {"ARENGEDM", Value(nearest(disc), 1)}, {"SZTAFA", Value(kCodes[c].code)}});
        inputs += " " + text(qty) + " x " + text(price) + " less " + text(disc) + " % (" + kCodes[c].code + ")";
        // The unit price and the line value at one decimal, as the domestic settings keep them.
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
      Dec total{0, 1};
      for (const Dec& x : nets) total = oracle::add(total, x);
      if (head.u != 0) {
        total = percentOff(total, head);
        for (Dec& x : nets) {
          const Dec exact = percentOff(x, head);
          t.noteTie(exact, 1);
          x = at(exact, 1);
        }
      }
      t.noteTie(total, totalPlaces);
      total = at(total, totalPlaces);
      // Whole forints per code; what they miss of the total goes to the code that lost most
      // (the first of equals), or to the first code when none lost anything.
      size_t to = nets.size();
      Dec most{0, 0}, rest = total;
      for (size_t i = 0; i < nets.size(); ++i) {
        const Dec rounded = at(nets[i], 0);
        const Dec lost = absolute(sub(nets[i], rounded));
        if (compare(lost, most) > 0) most = lost, to = i;
        nets[i] = rounded;
        rest = sub(rest, rounded);
      }
      if (to == nets.size()) to = 0;
      nets[to] = oracle::add(nets[to], rest);
      Dec vatTotal{0, 0}, netTotal{0, 0};
      std::vector<Dec> vats;
      for (size_t i = 0; i < nets.size(); ++i) {
        const Dec exact = percentOf(nets[i], {kCodes[order[i]].percent, 0});
        t.noteTie(exact, 0);
        vats.push_back(at(exact, 0));
        vatTotal = oracle::add(vatTotal, vats.back());
        netTotal = oracle::add(netTotal, nets[i]);
      }
      const std::string q = "'" + number + "'";
      const auto call = [&](const std::string& args) { return rt::macroEval("SZLAOSSZ(" + q + args + ")").numberOr(-1); };
      t.check("SZLAOSSZ net", inputs, call(", .T., NIL, .T."), netTotal);
      t.check("SZLAOSSZ gross", inputs, call(", .F."), oracle::add(total, vatTotal));
      for (size_t i = 0; i < order.size(); ++i) {
        const std::string code = std::string(", '") + kCodes[order[i]].code + "'";
        t.check(std::string("SZLAOSSZ net ") + kCodes[order[i]].code, inputs, call(", .T." + code), nets[i]);
        t.check(std::string("SZLAOSSZ VAT ") + kCodes[order[i]].code, inputs, call(", .F." + code), vats[i]);
      }
    }
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 20) << "the generated figures meet ties at the half";
  EXPECT_GT(t.cases, 1500);
}

// Currency invoices: lines in euro cents at a rate of two or five decimals (a half forint makes
// ties at the half fillér), each code's net and VAT in the currency and in forints, the sum of
// the codes' nets and the document's net and gross with the currency amount handed back. The
// forint figures are the currency figures times the rate, rounded at the totals' decimals and
// then at the currency's.
TEST_F(InvoiceOracle, CurrencyInvoicesPerCodeInEuroAndForints) {
  Gen g;
  Tally t;
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  for (const int totalPlaces : {2, 1}) {
    setKerekit(totalPlaces == 2 ? "2" : nullptr);
    for (int n = 0; n < 120; ++n) {
      const std::string number = "E" + std::to_string(totalPlaces) + "-" + std::to_string(n);
      const Dec head = n % 3 == 0 ? Dec{0, 1} : Dec{g.in(0, 400), 1};
      const Dec rate = n % 3 == 0 ? Dec{g.in(20000000, 50000000), 5} : n % 3 == 1 ? Dec{g.in(20000, 50000), 2} : Dec{100 * g.in(200, 500) + 50, 2};
      invoice(number.c_str(), {{"SZFENG", Value(nearest(head), 1)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(nearest(rate), 5)}});
      std::vector<int> order;
      std::vector<Dec> nets;
      std::string inputs = number + " at " + text(rate) + ", header " + text(head) + " %:";
      Dec total{0, 2};
      const int count = static_cast<int>(g.in(1, 6));
      for (int k = 0; k < count; ++k) {
        const Dec qty = g.in(0, 2) == 0 ? Dec{g.in(1, 40) * 50, 2} : Dec{g.in(1, 20000), 2};
        const Dec price = g.amount(2000000), disc = g.in(0, 1) == 0 ? Dec{0, 1} : Dec{g.in(0, 500), 1};
        const int c = static_cast<int>(g.in(0, 3));
        add("szlatet", {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(nearest(qty), 2)},
                        {"ELEGYSAR", Value(nearest(price), 2)}, {"ARENGEDM", Value(nearest(disc), 1)}, {"SZTAFA", Value(kCodes[c].code)}});
        inputs += " " + text(qty) + " x " + text(price) + " less " + text(disc) + " % (" + kCodes[c].code + ")";
        // Unit prices and line values in cents, as the foreign settings keep them.
        const Dec unitExact = percentOff(price, disc);
        t.noteTie(unitExact, 2);
        const Dec net = at(mul(qty, at(unitExact, 2)), 2);
        size_t i = 0;
        while (i < order.size() && order[i] != c) ++i;
        if (i == order.size()) {
          order.push_back(c);
          nets.push_back({0, 2});
        }
        nets[i] = oracle::add(nets[i], net);
        total = oracle::add(total, net);
      }
      // The header discount: the total unrounded, each code's net in cents.
      if (head.u != 0) {
        total = percentOff(total, head);
        for (Dec& x : nets) {
          const Dec exact = percentOff(x, head);
          t.noteTie(exact, 2);
          x = at(exact, 2);
        }
      }
      std::vector<Dec> vats;
      Dec netSum{0, 2}, gross = total;
      for (size_t i = 0; i < nets.size(); ++i) {
        const Dec exact = percentOf(nets[i], {kCodes[order[i]].percent, 0});
        t.noteTie(exact, 2);
        vats.push_back(at(exact, 2));
        netSum = oracle::add(netSum, nets[i]);
        gross = oracle::add(gross, vats.back());
      }
      const auto forints = [&](Dec x) {
        t.noteTie(mul(x, rate), totalPlaces);
        return at(at(mul(x, rate), totalPlaces), 2);
      };
      const std::string q = "'" + number + "'";
      const auto call = [&](const std::string& args) { return rt::macroEval("SZLAOSSZ(" + q + args + ")").numberOr(-1); };
      t.check("SZLAOSSZ sum of nets", inputs, call(", .T., .T."), forints(netSum));
      for (size_t i = 0; i < order.size(); ++i) {
        const std::string code = kCodes[order[i]].code;
        Value cur;
        sales::TotalsCall net{Value(number), true, Value(code)};
        net.currency = &cur;
        t.check("SZLAOSSZ net " + code, inputs, sales::SZLAOSSZ(net), forints(nets[i]));
        t.check("SZLAOSSZ net EUR " + code, inputs, cur.numberOr(-1), nets[i]);
        sales::TotalsCall vat{Value(number), false, Value(code)};
        vat.currency = &cur;
        t.check("SZLAOSSZ VAT " + code, inputs, sales::SZLAOSSZ(vat), forints(vats[i]));
        t.check("SZLAOSSZ VAT EUR " + code, inputs, cur.numberOr(-1), vats[i]);
      }
      // The document: the currency amount times the rate at the currency's decimals, then at the
      // totals'.
      for (const bool netAsked : {true, false}) {
        Value cur;
        sales::TotalsCall whole{Value(number), netAsked};
        whole.currency = &cur;
        const Dec eur = netAsked ? total : gross;
        const Dec huf = at(at(mul(eur, rate), 2), totalPlaces);
        t.check(netAsked ? "SZLAOSSZ net" : "SZLAOSSZ gross", inputs, sales::SZLAOSSZ(whole), huf);
        t.check(netAsked ? "SZLAOSSZ net EUR" : "SZLAOSSZ gross EUR", inputs, cur.numberOr(-1), eur);
      }
    }
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 20) << "the generated figures meet ties at the half";
  EXPECT_GT(t.cases, 2000);
}

}  // namespace
}  // namespace vab::testing::oracle
