// The totals block of the movement voucher: cartons and weight, the net value, the gross value
// with each rate's tax worked out from that rate's net sum, the amount in words, the closing text.
#include <gtest/gtest.h>

#include "stock/movement_prints/voucher_print_fixture.h"
#include "platform/rt/numbers.h"
#include "print/job/text_out.h"
#include "stock/movement_prints/voucher_run.h"
#include "util/words.h"

namespace vab::testing {
namespace {

using stock::VoucherRun;

class VhTotalsTest : public VoucherPrintTest {
 protected:
  void SetUp() override {
    VoucherPrintTest::SetUp();
    rt::registerFunction("ARSZOVEG", [this](rt::Args a) {
      words.push_back(a[1].stringOr(""));
      return Value();
    });
  }
  // A run whose items summed these nets per VAT rate (and per-item VAT sums `vat`).
  static VoucherRun run(std::vector<std::pair<double, double>> netByRate, std::vector<double> vat = {}) {
    VoucherRun r;
    r.nSorLap = 58;
    int slot = 0;
    for (const auto& [rate, net] : netByRate) {
      r.aAfa.push_back({rate, ++slot});
      r.aAfaNetto.push_back(net);
      r.aAfaErt.push_back(vat.size() >= static_cast<size_t>(slot) ? vat[static_cast<size_t>(slot - 1)] : 0);
    }
    return r;
  }
  std::vector<std::string> totals(VoucherRun& r) {
    return printed([&] {
      stock::voucherTotals(r);
      stock::voucherClosingText(r);
    });
  }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string lineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return l;
    return {};
  }
  std::vector<std::string> words;
};

// 27 %: three items of 5 net (item VAT 1.35 → 1 each, 3 in all); the rate's own sum 15 × 27 %
// = 4.05 → 4. 5 %: 100 → 5. Net 115, gross 115 + 4 + 5 = 124.
TEST_F(VhTotalsTest, NetAndGrossPerRate) {
  VoucherRun r = run({{27, 15}, {5, 100}}, {3, 5});
  const auto lines = totals(r);
  EXPECT_EQ(lineWith(lines, "Netto érték"), row({{54, "Netto érték  :"}, {71, "       115.00"}}));
  EXPECT_EQ(lineWith(lines, "Brutto érték"), row({{54, "Brutto érték :"}, {71, "       124.00"}}));
  EXPECT_DOUBLE_EQ(r.Ossz, 124);
  EXPECT_EQ(r.aAfaErt, (std::vector<double>{4, 5}));
  // Sorted by rate for the adding.
  ASSERT_EQ(r.aAfa.size(), 2u);
  EXPECT_EQ(r.aAfa[0].rate, 5);
  EXPECT_EQ(words, (std::vector<std::string>{BETUVEL(124)}));
  // "Azaz " at column 3; the words follow it (the stand-in prints none).
  EXPECT_EQ(lineWith(lines, "Azaz"), row({{7, "Azaz"}}));
}

TEST_F(VhTotalsTest, GrossPricesHaveNoNetLine) {
  VoucherRun r;
  r.lBrutto = true;
  r.Ossz = 254.5;
  const auto lines = totals(r);
  EXPECT_FALSE(has(lines, "Netto érték"));
  EXPECT_EQ(lineWith(lines, "Brutto érték"), row({{54, "Brutto érték :"}, {71, "       254.50"}}));
}

TEST_F(VhTotalsTest, WhatPrintsWithoutValue) {
  marker("FZARSZOV.TXT", "Átadta:            Átvette:\r\nKöszönjük!");
  struct Case {
    const char* name;
    double net;
    bool mixing, prices;
    double cartons, weight;
    bool values;
  } cases[] = {
      {"sum zero", 0, false, true, -2, -2, false},
      {"sum negative", -50, false, true, 3, 1.25, false},
      {"mixing voucher", 100, true, true, 0, 0, false},
      {"no prices", 100, false, false, 0, 0, false},
      {"positive", 100, false, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    words.clear();
    VoucherRun r = run({{27, c.net}});
    r.lKeverek = c.mixing;
    r.lAr = c.prices;
    r.nKartonOssz = c.cartons;
    r.nTomegOssz = c.weight;
    const auto lines = totals(r);
    EXPECT_EQ(has(lines, "Brutto érték"), c.values) << c.name;
    EXPECT_EQ(!words.empty(), c.values) << c.name;
    // A carton total other than 0 prints, negative too; a weight only above 0.
    EXPECT_EQ(lineWith(lines, "Összes karton"), c.cartons != 0 ? row({{4, "Összes karton :" + rt::str(c.cartons, 9, 1)}}) : "")
        << c.name;
    EXPECT_EQ(lineWith(lines, "Össz.tömeg"), c.weight > 0 ? row({{4, "Össz.tömeg :" + rt::str(c.weight, 9, 1) + " kg"}}) : "")
        << c.name;
    // The closing text in every case.
    EXPECT_EQ(lineWith(lines, "Átadta"), row({{4, "Átadta:            Átvette:"}})) << c.name;
    EXPECT_EQ(lineWith(lines, "Köszönjük"), row({{4, "Köszönjük!"}})) << c.name;
  }
}

// Totals that reach past the page's last row go on a page of their own, after its header.
TEST_F(VhTotalsTest, PageBreakBeforeTotals) {
  seed("forg", {{{"FSZAM", Value(1)}, {"FMOZGAS", Value(3)}, {"FKIRAKTAR", Value(1)}, {"FBEPART", Value(7)},
                 {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 15))}, {"FCIKK", Value("A-100")}}});
  VoucherRun r = run({{27, 100}});
  r.nLap = 1;
  r.nSorLap = 10;
  const auto lines = printed([&] {
    onMovement(1);
    r.nArea = table::workAreas().current();
    R_SAY(20, 4, Value("utolsó tétel"));
    stock::voucherTotals(r);
  });
  EXPECT_EQ(r.nLap, 2);
  size_t item = 0, lap = 0, gross = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("utolsó tétel") != std::string::npos) item = i;
    if (lines[i].find("2.lap") != std::string::npos) lap = i;
    if (lines[i].find("Brutto érték") != std::string::npos) gross = i;
  }
  EXPECT_NE(raw.find('\f'), std::string::npos) << "a new sheet";
  EXPECT_GT(lap, item);
  EXPECT_GT(gross, lap);
}

}  // namespace
}  // namespace vab::testing
