// The layout-2 item lines, printed by the whole run onto a recording PDF: a document without
// lines, the numbering over the printed lines only, the page change before a line, the VAT rows
// told apart exactly, the stripe behind every line, and the columns of the normal layout.
#include "sales/invoice_print2/item_lines.h"

#include <QImage>
#include <tuple>

#include <fstream>

#include "../helpers/print_grid.h"
#include "../invoice_print/invoice_print_fixture.h"
#include "sales/helpers/order_switches.h"
#include "sales/invoice_print2/print_run.h"

#include "util/byname.h"

namespace vab::testing {
namespace {

using sales::PrintRun2;

class ItemLines2Test : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    stand("QPdfN", [this](rt::Args) {
      grid = std::make_shared<GridPdf>();
      if (pdfRows > 0) grid->nMaxSorPdf = pdfRows;
      return Value(rt::ObjectPtr(grid));
    });
    stand(sales::kHeader2Stage, [this](rt::Args a) {
      const int page = static_cast<int>(a[1].numberOr(0));
      if (page > 0) {
        pageStarts.push_back(R_P_ROW().numberOr(0));
        if (grid) firstPageTexts.push_back(grid->texts.size());
        RPAGECLOSE();
        RPAGEINIT(Value(page + 1));
      }
      R_SAY(headerRow, 0, Value("fej"));
      a.ref(1) = Value(page + 1);
      return Value();
    });
    stand(sales::kTotals2Stage, [this](rt::Args a) {
      if (PrintRun2* run = sales::printRun2Of(a[1])) {
        vatCodes.clear();
        for (const auto& r : run->aAfa) vatCodes.push_back(r.code);
        netSums = run->aAfaNetto;
        printedLines = run->nTetel;
      }
      return Value();
    });
    stand(sales::kPayable2Stage, [](rt::Args) { return Value(); });
    stand("SZLANYTIP", [](rt::Args a) {
      a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(2);
    });
    stand("RPREVIEW", [](rt::Args) { return Value(true); });
    add("agtor", {{"ASZAM", Value("CS1")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")},
                                           {"AITJ", Value("73181500")}, {"AAFA", Value("27")}});
  }
  void print(const char* number = "S1") {
    standOn(number);
    Value vat, lang;
    sales::SZ2NYOM(Value(false), vat, lang);
  }
  // The rows on which a text starts at a column.
  std::vector<double> rowsOf(const std::string& text, double col) const {
    std::vector<double> out;
    for (const auto& t : grid->texts)
      if (std::string(rt::alltrim(t.text)) == text && std::abs(t.col - col) < 0.01) out.push_back(t.row);
    return out;
  }
  const GridText* at(double row, double col) const {
    for (const auto& t : grid->texts)
      if (std::abs(t.row - row) < 0.01 && std::abs(t.col - col) < 0.01) return &t;
    return nullptr;
  }
  std::string textAt(double row, double col) const {
    const GridText* t = at(row, col);
    return t ? std::string(rt::alltrim(t->text)) : "<none>";
  }

  std::shared_ptr<GridPdf> grid;
  double headerRow = 18;
  std::vector<double> pageStarts;
  std::vector<size_t> firstPageTexts;  // texts drawn before each page change
  std::vector<std::string> vatCodes;
  std::vector<double> netSums;
  int printedLines = -1;
};

constexpr double C = 6;  // K_POS
constexpr double W = 2;  // the line-number width of SZLATET's TETSZ

TEST_F(ItemLines2Test, ADocumentWithoutLinesPrintsTheRuleOnly) {
  invoice("S1");
  print();
  EXPECT_EQ(printedLines, 0);
  EXPECT_TRUE(vatCodes.empty());
  // The rule of row 19, drawn under that row's text.
  ASSERT_EQ(grid->lines.size(), 1u);
  EXPECT_EQ(grid->lines[0], (GridLine{20, C, 20, C + 80}));
}

TEST_F(ItemLines2Test, LinesOfQuantityZeroAreSkippedAndTheNumbersRunOverThePrintedOnes) {
  invoice("S1");
  line("S1", "A27", 1, 100);
  line("S1", "A27", 0, 100);
  line("S1", "A27", 2, 100);
  line("S1", "A27", 3, 100);
  print();
  EXPECT_EQ(printedLines, 3);
  EXPECT_EQ(rowsOf("1", C), std::vector<double>{19});
  EXPECT_EQ(rowsOf("2", C), std::vector<double>{21});
  EXPECT_EQ(rowsOf("3", C), std::vector<double>{23});
  EXPECT_EQ(netSums, std::vector<double>{600});
}

TEST_F(ItemLines2Test, ALineChangesThePageWhenItWouldPassTheRowLimit) {
  pdfRows = 62;  // 60 rows per page
  struct Case {
    double headerRow;
    bool memo;
    double lastRow;    // the last line number on the first page
    double pageStart;  // the row when the next page was asked for
  } cases[] = {{18, false, 57, 58}, {17, false, 58, 59}, {18, true, 49, 54}, {17, true, 54, 59}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.headerRow) + (c.memo ? " memo" : ""));
    headerRow = c.headerRow;
    pageStarts.clear();
    firstPageTexts.clear();
    const std::string number = "P" + std::to_string(&c - cases);
    invoice(number.c_str());
    for (int i = 0; i < 25; ++i) line(number.c_str(), "A27", 1, 100, "szlatet", false, c.memo ? "a\r\nb\r\nc\r\nd" : "");
    print(number.c_str());
    ASSERT_FALSE(pageStarts.empty());
    EXPECT_EQ(pageStarts[0], c.pageStart);
    double last = 0;
    for (size_t i = 0; i < firstPageTexts[0]; ++i) {
      const GridText& t = grid->texts[i];
      if (std::abs(t.col - C) < 0.01 && rt::val(std::string(rt::alltrim(t.text))).value > 0) last = std::max(last, t.row);
    }
    EXPECT_EQ(last, c.lastRow);
  }
}

