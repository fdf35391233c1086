#include "platform/gui/fiber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/gui/taskstate.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"

#if defined(__SANITIZE_ADDRESS__)
#define VAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAB_ASAN 1
#endif
#endif

#ifdef VAB_ASAN
extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old, size_t* size_old);
void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
}
#endif

namespace ctx = boost::context;

namespace vab::gui {

class Fiber {
 public:
  FunctionThread* thread = nullptr;
  std::shared_ptr<FunctionThread> keep;  // the thread object lives while its fiber runs
  std::weak_ptr<Fiber> weakSelf;
  rt::Task* task = nullptr;     // the fiber's task
  rt::Task* curTask = nullptr;  // the task current inside the fiber when it last stopped
  ctx::fiber self;              // the fiber while it is suspended
  ctx::fiber back;              // the main context while the fiber runs
  bool started = false;
  bool finished = false;
  bool waiting = false;
  uint64_t gen = 0;
  // Stack bounds, for the sanitizer's switch announcements.
  const void* stackBottom = nullptr;
  size_t stackSize = 0;
  const void* mainBottom = nullptr;
  size_t mainSize = 0;
};

namespace {

Fiber* running = nullptr;  // GUI thread only
rt::Task* mainContextTask = nullptr;  // the main context's task while a fiber runs
std::atomic<int> nextThreadNumber{2};
// Numbers held by thread objects alive now, and the highest given to a background OS thread:
// the series only goes back below numbers nobody holds (see test::rewindThreadNumbers).
std::mutex numbersMutex;
std::multiset<int>& liveNumbers() {
  static auto* numbers = new std::multiset<int>;  // outlives thread objects held in statics
  return *numbers;
}
std::atomic<int> highestBackgroundNumber{0};
std::vector<QEventLoop*> mainLoops;       // nested waits of the main context, innermost last
std::vector<std::weak_ptr<Fiber>> allFibers;

// Receiver of queued calls on the GUI thread.
QObject* guiObject() {
  static QObject* obj = [] {
    auto* o = new QObject;
    if (auto* app = QCoreApplication::instance()) o->moveToThread(app->thread());
    return o;
  }();
  return obj;
}

void resume(const std::shared_ptr<Fiber>& f);

void scheduleResume(const std::shared_ptr<Fiber>& f, int delayMs = 0) {
  std::weak_ptr<Fiber> w = f;
  uint64_t gen = f->gen;
  auto fn = [w, gen] {
    auto f = w.lock();
    if (f && f->waiting && f->gen == gen) resume(f);
  };
  if (delayMs <= 0)
    QMetaObject::invokeMethod(guiObject(), fn, Qt::QueuedConnection);
  else
    QTimer::singleShot(delayMs, guiObject(), fn);
}

// Switches from the fiber back to the main context until something resumes it.
void suspend() {
  Fiber* f = running;
  f->waiting = true;
#ifdef VAB_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, f->mainBottom, f->mainSize);
#endif
  f->back = std::move(f->back).resume();
#ifdef VAB_ASAN
  __sanitizer_finish_switch_fiber(fake, &f->mainBottom, &f->mainSize);
#endif
}

void wakeMainLoops() {
  for (QEventLoop* l : mainLoops) l->quit();
}

void wakeAll() {
  wakeMainLoops();
  for (auto& w : allFibers)
    if (auto f = w.lock(); f && f->waiting) scheduleResume(f);
}

// Records the stack it hands out, so switches can be announced. The guard page turns a stack
// overflow into a crash at the spot instead of silent damage.
struct RecordingStack {
  ctx::protected_fixedsize_stack inner;
  Fiber* f;
  ctx::stack_context allocate() {
    ctx::stack_context sc = inner.allocate();
    f->stackBottom = static_cast<char*>(sc.sp) - sc.size;
    f->stackSize = sc.size;
    return sc;
  }
  void deallocate(ctx::stack_context& sc) noexcept {
#ifdef VAB_ASAN
    // A fiber's frames leave their redzones marked when it ends inside them; the stack goes back
    // to the system, and memory mapped there later must not inherit those marks.
    __asan_unpoison_memory_region(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
    inner.deallocate(sc);
  }
};

void resume(const std::shared_ptr<Fiber>& f) {
  if (running) {  // only the main context switches into fibers
    scheduleResume(f);
    return;
  }
  if (f->finished) return;
  f->waiting = false;
  rt::Task* prev = rt::setCurrentTask(f->curTask);
  mainContextTask = prev;
  running = f.get();
#ifdef VAB_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, f->stackBottom, f->stackSize);
#endif
  f->self = std::move(f->self).resume();
#ifdef VAB_ASAN
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  running = nullptr;
  f->curTask = rt::setCurrentTask(prev);
  if (f->finished) {
    f->self = ctx::fiber();
    auto keep = std::move(f->keep);  // may destroy the thread object and with it the fiber
    wakeAll();
  }
}

}  // namespace

std::vector<std::string> threadCallStack(int number) {
  const rt::Task* task = nullptr;
  if (number == 1) {
    task = running ? mainContextTask : &rt::currentTask();
  } else {
    for (auto& w : allFibers) {
      auto f = w.lock();
      if (f && f->started && !f->finished && f->thread && f->thread->number() == number) task = f->task;
    }
  }
  std::vector<std::string> names;
  if (!task) return names;
  for (auto it = task->callStack.rbegin(); it != task->callStack.rend(); ++it) names.emplace_back(it->name);
  return names;
}

// ---------------------------------------------------------------- FunctionThread

FunctionThread::FunctionThread() {
  std::lock_guard lock(numbersMutex);
  number_ = nextThreadNumber++;
  liveNumbers().insert(number_);
}

FunctionThread::~FunctionThread() {
  if (fiber_) fiber_->thread = nullptr;
  std::lock_guard lock(numbersMutex);
  auto& live = liveNumbers();
  if (auto it = live.find(number_); it != live.end()) live.erase(it);
}

bool FunctionThread::running() const { return fiber_ && !fiber_->finished; }

bool FunctionThread::start(rt::Value block) {
  if (!block.isBlock()) rt::argError("START", {block});
  return start([block] { rt::evalBlock(block); });
}

bool FunctionThread::start(std::function<void()> fn) {
  if (running()) return false;
  task_ = std::make_shared<rt::Task>("thread" + std::to_string(number_));
  auto f = std::make_shared<Fiber>();
  f->thread = this;
  f->weakSelf = f;
  f->task = task_.get();
  f->curTask = task_.get();
  guiState(*task_).fiber = f.get();
  Fiber* raw = f.get();
  RecordingStack stack{ctx::protected_fixedsize_stack(fiberStackSize()), raw};
  f->self = ctx::fiber(std::allocator_arg, stack, [raw, fn = std::move(fn)](ctx::fiber&& back) mutable {
#ifdef VAB_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &raw->mainBottom, &raw->mainSize);
#endif
    raw->back = std::move(back);
    if (raw->thread) raw->thread->run(fn);
    raw->finished = true;
#ifdef VAB_ASAN
    __sanitizer_start_switch_fiber(nullptr, raw->mainBottom, raw->mainSize);
#endif
    return std::move(raw->back);
  });
  f->started = true;
  f->waiting = true;
  ++f->gen;
  fiber_ = f;
  allFibers.push_back(f);
  std::erase_if(allFibers, [](auto& w) { return w.expired(); });
  f->keep = std::static_pointer_cast<FunctionThread>(shared_from_this());
  scheduleResume(f);
  return true;
}

void FunctionThread::run(const std::function<void()>& body) {
  lastError_.clear();
  try {
    atStart();
    body();
  } catch (const ctx::detail::forced_unwind&) {
    throw;
  } catch (const std::exception& e) {
    lastError_ = e.what();
  } catch (...) {
    lastError_ = "unknown error";
  }
  // atEnd runs also after an error: it closes what the function left open.
  try {
    atEnd();
  } catch (const ctx::detail::forced_unwind&) {
    throw;
  } catch (const std::exception& e) {
    if (lastError_.empty()) lastError_ = e.what();
  } catch (...) {
    if (lastError_.empty()) lastError_ = "unknown error";
  }
  // The task's end releases what it holds: windows, events, work areas, the app's state.
  rt::Task* t = task_.get();
  t->appSlot.reset();
  t->guiSlot.reset();
  t->tableSlot.reset();
  t->privates.clear();
  // Then the state that modules keep by the task's id (what closing the above touched as well).
  try {
    t->end();
  } catch (const ctx::detail::forced_unwind&) {
    throw;
  } catch (const std::exception& e) {
    if (lastError_.empty()) lastError_ = e.what();
  } catch (...) {
    if (lastError_.empty()) lastError_ = "unknown error";
  }
}

rt::Value FunctionThread::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "CARGO") return cargo;
  return rt::Object::getMember(name);
}

