// The customer-order item list from its menu row through its real windows, over a data
// directory made as `vab --create-data` makes it with a few orders: Esc at once leaves nothing;
// a pass typed into the criteria window and the sort dialog shows the lines in the browse under
// the list title and the criteria, and its totals (Ctrl+O) equal the hand sums; Enter views the
// row's order; a second pass has its own work table, and there Enter says the order form is not
// in this edition; after Esc, Esc no work table is left and the table keeps its own title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::set<std::string> workTables() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n.starts_with("WD") && n.ends_with(".DBF")) out.insert(n);
  }
  return out;
}

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

std::string sharedTitle() { return rt::publics::get("rendtet").asArray()->at(1).asArray()->at(2).stringOr(""); }

class ItemListsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::clock::setFixedLocal(2024, 5, 15, 10);
    dir_ = testing::startInNewDataDir("vab-accept-itemlists");
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::publics::set("FelhNev", Value("Demo Kft."));
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kereskedő Kft")}, {"PRNEV", Value("Abc")}}});
    testing::seedFields("rendfej", {{{"RRENDSZAM", Value(1)}, {"RSZALLDAT", date(2024, 5, 14)}, {"RVEVOKOD", Value(1)}},
                                    {{"RRENDSZAM", Value(2)}, {"RSZALLDAT", date(2024, 5, 20)}, {"RVEVOKOD", Value(1)}},
                                    {{"RRENDSZAM", Value(3)}, {"RSZALLDAT", date(2024, 5, 20)}, {"RVEVOKOD", Value(1)}}});
    // Order 1: 10 at 100 less 10 % with 4 delivered; 2.5 at 33.40. Order 2: 3 at 10, 5 delivered.
    // Order 3 is outside the criteria.
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value(1)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)},
                                     {"RTEGYSAR", Value(100)}, {"RTARENGEDM", Value(10)}, {"RTSZME", Value(4)}},
                                    {{"RTRENDSZAM", Value(1)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A2")}, {"RTMENNY", Value::number(2.5, 2)},
                                     {"RTEGYSAR", Value::number(33.4, 2)}},
                                    {{"RTRENDSZAM", Value(2)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(3)},
                                     {"RTEGYSAR", Value(10)}, {"RTSZME", Value(5)}},
                                    {{"RTRENDSZAM", Value(3)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(7)},
                                     {"RTEGYSAR", Value(1000)}}});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  void start() {
    th_ = std::make_shared<THREAD_R>();
    const std::string dir = dir_.string() + "/";
    th_->start([dir] {
      rt::setTaskDataDir(dir);
      rt::callFunction("RENDT_LST");
    });
  }
  std::shared_ptr<gui::Window> waitTop(const std::function<bool(gui::Window&)>& is, int ms = 10000) {
    std::shared_ptr<gui::Window> w;
    auto top = [&] { return th_->task() ? gui::Window::topWindowOf(*th_->task()) : nullptr; };
    if (!gui::test::pumpUntil([&] { return (w = top()) && w->isVisible() && is(*w); }, ms)) return nullptr;
    return gui::test::waitReading(*th_) ? w : nullptr;
  }
  std::shared_ptr<gui::Window> criteria() {
    return waitTop([](gui::Window& w) { return w.title() == "Vevői megrendelések" && !entriesOf(w).empty(); });
  }
  // The order-number range typed into the criteria window, no sort position in the sort dialog
  // but `sortBy`.
  bool pass(const char* from, const char* to, const char* sortBy) {
    auto w = criteria();
    if (!w) return false;
    auto f = entriesOf(*w);
    if (f.size() < 2) return false;
    for (int i : {0, 1}) {
      f[static_cast<size_t>(i)]->setFocus();
      if (!gui::test::pumpUntil([&] { return f[static_cast<size_t>(i)]->hasFocus(); })) return false;
      gui::test::sendKeys(f[static_cast<size_t>(i)], i == 0 ? from : to);
    }
    gui::test::sendKey(f[1], gui::key::PgDn);
    auto sort = waitTop([](gui::Window& s) { return s.title() == "Rendezettség beállítás"; });
    if (!sort) return false;
    auto levels = entriesOf(*sort);
    if (levels.empty()) return false;
    if (sortBy[0]) {
      levels[0]->setFocus();
      if (!gui::test::pumpUntil([&] { return levels[0]->hasFocus(); })) return false;
      gui::test::sendKeys(levels[0], sortBy);
      gui::test::pumpUntil([&] { return rt::alltrim(levels[0]->getEditBuffer()) == sortBy; });
    }
    gui::test::sendKey(levels[0], gui::key::PgDn);
    return true;
  }
  std::shared_ptr<gui::Window> browse() {
    return waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
  }

  fs::path dir_;
  std::shared_ptr<THREAD_R> th_;
};

