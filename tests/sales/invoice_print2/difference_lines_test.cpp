// The difference lines of a layout-2 corrective invoice: the pairs of printed lines with their
// labels and the "Különbözet:" row after each pair (none for a single line, the last pair alone
// when the count is odd), the pair sums the run keeps, and the columns and number forms of the
// difference row in the normal and the dense layout.
#include "sales/invoice_print2/difference_lines.h"

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "../helpers/print_grid.h"
#include "../invoice_print/invoice_print_fixture.h"
#include "sales/invoice_print2/item_lines.h"
#include "sales/invoice_print2/print_run.h"

namespace vab::testing {
namespace {

using sales::PrintRun2;

constexpr double C = 6;  // K_POS of the run

class DifferenceLines2Test : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    stand("SPECSZLA", [](rt::Args) { return Value(1); });
    stand("QPdfN", [this](rt::Args) {
      grid = std::make_shared<GridPdf>();
      return Value(rt::ObjectPtr(grid));
    });
    // The header ends on row 18, so the item block starts on row 19.
    stand(sales::kHeader2Stage, [](rt::Args a) {
      R_SAY(18, 0, Value("fej"));
      a.ref(1) = Value(static_cast<int>(a[1].numberOr(0)) + 1);
      return Value();
    });
    stand(sales::kTotals2Stage, [this](rt::Args a) {
      if (PrintRun2* run = sales::printRun2Of(a[1])) {
        sums = run->aKulonb;
        voltPar = run->lVoltPar;
      }
      return Value();
    });
    stand(sales::kPayable2Stage, [](rt::Args) { return Value(); });
    stand("RPREVIEW", [](rt::Args) { return Value(true); });
  }
  void print(const char* number) {
    standOn(number);
    Value vat, lang;
    sales::SZ2NYOM(Value(false), vat, lang);
  }
  // The trimmed text that starts at a row and column, "<none>" when nothing does.
  std::string textAt(double row, double col) const {
    for (const auto& t : grid->texts)
      if (std::abs(t.row - row) < 0.01 && std::abs(t.col - col) < 0.01) return std::string(rt::alltrim(t.text));
    return "<none>";
  }
  // The quantity, net, VAT and gross of the difference row on a row, in the normal layout.
  std::vector<std::string> differenceAt(double row) const {
    return {textAt(row, C + 28), textAt(row, C + 46), textAt(row, C + 63), textAt(row, C + 75)};
  }
  // The texts at column C between the header and the rule, top down, each after its row.
  std::vector<std::string> leftColumn() const {
    std::vector<std::string> out;
    for (const auto& t : grid->texts)
      if (std::abs(t.col - C) < 0.01 && t.row > 18 && t.row < ruleRow() && !rt::alltrim(t.text).empty()) out.push_back(std::to_string(static_cast<int>(t.row)) + " " + std::string(rt::alltrim(t.text)));
    return out;
  }
  double ruleRow() const { return grid->lines.empty() ? 1e9 : grid->lines.front().row1 - 1; }
  // Rows of the rules drawn under the block (a rule of row r is recorded at r + 1).
  std::vector<double> ruleRows() const {
    std::vector<double> out;
    for (const auto& l : grid->lines) out.push_back(l.row1 - 1);
    return out;
  }

  std::shared_ptr<GridPdf> grid;
  std::array<double, 4> sums{-1, -1, -1, -1};
  bool voltPar = false;
};

TEST_F(DifferenceLines2Test, FourLinesPrintTwoPairsEachWithItsDifference) {
  invoice("H4");
  line("H4", "A27", 1, 100);
  line("H4", "A27", 2, 100);
  line("H4", "A27", 0, 500);  // not printed: no part of a pair, nothing summed
  line("H4", "A27", 1, 1000);
  line("H4", "A27", 1, 234.5);
  print("H4");
  // Each line takes its number row and its code row (line-VAT mode 0).
  EXPECT_EQ(leftColumn(), (std::vector<std::string>{
                              "19 Eredeti számla tétel", "20 1", "22 Helyesbítő tétel", "23 2", "25 Különbözet:",
                              "26 Eredeti számla tétel", "27 3", "29 Helyesbítő tétel", "30 4", "32 Különbözet:",
                          }));
  // The sums of lines 1 and 2: home currency, so the VAT drops its zero decimals.
  EXPECT_EQ(differenceAt(25), (std::vector<std::string>{"3.00", "300,00", "81", "381,00"}));
  // Lines 3 and 4: 270 + ROUND(63.315, 0) of VAT; the net keeps both decimals.
  EXPECT_EQ(differenceAt(32), (std::vector<std::string>{"2.00", "1234,50", "333", "1567,50"}));
  // An empty row after the last difference, then the rule.
  EXPECT_EQ(ruleRows(), std::vector<double>{34});
  EXPECT_EQ(sums, (std::array<double, 4>{2, 1234.5, 333, 1567.5}));
  EXPECT_TRUE(voltPar);
}