TEST_F(ItemLines2Test, VatCodesAreToldApartExactly) {
  invoice("S1");
  const char* codes[] = {"27", " 5", "5", "27"};
  for (const char* code : codes)
    add("szlatet", {{"SZAMLSZM", Value("S1")}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(1, 2)},
                    {"ELEGYSAR", Value(100, 2)}, {"SZTAFA", Value(code)}});
  print();
  EXPECT_EQ(vatCodes, (std::vector<std::string>{"27", " 5", "5 "}));
  EXPECT_EQ(netSums, (std::vector<double>{200, 100, 100}));
}

TEST_F(ItemLines2Test, EveryLineGetsTheStripeBehindIt) {
  marker("PRSZCSIK.TXT", "");
  QImage stripe(8, 2, QImage::Format_RGB32);
  stripe.fill(Qt::lightGray);
  ASSERT_TRUE(stripe.save(QString::fromStdString((data_ / "SORMINTA.BMP").string()), "BMP"));
  invoice("S1");
  line("S1", "A27", 1, 100);
  line("S1", "A27", 2, 100);
  line("S1", "A27", 3, 100);
  print();
  EXPECT_EQ(grid->pictures, 3);
}

TEST_F(ItemLines2Test, NormalLayoutModeZeroPutsTheValuesOnTheCodeRow) {
  invoice("S1");
  line("S1", "CS1", 5, 100);
  print();
  EXPECT_EQ(textAt(19, C), "1");
  EXPECT_EQ(textAt(19, C + W + 1), "Csavar");
  EXPECT_EQ(textAt(20, C + W + 1), "CS1");
  EXPECT_EQ(textAt(20, C + 17), "73181500");
  EXPECT_EQ(textAt(20, C + 35), "27");
  EXPECT_EQ(textAt(20, C + 39), "db");
  // The quantity ends at C + 55; the unit price and the net value follow without a blank.
  const GridText* qty = at(20, C + 55 - 9);
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->text, "     5.00");
  EXPECT_EQ(textAt(20, C + 55), "100.00");
  EXPECT_EQ(textAt(20, C + 55 + 12), "500.00");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(ItemLines2Test, LineVatModesOneAndTwo) {
  add("meegys", {{"KOD", Value("db")}, {"NEV", Value("darab")}});
  struct Case {
    const char* name;
    const char* mode;   // TETELAFA.TXT
    double discount;
    std::vector<std::tuple<double, double, std::string>> expected;  // row, column, trimmed text
  } cases[] = {
      {"mode 2: a short code and its tariff number on the second row with the values", "2", 0,
       {{19, C + W + 1, "Csavar"}, {20, C + W + 1, "CS1"}, {20, C + W + 5, "73181500"}, {20, C + 23, "db"},
        {20, C + 28, "5.00"}, {20, C + 37, "100,-"}, {20, C + 46, "500,-"}, {20, C + 60, "27"},
        {20, C + 63, "135,-"}, {20, C + 75, "635,-"}}},
      {"mode 1 with a discount: the list price and discount first, the values under them", "1", 10,
       {{19, C + 57, "100.00"}, {19, C + 68, "Áreng.:10.0%"}, {20, C + 55, "90.00       450.00"}, {21, C + W + 1, "CS1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    marker("TETELAFA.TXT", c.mode);
    sales::order_switches_detail::reset();
    const std::string number = "M" + std::string(c.mode);
    invoice(number.c_str());
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value("CS1")}, {"ELMENNY", Value(5, 2)},
                    {"ELEGYSAR", Value(100, 2)}, {"ARENGEDM", Value(c.discount, 1)}, {"SZTAFA", Value("27")}});
    print(number.c_str());
    for (const auto& [r, col, text] : c.expected)
      EXPECT_EQ(textAt(r, col), text) << r << ", " << col << " row: " << ::testing::PrintToString(grid->row(r));
  }
  std::filesystem::remove(data_ / "TETELAFA.TXT");
  sales::order_switches_detail::reset();
}

}  // namespace
}  // namespace vab::testing
