// Shared helpers of the ui tests: boxes opened by the main thread itself (start-up code runs
// there), read and answered from the event loop while the code under test waits in its box.
#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"

namespace vab::testing {

// One box as it was seen: its title and its static texts.
struct SeenBox {
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
};

// Reads and answers the windows of a task: each new one is recorded and gets the next key of
// the script (Esc when it runs out) once the task reads input. One window per call.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<int> keys) : keys_(std::move(keys)) {}
  void poll(rt::Task& task) {
    if (!gui::test::readsInput(task)) return;  // a key posted before the box reads would be drained
    for (auto& w : gui::Window::windowsOf(task)) {
      if (done_.count(w)) continue;
      done_.insert(w);
      SeenBox b;
      b.title = w->title();
      for (auto& c : gui::test::controls(*w, gui::ControlKind::Static)) b.lines.push_back(gui::test::textOf(*c));
      for (auto& c : gui::test::controls(*w, gui::ControlKind::PushButton)) b.buttons.push_back(gui::test::textOf(*c));
      seen.push_back(b);
      if (!pngName.empty() && !gui::test::pngDir().empty())
        gui::test::savePng(*w, gui::test::pngDir() + "/" + pngName + "-" + std::to_string(seen.size()) + ".png");
      gui::postKey(task, next_ < keys_.size() ? keys_[next_++] : gui::key::Esc);
      return;
    }
  }
  std::vector<SeenBox> seen;
  std::string pngName;  // when set (and VAB_GUI_PNG_DIR is), each box is saved as a picture

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
  std::set<std::shared_ptr<gui::Window>> done_;  // kept alive, so no address comes back
};

// Runs `body` on the main thread, answering its windows.
inline std::vector<SeenBox> runAnsweringBoxes(const std::function<void()>& body, std::vector<int> keys = {},
                                              const std::string& png = {}) {
  gui::test::app();
  BoxAnswerer a(std::move(keys));
  a.pngName = png;
  rt::Task& task = rt::currentTask();
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { a.poll(task); });
  timer.start();
  body();
  timer.stop();
  return a.seen;
}

// The system's thread class as these tests need it: its exported variables (nLastKey,
// oLastWin, aAblak, lToolTip, and whatever the window layer keeps there) start as NIL.
class TestThreadR : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "CARGO") return gui::FunctionThread::getMember(name);
    if (n == "NLASTKEY") return nLastKey;
    auto it = members.find(n);
    return it == members.end() ? rt::Value() : it->second;
  }
  void setMember(std::string_view name, const rt::Value& v) override {
    const std::string n = rt::upperName(name);
    if (n == "CARGO") gui::FunctionThread::setMember(name, v);
    else if (n == "NLASTKEY") nLastKey = v;
    else members[n] = v;
  }
  rt::Value nLastKey;
  std::map<std::string, rt::Value> members;
};

// Runs `body` in a function thread (a THREAD_R when none is given), answering its windows.
inline std::vector<SeenBox> runInThreadAnsweringBoxes(const std::function<void()>& body, std::vector<int> keys = {},
                                                      std::shared_ptr<gui::FunctionThread> th = nullptr,
                                                      const std::string& png = {}) {
  gui::test::app();
  if (!th) th = std::make_shared<TestThreadR>();
  BoxAnswerer a(std::move(keys));
  a.pngName = png;
  th->start(body);
  gui::test::pumpUntil([&] {
    if (th->task()) a.poll(*th->task());
    return !th->running();
  }, 10000);
  return a.seen;
}

}  // namespace vab::testing
