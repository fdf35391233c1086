// Incoming supplies as the clerk meets them, over a data directory made by `vab --create-data`
// on 10 March 2025 at site 1: supplier 10 is domestic, the articles A1 and A2 are at 27 % VAT, and
// the supplier order 500 has A1 10 and A2 8 open. The purchasing menu's rows start the real header
// form, open-order picker, item browse and item form in function threads of the program; only the
// lot routines, which a later part of the system keeps, are stand-ins. The firm's name switches
// on the supplier-order links of the items. The tables are read back with python3-dbf.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/helpers/variants.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::shown;
using testing::top;

class SupplyAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-supply", 2025, 3, 10);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "TIMEP Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(10)}, {"PNEV", Value("Hazai Beszállító Kft.")}, {"PRNEV", Value("Hazai")},
                                     {"PORSZ", Value("H  ")}, {"PADO", Value("12345678242")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    const auto article = [](const char* code, const char* name, double settlement) {
      return testing::FieldValues{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                  {"AELSZAR", Value::number(settlement, 2)}};
    };
    testing::seedFields("agtor", {article("A1", "Csavar", 90), article("A2", "Anya", 45)});
    testing::seedFields("srendfej", {{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(500)}, {"SRENDDAT", Value(rt::Date::fromYmd(2025, 3, 3))},
                                      {"SSZALLKOD", Value(10)}, {"SKESZ", Value(0)}}});
    testing::seedFields("srendtet", {{{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A1")},
                                      {"STMENNY", Value::number(10, 2)}, {"STEGYSAR", Value::number(100, 2)}},
                                     {{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(2)}, {"STCIKKSZAM", Value("A2")},
                                      {"STMENNY", Value::number(8, 2)}, {"STEGYSAR", Value::number(50, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    // The firm whose supply items link to the supplier orders they fulfil.
    rt::publics::set("FelhNev", Value("TIMEP KFT."));
    sales::variants_detail::reset();
    // The lots: nothing drawn on, nothing to print.
    for (const char* n : {"BSZHFELDE", "BSZSTORNOOK"})
      standIn(n, [this, n](rt::Args) {
        std::lock_guard lock(m_);
        lotCalls_.push_back(n);
        return Value(true);
      });
    for (const char* n : {"ARUKESZLE", "BSZPRINT"}) standIn(n, [](rt::Args) { return Value(); });
    desk_.open();
  }
  void restore() override {
    setSaveDialog({});
    sales::variants_detail::reset();
  }

  std::vector<std::string> stock() { return testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNOVEKM"); }
  std::vector<std::string> ordered() { return testing::readBack(dir_, "SRENDTET", "STRENDSZAM,STTETSZ,STCIKKSZAM,STMENNY,STSZMENNY"); }
  std::vector<std::string> workFiles() {
    std::vector<std::string> left;
    for (const auto& d : {dir_, dir_ / "WORK"})
      if (fs::is_directory(d))
        for (const auto& e : fs::directory_iterator(d)) {
          const std::string n = rt::upper(e.path().filename().string());
          // The work copies: the table's name and the entry's letter (BSZFEJA.DBF), not the tables.
          const bool copy = (n.rfind("BSZFEJ", 0) == 0 || n.rfind("BSZTET", 0) == 0) && n.size() > 7 && n[6] != '.' && n[7] == '.';
          if (copy) left.push_back(n);
        }
    return left;
  }

  std::mutex m_;
  std::vector<std::string> lotCalls_;
  bool asked_ = false;
};

TEST_F(SupplyAcceptance, ASupplyAgainstAnOrderIsPostedViewedAndDeleted) {
  FunctionThreadRef t = desk_.fromMenu("Beszállítás felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "Beszállító fejléc adatok");
  ASSERT_TRUE(form) << onTop(t);
  const std::string provisional = shown(*form, 2);
  EXPECT_EQ(provisional, "2025100001") << entries(*form);
  EXPECT_EQ(shown(*form, 6), "HUF") << entries(*form);
  ASSERT_TRUE(testing::fill(t, *form, 5, "10"));
  ASSERT_TRUE(testing::fill(t, *form, 3, "SZ-77"));
  // The order the goods came against: the form does not take the supply without it.
  ASSERT_TRUE(testing::fill(t, *form, 14, "500"));
  gui::test::pumpUntil([&] { return allTexts(*form).find("Van rendelése") != std::string::npos; }, 20000);
  EXPECT_NE(allTexts(*form).find("Van rendelése"), std::string::npos) << allTexts(*form);
  EXPECT_EQ(shown(*form, 7), "1.00000") << entries(*form);
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));

  // The open rows of order 500: both marked with "+", then left with Esc.
  auto picker = top(t, "", form);
  ASSERT_TRUE(picker) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, '+');
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, '+');
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, key::Esc);
  auto items = top(t, "számú beszállító tételei", picker);
  ASSERT_TRUE(items) << onTop(t);
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
  // Item, warehouse (the supply's own), article, quantity; the settlement price the article's.
  EXPECT_EQ(testing::rowsOf(*grid, 4), (std::vector<std::string>{"1|1|A1|10.00", "2|1|A2|8.00"}));
  {
    const auto rows = testing::rowsOf(*grid, 11);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(testing::cellsOfRow(rows[0]).at(10), "90.00") << rows[0];
    EXPECT_EQ(testing::cellsOfRow(rows[1]).at(10), "45.00") << rows[1];
  }

  // Item 1's quantity 4 in its form: the line's and the supply's values shown.
  ASSERT_TRUE(testing::cursorOnto(grid, "1", key::Up));
  gui::test::sendKey(grid, key::Enter);
  auto itemForm = top(t, "", items);
  ASSERT_TRUE(itemForm) << onTop(t);
  ASSERT_TRUE(testing::fill(t, *itemForm, 8, "1"));
  ASSERT_TRUE(testing::fill(t, *itemForm, 4, "4"));
  const std::string texts = allTexts(*itemForm);
  for (const char* caption : {"Nettó érték", "ÁFA érték", "Bruttó érték", "Számla netto", "Számla ÁFA", "Számla brutto"})
    EXPECT_NE(texts.find(caption), std::string::npos) << caption << ": " << texts;
  EXPECT_TRUE(testing::hasSqueezed(entries(*itemForm), "400")) << entries(*itemForm);
  ASSERT_TRUE(testing::press(t, *itemForm, key::PgDn));
  ASSERT_TRUE(top(t, "számú beszállító tételei", itemForm)) << onTop(t);

  // Ctrl+Enter: the stock change asked and confirmed.
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::CtrlEnter);
  auto box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Készletmódosítás következik !"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  // The next new supply's form, left with Esc.
  auto next = top(t, "Beszállító fejléc adatok", box);
  ASSERT_TRUE(next) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  EXPECT_EQ(testing::readBack(dir_, "BSZFEJ", "BTELEPKOD,BSZLSZAM,BSZLAZON,BSZLDAT,BSZALLKOD,BDEVIZA,BDEVSZORZ"),
            std::vector<std::string>{"1|2025100001|SZ-77|2025-03-10|10|HUF|1.0"});
  EXPECT_EQ(testing::readBack(dir_, "BSZTET", "BSZLSZM,BTETSZ,BCIKKSZAM,BEMENNY,BEEGYSAR,BTRAKTAR,BEELSZAR"),
            (std::vector<std::string>{"2025100001|1|A1|4.0|100.0|1|90.0", "2025100001|2|A2|8.0|50.0|1|45.0"}));
  EXPECT_EQ(stock(), (std::vector<std::string>{"1|A1|4.0", "1|A2|8.0"}));
  EXPECT_EQ(testing::readBack(dir_, "AGTOR", "ASZAM,AUBESZAR,AUBESZDAT"),
            (std::vector<std::string>{"A1|100.0|2025-03-10", "A2|50.0|2025-03-10"}));
  EXPECT_EQ(ordered(), (std::vector<std::string>{"500|1|A1|10.0|4.0", "500|2|A2|8.0|8.0"}));
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());

  // Viewed from its row: F4 on an item lists the supplier order it fulfils.
  t = desk_.fromMenu("Beszállítás áttekintése");
  ASSERT_TRUE(t);
  auto list = top(t, "Szállító adatok");
  ASSERT_TRUE(list) << onTop(t);
  auto listGrid = testing::gridOf(*list);
  ASSERT_TRUE(listGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(listGrid, key::Enter);
  // The header is only shown: its items open under it at once.
  items = top(t, "2025100001 számú beszállító tételei", list);
  ASSERT_TRUE(items) << onTop(t);
  grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::fn(4));
  auto links = top(t, "beszállításhoz kapcsolódó szállítói rendelés", items);
  ASSERT_TRUE(links) << onTop(t);
  auto linkGrid = testing::gridOf(*links);
  ASSERT_TRUE(linkGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return linkGrid->browse().filledRows() >= 1; })) << onTop(t);
  EXPECT_EQ(std::string(rt::alltrim(linkGrid->browse().cellText(1, 1))), "500") << testing::rowsOf(*linkGrid, 3).size();
  for (int i = 0; i < 6 && t->running(); ++i) {
    gui::test::waitReading(*t, 5000);
    gui::test::sendKey(*t, key::Esc);
  }
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  // Deleted from its row: stock and orders as before the supply.
  t = desk_.fromMenu("Beszállítás törlése");
  ASSERT_TRUE(t);
  list = top(t, "Szállító adatok");
  ASSERT_TRUE(list) << onTop(t);
  listGrid = testing::gridOf(*list);
  ASSERT_TRUE(listGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(listGrid, key::Enter);
  // The items shown, the deletion asked and confirmed; back on the list, which is left.
  auto confirm = top(t, "TÖRLÉS", list);
  ASSERT_TRUE(confirm) << onTop(t);
  const std::string seenOnTop = onTop(t);
  std::string shownTitles;
  for (auto& w : gui::Window::windowsOf(*t->task()))
    if (w->isVisible()) shownTitles += w->title() + "|";
  EXPECT_NE(shownTitles.find("2025100001 számú beszállító tételei"), std::string::npos) << shownTitles;
  EXPECT_NE(allTexts(*confirm).find("Valóban törölni akarja ?"), std::string::npos) << allTexts(*confirm);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto w = gui::Window::topWindowOf(*t->task());
    return w && w->title().find("Szállító adatok") != std::string::npos && gui::test::readsInput(*t->task());
  }, 20000)) << onTop(t);
  for (int i = 0; i < 4 && t->running(); ++i) {
    gui::test::waitReading(*t, 5000);
    gui::test::sendKey(*t, key::Esc);
  }
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(stock(), (std::vector<std::string>{"1|A1|0.0", "1|A2|0.0"})) << seenOnTop;
  EXPECT_EQ(ordered(), (std::vector<std::string>{"500|1|A1|10.0|0.0", "500|2|A2|8.0|0.0"})) << seenOnTop;
  // Header and items are marked deleted ("*" in the read-back).
  EXPECT_EQ(testing::readBack(dir_, "BSZFEJ", "BSZLSZAM"), std::vector<std::string>{"2025100001|*"}) << seenOnTop;
  EXPECT_EQ(testing::readBack(dir_, "BSZTET", "BSZLSZM"), (std::vector<std::string>{"2025100001|*", "2025100001|*"})) << seenOnTop;
}