TEST_F(DifferenceLines2Test, ASingleLineHasNoDifferenceAndThreeLinesEndWithTheThirdAlone) {
  invoice("H1");
  line("H1", "A27", 4, 50);
  print("H1");
  EXPECT_EQ(leftColumn(), (std::vector<std::string>{"19 Eredeti számla tétel", "20 1"}));
  EXPECT_EQ(ruleRows(), std::vector<double>{22});
  EXPECT_EQ(sums, (std::array<double, 4>{4, 200, 54, 254}));
  EXPECT_FALSE(voltPar);

  invoice("H3");
  line("H3", "A27", 1, 100);
  line("H3", "A27", 1, 100);
  line("H3", "A27", 1.5, 10);
  print("H3");
  EXPECT_EQ(leftColumn(), (std::vector<std::string>{"19 Eredeti számla tétel", "20 1", "22 Helyesbítő tétel", "23 2",
                                                    "25 Különbözet:", "26 Eredeti számla tétel", "27 3", "29 Különbözet:"}));
  EXPECT_EQ(textAt(25, C + 28), "2.00");
  EXPECT_EQ(textAt(25, C + 46), "200,00");
  EXPECT_EQ(differenceAt(29), (std::vector<std::string>{"1.50", "15,00", "4", "19,00"}));
  EXPECT_EQ(ruleRows(), std::vector<double>{31});
  EXPECT_EQ(sums, (std::array<double, 4>{1.5, 15, 4, 19}));
}

// The difference row itself, printed at row 30 by a line block that calls it with given sums.
TEST_F(DifferenceLines2Test, TheColumnsAndNumberFormsOfTheDifferenceRow) {
  using Row = std::vector<std::pair<double, std::string>>;  // column and trimmed text
  struct Case {
    const char* name;
    std::array<Value, 4> sums;
    bool dense, homeCurrency;
    Row expected;
  } cases[] = {
      {"normal, home currency", {Value(2, 3), Value(1234.5, 2), Value(333, 0), Value(1567.5, 2)}, false, true,
       {{C + 28, "2.000"}, {C + 46, "1234,50"}, {C + 63, "333"}, {C + 75, "1567,50"}}},
      {"normal, foreign currency: the VAT keeps its decimals", {Value(1, 2), Value(100, 2), Value(27, 2), Value(127, 2)},
       false, false, {{C + 28, "1.00"}, {C + 46, "100,00"}, {C + 63, "27.00"}, {C + 75, "127,00"}}},
      {"nothing summed (the export lines), home currency", {Value(0), Value(0), Value(0), Value(0)}, false, true,
       {{C + 28, "0"}, {C + 46, "0,00"}, {C + 63, "0"}, {C + 75, "0,00"}}},
      {"nothing summed, foreign currency", {Value(0), Value(0), Value(0), Value(0)}, false, false,
       {{C + 63, "0.00"}}},
      // Dense: the quantity 9 wide at 61, the net 11 blanks on, the VAT 5 on, the gross right after.
      {"dense", {Value(5, 3), Value(1234.5, 2), Value(333.32, 2), Value(1567.82, 2)}, true, true,
       {{C + 61, "5,000"}, {C + 61 + 9 + 11, "1.234,5"}, {C + 61 + 9 + 11 + 12 + 5, "333,32"},
        {C + 61 + 9 + 11 + 12 + 5 + 12, "1.567,82"}}},
      {"dense, whole amounts", {Value(3), Value(300, 2), Value(81, 2), Value(381, 2)}, true, false,
       {{C + 61, "3,-"}, {C + 81, "300,-"}, {C + 98, "81,-"}, {C + 110, "381,-"}}},
  };
  invoice("D1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool last : {false, true}) {
      double after = -1;
      stand(sales::kLines2Stage, [&](rt::Args) {
        R_SAY(29, 0, Value(""));
        sales::KULONB2IR(c.sums, c.dense, c.homeCurrency, last);
        after = R_P_ROW().numberOr(0);
        return Value();
      });
      print("D1");
      EXPECT_EQ(textAt(30, C), "Különbözet:");
      for (const auto& [col, text] : c.expected) EXPECT_EQ(textAt(30, col), text) << col - C;
      // After the last pair the next output starts a row lower.
      EXPECT_EQ(after, last ? 31 : 30);
    }
  }
}

// By name, as the item block calls it: the array of sums and the two flags, the last flag only
// after the last pair; missing or non-numeric sums print as 0.
TEST_F(DifferenceLines2Test, ByNameTheSumsComeAsAnArray) {
  double after = -1, afterLast = -1;
  stand(sales::kLines2Stage, [&](rt::Args) {
    R_SAY(29, 0, Value(""));
    rt::callFunction(sales::kDiff2Stage, {Value::array({Value(7, 2), Value("x")}), Value(false), Value(true)});
    after = R_P_ROW().numberOr(0);
    rt::callFunction(sales::kDiff2Stage, {Value::array({}), Value(false), Value(true), Value(true)});
    afterLast = R_P_ROW().numberOr(0);
    return Value();
  });
  invoice("D2");
  print("D2");
  EXPECT_EQ(textAt(30, C + 28), "7.00");
  EXPECT_EQ(textAt(30, C + 46), "0,00");
  EXPECT_EQ(textAt(30, C + 63), "0");
  EXPECT_EQ(after, 30);
  EXPECT_EQ(textAt(31, C), "Különbözet:");
  EXPECT_EQ(textAt(31, C + 28), "0");
  EXPECT_EQ(afterLast, 32);
}

}  // namespace
}  // namespace vab::testing
