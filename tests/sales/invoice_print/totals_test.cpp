// The totals block of the layout-1 print: the four forms, the discount and surcharge rows, the
// rounding of the total and of the rate sums, the VAT breakdown, the grand total and the cash
// payable rounded to 5, and the totals left on the job.
#include <fstream>
#include <iterator>

#include "printed_totals.h"
#include <numeric>

#include "master/prices/decimals.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/utf8.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/payable.h"
#include "sales/invoice_print/totals.h"
#include "util/words.h"

namespace vab::testing {
namespace {

TEST_F(PrintTotalsTest, ASingleForintRateNetVatAndGrandTotal) {
  auto j = job({{"27", 1003}});
  run(*j);
  const Said net = where("Számla összege ÁFA nélkül:");
  ASSERT_GE(net.row, 0) << text();
  EXPECT_EQ(net.col, 38);
  EXPECT_EQ(at(net.row, 66), "1,003.00");
  const Said vat = where("Ált. forgalmi adó (27 %) :");
  ASSERT_GT(vat.row, net.row) << text();
  EXPECT_EQ(at(vat.row, 66), "271.00");  // 1003 × 27 / 100 = 270.81, whole forints
  const Said total = where("Számla végösszege        :");
  ASSERT_GT(total.row, vat.row) << text();
  EXPECT_EQ(total.row, vat.row + 2);
  EXPECT_EQ(at(total.row, 66), "1,274.00");
  EXPECT_FALSE(printed("kerekítve"));
  EXPECT_FALSE(printed("Fizetendő"));
  // The totals the payable and closing blocks read.
  EXPECT_DOUBLE_EQ(j->Ossz, 1274);
  EXPECT_DOUBLE_EQ(j->nNetto, 1003);
  EXPECT_DOUBLE_EQ(j->nAfaOssz, 0);
  EXPECT_EQ(j->getMember("OSSZ").numberOr(0), 1274);
  EXPECT_EQ(j->getMember("NNETTO").numberOr(0), 1003);
  EXPECT_EQ(boldCodes_, 2);  // the net and the grand total
}

TEST_F(PrintTotalsTest, SeveralRatesAreListedByCodeWithTheirBasesAndVat) {
  auto j = job({{"27", 1000}, {" 5", 200}, {" 0", 50}});
  run(*j);
  const Said zero = where(" 0 % adóalap :"), five = where(" 5 % adóalap :"), full = where("27 % adóalap :");
  ASSERT_GE(zero.row, 0) << text();
  EXPECT_LT(zero.row, five.row);
  EXPECT_LT(five.row, full.row);
  EXPECT_EQ(at(five.row, 52), "200.00");  // 14 columns left of the amounts
  EXPECT_EQ(at(five.row + 1, 38), "ÁFA      5 % :");
  EXPECT_EQ(at(five.row + 1, 66), "10.00");
  // A VAT of 0 prints its base, but no VAT row.
  EXPECT_EQ(five.row, zero.row + 1);
  EXPECT_EQ(at(full.row + 1, 66), "270.00");
  EXPECT_EQ(j->aAfaKulcs, (std::vector<std::string>{" 0", " 5", "27"}));
  EXPECT_EQ(j->aAfaNetto, (std::vector<double>{50, 200, 1000}));
  EXPECT_EQ(j->aAfaAdo, (std::vector<double>{0, 10, 270}));
  EXPECT_DOUBLE_EQ(j->Ossz, 1530);
  EXPECT_EQ(at(where("Számla végösszege").row, 66), "1,530.00");
}

TEST_F(PrintTotalsTest, ExemptCaptionsOfTheSingleAndThreeColumnForms) {
  {
    auto j = job({{"M1", 100}, {"27", 100}});
    run(*j);
    EXPECT_TRUE(printed("Adómentes     :")) << text();
    EXPECT_FALSE(printed("M1 % adóalap"));
  }
  {
    auto j = job({{"M1", 100}});
    run(*j);
    EXPECT_TRUE(printed("Ált. forgalmi adó mentes :")) << text();
  }
  {
    auto j = job({{"M1", 100}, {"  ", 50}});
    j->nTetAfa = 3;
    run(*j);
    // Three columns name the exempt code itself; only an empty code is "Adómentes".
    EXPECT_TRUE(printed("M1 % ÁFA :")) << text();
    EXPECT_TRUE(printed("Adómentes:"));
  }
}

TEST_F(PrintTotalsTest, DiscountAndSurchargeRows) {
  struct Case {
    double percent;
    const char* caption;
    const char* total;
    double ossz;
  } cases[] = {
      {10, "Számla összege 10.0 % engedménnyel :", "900.00", 900 + 243},
      {-5, "Számla összege -5.0 % felárral     :", "1,050.00", 1050 + 284},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    auto j = job({{"27", 1000}});
    discount(*j, c.percent);
    run(*j);
    const Said s = where(c.caption);
    ASSERT_GE(s.row, 0) << text();
    EXPECT_EQ(s.col, 28);
    EXPECT_EQ(at(s.row, 66), c.total);
    EXPECT_DOUBLE_EQ(j->Ossz, c.ossz);
    EXPECT_FALSE(printed("kerekítve"));
  }
}

TEST_F(PrintTotalsTest, TheTotalIsRoundedToTheDecimalsOfTheSetting) {
  struct Case {
    const char* setting;  // KEREKIT.TXT, nullptr: none
    double rounded;       // the rounded total printed, 0: none
  } cases[] = {{"0", 1001}, {nullptr, 0}, {"-1", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "default");
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    if (c.setting) marker("KEREKIT.TXT", c.setting);
    prices::detail::forgetTotalsDecimals();
    auto j = job({{"AM", 1000.5}});
    run(*j);
    const Said s = where("Számla összege kerekítve :");
    if (c.rounded == 0) {
      EXPECT_EQ(s.row, -1) << text();
      EXPECT_DOUBLE_EQ(j->nNetto, 1000.5);
    } else {
      ASSERT_GE(s.row, 0) << text();
      EXPECT_EQ(at(s.row, 66), std::string(rt::alltrim(rt::transform(Value::number(c.rounded), "999,999,999.99"))));
      EXPECT_DOUBLE_EQ(j->nNetto, c.rounded);
    }
    // The rate sums add up to the total.
    EXPECT_DOUBLE_EQ(j->aAfaNetto[0], j->nNetto);
  }
  prices::detail::forgetTotalsDecimals();
}

TEST_F(PrintTotalsTest, WhatTheRoundingOfTheRatesLeavesGoesToOneRate) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> rates;
    const char* setting;
    std::vector<double> nets;  // by code
  } cases[] = {
      // Equal losses: the earlier rate takes the half.
      {"tie", {{"AM", 100.25}, {"AN", 200.25}}, nullptr, {100.5, 200}},
      // The rate that lost most takes it.
      {"most lost", {{"AM", 100.1}, {"AN", 200.4}}, nullptr, {100, 200.5}},
      // A total rounded to tens: nothing was lost, the largest net takes it.
      {"nothing lost", {{"AM", 1234}, {"AN", 2000}, {"AP", 3000}}, "-1", {1234, 2000, 2996}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    if (c.setting) marker("KEREKIT.TXT", c.setting);
    prices::detail::forgetTotalsDecimals();
    auto j = job(c.rates);
    run(*j);
    EXPECT_EQ(j->aAfaNetto, c.nets);
    EXPECT_DOUBLE_EQ(std::accumulate(j->aAfaNetto.begin(), j->aAfaNetto.end(), 0.0), j->nNetto);
  }
  prices::detail::forgetTotalsDecimals();
}

TEST_F(PrintTotalsTest, WithADiscountEachRateIsReducedAndRoundedOnItsOwn) {
  auto j = job({{"27", 333}, {" 5", 333}});
  discount(*j, 10);
  run(*j);
  // 299.7 each, rounded to 300; the total 599.4 is not reconciled.
  EXPECT_EQ(j->aAfaNetto, (std::vector<double>{300, 300}));
  EXPECT_EQ(j->aAfaAdo, (std::vector<double>{15, 81}));
  EXPECT_DOUBLE_EQ(j->nNetto, 599.4);
  EXPECT_DOUBLE_EQ(j->Ossz, 599.4 + 96);
}

TEST_F(PrintTotalsTest, CashPaymentsInForintsShowThePayableRoundedToFive) {
  cashRounding();
  struct Case {
    const char* mode;
    double net;          // at 0 %: the total
    const char* payable; // nullptr: no payable row
  } cases[] = {{"KP", 1232, "1,230.00"}, {"KP", 1233, "1,235.00"}, {"KP", 1235, nullptr}, {"AT", 1232, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.net));
    standOn("T1")->rlock();
    table::workAreas().currentArea()->fieldPut("FIZETMOD", Value(c.mode));
    table::workAreas().currentArea()->commit();
    table::workAreas().currentArea()->unlockAll();
    modes.clear();
    auto j = job({{" 0", c.net}});
    run(*j);
    EXPECT_EQ(modes, (std::vector<std::string>{c.mode}));
    const Said p = where("Fizetendő :");
    if (!c.payable) {
      EXPECT_EQ(p.row, -1) << text();
    } else {
      ASSERT_GE(p.row, 0) << text();
      EXPECT_EQ(p.row, where("Számla végösszege").row + 2);
      EXPECT_EQ(at(p.row, 66), c.payable);
    }
    EXPECT_DOUBLE_EQ(j->Ossz, c.net);  // printed only
  }
  // A foreign document is never rounded to 5.
  modes.clear();
  auto j = job({{" 0", 1232}, {"27", 0}});
  foreign(*j, 400);
  run(*j);
  EXPECT_FALSE(printed("Fizetendő"));
}

