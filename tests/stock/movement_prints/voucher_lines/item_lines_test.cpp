// The item lines of a movement voucher in text printing: the rows and columns of an item, the
// quantity forms, the item number past 99, the price columns, the lines left out, the remark and
// serial rows, the group headings, the mixing subtotal, the main-item layout, the merge of equal
// lines, and the running sums the totals print.
#include "voucher_lines_fixture.h"

namespace vab::testing {
namespace {

class VlItemLines : public VlVoucherTest {
 protected:
  // The column (0-based) where `what` starts on row `r`, or -1.
  static int colOf(const std::string& row, const std::string& what) {
    const size_t at = row.find(what);
    return at == std::string::npos ? -1 : static_cast<int>(rt::utf8Length(std::string_view(row).substr(0, at)));
  }
  static std::string none(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += "[" + r + "]\n";
    return s;
  }
};

const std::string kRule = "    " + rt::replicate("─", 80);

// Two items: the name row and the code row of each, 12 without and 12.5 with its decimals, the
// settlement price and the value at the current column; the closing rule; the sums per VAT rate.
TEST_F(VlItemLines, ItemsRowByRowAndTheirSums) {
  move(1, "A", 12, 100);
  move(1, "B", 12.5, 10);
  move(2, "A", 1, 1);  // another document: not reached
  stock::VoucherRun run = runFor(1);
  settle(run);
  const std::vector<std::string> expected{
      "     1  Alma",
      "        A            0808    1        27    db         12      100.00        1200.00",
      "     2  Bor",
      "        B            2204    1        5     l       12.50       10.00         125.00",
      kRule};
  EXPECT_EQ(printItems(run), expected);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(run.nSor, 2);
  EXPECT_EQ(run.nTetel, 2);
  EXPECT_DOUBLE_EQ(run.nMennyOssz, 24.5);
  ASSERT_EQ(run.aAfa.size(), 2u);
  EXPECT_EQ(run.aAfa[0].rate, 27);
  EXPECT_EQ(run.aAfa[1].rate, 5);
  EXPECT_EQ(run.aAfa[1].slot, 2);
  EXPECT_EQ(run.aAfaNetto, (std::vector<double>{1200, 125}));
  EXPECT_EQ(run.aAfaErt, (std::vector<double>{324, 6}));  // 6.25 to whole units
  EXPECT_DOUBLE_EQ(run.nKartonOssz, 3);   // 12 pieces at 4 a carton; the wine has no cartons
  EXPECT_DOUBLE_EQ(run.nTomegOssz, 6);    // 12 × 0.5 kg
  EXPECT_DOUBLE_EQ(run.Ossz, 0);          // net prices: the VAT groups hold the value
}

// The code row of the VOGAP installation: article number and product code together, the
// figures further left; without prices, "05" for an article group beginning with "F".
TEST_F(VlItemLines, CodeRowOfTheVogapInstallation) {
  stand("LVOGAP", [](rt::Args) { return Value(true); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(a->seek(Value(rt::padr("A", 14)), false));
  ASSERT_TRUE(a->rlock());
  a->fieldPut("ACSOP", Value("F1"));
  a->commit();
  a->unlockAll();
  move(1, "A", 12, 100);
  for (const bool prices : {true, false}) {
    SCOPED_TRACE(prices);
    stock::VoucherRun run = runFor(1);
    run.lAr = prices;
    settle(run);
    const std::vector<std::string> rows = printItems(run);
    ASSERT_GE(rows.size(), 2u);
    // Field 24 of this article table is its gross decimals (0), three columns after the quantity.
    EXPECT_EQ(rows[1], prices ? "        A 0808           1      27    db         12      100.00        1200.00"
                              : "        A 0808           1      27    db         12   0           05");
  }
}

// A returned quantity: printed with its sign, and the cartons and weight count it negatively.
TEST_F(VlItemLines, NegativeQuantity) {
  move(1, "A", -8, 100);
  stock::VoucherRun run = runFor(1);
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(49), "      -8      100.00        -800.00");
  EXPECT_DOUBLE_EQ(run.nKartonOssz, -2);
  EXPECT_DOUBLE_EQ(run.nTomegOssz, -4);
  EXPECT_DOUBLE_EQ(run.nMennyOssz, -8);
  EXPECT_EQ(run.aAfaNetto, std::vector<double>{-800});
  EXPECT_EQ(run.aAfaErt, std::vector<double>{-216});
}

// Zero quantities and, in a "GY" run, lines of other voucher numbers never print nor count.
TEST_F(VlItemLines, LinesLeftOut) {
  move(1, "A", 0, 100, {{"FBIZSZAM", Value("GY1")}});
  move(1, "A", 2, 100, {{"FBIZSZAM", Value("X1")}});
  move(1, "B", 3, 10, {{"FBIZSZAM", Value("GY2")}});
  for (const bool gy : {false, true}) {
    SCOPED_TRACE(gy);
    stock::VoucherRun run = runFor(1);
    run.lGy = gy;
    settle(run);
    const std::vector<std::string> rows = printItems(run);
    EXPECT_EQ(run.nSor, gy ? 1 : 2);
    EXPECT_EQ(run.nTetel, gy ? 1 : 2);
    EXPECT_DOUBLE_EQ(run.nMennyOssz, gy ? 3 : 5);
    EXPECT_EQ(rows.front(), gy ? "     1  Bor" : "     1  Alma");
  }
}

// Item 99 prints with two digits, item 100 condensed with three.
TEST_F(VlItemLines, ItemNumberPast99) {
  move(1, "A", 1, 1);
  move(1, "B", 1, 1);
  stock::VoucherRun run = runFor(1);
  run.nSor = 98;
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  EXPECT_EQ(rows[0], "    99  Alma");
  EXPECT_EQ(rows[2].substr(0, 7), "    100");
  EXPECT_NE(raw.find(PR_V(3) + "100" + PR_V(4)), std::string::npos);
}

// The unit price column: the current column, column 54 with the wide picture above 999999999,
// and the narrow column of the installation that has it.
TEST_F(VlItemLines, PriceColumns) {
  struct Case {
    bool wide, narrow;
    int col;
    std::string text;
  } cases[] = {{false, false, 57, "      100.00"}, {true, false, 58, "  1016000000.00"}, {false, true, 64, "   100.00"}};
  int doc = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    if (c.wide) {
      // A gross sale price I of 800000000 at 27 %.
      marker("KIARUBR.TXT");
      answer = "B";
      ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
      table::WorkArea* a = table::workAreas().currentArea();
      ASSERT_TRUE(a->seek(Value(rt::padr("A", 14)), false));
      ASSERT_TRUE(a->rlock());
      a->fieldPut("AAR1", Value(800000000.0, 2));
      a->commit();
      a->unlockAll();
    } else {
      std::filesystem::remove(data_ / "KIARUBR.TXT");
    }
    move(++doc, "A", 1, 100);
    stock::VoucherRun run = runFor(doc);
    run.lKeskenyAr = c.narrow;
    settle(run);
    const std::vector<std::string> rows = printItems(run);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(colOf(rows[1], c.text), c.col) << none(rows);
  }
}

// The remark row, the serial number row and its expiry text from the installation's routine;
// without the routine, no expiry.
TEST_F(VlItemLines, RemarkAndSerialRows) {
  move(1, "A", 1, 1, {{"FMEGJ", Value("törött doboz")}, {"FGYARISZAM", Value("L123")}});
  std::vector<std::string> asked;
  for (const bool routine : {false, true}) {
    SCOPED_TRACE(routine);
    std::unique_ptr<NamedStandIn> expiry;
    if (routine)
      expiry = std::make_unique<NamedStandIn>("BSzLejKeres", [&asked](rt::Args a) {
        asked.push_back(std::to_string(a[1].asInt()) + "/" + a[2].stringOr(""));
        return Value("2020.01.31  ");
      });
    stock::VoucherRun run = runFor(1);
    settle(run);
    const std::vector<std::string> rows = printItems(run);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[2], "        törött doboz");
    // Two columns after the serial number field.
    EXPECT_EQ(rows[3], routine ? "        L123        Lejárati idő : 2020.01.31" : "        L123");
  }
  EXPECT_EQ(asked, std::vector<std::string>{"1/L123      "});
}

// Group headings of the installation that has them: a rule and the date or the kind when it
// changes; a kind of the other type prints and counts negatively. The price is net sale price I.
TEST_F(VlItemLines, GroupHeadingsSignTheOtherKind) {
  stand("LKIBAV", [](rt::Args) { return Value(true); });
  move(1, "A", 2, 100);
  move(1, "A", 5, 100, {{"FDATUM", Value(rt::Date::fromYmd(2019, 3, 5))}}, 2);
  stock::VoucherRun run = runFor(1);
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_GE(rows.size(), 8u) << none(rows);
  EXPECT_EQ(rows[2], kRule);
  EXPECT_EQ(rows[3], "    Árumozgás dátuma:2019.03.05");
  EXPECT_EQ(rows[4], "    Bevét");
  EXPECT_EQ(rows[5], "     2  Alma");
  EXPECT_EQ(rows[6].substr(49), "      -5      200.00       -1000.00");
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(run.nMennyOssz, -3);
  EXPECT_EQ(run.aAfaNetto, std::vector<double>{-600});
}

// A mixing voucher: the subtotal block before each intake from the mix, whose quantity goes to
// column 60; no price columns.
TEST_F(VlItemLines, MixingSubtotal) {
  move(1, "A", 2, 100, {}, 1);
  move(1, "B", 3, 10, {}, 5);
  stock::VoucherRun run = runFor(1);
  run.lKeverek = true;
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_GE(rows.size(), 9u) << none(rows);
  EXPECT_EQ(rows[1].find("100.00"), std::string::npos);
  EXPECT_EQ(rows[2], kRule);
  EXPECT_TRUE(rows[3].starts_with("       Összesen:"));
  EXPECT_EQ(colOf(rows[3], "2.000"), 55);
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "    Any.bevét keverésből");
  EXPECT_EQ(rows[6], "     2  Bor");
  EXPECT_EQ(colOf(rows[7], "3"), 73);
}

