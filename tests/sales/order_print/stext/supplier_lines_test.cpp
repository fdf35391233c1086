// The item table of the character supplier letter: its rows and columns in each installation,
// long names condensed, units in German, the page break at 60 with its number and heading, the
// tables without printable rows or without items, and the heading on the graphic grid.
#include <gtest/gtest.h>

#include "../lhead/lhead_fixture.h"
#include "platform/rt/utf8.h"
#include "sales/order_print/supplier_lines_text.h"
#include "stext_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
namespace op = sales::order_print;

class SupplierLinesText : public StextPrintTest {
 protected:
  // SRNYOM of `number` onto a character file, from row `start`: the bytes and the page counter.
  std::string table(double number, bool hungarian = true, double start = 20) {
    rt::PrivateScope scope;
    scope.declare("K_ROW", Value(3));
    scope.declare("K_POS", Value(2));
    scope.declare("lPrinter", Value(true));
    op::useSupplierPrintTables(false);
    const fs::path out = dir_ / "items.prn";
    fs::remove(out);
    print::PrinterDevice::setPrintFile(out.string());
    R_SAY(start, 0, Value("top"));
    page = Value(0);
    op::SRNYOM(Value::number(number), Value(hungarian), page);
    print::PrinterDevice::close();
    return fileBytes(out);
  }
  std::vector<std::string> tableLines(double number, bool hungarian = true) { return lines(plain(table(number, hungarian))); }
  Value page;
};

TEST_F(SupplierLinesText, RowsOfTheStandardInstallation) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const std::vector<std::string> ls = tableLines(123);
  const std::string rule78 = [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "═";
    return s;
  }();
  ASSERT_GE(ls.size(), 29u);
  EXPECT_EQ(ls[22], "  " + rule78) << "two rows below the print row";
  EXPECT_EQ(ls[23], "  Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny.");
  EXPECT_EQ(ls[24], "  sz.                                                                      egys.");
  EXPECT_EQ(ls[25], "  " + rule78);
  // Quantity 0 gets neither a row nor a number; 5 prints as 5.00 ending at column 2 + 69.
  EXPECT_EQ(ls[26], "   1 A1             Csavar                                          5.00   DB");
  EXPECT_EQ(ls[27], "   2 A2             Anya                                            2.50   KG");
  EXPECT_EQ(columnOf(ls, "5.00") + 3, 2 + 69);
  EXPECT_EQ(columnOf(ls, "DB"), 2 + 73);
  EXPECT_EQ(rt::utf8Length(ls[28]), 80u);
  EXPECT_TRUE(ls[28].starts_with("  ─"));
  EXPECT_EQ(page.numberOr(0), 1);
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "PARTNER") << "the caller's work area back";
}

TEST_F(SupplierLinesText, InstallationsAndLanguages) {
  items(130, {{"A1", 5, 100, 12}});
  struct Case {
    const char* firm;
    bool hun;
    const char* heading;
    int price, qty, week;  // where each begins, from K_POS; -1 not printed
    const char* unit;
  } cases[] = {
      {"GU Kft.", true, "Tét.Cikkszám                 Termék megnevezése          Mennyiség  Hét Menny.", 49 + 4, 60 + 5, -1, "DB"},
      {"TEB Bt.", true, "Tét.Cikkszám                 Termék megnevezése          Mennyiség  Hét Menny.", -1, 69 - 4, 70, "DB"},
      {"Demo", true, "Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny.", -1, 70 - 4, -1, "DB"},
      {"gu kft.", false, "Pos.Artikel Nr.              Artikel Bezeichnung             Menge Woche Menge", 49 + 4, 60 + 5, -1,
       "Stück"},
      {"Demo", false, "Pos.Artikel Nr.           Artikel Bezeichnung          Preis/M.E.  Menge Menge", -1, 70 - 4, -1, "Stück"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + (c.hun ? " hu" : " de"));
    rt::publics::set("FelhNev", Value(c.firm));
    const std::vector<std::string> ls = tableLines(130, c.hun);
    ASSERT_GE(ls.size(), 27u);
    EXPECT_EQ(ls[23], std::string("  ") + c.heading);
    EXPECT_EQ(ls[24], c.hun ? "  sz.                                                                      egys."
                            : "  Nr.                                                                      Einh.");
    const std::vector<std::string> row{ls[26]};
    EXPECT_EQ(columnOf(row, "100.00"), c.price < 0 ? -1 : 2 + c.price) << ls[26];
    EXPECT_EQ(columnOf(row, "5.00"), 2 + c.qty) << ls[26];
    EXPECT_EQ(columnOf(row, " 12 ") + 1, c.week < 0 ? 0 : 2 + c.week) << ls[26];
    EXPECT_EQ(columnOf(row, c.unit), 2 + 73) << ls[26];
    EXPECT_TRUE(ls[26].starts_with("   1 A1             Csavar ")) << ls[26];
  }
}

