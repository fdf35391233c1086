// The supplier order letter in characters: the whole letter on the default printer against a
// byte fixture, the same letter on a named device without the letter's codes, what each kind of
// "PRRENDAJ.TXT" gives (and that the redirection ends with the letter), the German letter, the
// rows left out when their values are empty, the address lines, the place, the print position
// file, the new pages after the table and in the remark with their numbers running on (graphic
// too), and the order that is not there.
#include <gtest/gtest.h>


#include "platform/rt/utf8.h"
#include "sales/helpers/position_file_stand_in.h"
#include "sales/order_print/letter_output.h"
#include "stext_fixture.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class SupplierLetterText : public StextPrintTest {
 protected:
  void partnerAddress(const char* address) {
    const Value desc = rt::publics::get("partner");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(7)));
    ASSERT_TRUE(w->rlock());
    w->fieldPut("PCIM", Value(address));
    w->commit();
    w->unlockAll();
    DB_IO(desc, DBIO_CLOSE);
  }
  void remark(double number, const std::string& text) {
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(number)}, {"SSZALLKOD", Value(7)},
                                 {"SMEGJ", Value(text)}});
    table::workAreas().closeAll();
  }
  // The plain lines of the letter of `number` on the named file.
  std::vector<std::string> letterLines(double number, bool hungarian = true) { return lines(plain(characters(number, hungarian))); }
};

const std::string kEsc = "\x1b";

// No "PRRENDAJ.TXT": the default printer, ten per inch first, the title underlined, the name and
// the number bold; the whole letter byte for byte.
TEST_F(SupplierLetterText, DefaultPrinterEqualsTheFixture) {
  const std::string bytes = characters(123, true, nullptr);
  EXPECT_EQ(bytes.rfind(kEsc + "P", 0), 0u);
  EXPECT_TRUE(has(bytes, kEsc + "-\x01" + "Rendel\x82s" + kEsc + "-" + std::string(1, '\0'))) << "underlined title";
  EXPECT_TRUE(has(bytes, kEsc + "ESz\xa0ll\xa1t\xa2 Kft. (   7)" + kEsc + "F")) << "bold supplier";
  EXPECT_TRUE(has(bytes, kEsc + "EL       123" + kEsc + "F")) << "bold number";
  EXPECT_TRUE(boxes.empty());
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/sales/order_print/stext/fixtures/slevelp_123.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << bytes;
  EXPECT_EQ(bytes, fileBytes(fixture)) << "fixture " << fixture;
}

// A named device: the spaced title and none of the letter's codes (the letterhead's bold firm
// name is the letterhead's own).
TEST_F(SupplierLetterText, NamedDeviceGetsTheSpacedTitleWithoutCodes) {
  const std::string bytes = characters(123);
  EXPECT_NE(bytes.rfind(kEsc + "P", 0), 0u);
  for (const std::string& code : {kEsc + "P", kEsc + "-", kEsc + "EL", kEsc + "ESz"}) EXPECT_FALSE(has(bytes, code)) << code.substr(1);
  const std::vector<std::string> ls = lines(plain(bytes));
  EXPECT_EQ(columnOf(ls, "R e n d e l é s"), 2 + 29);
  EXPECT_EQ(lineWith(ls, "Szállító Kft."), "            Szállító Kft. (   7)");
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
}

