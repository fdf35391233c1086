// The layout-1 pro-forma run: the item blocks, the VAT by rate from each rate's net sum lowest
// rate first, the single-rate and VAT-free totals, the rounding row, a foreign-currency order with
// its exchange rate and home-currency words, empty and missing lines, page breaks, the closing
// text, the print position file, text printing and what comes back however the run ends.
#include "sales/proforma/layout1_body.h"

#include <stdexcept>

#include "platform/rt/codepage.h"
#include "print/job/print_state.h"
#include "proforma1_fixture.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {
namespace {

using sales::proforma1::VatGroup;

constexpr double C = 5;
constexpr double First = 3 + 18;  // the first item row below the head of K_ROW 3

class Body1Test : public Proforma1Test {
 protected:
  void print(double number) {
    standOn(number);
    sales::ESZNYOM();
  }
  // The amount at a column of the row whose label begins with `label`.
  std::string amountBeside(const std::string& label, double col) const {
    const double r = rowOf(label);
    return r < 0 ? "<no " + label + ">" : at(r, col);
  }
};

TEST_F(Body1Test, ItemBlocksAndVatByRateLowestFirst) {
  order(1);
  line(1, "A27", 2, 100);
  line(1, "C5", 1, 50);
  line(1, "B27", 1, 1.5);
  line(1, "B27", 1, 1.5);
  line(1, "M0", 0, 99);  // quantity 0: not printed, not counted
  print(1);
  ASSERT_TRUE(grid);
  const std::vector<GridText> first = {
      {First, C, " 1", false},
      {First, C + 3, "Csavar", false},
      {First + 1, C + 3, "ITJ:7318", false},
      {First + 1, C + 15, "C.:A27", false},
      {First + 1, C + 32, "ÁFA:27%", false},
      {First + 1, C + 41, "db", false},
      {First + 1, C + 46, "      2.00", false},
      {First + 1, C + 57, "    100.00", false},
      {First + 1, C + 70, "     200.00", false},
  };
  for (const auto& e : first) EXPECT_TRUE(grid->has(e)) << e;
  // An ITJ with a leading blank is a SZTJ; no discount, no list price.
  EXPECT_TRUE(grid->has({First + 5, C + 3, "SZTJ:12.34", false}));
  EXPECT_EQ(at(First, C + 56), "");
  EXPECT_FALSE(anywhere("Szolgáltatás"));
  EXPECT_TRUE(grid->has({First + 6, C, " 4", false}));

  // The net total is whole at one decimal: no rounding row.
  EXPECT_EQ(amountBeside("Előszámla összege ÁFA nélkül:", C + 68), "      253.00");
  EXPECT_FALSE(anywhere("kerekítve"));
  // Lowest rate first; 27 % of the rate's net 203.00 is 55 (the lines' own VAT would add to 54).
  const double base5 = rowOf(" 5 % adóalap :");
  ASSERT_GT(base5, 0);
  EXPECT_EQ(at(base5, C + 38), " 5 % adóalap :");
  EXPECT_EQ(at(base5, C + 56), "       50.00");
  EXPECT_EQ(at(base5 + 1, C + 38), "Forgalmi adó  5 % :");
  EXPECT_EQ(at(base5 + 1, C + 68), "        3.00");  // 2.5 rounds away from zero
  EXPECT_EQ(at(base5 + 2, C + 38), "27 % adóalap :");
  EXPECT_EQ(at(base5 + 2, C + 56), "      203.00");
  EXPECT_EQ(at(base5 + 3, C + 38), "Forgalmi adó 27 % :");
  EXPECT_EQ(at(base5 + 3, C + 68), "       55.00");
  const GridText* total = find("Előszámla végösszege");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text, "Előszámla végösszege        :");
  EXPECT_EQ(total->row, base5 + 5);
  EXPECT_TRUE(grid->has({total->row, C + 67, "       311.00", true}));
  EXPECT_TRUE(grid->has({total->row + 2, C + 3, "Azaz", false}));
  EXPECT_TRUE(grid->has({total->row + 2, C + 8, "Háromszáztizenegy Forint", true}));
  // The job ended through the print step, the window closed, the order header current.
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "RENDFEJ");
}

TEST_F(Body1Test, VatGroupsTakeTheirVatFromTheirNetSum) {
  std::vector<VatGroup> g{{27, 203}, {5, 50}, {0, 10}};
  sales::proforma1::settleVat(g);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].rate, 0);
  EXPECT_EQ(g[1].rate, 5);
  EXPECT_EQ(g[1].vat, 3);
  EXPECT_EQ(g[2].rate, 27);
  EXPECT_EQ(g[2].vat, 55);
  std::vector<VatGroup> one{{27, -1.5}};
  sales::proforma1::settleVat(one);
  EXPECT_EQ(one[0].vat, 0);  // -0.405
}

