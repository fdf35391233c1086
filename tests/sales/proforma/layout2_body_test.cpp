// The layout-2 pro-forma run: the item lines (skipped zero quantities, discount and surcharge,
// "Mentes"), the VAT groups by ascending rate with the VAT of each group's net, the rounding
// row, a foreign-currency order, the delivery note of F5, an order without lines, the page
// breaks, the print position file, character printing, and the settings that come back.
#include "sales/proforma/layout2_body.h"

#include <stdexcept>

#include "layout2_fixture.h"
#include "print/job/print_state.h"
#include "util/words.h"

namespace vab::testing::proforma2 {
namespace {

using proforma::ESZ2NYOM;

class Proforma2BodyTest : public Proforma2Test {
 protected:
  // The amount in words as the grid keeps it (without its trailing blank).
  static std::string words(double amount, const char* currency = nullptr) {
    return std::string(rt::rtrim(BETUVEL(amount, currency ? Value(currency) : Value())));
  }
  void print(double number) {
    onOrder(number);
    ESZ2NYOM();
  }
  // The row of the first text equal to `text`, -1 when none.
  double rowOf(const std::string& text) const {
    const GridText* t = find(*grid, text);
    return t ? t->row : -1;
  }
};

TEST(Proforma2VatGroups, GroupsKeepTheirSumsWhenSortedAndTakeTheVatOfTheirNet) {
  proforma::VatGroups v;
  v.add(27, 1.5);
  v.add(5, 100);
  v.add(27, 1.5);
  v.add(0, 40);
  ASSERT_EQ(v.groups.size(), 3u);
  EXPECT_EQ(v.netSum(), 143);
  v.computeVat();
  v.sortByRate();
  std::vector<double> rates, nets, vats;
  for (const auto& g : v.groups) {
    rates.push_back(g.rate);
    nets.push_back(v.netOf(g));
    vats.push_back(v.vatOf(g));
  }
  EXPECT_EQ(rates, (std::vector<double>{0, 5, 27}));
  EXPECT_EQ(nets, (std::vector<double>{40, 100, 3}));
  // 3 × 27 % = 0.81 rounds to 1; each line's 0.405 would have rounded to 0.
  EXPECT_EQ(vats, (std::vector<double>{0, 5, 1}));
}

TEST_F(Proforma2BodyTest, ItemLinesAndVatGroupsByAscendingRate) {
  order(42);
  orderLine(42, "D27", 1, 1.5);
  orderLine(42, "B5", 2, 50, 10);   // 45 a piece after the discount
  orderLine(42, "D27", 0, 999);     // not printed, not counted, not summed
  orderLine(42, "C0", 4, 10, -5);   // 10.5 a piece with the surcharge
  orderLine(42, "D27", 1, 1.5, 0, "Első sor\r\n\r\nHarmadik sor");
  print(42);
  ASSERT_TRUE(grid);

  // The items start under the header's closing rule and are numbered without gaps.
  EXPECT_EQ(at(*grid, R + 18, C), rt::replicate("─", 80));
  std::vector<double> numbered;
  for (const char* n : {" 1", " 2", " 3", " 4", " 5"})
    for (const GridText* t : all(*grid, n))
      if (t->col == C) numbered.push_back(t->row);
  EXPECT_EQ(numbered, (std::vector<double>{R + 19, R + 21, R + 23, R + 25}));
  EXPECT_EQ(at(*grid, R + 21, C + 3), "Könyv");
  EXPECT_EQ(at(*grid, R + 22, C + 3), "B5");
  EXPECT_EQ(at(*grid, R + 22, C + 17), "4901");
  EXPECT_EQ(at(*grid, R + 22, C + 33), "5");
  EXPECT_EQ(at(*grid, R + 22, C + 40), "db");
  // The list price and the discount; the surcharge.
  EXPECT_TRUE(grid->has({R + 21, C + 68, "Áreng.: 10 %", false})) << ::testing::PrintToString(grid->row(R + 21));
  EXPECT_TRUE(grid->has({R + 23, C + 68, "Felár :  5 %", false})) << ::testing::PrintToString(grid->row(R + 23));
  EXPECT_EQ(at(*grid, R + 24, C + 32), "Mentes");
  // Quantity, net unit price and net value follow each other two columns apart.
  EXPECT_TRUE(grid->has({R + 22, C + 58, "     45.00", false})) << ::testing::PrintToString(grid->row(R + 22));
  EXPECT_TRUE(grid->has({R + 22, C + 70, "      90.00", false})) << ::testing::PrintToString(grid->row(R + 22));
  // The remark's non-empty lines under the last line.
  EXPECT_EQ(at(*grid, R + 27, C + 3), "Első sor");
  EXPECT_EQ(at(*grid, R + 28, C + 3), "Harmadik sor");

  // Net 3 + 90 + 42 = 135; the groups 0 %, 5 %, 27 % in that order; no VAT row for 0 %.
  const double net = rowOf("Előszámla összege ÁFA nélkül:");
  ASSERT_GT(net, R + 28);
  EXPECT_TRUE(grid->has({net, C + 68, "      135.00", true}));
  EXPECT_EQ(rowOf("Előszámla összege kerekítve :"), -1);
  EXPECT_EQ(at(*grid, net + 2, C + 42), " 0 % adóalap :");
  EXPECT_EQ(at(*grid, net + 2, C + 60), "       42.00");
  EXPECT_EQ(at(*grid, net + 3, C + 42), " 5 % adóalap :");
  EXPECT_EQ(at(*grid, net + 4, C + 42), "Forgalmi adó  5 % :");
  EXPECT_EQ(at(*grid, net + 4, C + 68), "        5.00");  // 4.5 rounds away from zero
  EXPECT_EQ(at(*grid, net + 5, C + 42), "27 % adóalap :");
  EXPECT_EQ(at(*grid, net + 5, C + 60), "        3.00");
  EXPECT_EQ(at(*grid, net + 6, C + 68), "        1.00");  // from the group's 3.00, not 0 + 0 of its lines
  EXPECT_EQ(rowOf("Ált. forgalmi adó ( 5 %) :"), -1);

  // The grand total and its words.
  const double total = net + 8;
  EXPECT_EQ(at(*grid, total, C + 37), "Előszámla végösszege        :");
  EXPECT_TRUE(grid->has({total, C + 67, "       141.00", true}));
  EXPECT_EQ(at(*grid, total + 2, C + 3), "Azaz");
  EXPECT_TRUE(grid->has({total + 2, C + 8, words(141), true})) << ::testing::PrintToString(grid->row(total + 2));
  EXPECT_EQ(at(*grid, total + 4, C), "Köszönjük a megrendelést!");
  EXPECT_EQ(previews, std::vector<bool>{true});
}

TEST_F(Proforma2BodyTest, OneGroupPrintsItsVatRowEvenAtZeroAndTheRoundingRowWhenItChanges) {
  struct Case {
    const char* name;
    const char* article;
    const char* kerekit;  // nullptr: no KEREKIT.TXT
    const char* rate;
    const char* vat;
    const char* rounded;  // nullptr: no rounding row
    const char* total;
  } cases[] = {
      {"exempt", "C0", nullptr, " 0", "         0.00", nullptr, "       100.50"},
      {"27 %, rounded to whole forints", "D27", "0", "27", "        27.00", "      101.00", "       128.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    if (c.kerekit) marker("KEREKIT.TXT", c.kerekit);
    prices::detail::forgetTotalsDecimals();
    table::workAreas().closeAll();
    static double number = 100;
    ++number;
    order(number);
    orderLine(number, c.article, 1, 100.5);
    print(number);
    ASSERT_TRUE(grid);
    const std::string caption = std::string("Ált. forgalmi adó (") + c.rate + " %) :";
    const double vatRow = rowOf(caption);
    ASSERT_GT(vatRow, 0);
    EXPECT_EQ(at(*grid, vatRow, C + 40), caption);
    EXPECT_EQ(at(*grid, vatRow, C + 67), c.vat);
    EXPECT_EQ(rowOf(" 0 % adóalap :"), -1);
    EXPECT_EQ(rowOf(std::string(c.rate) + " % adóalap :"), -1);
    const double rounding = rowOf("Előszámla összege kerekítve :");
    EXPECT_EQ(rounding != -1, c.rounded != nullptr);
    if (c.rounded) {
      EXPECT_TRUE(grid->has({rounding, C + 68, c.rounded, true}));
    }
    const GridText* total = find(*grid, "Előszámla végösszege        :");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(grid->has({total->row, C + 67, c.total, true}));
  }
}

TEST_F(Proforma2BodyTest, AForeignOrderShowsTheRateAndTheForintAmountInWords) {
  order(50, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(310.5, 5)}});
  orderLine(50, "D27", 2, 10);
  orderLine(50, "B5", 1, 5.25);
  print(50);
  ASSERT_TRUE(grid);
  // No VAT column, no net total and no VAT rows.
  EXPECT_EQ(at(*grid, R + 20, C + 33), "");
  EXPECT_EQ(rowOf("Mentes"), -1);
  EXPECT_EQ(rowOf("Előszámla összege ÁFA nélkül:"), -1);
  for (const auto& t : grid->texts) {
    EXPECT_EQ(t.text.find("adóalap"), std::string::npos) << t;
    EXPECT_EQ(t.text.find("orgalmi adó"), std::string::npos) << t;
  }
  // The item titles carry the currency code.
  EXPECT_TRUE(find(*grid, "sz. Cikkszám     ITJ/SZTJ" + std::string(15, ' ') + "egys." + std::string(16, ' ') + "EUR/Me" +
                              std::string(10, ' ') + "EUR"));
  const GridText* total = find(*grid, "Előszámla végösszege  (EUR) :");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->col, C + 37);
  EXPECT_TRUE(grid->has({total->row, C + 67, "        25.25", true}));
  EXPECT_TRUE(grid->has({total->row + 2, C + 8, words(25.25, "EUR"), true}));
  EXPECT_TRUE(grid->has({total->row + 4, C + 8, "( 310.50000 HUF/EUR )", false}));
  // 20 × 310.5 = 6210 and 5.25 × 310.5 = 1630.125 → 1630.1: forint wording.
  EXPECT_EQ(at(*grid, total->row + 6, C + 3), "Azaz");
  EXPECT_TRUE(grid->has({total->row + 6, C + 8, words(7840.1), true})) << ::testing::PrintToString(grid->row(total->row + 6));
}