TEST_F(ItemListsAcceptance, CustomerOrderItemsFromTheMenuRow) {
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), "RENDT_LST()"), plan.end());
  const std::string title = sharedTitle();
  const std::set<std::string> before = workTables();
  std::vector<std::string> viewed, said;
  rt::registerFunction("RENDFKARB", [&](rt::Args a) {
    viewed.push_back(rt::fixedText(a[1].numberOr(0), 0) + "/" + rt::fixedText(a[2].numberOr(0), 0));
    return Value();
  }, 0, 3);
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    said.push_back(a[3].stringOr(""));
    return Value();
  }, 0, 9);

  // Esc at once.
  start();
  ASSERT_TRUE(criteria()) << th_->lastError();
  gui::test::sendKey(*th_, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th_)) << th_->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(sharedTitle(), title);

  start();
  struct Finish {
    std::shared_ptr<THREAD_R> th;
    ~Finish() {
      for (int i = 0; i < 8 && th->running(); ++i)
        if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, gui::key::Esc);
      EXPECT_TRUE(gui::test::waitThreadEnd(*th));
    }
  } finish{th_};

  // Orders 1 to 2, sorted by order number.
  ASSERT_TRUE(pass("1", "2", "1")) << th_->lastError();
  auto list = browse();
  ASSERT_TRUE(list) << th_->lastError();
  EXPECT_TRUE(list->title().starts_with("Vevői megrendelések")) << list->title();
  EXPECT_NE(list->title().find("Rendelésszám"), std::string::npos) << list->title();
  gui::Browse& b = testing::gridOf(*list)->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 3; })) << b.filledRows();
  // Ctrl+O, totals only: ordered, delivered, still to deliver (6 + 2.5 + 0), the line values
  // (900 + 83.5 + 30) and the value still to deliver (540 + 83.5 + 0), and the line count.
  ASSERT_TRUE(gui::test::waitReading(*th_));
  gui::test::sendKey(*th_, 15);
  auto kind = waitTop([&](gui::Window& w) { return &w != list.get(); }, 60000);
  ASSERT_TRUE(kind) << th_->lastError();
  std::shared_ptr<gui::Window> sumsWindow = kind;
  if (kind->title().find("Végösszegek") == std::string::npos) {
    EXPECT_NE(testing::allTexts(*kind).find("Csak végösszeg(ek) listázása"), std::string::npos) << testing::allTexts(*kind);
    gui::test::sendKey(*th_, gui::key::Down);
    gui::test::sendKey(*th_, gui::key::Enter);
    sumsWindow = waitTop([&](gui::Window& w) { return &w != kind.get() && &w != list.get() && testing::gridOf(w) != nullptr; }, 60000);
  }
  ASSERT_TRUE(sumsWindow) << th_->lastError();
  auto sums = testing::gridOf(*sumsWindow);
  ASSERT_TRUE(sums) << testing::allTexts(*sumsWindow);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return sums->browse().filledRows() >= 1; }));
  const auto total = testing::cellsOfRow(testing::rowsOf(*sums, 7).at(0));
  ASSERT_EQ(total.size(), 7u) << testing::rowsOf(*sums, 7).at(0);
  std::vector<double> totals;
  for (size_t i = 1; i <= 5; ++i) totals.push_back(testing::shownNumber(total[i]));
  EXPECT_EQ(totals, (std::vector<double>{15.5, 9, 8.5, 1013.5, 623.5}));
  EXPECT_EQ(total[6], "3") << "lines";
  gui::test::sendKey(*th_, gui::key::Esc);
  ASSERT_TRUE(waitTop([&](gui::Window& w) { return &w == list.get(); })) << th_->lastError();
  const std::set<std::string> first = workTables();
  EXPECT_EQ(first.size(), before.size() + 1);
  gui::test::sendKey(*th_, gui::key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << th_->lastError();
  EXPECT_EQ(viewed, (std::vector<std::string>{"1/4"}));
  ASSERT_TRUE(gui::test::waitReading(*th_));
  rt::clock::advance(std::chrono::seconds(1));
  gui::test::sendKey(*th_, gui::key::Esc);

  // The second pass: order 2 alone, no sort; the order form is not there.
  ASSERT_TRUE(pass("2", "2", "")) << th_->lastError();
  list = browse();
  ASSERT_TRUE(list) << th_->lastError();
  gui::Browse& b2 = testing::gridOf(*list)->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b2.filledRows() == 1; })) << b2.filledRows();
  const std::set<std::string> second = workTables();
  EXPECT_EQ(second.size(), before.size() + 1);
  EXPECT_NE(second, first) << "a table of its own";
  rt::unregisterFunction("RENDFKARB");
  gui::test::sendKey(*th_, gui::key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !said.empty(); })) << th_->lastError();
  EXPECT_NE(said[0].find("nem érhető el ebben a változatban"), std::string::npos) << said[0];
  ASSERT_TRUE(gui::test::waitReading(*th_));
  gui::test::sendKey(*th_, gui::key::Esc);

  ASSERT_TRUE(criteria()) << th_->lastError();
  gui::test::sendKey(*th_, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th_)) << th_->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(sharedTitle(), title);
  EXPECT_EQ(TableDesc(taskView(rt::publics::get("rendtet"))).title(), title);
}

}  // namespace
}  // namespace vab
