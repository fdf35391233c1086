// The workbook imports of the "Adatcsere" menu as the clerk meets them, over a data directory made
// by `vab --create-data` on 16 March 2026 at site 1, with a bill table (BEEPUL) and the marker
// "BEEPMOZG.TXT" declaring 21 a material-consumption code whose component lines go under 31.
// "Termelés bevételezés" takes the day's workbook NAPITERM.XLSX: its date dialog is accepted, the
// rows of both sheets are received with their material consumption, column C is set to 0 and a
// second run finds nothing left. "Minimumkészlet frissítés" takes a workbook chosen in the file
// dialog, asks, and lists what it could not set. Every window is the program's own, offscreen;
// python3-dbf reads the tables back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "exchange/ledger/workbook_maker.h"
#include "platform/gui/testdriver.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "stock/bom/consumption.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::E;
using testing::FunctionThreadRef;
using testing::N;
using testing::onTop;
using testing::runVab;
using testing::T;
using testing::top;

class SheetImportsAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-sheets", 2026, 3, 16);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    testing::addCatalogueTables(dir_, {"BEEPUL"});
    std::ofstream(dir_ / "BEEPMOZG.TXT", std::ios::binary) << "21,\r\n31,\r\n";
    stock::bom::consumption_detail::resetCodes();
    openData();
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(21)}, {"MOZGNEV", Value("Gyártás")}, {"MOZGJELL", Value("+")}},
                                   {{"MOZGKOD", Value(31)}, {"MOZGNEV", Value("Anyagfelhasználás")}, {"MOZGJELL", Value("-")}}});
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Anyagraktár")}}});
    const auto article = [](const char* number, const char* name, const char* unit) {
      return testing::FieldValues{{"ASZAM", Value(number)}, {"ANEV", Value(name)}, {"AMEE", Value(unit)}, {"AELSZAR", Value::number(10, 2)}};
    };
    testing::seedFields("agtor", {article("KENYER", "Kenyér", "db"), article("KALACS", "Kalács", "db"), article("LISZT", "Liszt", "kg")});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(2)}, {"RASZAM", Value("LISZT")}, {"RNYITOKM", Value::number(100, 3)}, {"RNYITOKE", Value::number(1000, 2)}}});
    testing::seedFields("beepul", {{{"BJASZAM", Value("KENYER")}, {"BJAASZAM", Value("LISZT")}, {"BJMENNY", Value::number(0.5, 3)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
  void restore() override { stock::bom::consumption_detail::resetCodes(); }

  // Answers what the function shows until it ends: the file dialog with `file`, the question
  // with "I", every other box read into `shown` and closed.
  void runToEnd(const FunctionThreadRef& t, const std::string& file, std::vector<std::string>& shown) {
    for (int i = 0; i < 12 && t->running(); ++i) {
      QFileDialog* dialog = nullptr;
      std::shared_ptr<gui::Window> w;
      const bool ready = gui::test::pumpUntil([&] {
        if (!t->running()) return true;
        for (QWidget* x : QApplication::topLevelWidgets())
          if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) dialog = d;
        w = gui::Window::topWindowOf(*t->task());
        return dialog || (w && w->isVisible() && gui::test::readsInput(*t->task()));
      });
      if (!t->running()) break;
      ASSERT_TRUE(ready) << onTop(t);
      if (dialog) {
        // The file's path typed into the name field, then the dialog accepted.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(QString::fromStdString(file));
        QPointer<QFileDialog> open(dialog);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        gui::test::pumpUntil([&] { return !open || !open->isVisible(); });
        continue;
      }
      const std::string texts = allTexts(*w);
      shown.push_back(texts);
      if (texts.find("folytatható ?") != std::string::npos) gui::test::answer(*t, "I");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; });
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }

  static double quantityCell(const std::string& path, unsigned sheet, std::uint32_t row) {
    office::SheetData s;
    EXPECT_EQ(office::readSheet(path, sheet - 1, s), "");
    return s.at(row - 1, 2).number;
  }
};

TEST_F(SheetImportsAcceptance, ProductionReceivedWithItsMaterialsAndTheWorkbookMarked) {
  const std::string book = (dir_ / "NAPITERM.XLSX").string();
  testing::makeWorkbook(book, {{"Délelőtt", {{T("KENYER"), T("pék 1"), N(10), N(300)}, {T("NINCS"), E(), N(3), N(1)}}},
                               {"Délután", {{T("KALACS"), E(), N(4), N(450)}, {T("KENYER"), E(), N(0), N(300)}}}});
  const auto run = [&] {
    FunctionThreadRef t = desk_.fromMenu("Termelés bevételezés");
    ASSERT_TRUE(t);
    auto dialog = top(t, "Termelés bevételezés");
    ASSERT_TRUE(dialog) << onTop(t);
    EXPECT_NE(allTexts(*dialog).find("A dátum"), std::string::npos) << allTexts(*dialog);
    ASSERT_TRUE(gui::test::waitReading(*t));
    gui::test::sendKey(*t, key::PgDn);
    std::vector<std::string> shown;
    runToEnd(t, "", shown);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
  };
  run();
  const auto lines = testing::readBack(dir_, "FORG", "FMOZGAS,FKIRAKTAR,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR");
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "21|None|1|2026-03-16|KENYER|10.0|300.0");
  EXPECT_TRUE(lines[1].starts_with("31|2|0|2026-03-16|LISZT|5.0|")) << lines[1];
  EXPECT_EQ(lines[2], "21|None|1|2026-03-16|KALACS|4.0|450.0");
  const auto numbers = testing::readBack(dir_, "FORG", "FSZAM");
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(quantityCell(book, 1, 1), 0);
  EXPECT_EQ(quantityCell(book, 1, 2), 3);
  EXPECT_EQ(quantityCell(book, 2, 1), 0);
  EXPECT_TRUE(fs::exists(dir_ / "NAPITER0.XLSX"));
  EXPECT_EQ(quantityCell((dir_ / "NAPITER0.XLSX").string(), 1, 1), 10);

  run();
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM").size(), 3u);
}

TEST_F(SheetImportsAcceptance, MinimumStockFromTheChosenWorkbook) {
  const std::string book = (dir_ / "minimum.xlsx").string();
  testing::makeWorkbook(book, {{"Lap", {{T("Cikkszám"), E(), E(), E(), T("Minimum")},
                                        {},
                                        {T("KENYER"), E(), E(), E(), N(2.2)},
                                        {T("LISZT"), E(), E(), E(), N(12.5)},
                                        {T("ZSEMLE"), E(), E(), E(), N(1)}}}});
  FunctionThreadRef t = desk_.fromMenu("Minimumkészlet frissítés");
  ASSERT_TRUE(t);
  std::vector<std::string> shown;
  runToEnd(t, book, shown);
  ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
  EXPECT_NE(shown[0].find("A minimumkészlet mező kitöltése folytatható ?"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("2 adatsor frissítése megtörtént !"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("ZSEMLE nem található"), std::string::npos) << shown[1];
  const auto minimums = testing::readBack(dir_, "AGTOR", "ASZAM,AMINKESZL");
  EXPECT_EQ(minimums, (std::vector<std::string>{"KENYER|3.0", "KALACS|None", "LISZT|12.5"}));
}

}  // namespace
}  // namespace vab
