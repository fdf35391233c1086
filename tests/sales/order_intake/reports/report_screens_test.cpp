// The item report on the screen, as the clerk drives it from its menu row: the real criteria
// window, sort dialog and browse in a function thread of its own; the forint values in the
// list, the report's title on the browse only, the work table gone when the browse closes, a
// fresh criteria window after it, Esc there ending the report.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "reports_fixture.h"
#include "ui/entry/xget.h"

namespace vab::testing {
namespace {

namespace key = gui::key;

class ReportScreens : public ReportsTest {
 protected:
  void SetUp() override {
    openReports("oscr", nullptr, {}, false);
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    seedOrders();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    rt::registerFunction("RENDFKARB", [](rt::Args) { return Value(false); }, 0, 3);
  }
  void TearDown() override {
    for (int i = 0; thread_ && thread_->running() && i < 8; ++i)
      if (!gui::test::pumpUntil([&] { return !thread_->running(); }, 500)) gui::test::sendKey(*thread_, key::Esc);
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    ReportsTest::TearDown();
  }
  std::shared_ptr<gui::Window> waitTop(const std::string& titleStart) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] {
          w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
          return w && w->title().starts_with(titleStart) && w->isVisible();
        }))
      return nullptr;
    return gui::test::waitReading(*thread_) ? w : nullptr;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> fieldsOf(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  static std::string digits(const std::string& s) {
    std::string out;
    for (char c : s)
      if (c >= '0' && c <= '9') out += c;
    return out;
  }
  static std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
    return nullptr;
  }

  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(ReportScreens, TheItemReportFromItsMenuRowListsTheForintValuesUnderItsTitle) {
  const std::string ownTitle = TableDesc(rt::publics::get("rendtet")).title();
  const std::string dir = data_.string();
  thread_ = std::make_shared<THREAD_R>();
  thread_->start([dir] {
    rt::setTaskDataDir(dir);
    rt::callFunction("REND_KIMT", {Value(false)});
  });
  const std::string title = "Kimutatás a megrendelésekről";
  auto win = waitTop(title);
  ASSERT_TRUE(win) << thread_->lastError();
  auto f = fieldsOf(*win);
  ASSERT_GE(f.size(), 2u);
  // Orders 50 to 50.
  f[0]->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[0]->hasFocus(); }));
  gui::test::sendKeys(f[0], "50");
  f[1]->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->hasFocus(); }));
  gui::test::sendKeys(f[1], "50");
  gui::test::sendKey(f[1], key::PgDn);
  ASSERT_TRUE(waitTop("Rendezettség beállítás")) << thread_->lastError();
  gui::test::sendKey(*thread_, key::PgDn);
  auto list = waitTop(title);
  ASSERT_TRUE(list) << thread_->lastError();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gridOf(*list) != nullptr; }));
  std::string workFile;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto g = gridOf(*list);
    return g && g->browse().filledRows() == 2;
  })) << (gridOf(*list) ? gridOf(*list)->browse().filledRows() : -1);
  gui::Browse& b = gridOf(*list)->browse();
  // The forint columns show with the browse's thousands grouping.
  EXPECT_EQ(digits(b.cellText(1, 5)), "3875") << b.cellText(1, 5);
  EXPECT_EQ(digits(b.cellText(2, 5)), "310000") << b.cellText(2, 5);
  EXPECT_EQ(digits(b.cellText(1, 4)), "3875") << b.cellText(1, 4);
  EXPECT_EQ(std::string(rt::alltrim(b.cellText(2, 7))), "K");
  // Another window reads the table's own title meanwhile.
  EXPECT_EQ(TableDesc(rt::publics::get("rendtet")).title(), ownTitle);
  for (const auto& e : std::filesystem::directory_iterator(RDRIVE().empty() ? data_.string() : RDRIVE()))
    if (rt::upper(e.path().filename().string()).starts_with("WD100000")) workFile = e.path().string();
  EXPECT_FALSE(workFile.empty());
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(waitTop(title)) << thread_->lastError();
  EXPECT_FALSE(std::filesystem::exists(workFile)) << workFile;
  gui::test::sendKey(*thread_, key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << thread_->lastError();
  EXPECT_EQ(TableDesc(rt::publics::get("rendtet")).title(), ownTitle);
}

}  // namespace
}  // namespace vab::testing