// Names over 41 characters go out condensed, then a carriage return; the look-up is stood in,
// since the article table's names are shorter than that.
TEST_F(SupplierLinesText, LongNamesCondensed) {
  const rt::NativeFn real = rt::findFunction("KODKIF")->fn;
  const std::string n41(41, 'a'), n42(42, 'b');
  stand("KODKIF", [real, n41, n42](rt::Args a) {
    const std::string code(rt::alltrim(a[2].stringOr("")));
    if (code != "L41" && code != "L42") return real(a);
    return Value(a[3].numberOr(0) == 2 ? (code == "L41" ? n41 : n42) : std::string("DB "));
  });
  items(131, {{"L41", 1, 1}, {"L42", 2, 1}});
  const std::string bytes = table(131);
  const std::string on = "\x1b\x0f", off = "\x12";
  EXPECT_TRUE(has(bytes, " " + n41 + " ")) << "normal pitch";
  EXPECT_FALSE(has(bytes, on + n41));
  EXPECT_TRUE(has(bytes, on + n42 + off + "\r")) << "condensed, then back to the margin";
  // Back at the margin the quantity and the unit are placed from column 0 again.
  const size_t cr = bytes.find(off + "\r") + 2;
  const std::string rest = bytes.substr(cr, bytes.find('\r', cr) - cr);
  EXPECT_EQ(rest, std::string(2 + 66, ' ') + "2.00   DB");
}

// With SMSor_Lap empty the table breaks before an item once the print row has reached 60: the
// sheet is fed, the page number stands on row 0 at the right, the heading from K_ROW + 2, and
// the items number on; ".lap" on a German letter too.
TEST_F(SupplierLinesText, PageBreakAt60) {
  std::vector<Item> many(45, Item{"A1", 1, 1});
  items(132, many);
  for (bool hun : {true, false}) {
    SCOPED_TRACE(hun);
    const std::vector<std::string> ls = tableLines(132, hun);
    const auto ff = std::find(ls.begin(), ls.end(), "\f");
    ASSERT_NE(ff, ls.end());
    const size_t lastOnPage1 = static_cast<size_t>(ff - ls.begin()) - 1;
    EXPECT_EQ(lastOnPage1, 60u);
    EXPECT_EQ(ls[lastOnPage1].substr(0, 4), "  35") << "items from row 26 to 60";
    const std::vector<std::string> page2(ff + 1, ls.end());
    ASSERT_GE(page2.size(), 11u);
    EXPECT_EQ(page2[0], std::string(2 + 66, ' ') + "  2.lap");
    EXPECT_TRUE(page2[5].starts_with("  ═")) << "heading from K_ROW + 2";
    EXPECT_TRUE(page2[6].starts_with(hun ? "  Tét." : "  Pos."));
    EXPECT_EQ(page2[9].substr(0, 4), "  36");
    EXPECT_EQ(page.numberOr(0), 2);
  }
}