TEST_F(Proforma2BodyTest, F5PrintsTheOrderAsADeliveryNote) {
  lastKey = -4;
  order(60, {{"RMEGJ", Value("Szállítás reggel\r\n\r\nkapukód 12")}});
  orderLine(60, "D27", 3, 10);
  print(60);
  ASSERT_TRUE(grid);
  EXPECT_EQ(at(*grid, R, C + 29), "Szállítólevél");
  EXPECT_EQ(rowOf("Előszámla összege ÁFA nélkül:"), -1);
  EXPECT_EQ(rowOf("Azaz"), -1);
  EXPECT_EQ(rowOf("Köszönjük a megrendelést!"), -1);
  EXPECT_TRUE(dueAsked.empty());
  // The notes come two rows under the items' closing rule, their empty line left out.
  const double rule = R + 21;
  EXPECT_EQ(at(*grid, rule, C), rt::replicate("─", 80));
  EXPECT_EQ(at(*grid, rule + 2, C), "Megjegyzés:");
  EXPECT_EQ(at(*grid, rule + 3, C), "Szállítás reggel");
  EXPECT_EQ(at(*grid, rule + 4, C), "kapukód 12");
}

TEST_F(Proforma2BodyTest, AnOrderWithoutLinesIsReportedAndPrintsNoHeader) {
  order(70);
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  print(70);
  ASSERT_TRUE(grid);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A számlatételek nem talalhatók !");
  EXPECT_EQ(rowOf("E L Ő S Z Á M L A"), -1);
  EXPECT_EQ(rowOf("Előszámla összege ÁFA nélkül:"), 2);
  EXPECT_EQ(rowOf("Előszámla végösszege        :"), 4);
  EXPECT_EQ(rowOf("Ált. forgalmi adó ( 0 %) :"), -1);
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_EQ(windowsClosed, 1);
  SETBALMARGO(Value(original));
}