void FunctionThread::setMember(std::string_view name, const rt::Value& v) {
  if (rt::upperName(name) == "CARGO") {
    cargo = v;
    return;
  }
  rt::Object::setMember(name, v);
}

rt::Value FunctionThread::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "START") return start(args[1]);
  if (n == "ACTIVE") return running();
  if (n == "SETPRIORITY") {
    setPriority(static_cast<int>(args[1].numberOr(0)));
    return {};
  }
  return rt::Object::callMethod(name, args);
}

// ---------------------------------------------------------------- free functions

namespace {
// The thread that runs the main context: the application's thread, or before there is one (and
// in programs without a GUI) the process's first thread. `running` is only ever touched there.
bool onMainThread() {
  if (auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return ::syscall(SYS_gettid) == ::getpid();
}

// Background OS threads get numbers of their own, from the same series as function threads.
int backgroundNumber() {
  thread_local int n = [] {
    std::lock_guard lock(numbersMutex);
    const int k = nextThreadNumber++;
    highestBackgroundNumber = std::max(highestBackgroundNumber.load(), k);
    return k;
  }();
  return n;
}
}  // namespace

std::shared_ptr<FunctionThread> currentThread() {
  if (!onMainThread() || !running || !running->thread) return nullptr;
  return std::static_pointer_cast<FunctionThread>(running->thread->shared_from_this());
}

int threadNumber() {
  if (!onMainThread()) return backgroundNumber();
  return running && running->thread ? running->thread->number() : 1;
}

bool inFiber() { return onMainThread() && running != nullptr; }

int threadNumberOfTask(const rt::Task* task) {
  for (auto& w : allFibers)
    if (auto f = w.lock(); f && !f->finished && f->task == task && f->thread) return f->thread->number();
  return 1;
}

bool onGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

size_t fiberStackSize() {
#ifdef VAB_ASAN
  return 8u << 20;
#else
  return 2u << 20;
#endif
}

bool waitUntil(const std::function<bool()>& ready, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  auto remaining = [&]() -> int {
    if (timeoutMs < 0) return -1;
    return std::max<int>(0, timeoutMs - static_cast<int>(clock.elapsed()));
  };
  if (!onGuiThread()) {  // a real thread: plain polling sleep
    while (!ready()) {
      int r = remaining();
      if (r == 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(r < 0 ? 5 : std::min(r, 5)));
    }
    return true;
  }
  while (!ready()) {
    int r = remaining();
    if (r == 0) return false;
    if (running) {
      auto f = running->weakSelf.lock();
      ++running->gen;
      if (r > 0) scheduleResume(f, r);
      suspend();
    } else {
      QEventLoop loop;
      mainLoops.push_back(&loop);
      QTimer timer;
      if (r > 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(r);
      }
      loop.exec();
      std::erase(mainLoops, &loop);
    }
  }
  return true;
}

void wakeTask(rt::Task& task) {
  if (!onGuiThread()) {
    // The task may be gone by the time the call arrives: it is looked up again by its number.
    int id = task.id();
    postToGui([id] {
      if (rt::Task* t = liveTask(id)) wakeTask(*t);
      else wakeMainLoops();
    });
    return;
  }
  GuiTaskState* st = guiStateIf(task);
  if (st && st->fiber && st->fiber->waiting) {
    if (auto f = st->fiber->weakSelf.lock()) scheduleResume(f);
  }
  // Waits of the main context may be for any task; each tests its own condition again.
  wakeMainLoops();
}

void sleep(int ms) {
  if (!onGuiThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ms)));
    return;
  }
  waitUntil([] { return false; }, std::max(0, ms));
}

void yield() {
  if (!onGuiThread()) {
    std::this_thread::yield();
    return;
  }
  if (running) {
    auto f = running->weakSelf.lock();
    ++running->gen;
    scheduleResume(f);
    suspend();
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

void postToGui(std::function<void()> fn) {
  QMetaObject::invokeMethod(guiObject(), std::move(fn), Qt::QueuedConnection);
}

}  // namespace vab::gui

namespace vab::gui::test {

int nextThreadNumber() { return gui::nextThreadNumber; }

void rewindThreadNumbers(int next) {
  std::lock_guard lock(numbersMutex);
  const auto& live = liveNumbers();
  next = std::max({next, 2, highestBackgroundNumber + 1, live.empty() ? 0 : *live.rbegin() + 1});
  if (next < gui::nextThreadNumber) gui::nextThreadNumber = next;
}

}  // namespace vab::gui::test

namespace vab::gui {
namespace {
// Waits of the runtime and the table engine (lock retries) yield like any other wait.
[[maybe_unused]] const bool kSleepHooked = (rt::setTaskSleepHook([](int ms) { sleep(ms); }), true);
}  // namespace
}  // namespace vab::gui