// The main-item layout: after the main item the kind of the second line in bold; the receiving
// site on the later items; the quantity total of the later items under the closing rule.
TEST_F(VlItemLines, MainItemLayout) {
  seedTable("tphely", std::vector<VlFields>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Raktár kettő")}}});
  move(1, "A", 2, 100, {}, 1);
  move(1, "B", 3, 10, {}, 2);
  move(1, "B", 4.5, 10, {}, 2);
  stock::VoucherRun run = runFor(1);
  run.lFoTetel = true;
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_GE(rows.size(), 10u) << none(rows);
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "    Bevét");
  EXPECT_NE(table::cp852ToUtf8(raw).find(PR_V(5) + "Bevét" + PR_V(6)), std::string::npos);
  EXPECT_EQ(colOf(rows[4], "Raktár kettő"), 61);
  EXPECT_EQ(rows[8], kRule);
  EXPECT_EQ(rows[9], "                                                    7.500");
  EXPECT_DOUBLE_EQ(run.nFoTetelMenny, 7.5);
}

// The merge of the lot-number installation: lines of one article and field 13 print once with
// their summed quantity at the first one's place; a sum that cancels prints nothing; cartons
// come from the printed record's own quantity.
TEST_F(VlItemLines, MergedLines) {
  move(1, "A", 5, 100, {{"FROGZKOD", Value(1)}});
  move(1, "B", 2, 10, {{"FROGZKOD", Value(1)}});
  move(1, "A", 3, 100, {{"FROGZKOD", Value(1)}});
  move(1, "A", 7, 100, {{"FROGZKOD", Value(2)}});
  move(1, "B", -2, 10, {{"FROGZKOD", Value(1)}});
  stock::VoucherRun run = runFor(1);
  settle(run);
  forgOn(1);
  stock::voucherMerge(run);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 1u);
  ASSERT_EQ(run.aTetel.size(), 5u);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_EQ(rows.size(), 5u) << none(rows);
  EXPECT_EQ(rows[0], "     1  Alma");
  EXPECT_EQ(rows[1].substr(49, 8), "       8");
  EXPECT_EQ(rows[2], "     2  Alma");
  EXPECT_EQ(rows[3].substr(49, 8), "       7");
  EXPECT_EQ(run.nSor, 2);
  EXPECT_DOUBLE_EQ(run.nMennyOssz, 15);
  EXPECT_DOUBLE_EQ(run.nKartonOssz, 3.1);  // 5/4 → 1.3 and 7/4 → 1.8
}

}  // namespace
}  // namespace vab::testing
