// The order list on the screen, with the real browse in a function thread of its own: delete
// mode lists the deleted headers and then hides them again, the clerk's hot keys come back;
// view mode hides them; the order intake's record numbers show only those orders, the cursor
// on the last.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/orders/order_list.h"
#include "util/byname.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

constexpr int kF2 = -1;

class OrderListScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-ordlist-screen");
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    const Value orders = rt::publics::get("rendfej");
    testing::seed(orders, {{Value(1), Value(50)}, {Value(1), Value(51)}, {Value(1), Value(52)}, {Value(1), Value(53)}, {Value(1), Value(54)}});
    ASSERT_TRUE(DBSELECT(orders, Value(false), Value(0)));
    table::workAreas().currentArea()->goTo(3);
    ASSERT_TRUE(DB_IO(orders, DBIO_RLOCK));
    table::workAreas().currentArea()->deleteRecord();
    DB_IO(orders, DBIO_COMMIT);
    DB_IO(orders, DBIO_UNLOCK);
    table::workAreas().closeAll();
    rt::registerFunction("RENDFKARB", [](rt::Args) { return Value(false); }, 0, 3);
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
    fs::remove_all(dir_);
  }
  // The list in a thread of its own; the clerk's F2 set before it and read back after it, with
  // the deleted setting.
  void start(const Value& nKod, const Value& aRecno = {}) {
    keyBack_ = hiddenAfter_ = false;
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([this, nKod, aRecno] {
      rt::setTaskDataDir(dir_.string());
      const Value mine = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
      util::callIfExists("SETKEY_R", {Value(kF2), mine});
      sales::orders::RENDFEJLST(nKod, Value(false), aRecno);
      const Value after = util::callIfExists("SETKEY_R", {Value(kF2)});
      keyBack_ = after.isBlock() && after.asBlock().get() == mine.asBlock().get();
      hiddenAfter_ = rt::currentTask().settings.deleted;
    });
  }
  // The order numbers the list shows, once it reads; the cursor row's number in `cursor`.
  std::vector<std::string> shown(std::string& cursor) {
    std::shared_ptr<gui::Window> w;
    EXPECT_TRUE(gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find("Rendelésfej") != std::string::npos && w->cargo.isObject();
    })) << thread_->lastError();
    if (!w || !gui::test::waitReading(*thread_)) return {};
    auto g = testing::gridOf(*w);
    if (!g) return {};
    gui::Browse& b = g->browse();
    std::vector<std::string> out;
    for (int r = 1; r <= b.filledRows(); ++r) out.emplace_back(rt::alltrim(b.cellText(r, 1)));
    cursor = std::string(rt::alltrim(b.cellText(b.rowPos(), 1)));
    return out;
  }
  void leave() {
    gui::test::sendKey(*thread_, key::Esc);
    EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
  bool keyBack_ = false, hiddenAfter_ = false;
};

TEST_F(OrderListScreen, DeleteModeListsDeletedHeadersViewModeHidesThem) {
  std::string cursor;
  start(Value(3));
  EXPECT_EQ(shown(cursor), (std::vector<std::string>{"50", "51", "52", "53", "54"}));
  EXPECT_EQ(cursor, "54");  // delete mode starts at the last order
  leave();
  EXPECT_TRUE(keyBack_);
  EXPECT_TRUE(hiddenAfter_);

  start(Value(4));
  EXPECT_EQ(shown(cursor), (std::vector<std::string>{"50", "51", "53", "54"}));
  EXPECT_EQ(cursor, "50");
  leave();
  EXPECT_TRUE(keyBack_);
}

TEST_F(OrderListScreen, ThreeRecordNumbersShowOnlyThoseOrders) {
  std::string cursor;
  start(Value(2), Value::array({Value(1), Value(4), Value(5)}));
  EXPECT_EQ(shown(cursor), (std::vector<std::string>{"50", "53", "54"}));
  EXPECT_EQ(cursor, "54");
  // Up from the last passes over the orders in between and stops at the first of them.
  for (const char* expected : {"53", "50", "50"}) {
    gui::test::sendKey(*thread_, key::Up);
    ASSERT_TRUE(gui::test::waitReading(*thread_));
    EXPECT_EQ(shown(cursor).size(), 3u);
    EXPECT_EQ(cursor, expected);
  }
  leave();
  EXPECT_TRUE(keyBack_);
}

}  // namespace
}  // namespace vab
