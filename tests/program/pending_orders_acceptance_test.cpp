// The pending customer orders per article from their menu row, over a data directory made as
// `vab --create-data` makes it: three orders, one item delivered in full, one over-delivered, one
// article on two open items; stock and an own order to a supplier cover one article. The real
// list, its array browse, F5's item list of the article and the message without open items.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::onTop;
using testing::top;

class PendingOrdersAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-pending");
    rt::callFunction("FILESTPH");
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    testing::useWorkDir(dir_);
    rt::publics::set("nTphKod", Value(1));
    testing::seedFields("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}, {"AMEE", Value("kg")}},
                                  {{"ASZAM", Value("A2")}, {"ANEV", Value("Körte")}, {"AMEE", Value("kg")}},
                                  {{"ASZAM", Value("A3")}, {"ANEV", Value("Szilva")}, {"AMEE", Value("kg")}}});
  }
  void TearDown() override {
    if (thread_)
      for (int i = 0; i < 8 && thread_->running(); ++i)
        if (!gui::test::pumpUntil([&] { return !thread_->running(); }, 500)) gui::test::sendKey(*thread_, key::Esc);
    ::unsetenv("VAB_WORK_DIR");
    testing::leaveDataDir(dir_);
  }

  testing::FunctionThreadRef start(const std::string& call) {
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([call] { testing::runMenuRow(call); });
    return thread_;
  }

  static testing::FieldValues item(int order, int no, const char* article, double ordered, double delivered) {
    return {{"RTRENDSZAM", Value(order)}, {"RTTETSZ", Value(no)}, {"RTCIKKSZAM", Value(article)},
            {"RTMENNY", Value::number(ordered, 2)}, {"RTSZME", Value::number(delivered, 2)}};
  }

  fs::path dir_;
  testing::FunctionThreadRef thread_;
};

TEST_F(PendingOrdersAcceptance, OpenItemsPerArticleWithStockOwnOrdersAndTheItemList) {
  testing::seedFields("rendtet", {item(1, 1, "A1", 1000, 0), item(1, 2, "A2", 10, 10), item(2, 1, "A1", 300, 50),
                                  item(2, 2, "A3", 5, 8), item(3, 1, "A2", 4, 1)});
  // Five kilos of pears in warehouse 1, two more on order from a supplier.
  testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A2")}, {"RNYITOKM", Value::number(5, 3)}}});
  testing::seedFields("srendtet", {{{"STRENDSZAM", Value(7)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A2")},
                                    {"STMENNY", Value::number(2, 2)}, {"STSZMENNY", Value::number(0, 2)}}});
  table::workAreas().closeAll();

  testing::FunctionThreadRef t = start("RendAru()");
  auto list = top(t, "Függő rendelések listája");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*list);
  // The over-delivered plums are not there; the apples' two open items are one row; the pears
  // are covered by stock and the own order, so nothing is to order.
  EXPECT_EQ(testing::rowsOf(*grid, 8),
            (std::vector<std::string>{"A1|Alma|1,300.00|50.00|1,250.00|0.00|0.00|1,250.00", "A2|Körte|4.00|1.00|3.00|5.00|2.00|0.00"}));
  // The quantities stand right-aligned in 11 characters.
  EXPECT_EQ(grid->browse().cellText(1, 5).substr(0, 11), "   1,250.00");
  std::vector<std::string> headings;
  for (int c = 1; c <= grid->browse().colCount(); ++c) headings.push_back(grid->browse().getColumn(c)->heading);
  EXPECT_EQ(headings, (std::vector<std::string>{"Árukód", "Megnvevezés", "Rendelt", "Szállított", "Hiányzó", "Készlet", "Saját rend.",
                                                "Rendelendő"}));

  // F5 on the pears: their order items; after that list the pending list again, F5 still on it.
  gui::test::sendKey(grid, key::Down);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().rowPos() == 2; }));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    gui::test::sendKey(grid, key::fn(5));
    auto items = top(t, "", list);
    ASSERT_TRUE(items) << onTop(t);
    auto itemGrid = testing::gridOf(*items);
    ASSERT_TRUE(itemGrid) << allTexts(*items);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return itemGrid->browse().filledRows() >= 1; })) << allTexts(*items);
    // The pears' open customer-order item: order 3 (order 1's is delivered).
    EXPECT_NE(items->title().find("Körte"), std::string::npos) << allTexts(*items);
    EXPECT_EQ(testing::rowsOf(*itemGrid, 1), std::vector<std::string>{"3"}) << allTexts(*items);
    gui::test::sendKey(itemGrid, key::Esc);
    ASSERT_EQ(top(t, "Függő rendelések listája"), list) << onTop(t);
  }
  gui::test::sendKey(grid, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

TEST_F(PendingOrdersAcceptance, NothingPendingShowsTheMessageOnly) {
  testing::seedFields("rendtet", {item(1, 1, "A1", 10, 10), item(1, 2, "A3", 5, 8)});
  table::workAreas().closeAll();
  testing::FunctionThreadRef t = start("RendAru()");
  auto box = top(t, "");
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Nincs függő rendelés !"), std::string::npos) << allTexts(*box);
  EXPECT_EQ(allTexts(*box).find("Függő rendelések listája"), std::string::npos);
  gui::test::sendKey(*t, key::Enter);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

}  // namespace
}  // namespace vab