TEST_F(PrintTotalsTest, WithoutTheCashRoundingOfTheFinanceTablesNoPayableRow) {
  invoice("T2", {{"FIZETMOD", Value("KP")}});
  auto j = job({{" 0", 1232}});
  standOn("T2");
  run(*j);
  EXPECT_FALSE(printed("Fizetendő"));
  EXPECT_TRUE(printed("Számla végösszege"));
}

TEST_F(PrintTotalsTest, AnAdvanceOrAProformaMovesOrDropsTheGrandTotal) {
  cashRounding();
  standOn("T1")->rlock();
  table::workAreas().currentArea()->fieldPut("FIZETMOD", Value("KP"));
  table::workAreas().currentArea()->commit();
  table::workAreas().currentArea()->unlockAll();
  {
    auto j = job({{" 0", 1232}});
    j->nEloleg = 500;
    run(*j);
    const Said vat = where("Ált. forgalmi adó (");
    const Said net = where("Számla összege ÁFA nélkül:");
    EXPECT_EQ(vat.row, net.row + 1) << text();  // no blank row before the breakdown
    EXPECT_EQ(where("Számla végösszege").row, vat.row + 1);
    EXPECT_EQ(where("Fizetendő :").row, vat.row + 2);
  }
  {
    auto j = job({{" 0", 1232}});
    j->lSzall = true;
    j->lProforma = true;
    run(*j);
    EXPECT_FALSE(printed("Számla végösszege")) << text();
    EXPECT_EQ(at(where("Fizetendő :").row, 66), "1,230.00");
  }
}

