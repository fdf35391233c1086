// The cash-desk closing as the cashier meets it, over a data directory made by `vab --create-data`
// on Monday 4 March 2024 with the finance part present ("PENZUGY.TXT") and one forint desk: a
// receipt of 1000 on the 1st and an expense of 250 on the 2nd. The closing by date from its menu
// row on its real form: the start shown the day of the first voucher, the end today; posted, the
// register holds one record python3-dbf reads back. The register's row F9 then deletes it: its
// amounts zeroed, its bounds kept, the record deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

class AccCcloseAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-cash-closing", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm());
    makeMissingTables({"PENZTAR"});
    testing::seedFields("penztar", {{{"PTKOD", Value(1)}, {"PTNEV", Value("Házipénztár")}, {"PTFOK", Value("381")}}});
    testing::seedFields("ptarfej",
                        {{{"PTSZAM", Value(2024100001)}, {"PTKIBE", Value("B")}, {"PTDATUM", Value(rt::Date::fromYmd(2024, 3, 1))},
                          {"PTOSSZEG", Value::number(1000, 2)}, {"PTPENZTKOD", Value(1)}},
                         {{"PTSZAM", Value(2024100002)}, {"PTKIBE", Value("K")}, {"PTDATUM", Value(rt::Date::fromYmd(2024, 3, 2))},
                          {"PTOSSZEG", Value::number(250, 2)}, {"PTPENZTKOD", Value(1)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    desk_.open();
  }

};

TEST_F(AccCcloseAcceptance, ClosedByDateThenDeletedFromTheRegister) {
  {
    SCOPED_TRACE("closing");
    FunctionThreadRef t = desk_.fromMenu("Pénztárzárás dátum szerint");
    ASSERT_TRUE(t);
    [&] {
      auto form = top(t, "Pénztárzárás");
      ASSERT_TRUE(form) << onTop(t);
      const std::vector<std::string> shown = entryTexts(*form);
      ASSERT_EQ(shown.size(), 2u) << allTexts(*form);
      EXPECT_TRUE(shown[0].find("03.01") != std::string::npos) << shown[0];
      EXPECT_TRUE(shown[1].find("03.04") != std::string::npos) << shown[1];
      std::shared_ptr<entry::TdcXget> end;
      ASSERT_TRUE(gui::test::pumpUntil([&] { return (end = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000));
      gui::test::sendKey(end, key::PgDn);
      answer(t, form, "Listát kér a bizonylatokról ?", "N");
      answer(t, form, "A zárás könyvelhető ?", "I");
      answer(t, form, "A pénztárnaplót kinyomtatja ?", "N");
    }();
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
    EXPECT_EQ(testing::readBack(dir_, "PNAPLO", "PNDATUM,PNZDATUM,PNNY,PNBE,PNKI,PNE"),
              (std::vector<std::string>{"2024-03-01|2024-03-04|0.0|1000.0|250.0|750.0"}));
  }
  {
    SCOPED_TRACE("register");
    FunctionThreadRef t = desk_.fromMenu("Pénztárnapló");
    ASSERT_TRUE(t);
    [&] {
      answer(t, nullptr, "A törölt zárásokat is listázza ?", "N");
      auto list = top(t, "Pénztárnapló");
      ASSERT_TRUE(list) << onTop(t);
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(grid);
      const std::vector<std::string> rows = testing::rowsOf(*grid, 6);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_TRUE(has(rows[0], "1,000.00") || has(rows[0], "1000.00")) << rows[0];
      EXPECT_TRUE(has(rows[0], "750.00")) << rows[0];
      gui::test::sendKey(grid, key::fn(9));
      answer(t, list, "Valóban törölni kívánja  ?", "I");
      auto again = nextReading(t, nullptr);
      ASSERT_TRUE(again) << onTop(t);
      gui::test::sendKey(*t, key::Esc);
    }();
    for (int i = 0; i < 6 && t->running(); ++i) {
      if (gui::test::waitReading(*t, 5000)) gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
    EXPECT_EQ(testing::readBack(dir_, "PNAPLO", "PNDATUM,PNZDATUM,PNNY,PNBE,PNKI,PNE"),
              (std::vector<std::string>{"2024-03-01|2024-03-04|0.0|0.0|0.0|0.0|*"}));
  }
}

// The closing by voucher number on the same data: the empty date register is set up with number
// bounds, the desk's range shown from its first to its last voucher (a last number that does not
// exist is said and the highest proposed), the four questions accepted
// as they stand; the cash book it asks for is not in this edition and says so.
TEST_F(AccCcloseAcceptance, ClosedByVoucherNumberOnAnEmptyRegister) {
  FunctionThreadRef t = desk_.fromMenu("Pénztárzárás bizonylatszám szerint");
  ASSERT_TRUE(t);
  [&] {
    auto form = top(t, "Pénztárzárás");
    ASSERT_TRUE(form) << onTop(t);
    EXPECT_TRUE(has(allTexts(*form), "HUF bizonylatok")) << allTexts(*form);
    const std::vector<std::string> shown = entryTexts(*form);
    ASSERT_EQ(shown.size(), 2u) << allTexts(*form);
    EXPECT_EQ(shown[0], "2024100001");
    EXPECT_EQ(shown[1], "2024100002");
    std::shared_ptr<entry::TdcXget> last;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return (last = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000));
    // A number that does not exist: said, the desk's highest proposed in the field, which stays.
    gui::test::sendKey(last, key::Home);
    for (size_t i = last->getEditBuffer().size(); i > 0; --i) gui::test::sendKey(last, key::Del);
    gui::test::sendKeys(last, "2024100009");
    gui::test::sendKey(last, key::Enter);
    auto box = nextReading(t, form);
    ASSERT_TRUE(box) << onTop(t);
    EXPECT_TRUE(has(allTexts(*box), "A 2024100009 számú  bizonylat nem létezik !")) << allTexts(*box);
    gui::test::sendKey(*t, key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      return gui::Window::topWindowOf(*t->task()) == form && (last = focused(*form)) && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    EXPECT_EQ(entryTexts(*form)[1], "2024100002");
    gui::test::sendKey(last, key::PgDn);
    auto options = nextReading(t, form);
    ASSERT_TRUE(options) << onTop(t);
    ASSERT_TRUE(has(allTexts(*options), "A zárás könyvelhető ?")) << allTexts(*options);
    std::shared_ptr<entry::TdcXget> first;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return (first = focused(*options)) && gui::test::readsInput(*t->task()); }, 30000));
    gui::test::sendKey(first, key::PgDn);
  }();
  for (int i = 0; i < 8 && t->running(); ++i) {
    if (!gui::test::waitReading(*t, 5000)) continue;
    auto w = gui::Window::topWindowOf(*t->task());
    if (w && has(allTexts(*w), "?")) gui::test::answer(*t, "N");
    else gui::test::sendKey(*t, key::Esc);
    gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  table::workAreas().closeAll();
  EXPECT_EQ(testing::readBack(dir_, "PNAPLO", "PNDATUM,PNZDATUM,PNNY,PNBE,PNKI,PNE"),
            (std::vector<std::string>{"2024100001|2024100002|0.0|1000.0|250.0|750.0"}));
}

}  // namespace
}  // namespace vab
