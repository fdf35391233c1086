// The one lock wait of the business code: a window waiting for a record another station holds
// lets the other windows work, shows the wait, gives up on Esc with the table routine's question
// or at its limit, and takes the record once it is free.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "db/data_dir_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "smtp_test_server.h"
#include "util/lock_wait.h"

namespace vab {
namespace {

using rt::Value;

class LockWaitTest : public testing::DataDirTest {
 protected:
  LockWaitTest() : DataDirTest("lockwait", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    gui::test::app();
    path_ = root_ + "/SZLAFEJ.DBF";
    table::createTable(path_, {{"F1", 'N', 5, 0}}, table::Engine::DbfNtx);
    const int a = table::workAreas().use(testing::openSpec(path_));
    for (int i = 0; i < 5; ++i) table::workAreas().area(a)->append();
    table::workAreas().area(a)->commit();
    table::workAreas().area(a)->unlockAll();
    table::workAreas().close(a);
    rt::registerFunction("MESSAGEBOX", [this](rt::Args) {
      ++questions;
      return Value(answers.empty() ? std::string("N") : answers[std::min(questions, answers.size()) - 1]);
    });
  }
  void TearDown() override {
    other_.reset();
    DataDirTest::TearDown();
  }
  // Another station holds the record.
  void heldElsewhere(uint32_t rec) {
    other_ = std::make_unique<Other>();
    rt::TaskScope s(other_->task);
    const int a = table::workAreas().use(testing::openSpec(path_));
    ASSERT_TRUE(table::workAreas().area(a)->dbrlock(rec));
  }
  struct Other {
    rt::Task task{"other station"};
    ~Other() {
      rt::TaskScope s(task);
      table::workAreas().closeAll();
    }
  };
  // The waiting window: its own table and a window of its own; the wait's result.
  std::shared_ptr<gui::FunctionThread> waiter(const util::LockWait& how, bool& got, bool& ended) {
    return gui::test::startThread([this, how, &got, &ended] {
      rt::setTaskDataDir(root_);
      auto win = gui::Window::createDialog("Bizonylat", {100, 100}, {300, 120});
      win->show();
      const int a = table::workAreas().use(testing::openSpec(path_));
      table::WorkArea* w = table::workAreas().area(a);
      util::LockWait h = how;
      if (h.table.isNumeric()) h.table = Value(a);
      waiting = true;
      got = util::waitForLock([w] { return w->dbrlock(3); }, h);
      ended = true;
      titleAfter = win->title();
      table::workAreas().closeAll();
      win->destroy();
    });
  }
  std::string path_;
  std::unique_ptr<Other> other_;
  size_t questions = 0;
  std::vector<std::string> answers;
  std::string titleAfter;
  bool waiting = false;
  // Until the waiter is in its wait.
  bool inWait() {
    const bool there = gui::test::pumpUntil([this] { return waiting; }, 10000);
    gui::test::pump(60);
    return there;
  }
};

// While one window waits for the held record, a second window saves a document (its lines
// appended and committed under the table's locks) and is done long before the first's wait
// ends; the first then gets the record as soon as the other station lets it go.
TEST_F(LockWaitTest, AWaitingWindowLetsASecondWindowSave) {
  heldElsewhere(3);
  bool got = false, ended = false, savedDuringWait = false;
  auto first = waiter({20000, 20, false, Value(0)}, got, ended);
  ASSERT_TRUE(inWait());
  std::string titleDuring;
  auto second = gui::test::startThread([&] {
    if (auto w = gui::Window::topWindowOf(*first->task())) titleDuring = w->title();
    const int a = table::workAreas().use(testing::openSpec(path_));
    table::WorkArea* w = table::workAreas().area(a);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(100 + i));
    }
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
    savedDuringWait = !ended;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*second, 10000));
  EXPECT_TRUE(savedDuringWait) << "the waiting window froze the other one";
  EXPECT_TRUE(first->running());
  EXPECT_NE(titleDuring.find("Bizonylat - "), std::string::npos) << titleDuring;
  EXPECT_NE(titleDuring.find("zárolásra"), std::string::npos) << titleDuring;
  other_.reset();  // the other station lets the record go
  ASSERT_TRUE(gui::test::waitThreadEnd(*first, 10000));
  EXPECT_TRUE(got);
  EXPECT_EQ(titleAfter, "Bizonylat");
  EXPECT_EQ(questions, 0u);
  const int a = table::workAreas().use(testing::openSpec(path_));
  EXPECT_EQ(table::workAreas().area(a)->lastRec(), 8u);
}

