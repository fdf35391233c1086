// An invoice printed as the clerk meets it, over a data directory made by `vab --create-data`,
// on 14 March 2025: the seller "Demo Kft." with the tax number 12345678-2-42, the payer
// "Árvíztűrő Kft." (partner 5: 1 and 190 are the cash customers) with 87654321-2-13, and a delivery note kept among the invoices (status 1)
// of 3 × 111 at 27 % and 1 × 200 at 5 %. From the menus the real functions run in function
// threads of the program: the list of the notes awaiting invoicing and its form, the print
// question, the print type choice, the layout-1 print into a PDF file under PDFDIR (or to a
// text printer), the invoice list and the quantity credit. The print command of the finished
// PDF is noted instead of run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::has;
using testing::tool;
using testing::allTexts;
using testing::choosePrintType;
using testing::closeAfterPrint;
using testing::entryOf;
using testing::focusOn;
using testing::onTop;
using testing::runVab;
using testing::top;
using testing::type;

constexpr const char* kNumber = "2025100001";

class InvoicePrintAcceptance : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-invprint"));
    testing::seedFields("agtor", {{{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}},
                                  {{"ASZAM", Value("A5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("db")}, {"AAFA", Value(" 5")}}});
    // The note's lines went out of warehouse 1 when it was recorded.
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A27")}, {"RNYITOKM", Value::number(10, 3)}, {"RCSOKKM", Value::number(3, 3)}},
                                   {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A5")}, {"RNYITOKM", Value::number(10, 3)}, {"RCSOKKM", Value::number(1, 3)}}});
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(kNumber)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                     {"VEVOKOD", Value(5)}, {"FIZETOKOD", Value(5)}, {"LKESZ", Value(1)}, {"KTELEPKOD", Value(1)},
                                     {"SZLAPLD", Value(0)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value(kNumber)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")}, {"STRAKTAR", Value(1)},
                                     {"ELMENNY", Value::number(3, 2)}, {"ELEGYSAR", Value::number(111, 2)}, {"SZTAFA", Value("27")}},
                                    {{"SZAMLSZM", Value(kNumber)}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("A5")}, {"CFAJTA", Value("1")}, {"STRAKTAR", Value(1)},
                                     {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(200, 2)}, {"SZTAFA", Value(" 5")}}});
    open();
  }

  // The seeded delivery note made an invoice as its completion leaves it, with these fields.
  void invoiced(const testing::FieldValues& fields) {
    const Value desc = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
    w->fieldPut("LKESZ", Value(2));
    w->fieldPut("FIZETMOD", Value("KP"));
    w->fieldPut("SZOSSZEG", Value::number(633, 2));
    for (const auto& [name, v] : fields) w->fieldPut(name, v);
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    table::workAreas().closeAll();
  }

  FunctionThreadRef printFromList(std::shared_ptr<gui::Window>& list) { return testing::printFromList(desk_, kNumber, list); }

  std::string pdfFile() const { return (dir_ / "PDFDIR" / (std::string("S") + kNumber + ".pdf")).string(); }
  std::string pdfText() const { return tool("pdftotext", {"-layout", QString::fromStdString(pdfFile()), "-"}); }
  std::vector<std::string> header() { return testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,FIZETMOD,SZOSSZEG,LKESZ,SZLAPLD"); }

  // The delivery note made an invoice from "Számlázatlan szállítók": "KP", saved, the print
  // question answered yes; the thread, left at the print type box.
  FunctionThreadRef invoiceTheNote(std::shared_ptr<gui::Window>& form) {
    FunctionThreadRef t = desk_.fromMenu("Számlázatlan szállítók");
    if (!t) return t;
    auto list = top(t, "Számlázatlan szállítók listája");
    if (!list) {
      ADD_FAILURE() << "no list: " << onTop(t);
      return t;
    }
    auto grid = testing::gridOf(*list);
    if (!grid) return t;
    gui::Browse& b = grid->browse();
    EXPECT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; }));
    EXPECT_EQ(std::string(rt::alltrim(b.cellText(1, 1))), kNumber);
    gui::test::sendKey(grid, key::Enter);
    form = top(t, "Számla kiállítás", list);
    if (!form) {
      ADD_FAILURE() << "no form: " << onTop(t);
      return t;
    }
    // The payment mode; the invoice date is today and the due date the same day for cash.
    if (!type(t, *form, 10, "KP") || !type(t, *form, 3, "20250314") || !type(t, *form, 4, "20250314")) return t;
    if (!focusOn(t, *form, 9)) return t;
    gui::test::sendKey(entryOf(*form, 9), key::PgDn);
    auto box = top(t, "", form);
    if (!box) {
      ADD_FAILURE() << "no print question: " << onTop(t);
      return t;
    }
    EXPECT_TRUE(has(allTexts(*box), "nyomtatás indítható")) << allTexts(*box);
    EXPECT_TRUE(gui::test::answer(*t, "I"));
    return t;
  }

};