TEST_F(PrintTotalsTest, ThreeColumnsWithDiscountRoundingAndTheTotalRow) {
  auto j = job({{"27", 1000.4}, {" 5", 500}});
  j->nTetAfa = 3;
  discount(*j, 10);
  marker("KEREKIT.TXT", "0");
  prices::detail::forgetTotalsDecimals();
  run(*j);
  prices::detail::forgetTotalsDecimals();
  const Said net = where("Számla összege ÁFA nélkül:");
  ASSERT_GE(net.row, 0) << text();
  EXPECT_EQ(net.col, 22);
  EXPECT_EQ(at(net.row, 55, 11), "1.500,4");
  const Said disc = where("Számla összege 10.0 % engedménnyel:");
  ASSERT_EQ(disc.row, net.row + 1) << text();
  EXPECT_EQ(disc.col, 13);
  EXPECT_EQ(at(disc.row, 55, 11), "1.350,4");  // 1350.36 to one decimal
  const Said rounded = where("Számla összege kerekítve :");
  EXPECT_EQ(rounded.row, disc.row + 1);
  EXPECT_EQ(at(rounded.row, 55, 11), "1.350,-");
  // Rates in code order: net, VAT, gross in three columns.
  const Said five = where(" 5 % ÁFA :"), full = where("27 % ÁFA :");
  ASSERT_GE(five.row, 0) << text();
  EXPECT_EQ(full.row, five.row + 1);
  EXPECT_EQ(at(five.row, 55, 11), "450,-");
  EXPECT_EQ(at(five.row, 72, 11), "23,-");  // 22.5 away from zero
  EXPECT_EQ(at(five.row, 85, 11), "473,-");
  EXPECT_EQ(at(full.row, 55, 11), "900,-");
  EXPECT_EQ(at(full.row, 72, 11), "243,-");
  const Said sum = where("Összesen :");
  ASSERT_EQ(sum.row, full.row + 2) << text();
  EXPECT_EQ(at(sum.row, 55, 11), "1.350,-");
  EXPECT_EQ(at(sum.row, 72, 11), "266,-");
  EXPECT_EQ(at(sum.row, 85, 11), "1.616,-");
  EXPECT_DOUBLE_EQ(j->nAfaOssz, 266);
  EXPECT_DOUBLE_EQ(j->Ossz, 1616);
  EXPECT_DOUBLE_EQ(j->nNetto, 1350);
}