TEST_F(Proforma2BodyTest, PageBreaksRepeatTheHeader) {
  pdfRows = 40;  // 38 rows for the items
  order(80);
  for (int i = 0; i < 12; ++i) orderLine(80, "D27", 1, 10);
  print(80);
  ASSERT_TRUE(grid);
  // Lines 1 to 8 take rows 25 to 40; the ninth would start past row 38 and goes to page 2, and
  // the totals, which would start past row 25 there, to page 3.
  EXPECT_EQ(grid->newPages, 2);
  EXPECT_EQ(all(*grid, "E L Ő S Z Á M L A").size(), 3u);
  EXPECT_EQ(all(*grid, "  2.lap").size(), 1u);
  EXPECT_EQ(all(*grid, "  3.lap").size(), 1u);
  std::vector<double> ninth;
  for (const GridText* t : all(*grid, " 9")) ninth.push_back(t->row);
  EXPECT_EQ(ninth, std::vector<double>{R + 19});
  EXPECT_EQ(rowOf("Előszámla összege ÁFA nélkül:"), R + 20);
}

TEST_F(Proforma2BodyTest, NotesAndTheClosingTextThatWouldEndPastRow62StartANewPage) {
  std::string note;
  for (int i = 1; i <= 30; ++i) note += "Megjegyzés sor " + std::to_string(i) + "\r\n";
  order(85, {{"RMEGJ", Value(note)}});
  orderLine(85, "D27", 1, 10);
  closing.clear();
  for (int i = 1; i <= 45; ++i) closing.push_back("Záró sor " + std::to_string(i));
  print(85);
  ASSERT_TRUE(grid);
  // Page 1 ends with the amount in words (row 35); the 30 note rows go to page 2 under its header, the
  // 45 closing rows, which would end past row 62 there, to page 3.
  EXPECT_EQ(grid->newPages, 2);
  EXPECT_EQ(rowOf("Megjegyzés:"), R + 20);
  EXPECT_EQ(rowOf("Megjegyzés sor 30"), R + 50);
  EXPECT_EQ(rowOf("Záró sor 1"), R + 20);
  EXPECT_EQ(all(*grid, "  3.lap").size(), 1u);

  // Short ones stay on the page of the totals.
  closing = {"Köszönjük a megrendelést!"};
  order(86, {{"RMEGJ", Value("Egy sor")}});
  orderLine(86, "D27", 1, 10);
  print(86);
  EXPECT_EQ(grid->newPages, 0);
  EXPECT_EQ(rowOf("Egy sor"), rowOf("Megjegyzés:") + 1);
  EXPECT_EQ(rowOf("Köszönjük a megrendelést!"), rowOf("Egy sor") + 2);
}