TEST_F(SupplierLinesText, NoPrintableRowsOrNoItems) {
  items(133, {{"A1", 0, 1}, {"A2", 0, 1}});
  const std::vector<std::string> zero = tableLines(133);
  ASSERT_EQ(zero.size(), 27u) << "heading and closing rule only";
  EXPECT_TRUE(zero[26].starts_with("  ─"));
  EXPECT_TRUE(boxes.empty());

  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int area = table::workAreas().current();
  const std::string none = plain(table(999));
  EXPECT_EQ(none.find("Tét."), std::string::npos);
  EXPECT_EQ(none.find("─"), std::string::npos);
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás rendelés !|A rendeléstételek nem találhatók !"});
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(page.numberOr(0), 0);
}

TEST_F(SupplierLinesText, UnitsAndUnknownArticles) {
  items(134, {{"A1", 1, 1}, {"A2", 1, 1}, {"A3", 1, 1}, {"ZZ", 1, 1}});
  struct Case {
    bool hun;
    std::vector<std::string> ends;
  } cases[] = {{true, {"Csavar|DB", "Anya|KG", "Alátét|XX", "Hibás kód !|Hibás kód !"}},
               {false, {"Csavar|Stück", "Anya|KG", "Alátét|Hibás kód !", "Hibás kód !|Hibás kód !"}}};
  for (const Case& c : cases) {
    const std::vector<std::string> ls = tableLines(134, c.hun);
    for (size_t i = 0; i < c.ends.size(); ++i) {
      const std::string& row = ls.at(26 + i);
      const std::string name = c.ends[i].substr(0, c.ends[i].find('|')), unit = c.ends[i].substr(c.ends[i].find('|') + 1);
      EXPECT_TRUE(std::string(rt::utf8Mid(row, 2 + 18)).starts_with(name + " ")) << row;
      EXPECT_EQ(rt::utf8Mid(row, 2 + 73), unit) << row;
    }
  }
}

TEST_F(SupplierLinesText, ByNameWithThePageByReference) {
  rt::PrivateScope scope;
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(2));
  op::useSupplierPrintTables(false);
  print::PrinterDevice::setPrintFile((dir_ / "n.prn").string());
  std::vector<Value> args{Value(123), Value(true), Value(3)};
  rt::callFunction("SRNYOM", rt::Args(std::span<Value>(args)));
  print::PrinterDevice::close();
  EXPECT_EQ(args[2].numberOr(0), 4) << "the caller's page 3 went on to page 4";
  EXPECT_TRUE(has(plain(fileBytes(dir_ / "n.prn")), "  4.lap"));
}

// The heading on the graphic grid: rules and rows below the print row on the first page, the
// page number on row 0 and a new page after it.
class SupplierHeadingGrid : public LetterPrintGridTest {};

TEST_F(SupplierHeadingGrid, FirstAndLaterPage) {
  set("K_ROW", Value(3));
  set("K_POS", Value(2));
  auto pdf = job();
  RPAGEINIT(Value(1));
  R_SAY(10, 0, Value("x"));
  Value page(0);
  op::STETFEJLEC(Value(true), page);
  EXPECT_EQ(pdf->newPages, 0);
  EXPECT_EQ(pdf->at(12, 2), "Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny.");
  EXPECT_EQ(pdf->at(13, 2), "sz.                                                                      egys.");
  EXPECT_EQ(R_P_ROW().numberOr(0), 14);
  EXPECT_EQ(pdf->lines.size(), 4u) << "two double rules";
  op::STETFEJLEC(Value(false), page);
  EXPECT_EQ(page.numberOr(0), 2);
  EXPECT_EQ(pdf->newPages, 1);
  EXPECT_TRUE(pdf->has({0, 68, "  2.lap", false}));
  EXPECT_EQ(pdf->at(2, 2), "Pos.Artikel Nr.           Artikel Bezeichnung          Preis/M.E.  Menge Menge");
  EXPECT_EQ(R_P_ROW().numberOr(0), 4);
}

}  // namespace
}  // namespace vab::testing