// Line-VAT mode 2 prints its final amount after the payable block's deduction.
TEST_F(PrintTotalsTest, TheFinalAmountOfModeTwoAndItsCashRounding) {
  cashRounding();
  standOn("T1")->rlock();
  table::workAreas().currentArea()->fieldPut("FIZETMOD", Value("KP"));
  table::workAreas().currentArea()->commit();
  table::workAreas().currentArea()->unlockAll();
  struct Case {
    double advance;
    bool proforma;
    int below;            // rows below the total row, 0: not printed
    const char* payable;  // nullptr: no payable row
  } cases[] = {{0, false, 2, "1.000,-"}, {100, false, 1, "900,-"}, {0, true, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.advance);
    auto j = job({{" 0", 1002}});
    j->nTetAfa = 2;
    j->lProforma = c.proforma;
    j->lSzall = c.proforma;
    int totalRow = -1;
    run(*j, [&](PrintJob& p) {
      p.nEloleg = c.advance;
      totalRow = static_cast<int>(R_P_ROW().numberOr(0));
      sales::printFinalAmount(p);
    });
    const Said s = where("A számla végösszege :");
    if (c.below == 0) {
      EXPECT_EQ(s.row, -1) << text();
      EXPECT_FALSE(printed("Fizetendő"));
      continue;
    }
    ASSERT_EQ(s.row, totalRow + c.below) << text();
    EXPECT_EQ(s.col, 30);
    EXPECT_EQ(at(s.row, 77, 11), c.advance ? "902,-" : "1.002,-");
    const Said p = where("Fizetendő :");
    ASSERT_EQ(p.row, s.row + c.below) << text();
    EXPECT_EQ(at(p.row, 77, 11), c.payable);
  }
}

TEST_F(PrintTotalsTest, AForeignDocumentShowsItsRateAndTheForintsInWords) {
  invoice("D2", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(385.5, 5)}});
  std::vector<std::string> words;
  stand("ARSZOVEG", [&](rt::Args a) { return words.push_back(a[1].stringOr("")), Value(); });
  auto j = job({{"27", 100}});
  standOn("D2");
  foreign(*j, 385.5);
  run(*j, [](PrintJob& p) { sales::printForeignRate(p); });
  const Said r = where("( 385.50000 HUF/EUR )");
  ASSERT_GE(r.row, 0) << text();
  EXPECT_EQ(r.col, 8);
  EXPECT_EQ(where("azaz ").row, r.row + 2);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], BETUVEL(rt::roundHalfAway(127 * 385.5, 2)));

  // The LSULAVA installation prints neither; the words under the payable go through the same routine.
  j = job({{"27", 100}});
  standOn("D2");
  foreign(*j, 385.5);
  j->lSula = true;
  run(*j, [](PrintJob& p) { sales::printForeignRate(p); });
  EXPECT_FALSE(printed("HUF/"));
  j = job({{"27", 100}});
  run(*j, [](PrintJob& p) { sales::printInWords(p, "száz"); });
  EXPECT_TRUE(printed("azaz"));
  EXPECT_EQ(words.size(), 2u);
}

