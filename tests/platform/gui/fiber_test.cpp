// Function threads as fibers: own tasks, own loops, waits that do not freeze the others.
#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

#include "platform/gui/testdriver.h"
#include "platform/gui/taskstate.h"

namespace vab::gui {
namespace {

// A function window: a dialog with an entry field, a loop until the close event.
struct FunctionWindow {
  std::shared_ptr<Window> win;
  std::shared_ptr<EntryField> field;
  int handled = 0;
  bool closed = false;

  void run(const std::string& title) {
    win = Window::createDialog(title, {100, 100}, {300, 120});
    field = makeControl<EntryField>(*win, {10, 60}, {200, 24});
    win->show();
    for (;;) {
      Event e = nextEvent();
      if (e.code == ev::Close) break;
      dispatchEvent(e);
      if (e.code == ev::Keyboard) ++handled;
    }
    closed = true;
    win->destroy();
  }
};

TEST(FiberThreads, TwoWindowsEachInItsOwnLoopCloseFirstWhileSecondWaits) {
  test::app();
  FunctionWindow a, b;
  auto ta = test::startThread([&] { a.run("Első"); });
  auto tb = test::startThread([&] { b.run("Második"); });
  ASSERT_TRUE(test::waitWindow(*ta, "Első"));
  ASSERT_TRUE(test::waitWindow(*tb, "Második"));
  EXPECT_NE(ta->task(), tb->task());
  EXPECT_EQ(a.field->ownerTask(), ta->task());
  EXPECT_EQ(b.field->ownerTask(), tb->task());

  test::sendKeys(a.field, "abc");
  test::sendKeys(b.field, "xy");
  ASSERT_TRUE(test::pumpUntil([&] { return a.handled == 3 && b.handled == 2; }));
  EXPECT_EQ(a.field->text(), "abc");
  EXPECT_EQ(b.field->text(), "xy");

  // Closing the first window ends its thread; the second keeps waiting in its loop.
  a.win->post(ev::Close);
  ASSERT_TRUE(test::waitThreadEnd(*ta));
  EXPECT_TRUE(a.closed);
  EXPECT_TRUE(tb->running());
  EXPECT_FALSE(b.closed);
  test::sendKeys(b.field, "z");
  ASSERT_TRUE(test::pumpUntil([&] { return b.handled == 3; }));
  EXPECT_EQ(b.field->text(), "xyz");

  b.win->post(ev::Close);
  ASSERT_TRUE(test::waitThreadEnd(*tb));
  EXPECT_TRUE(ta->lastError().empty());
  EXPECT_TRUE(tb->lastError().empty());
}

TEST(FiberThreads, SleepingTaskDoesNotFreezeTheOthers) {
  test::app();
  bool sleeperWoke = false;
  int rounds = 0;
  bool sleeperAwakeWhenCounterDone = true;
  auto sleeper = test::startThread([&] {
    rt::taskSleep(200);  // as a lock retry of the table engine waits
    sleep(200);
    sleeperWoke = true;
  });
  auto counter = test::startThread([&] {
    for (int i = 0; i < 20; ++i) {
      yield();
      ++rounds;
    }
    sleeperAwakeWhenCounterDone = sleeperWoke;
  });
  ASSERT_TRUE(test::waitThreadEnd(*counter));
  EXPECT_EQ(rounds, 20);
  EXPECT_FALSE(sleeperAwakeWhenCounterDone);
  EXPECT_TRUE(sleeper->running());
  ASSERT_TRUE(test::waitThreadEnd(*sleeper));
  EXPECT_TRUE(sleeperWoke);
}

TEST(FiberThreads, TaskAndThreadNumberFollowTheFiber) {
  test::app();
  rt::Task* mainTask = &rt::currentTask();
  rt::Task* seenBefore = nullptr;
  rt::Task* seenAfter = nullptr;
  int number = 0;
  bool fiberFlag = false;
  std::shared_ptr<FunctionThread> self;
  auto t = test::startThread([&] {
    seenBefore = &rt::currentTask();
    number = threadNumber();
    fiberFlag = inFiber();
    self = currentThread();
    sleep(10);
    seenAfter = &rt::currentTask();
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(seenBefore, t->task());
  EXPECT_EQ(seenAfter, t->task());
  EXPECT_NE(seenBefore, mainTask);
  EXPECT_EQ(&rt::currentTask(), mainTask);
  EXPECT_EQ(number, t->number());
  EXPECT_GT(number, 1);
  EXPECT_EQ(threadNumber(), 1);
  EXPECT_TRUE(fiberFlag);
  EXPECT_FALSE(inFiber());
  EXPECT_EQ(self, t);
}

// The thread class of the system derives from FunctionThread.
class CountingThread : public FunctionThread {
 public:
  std::vector<std::string> log;
  void atStart() override { log.push_back("start:" + std::to_string(&rt::currentTask() == task())); }
  void atEnd() override { log.push_back("end:" + std::to_string(&rt::currentTask() == task())); }
};

TEST(FiberThreads, AtStartBlockAtEndAndReuse) {
  test::app();
  auto t = std::make_shared<CountingThread>();
  t->cargo = rt::Value("első");
  ASSERT_TRUE(t->start([&] { t->log.push_back("body:" + t->cargo.asString()); }));
  EXPECT_FALSE(t->start([] {}));  // still running: refused
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->log, (std::vector<std::string>{"start:1", "body:első", "end:1"}));

  // A finished thread object starts again with a new task.
  rt::Task* first = t->task();
  (void)first;
  ASSERT_TRUE(t->start(rt::Value(rt::CodeBlock::fromFunction([&](rt::Args) {
    t->log.push_back("block");
    return rt::Value();
  }))));
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->log.back(), "end:1");
  EXPECT_EQ(t->log[t->log.size() - 2], "block");

  // A function that fails still gets its end work done.
  t->log.clear();
  ASSERT_TRUE(t->start([] { throw std::runtime_error("elromlott"); }));
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->log, (std::vector<std::string>{"start:1", "end:1"}));
  EXPECT_EQ(t->lastError(), "elromlott");
}

TEST(FiberThreads, ErrorEndsOnlyThatThreadAndEndReleasesWindows) {
  test::app();
  std::shared_ptr<Window> left;
  auto t = test::startThread([&] {
    left = Window::createDialog("Hagyott", {0, 0}, {100, 100});
    left->show();
    throw std::runtime_error("hiba a szálban");
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "hiba a szálban");
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->destroyed());
  EXPECT_TRUE(Window::windowsOf(*t->task()).empty());
}

TEST(FiberThreads, BackgroundThreadReachesTheGuiThroughAQueuedCall) {
  test::app();
  clearEvents();
  rt::Task& mainTask = rt::currentTask();
  std::thread bg([&mainTask] {
    EXPECT_FALSE(onGuiThread());
    rt::Task own("background");
    rt::TaskScope scope(own);
    postEvent(mainTask, Event{ev::User + 1, 42, {}, nullptr});
  });
  // The main context waits with a nested loop of ours; the event arrives through the queue.
  Event e = nextEvent(5000);
  bg.join();
  EXPECT_EQ(e.code, ev::User + 1);
  EXPECT_EQ(e.mp1.asInt(), 42);
  // Nothing more: a short time-out gives the empty event.
  EXPECT_EQ(nextEvent(20).code, ev::None);
}

// A background thread asks while a fiber runs on the GUI thread (here: the fiber waits for it):
// it answers as itself, never as that fiber or as the main thread.
TEST(FiberThreads, BackgroundThreadNeverAnswersAsTheRunningFiber) {
  test::app();
  int number = 0;
  bool fiber = true, thread = true;
  auto t = test::startThread([&] {
    std::thread bg([&] {
      number = threadNumber();
      fiber = inFiber();
      thread = currentThread() != nullptr;
    });
    bg.join();
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_NE(number, t->number());
  EXPECT_GT(number, 1);
  EXPECT_FALSE(fiber);
  EXPECT_FALSE(thread);
  EXPECT_EQ(threadNumber(), 1);
}

// Events and wake-ups posted from another thread to a task that is gone before they arrive
// are dropped; the task's memory is never touched.
TEST(FiberThreads, PostFromAnotherThreadToATaskThatEndedMeanwhile) {
  test::app();
  auto t = test::startThread([] {});
  ASSERT_TRUE(test::waitThreadEnd(*t));
  rt::Task* gone = t->task();
  ASSERT_NE(gone, nullptr);
  std::thread bg([gone] {
    postEvent(*gone, Event{ev::User + 9, 1, {}, nullptr});
    wakeTask(*gone);
  });
  bg.join();
  t.reset();  // the thread object and its task go before the GUI thread delivers
  test::pump(50);
  // A new task of the same kind gets nothing that was meant for the old one.
  std::vector<int> got;
  auto t2 = test::startThread([&] {
    for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(50)) got.push_back(e.code);
  });
  ASSERT_TRUE(test::waitThreadEnd(*t2));
  EXPECT_TRUE(got.empty());
}

TEST(FiberThreads, MainContextWaitLetsFibersRunAndThreadsStartThreads) {
  test::app();
  clearEvents();
  rt::Task& mainTask = rt::currentTask();
  std::shared_ptr<FunctionThread> inner;
  auto outer = test::startThread([&] {
    // A function started from a function thread (a dispatch from its window).
    inner = std::make_shared<FunctionThread>();
    inner->start([&mainTask] {
      sleep(20);
      postEvent(mainTask, Event{ev::User + 3, threadNumber(), {}, nullptr});
    });
  });
  // The main context waits in its own loop; the fibers go on meanwhile.
  Event e = nextEvent(5000);
  EXPECT_EQ(e.code, ev::User + 3);
  ASSERT_TRUE(inner);
  EXPECT_EQ(e.mp1.asInt(), inner->number());
  EXPECT_NE(inner->number(), outer->number());
  EXPECT_TRUE(test::waitThreadEnd(*inner));
  EXPECT_TRUE(test::waitThreadEnd(*outer));
}

// Uses about `depth` KiB of stack.
int deep(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return deep(depth - 1) + frame[0] * 0 + 1;
}

TEST(FiberThreads, StacksHoldDeepBusinessCode) {
  test::app();
  int got = -1;
  auto t = test::startThread([&] {
    yield();  // deep code after a switch, as business code runs
    got = deep(768);
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(got, 768);
  EXPECT_GE(fiberStackSize(), 1u << 20);
}

TEST(FiberThreads, WaitInFiberTimesOutAndWakesOnEvent) {
  test::app();
  int firstCode = -1;
  int secondCode = -1;
  auto t = test::startThread([&] {
    firstCode = nextEvent(30).code;
    secondCode = nextEvent(5000).code;
  });
  ASSERT_TRUE(test::pumpUntil([&] { return firstCode != -1; }));
  EXPECT_EQ(firstCode, ev::None);
  postEvent(*t->task(), Event{ev::User + 2, {}, {}, nullptr});
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(secondCode, ev::User + 2);
}

}  // namespace
}  // namespace vab::gui
