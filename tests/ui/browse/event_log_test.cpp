// The browse's event log and switches, drag scrolling, and the log file in the task's directory.
#include "ui/browse/event_log.h"

#include <filesystem>
#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

rt::BlockPtr block(std::function<Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

class EventLogTest : public DataDirTest {
 protected:
  EventLogTest() : DataDirTest("eventlog", "N", [](int) {}) {}
  void SetUp() override {
    gui::test::app();
    DataDirTest::SetUp();
    event_log_detail::reset();
    win = gui::Window::createDialog("Lista", {100, 100}, {400, 300});
    grid = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {10, 10}, {300, 200});
    gui::Browse& b = grid->browse();
    b.setRowHeight(20);
    b.setRowCount(5);
    gui::BrowseSource s;
    s.skipBlock = block([this](rt::Args a) {
      const int to = std::clamp<int>(row + static_cast<int>(a[1].asInt()), 1, 100);
      const int moved = to - row;
      row = to;
      return Value(moved);
    });
    s.goTopBlock = block([this](rt::Args) { row = 1; return Value(); });
    s.goBottomBlock = block([this](rt::Args) { row = 100; return Value(); });
    b.setSource(s);
    gui::BrowseColumn c;
    c.heading = "Sor";
    c.dataBlock = block([this](rt::Args) { return Value(row); });
    b.addColumn(c);
    b.goTop();
    b.stabilize();
  }
  void TearDown() override {
    win->destroy();
    event_log_detail::reset();
    DataDirTest::TearDown();
  }
  Value gridValue() { return Value(rt::ObjectPtr(grid)); }
  std::shared_ptr<gui::Window> win;
  std::shared_ptr<gui::BrowseControl> grid;
  int row = 1;
};

TEST_F(EventLogTest, Switches) {
  {
    rt::PrivateScope scope;
    scope.declare("BRCOLMOD", Value::array({Value(10), Value(12)}));  // column widths, not the switch
    EXPECT_EQ(BRCOLMOD(), 1);
  }
  event_log_detail::reset();
  {
    rt::PrivateScope scope;
    scope.declare("BRCOLMOD", Value("I"));
    EXPECT_EQ(BRCOLMOD(), 0);
  }
  EXPECT_EQ(BRCOLMOD(), 0);  // kept for the run
  EXPECT_FALSE(EVENTLOG());
  event_log_detail::reset();
  std::ofstream(root_ + "/EVENTLOG.TXT") << "";
  rt::PrivateScope scope;
  scope.declare("TScreen", Value(true));
  EXPECT_TRUE(EVENTLOG());
}

TEST_F(EventLogTest, DragScrollsByItsSpeed) {
  const double h = grid->browse().cellRect(1, 1).height();
  ASSERT_GT(h, 0);
  for (auto [seconds, rows] : {std::pair{1.0, 2}, {0.5, 4}, {0.3, 6}}) {
    grid->browse().goTop();
    grid->browse().stabilize();
    row = 1;
    GORGET(Value::array({Value::number(seconds), Value::number(2 * h)}), gridValue());
    grid->browse().stabilize();
    EXPECT_EQ(row, 1 + rows) << seconds;
  }
}

TEST_F(EventLogTest, DragRecordedAndLogged) {
  std::ofstream(root_ + "/EVENTLOG.TXT") << "";
  rt::PrivateScope scope;
  scope.declare("TScreen", Value(true));
  scope.declare("cEvent", Value(""));
  rt::clock::setFixedLocal(2026, 1, 5, 10, 0, 0);
  rt::Task& task = rt::currentTask();
  auto at = [](int x, int y) { return Value::array({Value(x), Value(y)}); };
  gui::postEvent(task, {gui::ev::Base + 7, at(50, 150), {}, nullptr});
  gui::postEvent(task, {gui::ev::Base + 22, at(50, 120), {}, nullptr});
  gui::postEvent(task, {gui::ev::Base + 22, at(50, 100), {}, nullptr});
  gui::postEvent(task, {gui::ev::Base + 10, at(50, 60), {}, nullptr});
  Value mp1, mp2, target, phase(0), drag;
  EXPECT_EQ(R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0), gui::ev::Base + 7);
  ASSERT_TRUE(drag.isArray());
  R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0);
  EXPECT_EQ(phase.asNumber(), 1);
  R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0);
  rt::clock::advance(std::chrono::milliseconds(500));
  EXPECT_EQ(R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0), gui::ev::Base + 10);
  EXPECT_EQ(phase.asNumber(), 2);
  EXPECT_NEAR(drag.asArray()->at(1).asNumber(), 0.5, 0.01);
  EXPECT_EQ(drag.asArray()->at(2).asNumber(), 90);
  // A release close to the press is a click.
  phase = Value(0);
  gui::postEvent(task, {gui::ev::Base + 7, at(50, 150), {}, nullptr});
  gui::postEvent(task, {gui::ev::Base + 10, at(52, 148), {}, nullptr});
  R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0);
  EXPECT_EQ(R_APPEVENT(gridValue(), mp1, mp2, target, phase, drag, 0), gui::ev::Base + 13);
  rt::clock::setFixed(std::nullopt);
  // Two motions in a row make one line: five lines for the six events.
  const std::string log = rt::macroEval("cEvent").asString();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);
  EXPECT_EQ(log.substr(0, 16), "1048583\tLBDown \t");
  // The log goes whole into the task's directory, never the process's.
  writeEventLog(Value(log));
  std::ifstream in(root_ + "/Event.txt");
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, log);
}

}  // namespace
}  // namespace vab::testing