TEST_F(PrintTotalsTest, ColumnsOfTheLineVatModes) {
  struct Case {
    int mode;
    bool compressed;
    double cim, ert;
  } cases[] = {{0, false, 38, 66}, {1, true, 38, 66}, {2, false, 30, 58}, {2, true, 64, 92}, {3, true, 38, 66}};
  for (const auto& c : cases) {
    auto j = job({});
    j->nTetAfa = c.mode;
    j->lSuru = c.compressed;
    run(*j);
    EXPECT_EQ(j->nCimPos, c.cim) << c.mode;
    EXPECT_EQ(j->nErtPos, c.ert) << c.mode;
  }
}

TEST_F(PrintTotalsTest, ForeignCurrencyTotals) {
  invoice("D1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(385.5, 5)}});
  {
    // Several rates: the breakdown in the currency's decimals; no rounding of the total.
    auto j = job({{"27", 100.123}, {" 5", 50}});
    standOn("D1");
    foreign(*j, 385.5);
    j->nFtOssz = 57876;
    run(*j);
    EXPECT_FALSE(printed("Számla összege")) << text();
    const Said five = where(" 5 % ÁFA"), full = where("27 % ÁFA");
    ASSERT_GE(five.row, 0) << text();
    EXPECT_EQ(full.row, five.row + 1);
    EXPECT_EQ(at(full.row, 53, 13), "100,12");
    EXPECT_EQ(at(full.row, 70, 13), "27,03");
    EXPECT_EQ(at(full.row, 83, 13), "127,15");
    EXPECT_EQ(where("Számla végösszege  (EUR) :").row, full.row + 2);
    EXPECT_DOUBLE_EQ(j->nAfaOssz, 29.53);
    EXPECT_DOUBLE_EQ(j->Ossz, 179.653);
    EXPECT_DOUBLE_EQ(j->nFtOssz, rt::roundHalfAway(179.653 * 385.5, 2));
    EXPECT_EQ(sales::rateCaption(*j, 0), " 5 % ÁFA");
  }
  {
    // One rate: no breakdown row, its VAT still counts; a discount reduces the forint value too.
    auto j = job({{"27", 100}});
    standOn("D1");
    foreign(*j, 400);
    j->nFtOssz = 40000;
    discount(*j, 10);
    run(*j);
    EXPECT_TRUE(printed("Számla összege           :")) << text();
    EXPECT_TRUE(printed("Számla összege 10.0 % engedménnyel :"));
    EXPECT_FALSE(printed("% ÁFA"));
    EXPECT_DOUBLE_EQ(j->nAfaOssz, 24.3);
    EXPECT_DOUBLE_EQ(j->Ossz, 114.3);
    EXPECT_DOUBLE_EQ(j->nNetto, 90);
    EXPECT_DOUBLE_EQ(j->nFtOssz, 45720);
  }
}

TEST_F(PrintTotalsTest, TheRizevSummaryPrintsNoVatAndNoGrandTotal) {
  const Value firm = rt::publics::get("FelhNev");
  rt::publics::set("FelhNev", Value("RIZEV Kft"));
  sales::variants_detail::reset();
  auto j = job({{"27", 1234.5}, {" 5", 100}});
  foreign(*j, 400);
  j->nOsszMenny = 12;
  j->nOsszSuly = 7.25;
  j->lSuru = true;
  run(*j);
  rt::publics::set("FelhNev", firm);
  sales::variants_detail::reset();
  const Said s = where("Insgesamt-Összesen:");
  ASSERT_GE(s.row, 0) << text();
  EXPECT_EQ(at(s.row, 80, 10), "12");
  EXPECT_EQ(at(s.row, 90, 10), "7.25");
  EXPECT_EQ(at(s.row, 108), "1,334.5");
  EXPECT_FALSE(printed("végösszege"));
  EXPECT_FALSE(printed("ÁFA"));
  EXPECT_DOUBLE_EQ(j->Ossz, 1334.5);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The whole print: the lines' sums come to the totals, and the payable block finds the totals on
// the job.
TEST_F(PrintTotalsTest, ThePrintHandsTheLineSumsToTheTotalsAndTheTotalsOn) {
  invoice("P1");
  line("P1", "A27", 3, 111);
  line("P1", "A27", 1, 200);
  stand(sales::kTotalsStage, [](rt::Args a) {
    if (PrintJob* j = sales::printJobOf(a[1])) sales::SZOSSZNYOM(*j);
    return Value();
  });
  double gross = 0, net = 0, vat = -1;
  stand(sales::kPayableStage, [&](rt::Args a) {
    PrintJob* j = sales::printJobOf(a[1]);
    gross = j->getMember("OSSZ").numberOr(0);
    net = j->getMember("NNETTO").numberOr(0);
    vat = j->getMember("NAFAOSSZ").numberOr(-1);
    j->nFizetendo = j->Ossz;
    return Value();
  });
  rt::publics::set("SMGrafic", Value(true));
  standOn("P1");
  Value choice, lang;
  // Two lines of the stand-in line stage, each its own "27" entry: 333 and 200 at 27 %.
  EXPECT_DOUBLE_EQ(sales::SZNYOM(Value(false), choice, lang), 533 + 90 + 54);
  EXPECT_DOUBLE_EQ(gross, 677);
  EXPECT_DOUBLE_EQ(net, 533);
  EXPECT_DOUBLE_EQ(vat, 0);
}

// Losses, remainders and rounded rows told on the decimals, not on the doubles' noise; a total
// of ten digits printed whole, ending where a smaller one ends.
TEST_F(PrintTotalsTest, RemaindersRoundedRowsAndLargeTotalsOnTheirDecimals) {
  {
    // Both rates lose 0.30 (as doubles 0.29999999999999716 and ...982): the earlier keeps the
    // remainder 0.60; VAT 18 % of 100.60 and 27 % of 5, in forints: 18 and 1.
    auto j = job({{"18", 100.3}, {"27", 5.3}});
    run(*j);
    EXPECT_FALSE(printed("kerekítve")) << text();
    EXPECT_EQ(j->aAfaNetto, (std::vector<double>{100.6, 5}));
    EXPECT_EQ(j->aAfaAdo, (std::vector<double>{18, 1}));
    EXPECT_EQ(j->Ossz, 124.6);
    EXPECT_EQ(at(where("Számla végösszege").row, 66), "124.60");
  }
  {
    // 4,500,000.3 + 0.1 is 4,500,000.399999999 as doubles: no rounded row for 4,500,000.40.
    auto j = job({{"27", 4500000.3}, {" 5", 0.1}});
    run(*j);
    EXPECT_FALSE(printed("kerekítve")) << text();
    EXPECT_EQ(at(where("Számla összege ÁFA nélkül:").row, 66), "4,500,000.40");
    // 27 % takes the remainder 0.40 (it lost more); its VAT 1,215,000.108 in forints.
    EXPECT_EQ(at(where("27 % adóalap :").row, 52), "4,500,000.40");
    EXPECT_EQ(at(where("27 % adóalap :").row + 1, 66), "1,215,000.00");
    EXPECT_EQ(at(where("Számla végösszege").row, 66), "5,715,000.40");
  }
  {
    // 10^9 at 27 %: sixteen characters; ending at column 80 as the fourteen do, they would touch
    // the caption that ends at 64, so they stand one blank after it.
    auto j = job({{"27", 1e9}});
    run(*j);
    const Said net = where("1,000,000,000.00");
    ASSERT_GE(net.row, 0) << text();
    EXPECT_EQ(net.row, where("Számla összege ÁFA nélkül:").row);
    EXPECT_EQ(net.col, 65);
    EXPECT_EQ(at(where("Ált. forgalmi adó (27 %) :").row, 66), "270,000,000.00");
    EXPECT_EQ(where("1,270,000,000.00").col, 65);
    EXPECT_FALSE(printed("*")) << text();
  }
}

}  // namespace
}  // namespace vab::testing