TEST_F(InvoicePrintAcceptance, ADeliveryNoteInvoicedTestPrintedThenPrintedOfficiallyIntoAPdfAndAgainAsTheSecondCopy) {
  // Invoiced and test printed: "PRÓBA SZÁMLA", nothing counted.
  std::shared_ptr<gui::Window> form;
  FunctionThreadRef t = invoiceTheNote(form);
  ASSERT_TRUE(t && form);
  std::string choice;
  ASSERT_TRUE(choosePrintType(t, form, "P", &choice));
  EXPECT_TRUE(has(choice, "Próba számla") && has(choice, "Hivatalos számla")) << choice;
  closeAfterPrint(t, "Számlázatlan szállítók listája");
  EXPECT_EQ(header(), std::vector<std::string>{std::string(kNumber) + "|KP|633.0|2|0"});
  ASSERT_TRUE(fs::is_regular_file(pdfFile()));
  EXPECT_TRUE(has(pdfText(), "PRÓBA SZÁMLA")) << pdfText();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"lp", "--", pdfFile()}));

  // Printed again from the invoice list, officially: the PDF holds the whole invoice.
  std::shared_ptr<gui::Window> list;
  t = printFromList(list);
  ASSERT_TRUE(t && list);
  const std::string listTitle = list->title();
  ASSERT_TRUE(choosePrintType(t, list, "H"));
  closeAfterPrint(t, listTitle);
  EXPECT_EQ(header(), std::vector<std::string>{std::string(kNumber) + "|KP|633.0|2|1"});
  ASSERT_EQ(started.size(), 2u);
  const std::string text = pdfText();
  for (const char* part : {"Demo Kft.", "12345678-2-42", "Árvíztűrő Kft.", "87654321-2-13", kNumber, "2025.03.10", "2025.03.14",
                           "Csavar", "Könyv", " 5 % adóalap :", "ÁFA     27 % :", "533.00", "633.00", "Fizetendő :", "635.00", "azaz Hatszázharminchárom Forint",
                           "1. példány", "A számla 2 példányban, számítógépes programmal készült."})
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  EXPECT_FALSE(has(text, "PRÓBA SZÁMLA"));
  // The faces embedded: the regular and the bold of the fixed-width face.
  const std::string fonts = tool("pdffonts", {QString::fromStdString(pdfFile())});
  EXPECT_TRUE(has(fonts, "LiberationMono")) << fonts;
  EXPECT_TRUE(has(fonts, "LiberationMono-Bold")) << fonts;
  for (size_t at = 0, nl; (nl = fonts.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string row = fonts.substr(at, nl - at);
    if (has(row, "Liberation")) {
      EXPECT_TRUE(has(row, " yes ")) << "not embedded: " << row;
    }
  }
  // Bold only where the layout sets it: the payable amount is, the item lines are not.
  const auto boldOf = [this](const std::string& word) { return testing::boldIn(pdfFile(), word); };
  EXPECT_EQ(boldOf("633.00"), 1);
  EXPECT_EQ(boldOf("Hatszázharminchárom"), 1);
  EXPECT_EQ(boldOf("Csavar"), 0);

  // The third print, with the line VAT in its own column ("TETELAFA.TXT" 2): the three-column
  // breakdown and the final amount in the Hungarian number form; the second copy, no print type
  // asked.
  std::ofstream(dir_ / "TETELAFA.TXT", std::ios::binary) << "2\r\n";
  rt::callFunction("TETELAFA", {Value(true)});
  t = printFromList(list);
  ASSERT_TRUE(t && list);
  closeAfterPrint(t, listTitle);
  EXPECT_EQ(started.size(), 3u);
  const std::string second = pdfText();
  for (const char* part : {"2. példány", "Összesen :", "633,-", "A számla végösszege :", "Fizetendő :", "635,-"})
    EXPECT_TRUE(has(second, part)) << part << "\n" << second;
  EXPECT_EQ(header(), std::vector<std::string>{std::string(kNumber) + "|KP|633.0|2|2"});
}