// A new supply left with Esc and "Nem": nothing stored, no work file left.
TEST_F(SupplyAcceptance, ASupplyLeftWithEscAndNoLeavesNothing) {
  FunctionThreadRef t = desk_.fromMenu("Beszállítás felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "Beszállító fejléc adatok");
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(testing::fill(t, *form, 5, "10"));
  ASSERT_TRUE(testing::fill(t, *form, 3, "SZ-78"));
  // The order the goods came against: the form does not take the supply without it.
  ASSERT_TRUE(testing::fill(t, *form, 14, "500"));
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  auto picker = top(t, "", form);
  ASSERT_TRUE(picker) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, '+');
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, key::Esc);
  auto items = top(t, "számú beszállító tételei", picker);
  ASSERT_TRUE(items) << onTop(t);
  EXPECT_FALSE(workFiles().empty()) << "the entry works on its copies";
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(*t, key::Esc);
  auto box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Kilépés stornozással"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  auto next = top(t, "Beszállító fejléc adatok", box);
  ASSERT_TRUE(next) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(testing::readBack(dir_, "BSZFEJ", "BSZLSZAM"), std::vector<std::string>{});
  EXPECT_EQ(testing::readBack(dir_, "BSZTET", "BSZLSZM"), std::vector<std::string>{});
  // Untouched: the seeded order items' delivered quantities stay blank.
  EXPECT_EQ(testing::readBack(dir_, "SRENDTET", "STSZMENNY"), (std::vector<std::string>{"None", "None"}));
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
}