// Esc during the wait and the end of its time: the table routine's question when the wait has a
// table to name (its yes letter waits on), else the wait is given up; a wait that asks nothing at
// its limit gives up there.
TEST_F(LockWaitTest, EscAndTheTimeLimitGiveUpWithTheQuestion) {
  struct Case {
    const char* what;
    util::LockWait how;
    bool esc;
    std::vector<std::string> answers;
    size_t questions;
  } cases[] = {
      {"Esc, no", {20000, 20, false, Value(0)}, true, {"N"}, 1},
      {"Esc without a table", {20000, 20, true, Value()}, true, {}, 0},
      {"the limit, asked: yes then no", {150, 20, true, Value(0)}, false, {"I", "N"}, 2},
      {"the limit, not asked", {150, 20, false, Value(0)}, false, {}, 0},
  };
  for (const Case& c : cases) {
    heldElsewhere(3);
    questions = 0;
    answers = c.answers;
    bool got = true, ended = false;
    waiting = false;
    auto t = waiter(c.how, got, ended);
    ASSERT_TRUE(inWait()) << c.what;
    if (c.esc) gui::test::sendKey(*t, 27);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 10000)) << c.what;
    EXPECT_FALSE(got) << c.what;
    EXPECT_EQ(questions, c.questions) << c.what;
    other_.reset();
  }
  // Free at once: taken without any wait or question.
  questions = 0;
  bool got = false, ended = false;
  auto t = waiter({20000, 20, true, Value(0)}, got, ended);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 10000));
  EXPECT_TRUE(got);
  EXPECT_EQ(questions, 0u);
}

// The station's lock-wait setting: unset (or not a number of seconds) each wait keeps its own
// limit; set, a wait for the record another station holds lasts that long whatever its own.
TEST_F(LockWaitTest, TheStationsSettingGivesEveryWaitItsTimeLimit) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    const char* setting;  // nullptr: not set
    int ownMs;
    int atLeastMs, belowMs;
  } cases[] = {
      {"not set: its own short limit", nullptr, 150, 150, 1200},
      {"empty: its own limit", "", 150, 150, 1200},
      {"set longer than its own", "1.5", 150, 1500, 6000},
      {"set shorter than its own", "0.2", 30000, 200, 6000},
      {"not a number: its own limit", "2x", 150, 150, 1200},
  };
  for (const Case& c : cases) {
    testing::ScopedEnv env;
    if (c.setting) env.set("VAB_LOCK_WAIT", c.setting);
    else env.unset("VAB_LOCK_WAIT");
    heldElsewhere(3);
    questions = 0;
    bool got = true, ended = false;
    waiting = false;
    const auto start = Clock::now();
    auto t = waiter({c.ownMs, 20, false, Value(0)}, got, ended);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 40000)) << c.what;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_FALSE(got) << c.what;
    EXPECT_GE(ms, c.atLeastMs) << c.what;
    EXPECT_LT(ms, c.belowMs) << c.what;
    EXPECT_EQ(questions, 0u) << c.what;
    other_.reset();
  }
  testing::ScopedEnv env;
  env.set("VAB_LOCK_WAIT", "0.5");
  EXPECT_EQ(util::lockWaitLimitMs(10000), 500);
  env.set("VAB_LOCK_WAIT", "-1");
  EXPECT_EQ(util::lockWaitLimitMs(10000), 10000);
}

}  // namespace
}  // namespace vab