// The invoice credited from "Mennyiségi jóváírás": Enter, yes, today's date ("M"), no print. The
// credit repeats the lines negated, the goods go back into stock, and the list marks the credited
// invoice "! Jóváírt !" in its reference column.
TEST_F(InvoicePrintAcceptance, AQuantityCreditFromTheListNegatesTheLinesAndBringsTheGoodsBack) {
  ASSERT_NO_FATAL_FAILURE(invoiced({{"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 10))}}));
  FunctionThreadRef t = desk_.fromMenu("Mennyiségi jóváírás");
  ASSERT_TRUE(t);
  auto list = top(t, "");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << allTexts(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; })) << allTexts(*list);
  gui::test::sendKey(grid, key::Enter);
  std::vector<std::string> asked;
  for (auto below = list;;) {
    auto box = top(t, "", below);
    ASSERT_TRUE(box) << onTop(t);
    const std::string text = allTexts(*box);
    asked.push_back(text);
    ASSERT_LT(asked.size(), 6u) << ::testing::PrintToString(asked);
    if (has(text, "Valóban jóváíró számlát") || has(text, "telephely nem egyezik")) {
      ASSERT_TRUE(gui::test::answer(*t, "I"));
    } else if (has(text, "mai nap vagy a régi")) {
      ASSERT_TRUE(gui::test::answer(*t, "M"));
    } else if (has(text, "nyomtatható")) {
      ASSERT_TRUE(gui::test::answer(*t, "N"));
      break;
    } else {
      FAIL() << "unexpected: " << text;
    }
  }
  ASSERT_TRUE(top(t, list->title())) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    for (int row = 1; row <= b.filledRows(); ++row)
      for (int col = 1; col <= 6; ++col)
        if (has(b.cellText(row, col), "! Jóváírt !")) return true;
    return false;
  })) << allTexts(*list);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VRENDSZAM,LKESZ");
  ASSERT_EQ(heads.size(), 2u) << ::testing::PrintToString(heads);
  EXPECT_EQ(heads[0], std::string(kNumber) + "||2");
  const std::string credit = heads[1].substr(0, heads[1].find('|'));
  EXPECT_NE(credit, kNumber);
  EXPECT_TRUE(has(heads[1], "Jóváírás")) << heads[1];
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,CIKKSZAM,ELMENNY,ELEGYSAR"),
            (std::vector<std::string>{std::string(kNumber) + "|A27|3.0|111.0", std::string(kNumber) + "|A5|1.0|200.0",
                                      credit + "|A27|-3.0|111.0", credit + "|A5|-1.0|200.0"}));
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RCSOKKM"), (std::vector<std::string>{"1|A27|0.0", "1|A5|0.0"}));
}


