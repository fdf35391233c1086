// The quick cash sale as a clerk meets it, over a data directory made as `vab --create-data`
// makes it, with article 123 at 1000 (VAT "27") and 10 of it in stock at site 1. The menu row
// starts the real function in a function thread of its own, on the real screens: the line
// browse opens the form of the first line at once, the clerk types the article (taking the
// price the "Árak" box offers) and the quantity, saves the line, leaves the next one and the
// browse, answers the invoicing question, types the buyer's name into the payable window and
// declines the print. python3-dbf reads the invoice tables back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/gui/browse.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::onTop;
using testing::top;

class CashSaleAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-cashsale");
    rt::callFunction("FILESTPH");
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    testing::useWorkDir(dir_);
    rt::publics::set("nTphKod", Value(1));
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(600, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("123")}, {"RNYITOKM", Value::number(10, 3)}}});
  }
  void TearDown() override {
    if (thread_)
      for (int i = 0; i < 8 && thread_->running(); ++i)
        if (!gui::test::pumpUntil([&] { return !thread_->running(); }, 500)) gui::test::sendKey(*thread_, key::Esc);
    ::unsetenv("VAB_WORK_DIR");
    testing::leaveDataDir(dir_);
  }

  // The menu row run in a function thread of its own, as the menu runs it.
  testing::FunctionThreadRef start(const std::string& call) {
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([call] { testing::runMenuRow(call); });
    return thread_;
  }

  // The rows of a window's browse, each its cells trimmed and joined by "|".
  static std::vector<std::string> rowsOf(gui::Window& w) {
    std::vector<std::string> rows;
    auto grid = testing::gridOf(w);
    if (!grid) return {"no grid: " + allTexts(w)};
    gui::Browse& b = grid->browse();
    gui::test::pumpUntil([&] { return b.filledRows() >= 1; }, 30000);
    for (int r = 1; r <= b.filledRows(); ++r) {
      std::string row;
      for (int c = 1; c <= b.colCount(); ++c) row += std::string(rt::alltrim(b.cellText(r, c))) + "|";
      rows.push_back(row);
    }
    return rows;
  }
  fs::path dir_;
  testing::FunctionThreadRef thread_;
};

TEST_F(CashSaleAcceptance, ThreeOfAnArticleAsACashInvoice) {
  auto t = start("SzAruRogz()");
  // The first line's form at once, over the browse of the sale's lines.
  auto line = top(t, "Egyszerűsített számla tétel felvitele");
  ASSERT_TRUE(line) << onTop(t);
  EXPECT_FALSE(testing::has(allTexts(*line), "nincs bizonylat")) << allTexts(*line);
  ASSERT_TRUE(testing::fill(t, *line, 3, "123"));
  // The article's prices offered: the first taken.
  auto prices = top(t, "Árak", line);
  ASSERT_TRUE(prices) << onTop(t);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(testing::fill(t, *line, 4, "3"));
  EXPECT_EQ(testing::shown(*line, 5), "1000.00");
  // Net, VAT and gross of the line beside it.
  EXPECT_TRUE(gui::test::pumpUntil([&] {
    return testing::shown(*line, 10) == "3,000.00" && testing::shown(*line, 11) == "810.00" && testing::shown(*line, 12) == "3,810.00";
  }, 30000)) << entries(*line);
  ASSERT_TRUE(testing::press(t, *line, key::PgDn));
  // The next line's form, left empty; then the browse of the sale's one line, left with Esc.
  auto next = top(t, "Egyszerűsített számla tétel felvitele", line);
  ASSERT_TRUE(next) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  auto lines = top(t, "", next);
  ASSERT_TRUE(lines) << onTop(t);
  EXPECT_EQ(rowsOf(*lines), std::vector<std::string>{"1|123|3.00|1,000.00|0.0|db|3,000.00|3,810.00|Csavar|810.00|27|3,000.00|3,810.00|0|"}) << allTexts(*lines);
  // "Bővít" opens a new line's form, left empty.
  std::shared_ptr<gui::PushButton> add;
  for (auto& c : gui::test::controls(*lines, gui::ControlKind::PushButton))
    if (rt::alltrim(c->caption()) == "Bővít") add = std::dynamic_pointer_cast<gui::PushButton>(c);
  ASSERT_TRUE(add) << allTexts(*lines);
  add->click();
  auto more = top(t, "Egyszerűsített számla tétel felvitele", lines);
  ASSERT_TRUE(more) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  lines = top(t, "Egyszerűsített számla tételei", more);
  ASSERT_TRUE(lines) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  // A cash invoice ("KP számla").
  auto ask = top(t, "", lines);
  ASSERT_TRUE(ask) << onTop(t);
  EXPECT_TRUE(testing::has(allTexts(*ask), "Számlakészítés indítható ?")) << allTexts(*ask);
  gui::test::answer(*t, "K");
  auto payable = top(t, "", ask);
  ASSERT_TRUE(payable) << onTop(t);
  EXPECT_TRUE(testing::has(allTexts(*payable), "Fizetendő :        3,810 Ft")) << allTexts(*payable);
  auto fields = gui::test::controls(*payable, gui::ControlKind::EntryField);
  ASSERT_EQ(fields.size(), 2u) << allTexts(*payable);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[0]->hasFocus() && gui::test::readsInput(*t->task()); }, 30000));
  gui::test::sendKeys(fields[0], "Vevő Béla");
  gui::test::sendKey(fields[0], key::PgDn);
  auto print = top(t, "", payable);
  ASSERT_TRUE(print) << onTop(t);
  EXPECT_TRUE(testing::has(allTexts(*print), "Nyomtatás indítható ?")) << allTexts(*print);
  gui::test::answer(*t, "N");
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VRENDSZAM,FIZETMOD,SZOSSZEG,SZKPVEVO,KTELEPKOD");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  EXPECT_FALSE(number.empty());
  // The payment mode field holds two characters: "KP ".
  EXPECT_EQ(heads[0], number + "|KP vásárlás|KP|3810.0|Vevő Béla|1");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,CFAJTA,ELSZAMAR,SZTAFA"),
            std::vector<std::string>{number + "|1|123|3.0|1000.0|1|600.0|27"});
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNYITOKM,RCSOKKM"), std::vector<std::string>{"1|123|10.0|3.0"});
  // Nothing of the sale is left in the work directory.
  EXPECT_TRUE(fs::is_empty(dir_ / "WORK"));
}

}  // namespace
}  // namespace vab