// What each kind of file gives the supplier letter; the redirection ends with the letter.
TEST_F(SupplierLetterText, PrrendajCases) {
  marker("x", "keep");
  struct Case {
    const char* what;
    const char* text;
    const char* file;  // where the letter is found: "out.prn" or the default printer's "lpt1"
    const char* starts;
    bool spaced, message;
  } cases[] = {
      {"control text only", ",Chr(27)+\"@\"", "lpt1", "\x1b@", true, false},
      {"file and control", "out.prn,Chr(27)+\"@\"", "out.prn", "\x1b@", true, false},
      {"a control text that erases", "out.prn,FERASE('x')", "out.prn", "\r\n", true, true},
      {"number lines of the position key", "3\r\n4", "lpt1", "\x1bP", false, false},
      {"a parent folder", "../x", "lpt1", "\r\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    fs::remove(data_ / "out.prn");
    fs::remove(dir_ / "lpt1.prn");
    marker("PRRENDAJ.TXT", c.text);
    letter(123);
    const std::string bytes = fileBytes(std::string(c.file) == "lpt1" ? dir_ / "lpt1.prn" : data_ / "out.prn");
    EXPECT_EQ(bytes.rfind(c.starts, 0), 0u) << plain(bytes.substr(0, 8));
    EXPECT_EQ(has(plain(bytes), "R e n d e l é s"), c.spaced);
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_TRUE(has(boxes[0], "PRRENDAJ.TXT")) << boxes[0];
    }
    EXPECT_EQ(fileBytes(data_ / "x"), "keep");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_EQ(print::PrinterDevice::printFile(), "");
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
}

TEST_F(SupplierLetterText, GermanLetter) {
  const std::vector<std::string> ls = letterLines(123, false);
  struct Case {
    const char* text;
    int column;
  } cases[] = {{"Bestellung", 2 + 31}, {"Firma :", 2}, {"Sachbearb. :", 2}, {"Bestellnummer : L       123", 38},
               {"Bestell Datum : 2025.03.05", 38}, {"Unser Sachbearb. : Kovács Anna", 38}, {"Tel/Fax: 1-222", 38},
               {"Parität : Győr", 38}, {"Pos.Artikel Nr.", 2}, {"Budapest,10. März 2025.", 2}};
  for (const Case& c : cases) EXPECT_EQ(columnOf(ls, c.text), c.column) << c.text;
  EXPECT_TRUE(lineWith(ls, "Csavar").ends_with("Stück"));
  EXPECT_TRUE(lineWith(ls, "Anya").ends_with("KG")) << "no German name: the unit as stored";
  EXPECT_EQ(lineWith(ls, "Rendel"), "");
}

// Without order date, parity and remark their rows are not printed.
TEST_F(SupplierLetterText, EmptyValuesLeaveTheirRowsOut) {
  const std::vector<std::string> full = letterLines(123), bare = letterLines(124);
  for (const char* part : {"Rendelésünk kelte", "Paritás", "Kérjük"}) {
    EXPECT_NE(lineWith(full, part), "") << part;
    EXPECT_EQ(lineWith(bare, part), "") << part;
  }
  EXPECT_NE(lineWith(bare, "Rendelésünk száma : L       124"), "");
  EXPECT_NE(lineWith(bare, "Alátét"), "");
}

// The supplier's address: three lines under the name, "|" breaking them, 25 characters each.
TEST_F(SupplierLetterText, AddressLines) {
  struct Case {
    const char* address;
    std::vector<std::string> rows;
  } cases[] = {
      {"Győr|Fő u. 1", {"Győr", "Fő u. 1", ""}},
      {"Hosszú Nevű Település Kisfalu|Fő u. 1", {"Hosszú Nevű Település", "Kisfalu", "Fő u. 1"}},
      {"Egy|Kettő|Három|Négy", {"Egy", "Kettő", "Három"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    partnerAddress(c.address);
    const std::vector<std::string> ls = letterLines(123);
    size_t i = 0;
    while (i < ls.size() && !has(ls[i], "Szállító Kft.")) ++i;
    ASSERT_LT(i + 4, ls.size());
    for (size_t k = 0; k < 3; ++k) {
      const std::string want = c.rows[k].empty() ? std::string() : std::string(15, ' ') + c.rows[k];
      EXPECT_EQ(ls[i + 1 + k], want) << k;
    }
    EXPECT_EQ(ls[i + 4], "  Ügyintéző :");
    EXPECT_FALSE(has(plain(characters(123)), "Négy"));
  }
  // The phone line only with the marker file.
  EXPECT_EQ(lineWith(letterLines(123), "96-222"), "");
  marker("VEVTELSZ.TXT", "");
  EXPECT_EQ(columnOf(letterLines(123), "96-222"), 15);
}

// The place is the town of site 1, cut before the first blank or a comma before it, joined to
// the date by a comma.
TEST_F(SupplierLetterText, PlaceOfTheLetter) {
  struct Case {
    const char* address;
    const char* line;
  } cases[] = {{"1111 Budapest, Fő u. 9", "  Budapest,      2025. március 10."},
               {"1111 Kisfalu,Fő utca 2.", "  Kisfalu,      2025. március 10."},
               {"1111 Kisfalu,Fő", "  Kisfalu,Fő,      2025. március 10."}};
  for (const Case& c : cases) {
    site(Row{{"TPCIM", Value(c.address)}});
    EXPECT_EQ(lineWith(letterLines(123), "március 10."), c.line) << c.address;
  }
}

// Without a print position file the letter starts at row 3 and column 2; "PRSRENDV.TXT" (found
// along the path list) moves the whole letter, a line that is not a number keeps its default.
TEST_F(SupplierLetterText, PrintPositions) {
  standInPositionFileReader();  // the correspondence module's reader
  struct Case {
    const char* file;  // nullptr: no position file
    size_t headRow;
    int left;
  } cases[] = {{nullptr, 4, 2}, {"5\r\n8", 6, 8}, {"0\r\n5", 1, 5}, {"x\r\n7\r\n", 4, 7}, {"4\r\nbal", 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    fs::remove(data_ / "PRSRENDV.TXT");
    if (c.file) marker("PRSRENDV.TXT", c.file);
    const std::vector<std::string> ls = letterLines(123);
    size_t head = 0;
    while (head < ls.size() && !has(ls[head], "Demo Kft.")) ++head;
    EXPECT_EQ(head, c.headRow);
    EXPECT_EQ(columnOf(ls, "Szállító :"), c.left);
    EXPECT_EQ(columnOf(ls, "Demo Kft."), c.left + 37);
    EXPECT_EQ(columnOf(ls, "Tét.Cikkszám"), c.left);
  }
}

// A remark running past row 60 goes on under the letterhead of page 2, and of page 3 after
// that: the page number runs on.
TEST_F(SupplierLetterText, RemarkPastRow60StartsTheNextPages) {
  std::string text;
  for (int i = 1; i <= 90; ++i) text += "Megjegyzés sor " + std::to_string(i) + "\r\n";
  remark(125, text);
  items(125, {{"A1", 1, 1}});
  const std::vector<std::string> ls = letterLines(125);
  std::vector<std::string> marks;
  for (size_t i = 0; i < ls.size(); ++i)
    if (has(ls[i], ".lap")) {
      marks.push_back(ls[i]);
      EXPECT_EQ(ls.at(i - 1), "\f") << "a page mark begins a sheet";
    }
  EXPECT_EQ(marks, (std::vector<std::string>{std::string(2 + 66, ' ') + "  2.lap", std::string(2 + 66, ' ') + "  3.lap"}));
  // Each sheet has its letterhead, and no line of the remark is lost.
  EXPECT_EQ(std::count_if(ls.begin(), ls.end(), [](const std::string& l) { return has(l, "Demo Kft."); }), 3);
  EXPECT_NE(lineWith(ls, "Megjegyzés sor 90"), "");
  for (size_t i = 0; i < ls.size(); ++i)
    if (has(ls[i], "Megjegyzés sor 1")) {
      EXPECT_LE(i, 62u);
      break;
    }
}

// A table ending past row 55 puts place, date and closing text on a new page, numbered 2.
TEST_F(SupplierLetterText, TableEndingLowStartsANewPage) {
  remark(126, "");
  std::vector<Item> many(27, Item{"A1", 1, 1});
  items(126, many);
  const std::vector<std::string> ls = letterLines(126);
  size_t rule = 0, mark = 0, place = 0;
  for (size_t i = 0; i < ls.size(); ++i) {
    if (has(ls[i], "──────")) rule = i;
    if (has(ls[i], "  2.lap")) mark = i;
    if (has(ls[i], "március 10.")) place = i;
  }
  ASSERT_GT(rule, 55u) << "the table ends low enough";
  ASSERT_LE(rule, 60u) << "and before its own page break";
  EXPECT_GT(mark, rule);
  EXPECT_GT(place, mark);
}

// In graphic printing the new pages of the remark are pages of the job.
TEST_F(SupplierLetterText, GraphicRemarkPagesAreNewPages) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "Sor " + std::to_string(i) + "\r\n";
  remark(125, text);
  items(125, {{"A1", 1, 1}});
  fs::remove(data_ / "PRRENDAJ.TXT");
  const std::string pdf = letterPdfText([this](std::string name, rt::NativeFn fn) { stand(std::move(name), std::move(fn)); },
                                        (dir_ / "letter.pdf").string(), [this] { letter(125); });
  EXPECT_TRUE(has(pdf, "Rendelés")) << pdf;
  EXPECT_TRUE(has(pdf, "2.lap")) << pdf;
  EXPECT_TRUE(has(pdf, "Sor 60"));
  EXPECT_GE(std::count(pdf.begin(), pdf.end(), '\f'), 2) << "two pages at least";
}

TEST_F(SupplierLetterText, AnOrderThatIsNotThere) {
  appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(127)}, {"SSZALLKOD", Value(7)}}, true);
  table::workAreas().closeAll();
  for (double n : {999.0, 127.0}) {
    SCOPED_TRACE(n);
    boxes.clear();
    ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(2);
    const int area = table::workAreas().current();
    EXPECT_EQ(characters(n), "");
    EXPECT_EQ(boxes, std::vector<std::string>{"|Nincs ilyen rendelésszám !"});
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(w->recNo(), 2u);
    EXPECT_EQ(print::PrinterDevice::printFile(), "");
  }
}

// Called by name with the header table current, as a public entry.
TEST_F(SupplierLetterText, ByName) {
  marker("PRRENDAJ.TXT", "out.prn");
  sales::order_print::useSupplierPrintTables(false);
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  rt::callFunction("SLEVELP", {Value(124), Value(true)});
  EXPECT_TRUE(has(plain(fileBytes(data_ / "out.prn")), "L       124"));
}

}  // namespace
}  // namespace vab::testing