TEST_F(Body1Test, DiscountSurchargeAndLineRemark) {
  order(1);
  line(1, "A27", 1, 200, 10, "Első megjegyzés\r\n\r\nMásodik");
  line(1, "A27", 1, 100, -5);
  print(1);
  EXPECT_TRUE(grid->has({First, C + 56, "    200.00", false}));
  EXPECT_TRUE(grid->has({First, C + 67, "Áreng.: 10 %", false}));
  EXPECT_TRUE(grid->has({First + 1, C + 57, "    180.00", false}));
  EXPECT_TRUE(grid->has({First + 2, C + 3, "Első megjegyzés", false}));
  EXPECT_TRUE(grid->has({First + 3, C + 3, "Második", false}));
  EXPECT_TRUE(grid->has({First + 4, C + 56, "    100.00", false}));
  EXPECT_TRUE(grid->has({First + 4, C + 67, "Felár :  5 %", false}));
  EXPECT_TRUE(grid->has({First + 5, C + 57, "    105.00", false}));
  // One rate: the one VAT row, no tax base.
  EXPECT_EQ(amountBeside("Ált. forgalmi adó (27 %) :", C + 67), "        77.00");
  EXPECT_FALSE(anywhere("adóalap"));
  EXPECT_EQ(amountBeside("Előszámla végösszege", C + 67), "       362.00");
}

TEST_F(Body1Test, VatFreeLinesMakeOneGroupOfRateZero) {
  order(1);
  line(1, "M0", 2, 25);
  print(1);
  EXPECT_TRUE(grid->has({First + 1, C + 32, "ÁFA mentes", false}));
  EXPECT_TRUE(grid->has({First + 1, C + 15, "C.:M0", false}));
  EXPECT_EQ(amountBeside("Ált. forgalmi adó ( 0 %) :", C + 67), "         0.00");
  EXPECT_EQ(amountBeside("Előszámla végösszege", C + 67), "        50.00");
}

TEST_F(Body1Test, TheNetTotalIsRoundedToTheForintDecimals) {
  marker("KEREKIT.TXT", "0");
  order(1);
  line(1, "A27", 1, 1234.5);
  print(1);
  EXPECT_EQ(amountBeside("Előszámla összege ÁFA nélkül:", C + 68), "     1234.50");
  EXPECT_EQ(amountBeside("Előszámla összege kerekítve :", C + 68), "     1235.00");
  // The VAT is worked out from the unrounded net; the total adds it to the rounded one.
  EXPECT_EQ(amountBeside("Ált. forgalmi adó (27 %) :", C + 67), "       333.00");
  EXPECT_EQ(amountBeside("Előszámla végösszege", C + 67), "      1568.00");
}

TEST_F(Body1Test, AForeignCurrencyOrderPrintsItsRateAndTheHomeCurrencyInWords) {
  order(1, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(310.5, 5)}});
  line(1, "A27", 2, 10);
  print(1);
  EXPECT_FALSE(anywhere("ÁFA:"));
  EXPECT_FALSE(anywhere("ÁFA nélkül"));
  EXPECT_FALSE(anywhere("forgalmi adó"));
  const GridText* total = find("Előszámla végösszege");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text, "Előszámla végösszege  (EUR) :");
  EXPECT_TRUE(grid->has({total->row, C + 67, "        20.00", true}));
  EXPECT_TRUE(grid->has({total->row + 2, C + 8, "Húsz EUR", true}));
  EXPECT_TRUE(grid->has({total->row + 4, C + 8, "( 310.50000 HUF/EUR )", false}));
  EXPECT_TRUE(grid->has({total->row + 6, C + 3, "Azaz", false}));
  EXPECT_TRUE(grid->has({total->row + 6, C + 8, "Hatezer-kettőszáztíz Forint", true}));
}

TEST_F(Body1Test, EmptyOrMissingLines) {
  order(1);
  line(1, "A27", 0, 10);
  order(2);
  print(1);
  EXPECT_TRUE(anywhere("Eladó Kft."));
  EXPECT_FALSE(anywhere("Csavar"));
  EXPECT_EQ(amountBeside("Előszámla összege ÁFA nélkül:", C + 68), "        0.00");
  EXPECT_EQ(amountBeside("Előszámla végösszege", C + 67), "         0.00");
  EXPECT_TRUE(boxes.empty());

  print(2);
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás számla !|A számlatételek nem talalhatók !"});
  EXPECT_FALSE(anywhere("Eladó Kft."));  // no head
  EXPECT_EQ(amountBeside("Előszámla végösszege", C + 67), "         0.00");
  EXPECT_EQ(previews.size(), 2u);
}

