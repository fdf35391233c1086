// The item rows of the supplier letter: running numbers over the printed items, the foreign
// supplier's VAT, the article code and classification number that switch to condensed print,
// the note that counts as at most 20 rows, the discount row, compressed rows and the FOFADO row.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "sletter_fixture.h"

namespace vab::testing {
namespace {

class SupplierLetterItems : public SletterTest {};

// The column of `text` on its printed line; a carriage return starts the count again (the
// printer goes back to a column left of where it stands).
size_t columnOf(const std::string& line, const std::string& text) {
  const size_t at = line.find(text);
  if (at == std::string::npos) return at;
  const size_t cr = line.rfind('\r', at);
  return cr == std::string::npos ? at : at - cr - 1;
}

// Condensed print is on where `text` stands in the printer's bytes: the last condensed-on code
// before it comes after the last condensed-off code. (A code sent before a row change goes out
// at the end of the row before; the printer keeps the mode.)
bool condensedAt(const std::string& raw, const std::string& text) {
  const size_t at = raw.find(text);
  if (at == std::string::npos) return false;
  const size_t on = raw.rfind(PR_V(3), at), off = raw.rfind(PR_V(4), at);
  return on != std::string::npos && (off == std::string::npos || on > off);
}


TEST_F(SupplierLetterItems, RunningNumbersAndTheForeignSuppliersVat) {
  item({12, 1, "A27", 1, 10});
  item({12, 2, "A27", 0, 999});                     // quantity 0: no rows, no number
  item({12, 3, "A5", 1, 777, 0, 0, "", true});      // deleted
  item({12, 4, "A5", 2, 20});
  const std::vector<std::string> lines = sletterLines(charText(12));
  const std::string first = sletterLine(lines, "Csavar"), second = sletterLine(lines, "Könyv");
  EXPECT_EQ(first.find(" 1 Csavar"), 4u) << first;
  EXPECT_EQ(second.find(" 2 Könyv"), 4u) << second;
  EXPECT_EQ(sletterLine(lines, "777"), "");
  EXPECT_EQ(sletterLine(lines, "999"), "");
  for (const char* code : {"A27 ", "A5 "}) {
    const std::string row = sletterLine(lines, code);
    EXPECT_EQ(row.substr(4 + 60, 2), " 0") << row;
    EXPECT_EQ(row.substr(4 + 63, 12), "           0") << row;
  }
}

// The code width is 15 less the item number's width and one: a code that fills it prints in
// normal size, one more character condensed; a classification number over 6 characters is
// condensed at column 16 (14 in the BUSUT installation).
TEST_F(SupplierLetterItems, LongCodesAndClassificationNumbersAreCondensed) {
  item({13, 1, "CODE12345678", 1, 10});
  item({13, 2, "CODE123456789", 1, 10});
  item({13, 3, "S7", 1, 10});
  ASSERT_FALSE(PR_V(3).empty());
  struct Case {
    bool busut;
    size_t classCol;
  } cases[] = {{false, 16}, {true, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busut ? "BUSUT" : "plain");
    NamedStandIn busut("BUSUT", [&c](rt::Args) { return Value(c.busut); });
    const std::string raw = rt::cp852ToUtf8(characters(13));
    EXPECT_FALSE(condensedAt(raw, "CODE12345678 ")) << raw;
    EXPECT_TRUE(condensedAt(raw, "CODE123456789")) << raw;
    EXPECT_FALSE(condensedAt(raw, "123456 "));
    EXPECT_TRUE(condensedAt(raw, "1234567" + PR_V(4))) << raw;
    EXPECT_TRUE(condensedAt(raw, "7654321")) << raw;
    const std::vector<std::string> lines = sletterLines(plain(raw));
    const std::string twelve = sletterLine(lines, "CODE12345678 "), thirteen = sletterLine(lines, "CODE123456789");
    EXPECT_EQ(twelve.find("CODE12345678"), 4u + 3) << twelve;
    EXPECT_EQ(twelve.find("123456 "), 4u + 16) << twelve;
    if (!c.busut) {
      EXPECT_EQ(thirteen.substr(4 + 16, 7), "1234567") << thirteen;
    }
    const std::string seven = sletterLine(lines, "7654321");
    EXPECT_EQ(columnOf(seven, "7654321"), 4u + c.classCol) << seven;
  }
}

// A note of 25 lines counts as 20 in the page check before the item and prints every
// non-empty line, with a page change when the page is full.
TEST_F(SupplierLetterItems, ALongNoteCountsAsTwentyRows) {
  std::string note;
  for (int i = 1; i <= 25; ++i) note += (i == 3 ? std::string() : "Megj " + std::to_string(i)) + "\r\n";
  item({13, 1, "A27", 1, 10, 0, 0, note});
  struct Case {
    double headRow;  // the row the page header ends on
    bool breakFirst;
  } cases[] = {{34, false}, {37, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headRow);
    headRow = c.headRow;
    heads.clear();
    const std::string t = charText(13);
    ASSERT_EQ(heads.size(), 2u) << t;
    const size_t change = t.find("HEAD p2"), itemAt = t.find(" 1 Csavar");
    EXPECT_EQ(itemAt > change, c.breakFirst) << t;
    int printed = 0;
    for (const std::string& l : sletterLines(t))
      for (int i = 1; i <= 25; ++i) printed += l.ends_with("    Megj " + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(printed, 24);
    if (!c.breakFirst) {
      EXPECT_LT(t.find("Megj 20\r"), change);
      EXPECT_GT(t.find("Megj 25\r"), change);
    }
  }
}

// A discount above 0 gets its row with the list price, and the amounts move one row down;
// none for 0 or a surcharge.
TEST_F(SupplierLetterItems, ADiscountRowOnlyForADiscount) {
  item({13, 1, "A27", 1, 1000, 10});
  item({13, 2, "A5", 1, 400, 0});
  item({13, 3, "B5", 1, 300, -5});
  const std::vector<std::string> lines = sletterLines(charText(13));
  const std::string disc = sletterLine(lines, "Áreng.:");
  EXPECT_TRUE(sletterHas(disc, "A27")) << disc;
  EXPECT_TRUE(sletterHas(disc, "Áreng.: 10.0%")) << disc;
  auto at = std::find(lines.begin(), lines.end(), disc);
  ASSERT_NE(at + 1, lines.end());
  EXPECT_TRUE(sletterHas(*(at + 1), "1000,00")) << *(at + 1);  // the amounts, a row lower
  int rows = 0;
  for (const std::string& l : lines) rows += sletterHas(l, "Áreng.") ? 1 : 0;
  EXPECT_EQ(rows, 1);
}

// Compressed rows: the numbers stand on the description's row, or on the row below it when
// the item has deliveries.
TEST_F(SupplierLetterItems, CompressedRowsMoveTheNumbersForADeliveredItem) {
  struct On {
    std::function<bool()> before = purchase::supplier_orders::setSupplierRowsCompressed([] { return true; });
    ~On() { purchase::supplier_orders::setSupplierRowsCompressed(before); }
  } on;
  item({13, 1, "A27", 2, 10, 0, 0});
  item({13, 2, "A5", 2, 10, 0, 1});
  const std::vector<std::string> lines = sletterLines(charText(13));
  const std::string first = sletterLine(lines, "Csavar (A27:7318)");
  EXPECT_EQ(first.find("DB  "), 4u + 56) << first;
  const std::string second = sletterLine(lines, "Könyv (A5:4901)");
  EXPECT_FALSE(sletterHas(second, "DB")) << second;
  auto at = std::find(lines.begin(), lines.end(), second);
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(at[1].find("DB  "), 4u + 56) << at[1];
}

// The FOFADO row: code, name, quantity, unit, price and the discount as a whole number.
TEST_F(SupplierLetterItems, TheFofadoRow) {
  rt::publics::set("FelhNev", Value("FOFA Kft."));
  answers = {"N"};
  item({13, 1, "A27", 2, 1000, 10});
  const std::vector<std::string> lines = sletterLines(charText(13));
  const std::string row = sletterLine(lines, "Csavar");
  EXPECT_EQ(row.find(" 1"), 4u) << row;
  EXPECT_EQ(row.find("A27"), 4u + 4) << row;
  EXPECT_EQ(row.find("Csavar"), 4u + 21) << row;
  EXPECT_EQ(row.substr(4 + 56, 9), "        2") << row;  // "2.00" less ".00", three blanks before
  EXPECT_EQ(row.find("DB"), 4u + 66) << row;
  EXPECT_EQ(row.substr(4 + 72, 10), "      1000") << row;
  EXPECT_EQ(row.substr(4 + 84), " 10") << row;
  EXPECT_EQ(boxes, std::vector<std::string>{"A megelőző, nem teljesített rendeléseket is nyomtatja ?"});
}

}  // namespace
}  // namespace vab::testing
