// The order lists of the stock side on the screen, started by name as the menu starts them, each
// in a function thread of its own: the overdue items in the real browse (the item, its
// customer's short name from the header, the work table gone once the clerk leaves with Esc);
// the stock list against orders from its period form, typed in, to its array list.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "program/new_data_dir.h"
#include "ui/entry/xget.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

class OverdueScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    dir_ = testing::startInNewDataDir("vab-overdue-screen");
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PRNEV", Value("Első")}}});
    testing::seedFields("rendfej", {{{"RRENDSZAM", Value(61)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 9))}},
                                    {{"RRENDSZAM", Value(62)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}}});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value(62)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(5)}},
                                    {{"RTRENDSZAM", Value(61)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)},
                                     {"RTSZME", Value(4)}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    for (int i = 0; thread_ && thread_->running() && i < 5; ++i) {
      gui::test::sendKey(*thread_, key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    rt::clock::setFixed(std::nullopt);
    fs::remove_all(dir_);
  }
  // The work tables in the work directory and the data directory.
  size_t workTables() const {
    size_t n = 0;
    std::vector<fs::path> dirs{dir_};
    if (const std::string w = RDRIVE(); !w.empty()) dirs.emplace_back(w);
    for (const fs::path& d : dirs)
      for (const auto& e : fs::directory_iterator(d))
        if (rt::upper(e.path().filename().string()).starts_with("WD")) ++n;
    return n;
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(OverdueScreen, TheOverdueItemOnTheScreenAndNoWorkTableAfterIt) {
  ASSERT_TRUE(rt::isEntryPoint("KESRENDLST"));
  const size_t before = workTables();  // the work directory is the test program's
  thread_ = std::make_shared<THREAD_R>();
  const std::string dir = dir_.string();
  thread_->start([dir] {
    rt::setTaskDataDir(dir);
    rt::callFunction("KESRENDLST");
  });
  std::shared_ptr<gui::Window> w;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return w && w->title().find("Lejárt határidejű") != std::string::npos && w->cargo.isObject();
  })) << thread_->lastError() << " | " << (w ? w->title() : std::string("no window"));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  auto g = testing::gridOf(*w);
  ASSERT_TRUE(g);
  gui::Browse& b = g->browse();
  ASSERT_EQ(b.filledRows(), 1);  // 62 is due today
  EXPECT_EQ(rt::alltrim(b.cellText(1, 1)), "61");
  EXPECT_EQ(rt::alltrim(b.cellText(1, 3)), "Első");
  EXPECT_EQ(rt::alltrim(b.cellText(1, 4)), "A1");
  EXPECT_EQ(workTables(), before + 1);
  gui::test::sendKey(*thread_, key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
  EXPECT_EQ(workTables(), before);
}

// The period form typed in as the clerk types it, then the list of the articles.
TEST_F(OverdueScreen, ThePeriodFormTypedInOpensTheStockListAgainstOrders) {
  ASSERT_TRUE(rt::isEntryPoint("RKESZLLIST"));
  testing::seedFields("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}}, {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya")}}});
  testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A1")}, {"RNYITOKM", Value(10)}}});
  table::workAreas().closeAll();
  thread_ = std::make_shared<THREAD_R>();
  const std::string dir = dir_.string();
  thread_->start([dir] {
    rt::setTaskDataDir(dir);
    rt::callFunction("RKESZLLIST");
  });
  std::shared_ptr<gui::Window> form;
  std::vector<std::shared_ptr<entry::TdcXget>> fields;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    form = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    fields.clear();
    if (form && form->title().find("Vizsgált időszak vége") != std::string::npos)
      for (auto& c : gui::test::controls(*form))
        if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
    return fields.size() == 2;
  })) << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKeys(fields[0], "20250331");
  gui::test::sendKey(fields[0], key::Enter);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKeys(fields[1], "N");
  gui::test::sendKey(fields[1], key::PgDn);
  std::shared_ptr<gui::Window> w;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return w && w->title().find("Készlet lista rendelés adatokkal") != std::string::npos && testing::gridOf(*w);
  })) << thread_->lastError() << " | " << (w ? w->title() : std::string("no window"));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::Browse& b = testing::gridOf(*w)->browse();
  ASSERT_EQ(b.filledRows(), 1);  // A2 has no order
  std::vector<std::string> cells;
  for (int c = 1; c <= 6; ++c) cells.emplace_back(rt::alltrim(b.cellText(1, c)));
  EXPECT_EQ(cells, (std::vector<std::string>{"A1", "Csavar", "10.00", "11.00", "0.00", "-1.00"}));  // orders 61 and 62 due
  gui::test::sendKey(*thread_, key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
}

}  // namespace
}  // namespace vab