// The invoice printed officially on a character printer (`SMGrafic` .F., code page 852), its
// output caught in a file: the accented letters in code page 852, the bold amounts between ESC E
// and ESC F, condensed print off (DC2) at the page start, and a form feed at the end.
TEST_F(InvoicePrintAcceptance, OnACharacterPrinterTheInvoiceGoesOutInCodePage852WithItsControlCodes) {
  ASSERT_NO_FATAL_FAILURE(invoiced({{"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 14))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 14))}}));
  fs::remove(dir_ / "SZLAPDF.TXT");
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  rt::publics::set("SMPrKod", Value(852));
  const std::string out = printIntoFile();
  std::shared_ptr<gui::Window> list;
  FunctionThreadRef t = printFromList(list);
  ASSERT_TRUE(t && list);
  const std::string listTitle = list->title();
  ASSERT_TRUE(choosePrintType(t, list, "H"));
  closeAfterPrint(t, listTitle);
  print::PrinterDevice::close();
  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  const std::string esc = "\x1b";
  // "Árvíztűrő": Á 0xB5, í 0xA1, ű 0xFB, ő 0x8B in code page 852.
  EXPECT_TRUE(has(bytes, "\xb5rv\xa1zt\xfbr\x8b Kft.")) << bytes;
  EXPECT_FALSE(has(bytes, "\xc5\x91")) << "UTF-8 left in the output";
  EXPECT_TRUE(has(bytes, esc + "E")) << bytes;
  EXPECT_TRUE(has(bytes, esc + "F")) << bytes;
  // The gross total bold: ESC E before it, ESC F after it, nothing else bold between.
  const size_t total = bytes.find("633.00");
  ASSERT_NE(total, std::string::npos) << bytes;
  const size_t on = bytes.rfind(esc + "E", total), off = bytes.find(esc + "F", total);
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_EQ(bytes.rfind(esc + "F", total) == std::string::npos || bytes.rfind(esc + "F", total) < on, true);
  // Each page starts with condensed print off (DC2); nothing of this invoice is condensed.
  EXPECT_TRUE(has(bytes, "\x12")) << "condensed off";
  EXPECT_FALSE(has(bytes, "\x0f")) << "condensed on";
  EXPECT_EQ(bytes.rfind('\f'), bytes.find_last_not_of("\r\n")) << "a form feed ends the print";
  EXPECT_EQ(header(), std::vector<std::string>{std::string(kNumber) + "|KP|633.0|2|1"});
}


// A final invoice naming its advance invoice ("E:2025100002" in the reference): saved twice from
// "Számla módosítása", the advance is credited once and marked "Felhasznált"; printed, the final
// invoice deducts the advance ("Előszámlával fizetve net.:").
TEST_F(InvoicePrintAcceptance, AFinalInvoiceDeductsItsAdvanceAndTwoSavesCreditItOnce) {
  ASSERT_NO_FATAL_FAILURE(invoiced({{"VRENDSZAM", Value("E:2025100002")}, {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 14))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 14))}}));
  // The advance: 100 at 27 %, paid before.
  testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("2025100002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 1))},
                                   {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 1))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 1))},
                                   {"VEVOKOD", Value(5)}, {"FIZETOKOD", Value(5)}, {"FIZETMOD", Value("KP")}, {"LKESZ", Value(2)},
                                   {"KTELEPKOD", Value(1)}, {"SZOSSZEG", Value::number(127, 2)}, {"SZLAPLD", Value(1)}}});
  testing::seedFields("szlatet", {{{"SZAMLSZM", Value("2025100002")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")},
                                   {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(100, 2)},
                                   {"SZTAFA", Value("27")}}});
  table::workAreas().closeAll();

  std::shared_ptr<gui::Window> list;
  FunctionThreadRef t;

  // Saved twice from the header editor.
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    t = desk_.fromMenu("Számla módosítása");
    ASSERT_TRUE(t);
    list = top(t, "");
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid);
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 2; })) << allTexts(*list);
    const auto onIt = [&] { return std::string(rt::alltrim(b.cellText(b.rowPos(), 1))) == kNumber; };
    for (int i = 0; i < 5 && !onIt(); ++i) {
      const int before = b.rowPos();
      gui::test::sendKey(grid, key::Up);
      gui::test::pumpUntil([&] { return b.rowPos() != before || onIt(); }, 2000);
    }
    ASSERT_TRUE(onIt());
    gui::test::sendKey(grid, key::Enter);
    std::vector<std::string> seen;
    for (auto below = list;;) {
      auto w = top(t, "", below);
      if (!w) break;
      const std::string text = allTexts(*w);
      seen.push_back(text);
      ASSERT_LT(seen.size(), 8u) << ::testing::PrintToString(seen);
      if (w == list) break;
      if (has(text, "nyomtatás indítható") || has(text, "jóváíró számlát is kinyomtatja")) {
        ASSERT_TRUE(gui::test::answer(*t, "N"));
      } else {
        gui::test::sendKey(*t, key::PgDn);
      }
      below = w;
    }
    // Only the first save credits the advance and offers its credit's print.
    const bool offered = std::any_of(seen.begin(), seen.end(), [](const std::string& x) { return has(x, "jóváíró számlát is kinyomtatja"); });
    EXPECT_EQ(offered, save == 1) << ::testing::PrintToString(seen);
    ASSERT_TRUE(top(t, list->title())) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  }
  // One credit of the advance, its line negated; the advance marked used; the final invoice,
  // paid in cash, settled (6).
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VRENDSZAM,LKESZ"),
            (std::vector<std::string>{std::string(kNumber) + "|E:2025100002|6", "2025100002|Felhasznált|2", "2025100003|Jóváírás|6"}));
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,CIKKSZAM,ELMENNY,ELEGYSAR").back(), "2025100003|A27|-1.0|100.0");

  t = printFromList(list);
  ASSERT_TRUE(t && list);
  const std::string listTitle = list->title();
  ASSERT_TRUE(choosePrintType(t, list, "H"));
  closeAfterPrint(t, listTitle);
  EXPECT_TRUE(has(pdfText(), "Előszámlával fizetve net.:")) << pdfText();
}

}  // namespace
}  // namespace vab