// The pro-forma invoice of order 500 from its row, F4 (Hungarian) on the order: into a PDF.
TEST_F(SupplyAcceptance, TheProFormaOfAnOrderPrintsIntoAPdf) {
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  const std::string pdf = (dir_ / "proforma.pdf").string();
  setSaveDialog([this, pdf](const SaveDialogRequest&) -> std::optional<std::string> {
    std::lock_guard lock(m_);
    asked_ = true;
    return pdf;
  });
  FunctionThreadRef t = desk_.fromMenu("Előszámla saját megrendelésből");
  ASSERT_TRUE(t);
  auto list = top(t, "");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << allTexts(*list);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_EQ(std::string(rt::alltrim(grid->browse().cellText(grid->browse().rowPos(), 1))), "500");
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::fn(4));
  const bool printed = gui::test::pumpUntil([&] {
    std::lock_guard lock(m_);
    return asked_ && fs::exists(pdf) && gui::test::readsInput(*t->task());
  }, 30000);
  ASSERT_TRUE(printed) << onTop(t);
  const std::string text = print::test::pdfText(pdf).toStdString();
  for (const char* part : {"Előszámla", "Azaz "}) EXPECT_TRUE(testing::hasSqueezed(text, part)) << part << "\n" << text;
  for (int i = 0; i < 4 && t->running(); ++i) {
    gui::test::waitReading(*t, 5000);
    gui::test::sendKey(*t, key::Esc);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

}  // namespace
}  // namespace vab
