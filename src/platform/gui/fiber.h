// Function threads: each one is a fiber on the GUI thread with a task of its own. Waiting
// (events, sleeping, lock retries) yields to the Qt event loop, which resumes the fiber when
// its event arrives or its timer fires. Background work runs on real OS threads and reaches
// the GUI only through postToGui().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/task.h"
#include "platform/rt/value.h"

namespace vab::gui {

class Fiber;

// A function thread object. The system's thread class derives from it and adds its members;
// `start` runs a block in a new fiber: atStart(), the block, atEnd(), all with the thread's
// task current. Objects are owned by std::shared_ptr (the running fiber keeps its object).
class FunctionThread : public rt::Object, public std::enable_shared_from_this<FunctionThread> {
 public:
  FunctionThread();
  ~FunctionThread() override;

  std::string className() const override { return "Thread"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Starts the block in a new fiber with a new task; false while the thread still runs.
  // The fiber begins on the next turn of the event loop.
  bool start(rt::Value block);
  bool start(std::function<void()> fn);
  virtual void atStart() {}
  virtual void atEnd() {}

  bool running() const;
  // The task of the current (or last) run; null before the first start.
  rt::Task* task() const { return task_.get(); }
  // The thread number: 1 is the main thread, function threads count from 2.
  int number() const { return number_; }
  // Kept for callers; fibers have no priorities.
  void setPriority(int p) { priority_ = p; }
  int priority() const { return priority_; }
  // Text of the error that ended the last run ("" when it ended normally).
  const std::string& lastError() const { return lastError_; }

  rt::Value cargo;

 private:
  friend class Fiber;
  void run(const std::function<void()>& body);
  std::shared_ptr<rt::Task> task_;
  std::shared_ptr<Fiber> fiber_;
  int number_;
  int priority_ = 0;
  std::string lastError_;
};

// These three answer for the OS thread that asks. A background OS thread has no thread object,
// a number of its own from the same series (never 1), and is in no fiber.
// The thread object of the calling fiber; null in the main context.
std::shared_ptr<FunctionThread> currentThread();
// 1 in the main context, else the number of the current function thread.
int threadNumber();
// True while code runs in a fiber.
bool inFiber();
// The number of the function thread whose fiber runs `task`; 1 when none does (the main
// context). GUI thread only.
int threadNumberOfTask(const rt::Task* task);

// Waits until `ready` holds or the time-out passes (timeoutMs < 0: no limit); returns the last
// answer of `ready`. The predicate is tested again whenever the current task is woken
// (wakeTask) and when the time-out passes.
bool waitUntil(const std::function<bool()>& ready, int timeoutMs = -1);
// Wakes the waits of a task so that they test their condition again.
void wakeTask(rt::Task& task);
// Sleeps without freezing the other function threads (a plain sleep off the GUI thread).
void sleep(int ms);
// Lets the event loop and the other function threads run once.
void yield();

// Runs `fn` on the GUI thread (queued; from the GUI thread itself it is queued as well).
void postToGui(std::function<void()> fn);
// True on the thread that owns the widgets.
bool onGuiThread();

// The call stack of thread number n (1: the main context) as routine names, innermost first;
// empty when no thread of that number runs. GUI thread only.
std::vector<std::string> threadCallStack(int number);

// The stack size given to each fiber.
size_t fiberStackSize();

}  // namespace vab::gui
