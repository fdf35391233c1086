#include "util/lock_wait.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab::util {

namespace {

constexpr int kEsc = 27;

// The wait shown in the title of the window's top window while it lasts.
class WaitNote {
 public:
  WaitNote() {
    if (!gui::onGuiThread()) return;
    win_ = gui::Window::topWindowOf(rt::currentTask());
    if (!win_) return;
    old_ = win_->title();
    const std::string text = pick3("várakozás zárolásra (Esc)", "Warten auf Sperre (Esc)", "waiting for a lock (Esc)");
    win_->setTitle(old_.empty() ? text : old_ + " - " + text);
  }
  ~WaitNote() {
    if (win_) win_->setTitle(old_);
  }
  WaitNote(const WaitNote&) = delete;
  WaitNote& operator=(const WaitNote&) = delete;

 private:
  std::shared_ptr<gui::Window> win_;
  std::string old_;
};

// Esc next in the window's queue: taken. Any other key stays for the window's own loop.
bool escTyped() {
  if (!gui::onGuiThread() || gui::keyOf(gui::peekEvent()) != kEsc) return false;
  gui::nextEvent(0);
  return true;
}

// The table routine's question; true when its answer is to wait on. Without a table to name
// there is no question: the wait is given up.
bool waitOn(const LockWait& how) {
  if (how.table.isNil()) return false;
  const std::string a = rt::upper(DB_ERROR(how.table, how.op));
  return !a.empty() && std::string_view("IJYD").find(a[0]) != std::string_view::npos;
}

}  // namespace

void pauseWindow(int ms) { gui::sleep(ms); }

int lockWaitLimitMs(int ownMs) {
  // Read at every wait: a changed setting holds from the next wait on.
  const char* v = std::getenv("VAB_LOCK_WAIT");
  if (!v || !*v) return ownMs;
  char* end = nullptr;
  const double seconds = std::strtod(v, &end);
  while (end && *end == ' ') ++end;
  // Anything but a plain number of seconds (a typing error) leaves each place its own limit.
  if (!end || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400) return ownMs;
  return static_cast<int>(std::lround(seconds * 1000));
}

bool waitForLock(const std::function<bool()>& take, const LockWait& how) {
  if (take()) return true;
  using Clock = std::chrono::steady_clock;
  const int step = how.stepMs > 0 ? how.stepMs : 1;
  std::unique_ptr<WaitNote> note = std::make_unique<WaitNote>();
  const int limit = lockWaitLimitMs(how.limitMs);
  auto end = Clock::now() + std::chrono::milliseconds(limit);
  for (;;) {
    gui::sleep(step);
    if (take()) return true;
    const bool esc = escTyped();
    if (!esc && Clock::now() < end) continue;
    if (!esc && !how.ask) return false;
    note.reset();  // the question's box stands on the window as it was
    if (!waitOn(how)) return false;
    note = std::make_unique<WaitNote>();
    end = Clock::now() + std::chrono::milliseconds(limit);
  }
}

}  // namespace vab::util
