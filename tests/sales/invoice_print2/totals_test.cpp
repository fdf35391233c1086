// The totals block of the layout-2 print as the text printer gets it: the per-code rounding and
// where its remainder goes, the discount and surcharge rows, the captions of the breakdown, the
// foreign-currency rows, and the totals left on the run.
#include "sales/invoice_print2/totals.h"

#include "../invoice_print/printed_totals.h"
#include "master/prices/decimals.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "sales/invoice_print2/print_run.h"

namespace vab::testing {
namespace {

using sales::PrintRun2;

std::string pic(double x) { return std::string(rt::alltrim(rt::transform(Value::number(x), "999,999,999.99"))); }

class Totals2Test : public PrintTotalsTest {
 protected:
  void SetUp() override {
    PrintTotalsTest::SetUp();
    stand(sales::kHeader2Stage, [this](rt::Args a) {
      ++headers;
      a.ref(1) = Value::number(a[1].numberOr(0) + 1);
      return Value();
    });
  }
  void TearDown() override {
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    prices::detail::forgetTotalsDecimals();
    PrintTotalsTest::TearDown();
  }
  void rounding(const char* setting) {
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    if (setting) marker("KEREKIT.TXT", setting);
    prices::detail::forgetTotalsDecimals();
  }
  // A run on the header "T1" with the VAT codes given as {code, net}, in the order met.
  std::shared_ptr<PrintRun2> run2(std::vector<std::pair<std::string, double>> codes) {
    auto r = std::make_shared<PrintRun2>();
    standOn("T1");
    r->nFejArea = table::workAreas().current();
    for (auto& [code, net] : codes) {
      r->aAfa.push_back({sales::ratePercent(code), static_cast<int>(r->aAfa.size()) + 1, code});
      r->aAfaNetto.push_back(net);
      r->aAfaErt.push_back(0);
    }
    return r;
  }
  void print(PrintRun2& r) {
    capture([&] { rt::callFunction(sales::kTotals2Stage, {r.value()}); });
  }
  double netOf(const PrintRun2& r, const std::string& code) {
    for (const auto& a : r.aAfa)
      if (a.code == code) return r.aAfaNetto[a.idx - 1];
    return -1;
  }
  int headers = 0;
};

TEST_F(Totals2Test, RoundedCodeNetsAddUpToThePrintedTotal) {
  struct Case {
    const char* setting;
    std::vector<std::pair<std::string, double>> codes;
    double total;
    bool rounded;              // the total line is rounded
    std::vector<double> nets;  // in the order met
  };
  const std::vector<Case> cases{
      {"0", {{"27", 100.4}, {"18", 200.3}}, 301, true, {101, 200}},  // the larger loss takes the remainder
      {"0", {{"27", 100.5}, {"18", 200.5}}, 301, false, {100, 201}},  // a tie: the code met first
      {"-1", {{"27", 100}, {"18", 205}}, 310, true, {105, 205}},     // no code lost anything: the first met
      {"0", {{"27", 0.1}, {"18", 0.2}, {" 5", 0.3}}, 1, true, {0, 0, 1}},
      // Both lose 0.30 (as doubles 0.29999999999999716 and ...982): the code met first.
      {nullptr, {{"18", 100.3}, {"27", 5.3}}, 105.6, false, {100.6, 5}},
      {"0", {{"18", 100.3}, {"27", 5.3}}, 106, true, {101, 5}},
      // 4,500,000.3 + 0.1 is 4,500,000.399999999 as doubles: no rounded line at one decimal.
      {nullptr, {{"27", 4500000.3}, {" 5", 0.1}}, 4500000.4, false, {4500000.4, 0}},
  };
  for (const Case& c : cases) {
    rounding(c.setting);
    auto r = run2(c.codes);
    print(*r);
    SCOPED_TRACE(text());
    const Said rounded = where("Számla összege kerekítve :");
    ASSERT_EQ(rounded.row >= 0, c.rounded);
    if (c.rounded) {
      EXPECT_EQ(at(rounded.row, 66), pic(c.total));
    }
    EXPECT_DOUBLE_EQ(r->nNetto, c.total);
    double sum = 0;
    for (size_t k = 0; k < c.nets.size(); ++k) {
      EXPECT_DOUBLE_EQ(netOf(*r, c.codes[k].first), c.nets[k]) << c.codes[k].first;
      sum += netOf(*r, c.codes[k].first);
    }
    EXPECT_DOUBLE_EQ(sum, c.total);
  }
}

TEST_F(Totals2Test, VatComesFromTheRoundedNetAndCodesAreListedInOrder) {
  rounding("0");
  auto r = run2({{"27", 100.4}, {"18", 200.3}});
  print(*r);
  const Said c18 = where("18 % adóalap :"), c27 = where("27 % adóalap :");
  ASSERT_GE(c18.row, 0) << text();
  ASSERT_GT(c27.row, c18.row) << text();
  EXPECT_EQ(at(c18.row, 52), "200.00");
  EXPECT_EQ(at(c18.row + 1, 38), "ÁFA     18 % :");
  EXPECT_EQ(at(c18.row + 1, 66), "36.00");
  EXPECT_EQ(at(c27.row, 52), "101.00");
  EXPECT_EQ(at(c27.row + 1, 66), "27.00");  // 101 × 27 % = 27.27, the VAT of the rounded net
  EXPECT_DOUBLE_EQ(r->Ossz, 364);
  EXPECT_EQ(r->aAfa.front().code, "18");
  EXPECT_EQ(r->getMember("NNETTO").numberOr(0), 301);
  EXPECT_EQ(headers, 0);
}

TEST_F(Totals2Test, DiscountAndSurchargeRows) {
  struct Case {
    double percent;
    const char* caption;
    const char* amount;
  };
  for (const Case& c : {Case{10, "Számla összege 10.0 % engedménnyel :", "900.00"},
                        Case{-5, "Számla összege -5.0 % felárral     :", "1,050.00"}}) {
    rounding("0");
    auto r = run2({{"27", 1000}});
    r->nFejEng = c.percent;
    r->lFejEng = true;
    print(*r);
    const Said row = where(c.caption);
    ASSERT_GE(row.row, 0) << text();
    EXPECT_EQ(row.col, 28);
    EXPECT_EQ(at(row.row, 66), c.amount);
    EXPECT_FALSE(printed("kerekítve")) << text();
  }
}

TEST_F(Totals2Test, SingleAndExemptCaptionsOfTheForintForms) {
  rounding("0");
  auto one = run2({{"27", 1000}});
  print(*one);
  const Said vat = where("Ált. forgalmi adó (27 %) :");
  ASSERT_GE(vat.row, 0) << text();
  EXPECT_EQ(at(vat.row, 66), "270.00");
  EXPECT_FALSE(printed("adóalap")) << text();

  auto two = run2({{"27", 1000}, {"M", 500}});
  print(*two);
  const Said m = where("M adómentes :");
  ASSERT_GE(m.row, 0) << text();
  EXPECT_FALSE(printed("ÁFA      0 %")) << text();  // a zero VAT row is left out
  EXPECT_DOUBLE_EQ(two->Ossz, 1770);

  // Net, VAT and gross in one row; an exempt code keeps its code, only an empty one is "Adómentes".
  auto three = run2({{"27", 1000}, {"M", 500}, {"", 10}});
  three->nTetelAfa = 2;
  print(*three);
  EXPECT_DOUBLE_EQ(three->nOsszCimPos, 30);
  EXPECT_DOUBLE_EQ(three->nOsszPos, 58);
  const Said full = where("27 % ÁFA :");
  ASSERT_GE(full.row, 0) << text();
  EXPECT_EQ(full.col, 30);
  EXPECT_EQ(at(full.row, 47, 11), "1.000,-");
  EXPECT_EQ(at(full.row, 64, 11), "270,-");
  EXPECT_EQ(at(full.row, 77, 11), "1.270,-");
  EXPECT_TRUE(printed("M % ÁFA :")) << text();
  EXPECT_TRUE(printed("Adómentes:")) << text();
  EXPECT_DOUBLE_EQ(three->nAfaOssz, 270);
  EXPECT_DOUBLE_EQ(three->Ossz, 1780);
}

TEST_F(Totals2Test, ForeignCurrencyShowsNetAndGrossAndCarriesTheHomeTotal) {
  auto r = run2({{"27", 100}, {" 5", 10}});
  r->lKerekFt = false;
  r->nDevSzorzo = 400;
  print(*r);
  const Said five = where(" 5 % ÁFA"), full = where("27 % ÁFA");
  ASSERT_GE(five.row, 0) << text();
  ASSERT_GT(full.row, five.row) << text();
  EXPECT_EQ(at(full.row, 52), "100.00");
  EXPECT_EQ(at(full.row, 66), "127.00");
  EXPECT_EQ(at(five.row, 66), "10.50");
  EXPECT_FALSE(printed("kerekítve")) << text();
  EXPECT_DOUBLE_EQ(r->Ossz, 137.5);
  EXPECT_DOUBLE_EQ(r->nFtOssz, 55000);
  EXPECT_DOUBLE_EQ(r->nNetto, 137.5);
}

TEST_F(Totals2Test, ExportTotalLineWithTheWeightAndTheHomeCurrencyValue) {
  for (const bool kg : {true, false}) {
    auto r = run2({});
    r->lKerekFt = false;
    r->lBidomozi = true;
    r->nNyelvPos = 2;
    r->nLap = 2;  // the export block of the first page is not this block's to show
    r->nDevSzorzo = 400;
    r->cDevNem = "EUR";
    r->nExpNetto = 1000.5;
    r->nKgOssz = kg ? 1250 : 0;
    print(*r);
    const Said total = where("BETRAG");
    ASSERT_GE(total.row, 0) << text();
    EXPECT_EQ(total.col, 42);
    EXPECT_EQ(at(total.row, 42, 23), kg ? "BETRAG   1250" : "BETRAG") << text();
    EXPECT_EQ(at(total.row, 65, 19), "1,000.50  EUR");
    EXPECT_EQ(at(total.row + 1, 65, 19), "400,200.00  HUF");
    EXPECT_EQ(boldCodes_, 1);
    EXPECT_DOUBLE_EQ(r->Ossz, 1000.5);
    EXPECT_DOUBLE_EQ(r->nNetto, 1000.5);
    EXPECT_DOUBLE_EQ(r->nFtOssz, 400200);
  }
}

}  // namespace
}  // namespace vab::testing
