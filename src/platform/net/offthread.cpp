#include "platform/net/offthread.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/task.h"

namespace vab::net::detail {

namespace {

constexpr int kEsc = 27;

// The wait shown in the window's title for the scope.
class TitleNote {
 public:
  explicit TitleNote(const std::string& text) : win_(gui::Window::topWindowOf(rt::currentTask())) {
    if (!win_ || text.empty()) return;
    old_ = win_->title();
    win_->setTitle(old_.empty() ? text : old_ + " - " + text);
    set_ = true;
  }
  ~TitleNote() {
    if (set_) win_->setTitle(old_);
  }
  TitleNote(const TitleNote&) = delete;
  TitleNote& operator=(const TitleNote&) = delete;

 private:
  std::shared_ptr<gui::Window> win_;
  std::string old_;
  bool set_ = false;
};

}  // namespace

void startWorker(std::function<void()> job) {
  std::thread([job = std::move(job)] {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    job();
  }).detach();
}

bool waitForWorker(const std::string& waitText, const std::function<bool()>& done) {
  if (!gui::onGuiThread()) {  // a background task: no window and no keys, nothing else to keep alive
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }
  TitleNote note(waitText);
  // INKEY yields to the event loop while it waits; the task's other events go to their targets.
  while (!done())
    if (gui::inkey(0.05) == kEsc) return false;
  return true;
}

}  // namespace vab::net::detail