TEST_F(Body1Test, PageBreaksRepeatTheHead) {
  pdfRows = 30;  // item lines while the print row is at most 28
  struct Case {
    int lines;
    double totalsRow;  // the net-total row on page 2
  } cases[] = {
      {5, First + 1},   // items 1 to 5 fill rows 21 to 30: the totals begin a new page
      {6, First + 3},   // the sixth item begins the new page, the totals follow it
  };
  double n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    order(++n);
    for (int i = 0; i < c.lines; ++i) line(n, "A27", 1, 10);
    print(n);
    EXPECT_EQ(grid->newPages, 1);
    EXPECT_TRUE(grid->has({0, C + 72, "  2.lap", false}));
    EXPECT_TRUE(grid->has({First + 8, C, " 5", false}));
    EXPECT_EQ(grid->has({First, C, " 6", false}), c.lines == 6);
    EXPECT_EQ(rowOf("Előszámla összege ÁFA nélkül:"), c.totalsRow);
  }
}

TEST_F(Body1Test, AClosingTextThatWouldPassRow62StartsANewPage) {
  pdfRows = 90;
  order(1);
  line(1, "A27", 1, 10);
  for (int lines : {20, 40}) {
    SCOPED_TRACE(lines);
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Záró " + std::to_string(i) + "\r\n";
    marker("ESZALAIR.TXT", text);
    print(1);
    const double words = rowOf("Azaz");
    const bool newPage = words + lines > 62;
    EXPECT_EQ(newPage, lines == 40) << words;
    EXPECT_EQ(grid->newPages, newPage ? 1 : 0);
    EXPECT_EQ(rowOf("Záró 1"), newPage ? First + 1 : words + 2);
  }
}

TEST_F(Body1Test, ThePrintPositionFileMovesTheForm) {
  order(1);
  line(1, "A27", 1, 10);
  marker("PRSZAMLA.TXT", "6\r\n9");
  print(1);
  EXPECT_TRUE(grid->has({6, 9, "Eladó Kft.", true}));
  EXPECT_TRUE(grid->has({6 + 18, 9, " 1", false}));
  marker("PRSZAMLA.TXT", "0\r\n9");
  print(1);
  EXPECT_TRUE(grid->has({3, 9, "Eladó Kft.", true}));
}

TEST_F(Body1Test, TheLeftMarginAndTheWindowComeBackOnEveryPath) {
  order(1);
  line(1, "A27", 1, 10);
  order(2);
  const int margin = SETBALMARGO();
  SETBALMARGO(Value(7));
  int marginInRun = -1;
  stand("RPREVIEW", [&marginInRun](rt::Args) { return marginInRun = SETBALMARGO(), Value(true); });
  print(1);
  EXPECT_EQ(marginInRun, 0);
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_EQ(windows, 0);
  struct Case {
    const char* where;
    double order;
  } cases[] = {{"RPREVIEW", 1}, {"RMESSAGEBOX", 2}, {"QPdfN", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    stand(c.where, [](rt::Args) -> Value { throw std::runtime_error("fails"); });
    standOn(c.order);
    EXPECT_THROW(sales::ESZNYOM(), std::runtime_error);
    EXPECT_EQ(SETBALMARGO(), 7);
    EXPECT_EQ(windows, 0);
    EXPECT_FALSE(rt::varExists("oWin"));  // the run's PRIVATEs end with it
  }
  SETBALMARGO(Value(margin));
}

TEST_F(Body1Test, TextPrinting) {
  order(1);
  line(1, "A27", 1, 10);
  textOutput(false);
  DB_IO(rt::publics::get("rendtet"), DBIO_CLOSE);
  print(1);
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(table::workAreas().areaOf("RENDTET"), 0);  // the tables were not touched
  EXPECT_TRUE(printed().empty());

  struct Case {
    const char* marsor;
    bool footer;
  } cases[] = {{"50", false}, {"55", true}, {"70", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marsor);
    marker("MARVOSOR.TXT", c.marsor);
    textOutput(true);
    print(1);
    EXPECT_EQ(windows, 0);
    const auto rows = textRows();
    std::string label;
    ASSERT_TRUE(rt::fromUtf8("Előszámla végösszege", rt::CodePage::Cp852, label).ok());
    bool total = false;
    for (const auto& r : rows) total = total || r.find(label) != std::string::npos;
    EXPECT_TRUE(total);
    std::string footer;
    ASSERT_TRUE(rt::fromUtf8(sales::MARIR(), rt::CodePage::Cp852, footer).ok());
    const size_t n = static_cast<size_t>(std::stoi(c.marsor));
    EXPECT_EQ(rows.size() > n && rows[n].find(footer) != std::string::npos, c.footer);
    EXPECT_NE(rows.back().find('\f'), std::string::npos);  // the sheet is ejected
  }
}

}  // namespace
}  // namespace vab::testing