TEST_F(Proforma2BodyTest, ThePositionFileMovesThePrintoutOnlyByNumbersAboveZero) {
  struct Case {
    const char* file;
    double row, col;
  } cases[] = {{"0\r\nabc\r\n", R, C}, {"8\r\n4\r\n", 8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    marker("PRSZAMLA.TXT", c.file);
    table::workAreas().closeAll();
    static double number = 200;
    ++number;
    order(number);
    orderLine(number, "D27", 1, 10);
    print(number);
    ASSERT_TRUE(grid);
    EXPECT_EQ(at(*grid, c.row, c.col + 29), "E L Ő S Z Á M L A");
    EXPECT_EQ(at(*grid, c.row + 19, c.col), " 1");
  }
}

TEST_F(Proforma2BodyTest, CharacterPrintingBreaksPagesTwoRowsBeforeThePageLength) {
  textOutput();
  rt::publics::set("SMSor_Lap", Value(40));
  order(90);
  for (int i = 0; i < 12; ++i) orderLine(90, "D27", 1, 10);
  print(90);
  const std::vector<std::string> rows = textRows();
  std::vector<size_t> titles;
  size_t ninth = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find("E L Ő S Z Á M L A") != std::string::npos) titles.push_back(i);
    if (rows[i].find(" 9 Ceruza") != std::string::npos) ninth = i;
  }
  // As in graphic printing: the ninth line opens page 2, the totals page 3.
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_GT(ninth, titles[1]);
  EXPECT_LT(ninth, titles[2]);
  EXPECT_EQ(ninth - titles[1], 19u);
  EXPECT_EQ(screenBack, 1);
  EXPECT_EQ(windowsClosed, 1);
  EXPECT_TRUE(grid == nullptr);
}

TEST_F(Proforma2BodyTest, APrinterNotReadyEndsTheRunBeforeAnythingOpens) {
  textOutput();
  stand("PRINTTESZT", [](rt::Args) { return Value(false); });
  order(91);
  orderLine(91, "D27", 1, 10);
  print(91);
  EXPECT_EQ(windowsClosed, 0);
  EXPECT_EQ(screenBack, 0);
  EXPECT_TRUE(textRows() == std::vector<std::string>{""});
  EXPECT_FALSE(rt::varExists("lSzamla"));
}

TEST_F(Proforma2BodyTest, AFailingStepGivesTheMarginAndTheDeviceBack) {
  closingFails = true;
  order(95);
  orderLine(95, "D27", 1, 10);
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  EXPECT_THROW(print(95), std::runtime_error);
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_EQ(windowsClosed, 1);
  EXPECT_TRUE(previews.empty());

  textOutput();
  EXPECT_THROW(print(95), std::runtime_error);
  EXPECT_EQ(screenBack, 1);
  EXPECT_EQ(windowsClosed, 2);
  EXPECT_EQ(SETBALMARGO(), 7);
  SETBALMARGO(Value(original));
}

}  // namespace
}  // namespace vab::testing::proforma2
