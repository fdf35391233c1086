// Shared helpers of the ui tests: boxes opened by the main thread itself (start-up code runs
// there), read and answered from the event loop while the code under test waits in its box.
#pragma once

#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/task.h"

namespace vab::testing {

// One box as it was seen: its title and its static texts.
struct SeenBox {
  std::string title;
  std::vector<std::string> lines;
};

// Runs `body` on the main thread; every window it opens is read into `seen` and answered with
// the next key of `keys` (Esc when they run out).
inline std::vector<SeenBox> runAnsweringBoxes(const std::function<void()>& body, std::vector<int> keys = {}) {
  gui::test::app();
  std::vector<SeenBox> seen;
  std::set<std::shared_ptr<gui::Window>> done;  // kept alive, so no address comes back
  size_t next = 0;
  rt::Task& task = rt::currentTask();
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (auto& w : gui::Window::windowsOf(task)) {
      if (done.count(w)) continue;
      done.insert(w);
      SeenBox b{w->title(), {}};
      for (auto& c : gui::test::controls(*w, gui::ControlKind::Static)) b.lines.push_back(gui::test::textOf(*c));
      seen.push_back(b);
      gui::postKey(task, next < keys.size() ? keys[next++] : gui::key::Esc);
      return;
    }
  });
  timer.start();
  body();
  timer.stop();
  return seen;
}

}  // namespace vab::testing
