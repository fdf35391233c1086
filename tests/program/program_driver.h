// Driving the program as the clerk does in the acceptance tests: a menu plan's row run as the
// menu runs it, or the real root window and menu bar, an item picked by its caption, and the
// function threads the program starts.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/menu/calltext.h"
#include "app/menu/dispatch.h"
#include "app/menu/mainbar.h"
#include "app/menu/menutable.h"
#include "app/screen/rootwin.h"
#include "app/start/end_of_run.h"
#include "app/start/startup.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "second_station.h"
#include "ui/entry/xget.h"

namespace vab::testing {

// The menu plan's row with this call text, run as the menu runs it; the row must name a
// registered entry point.
inline void runMenuRow(const std::string& call) {
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), call), plan.end()) << "no menu row " << call;
  const auto parsed = parseCallText(call);
  ASSERT_TRUE(parsed) << call;
  ASSERT_TRUE(rt::isEntryPoint(parsed->name)) << call;
  (*callTextBlock(*parsed, call))();
}

// The entry the checks read while a stand-in window leaves it as the clerk typed it: its value,
// changed in this visit, which a check may correct (SetData); members the checks set are kept.
class ClerkEntry : public rt::Object {
 public:
  explicit ClerkEntry(rt::Value value) : value(std::move(value)) {}
  std::string className() const override { return "CLERKENTRY"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upper(name);
    if (n == "CHANGED") return rt::Value(true);
    const auto it = members_.find(n);
    return it == members_.end() ? rt::Value() : it->second;
  }
  void setMember(std::string_view name, const rt::Value& v) override { members_[rt::upper(name)] = v; }
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "SETDATA" || n == "VARPUT") value = a[1];
    return n == "GETDATA" || n == "VARGET" || n == "CURRENTVAL" ? value : rt::Value();
  }
  rt::Value value;

 private:
  std::map<std::string, rt::Value> members_;
};

using FunctionThreadRef = std::shared_ptr<THREAD_R>;

// The function threads the program has started, as its thread register holds them.
inline std::vector<FunctionThreadRef> functionThreads() {
  std::vector<FunctionThreadRef> out;
  const rt::Value reg = rt::publics::get("aThread");
  if (reg.isArray())
    for (const rt::Value& v : reg.asArray()->items)
      if (auto t = std::dynamic_pointer_cast<THREAD_R>(v.isObject() ? v.asObject() : nullptr)) out.push_back(t);
  return out;
}

// The first browse of a window.
inline std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
  for (auto& c : gui::test::controls(w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
  return nullptr;
}

// The program's root window with its menu bar built as the start-up builds it.
class ProgramDesk {
 public:
  void open() {
    root = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root->show();
    ROOTWINDOW(root);
    bar = gui::MenuBar::create(*root);
    bar->addItem("~Info", rt::Value());
    rt::Value quick;
    CREATEMENUSYSTEM(bar, quick);
  }
  // Threads still running are sent Esc until they end, so that none outlives the test.
  void close() {
    for (auto& t : functionThreads())
      for (int i = 0; i < 8 && t->running(); ++i)
        if (!gui::test::pumpUntil([&] { return !t->running(); }, 300)) gui::test::sendKey(*t, gui::key::Esc);
    if (root) root->destroy();
    ROOTWINDOW(nullptr);
  }

  // The program's own root window and menu bar, as its start-up built them.
  void attachToProgram() {
    root = ROOTWINDOW();
    bar = root ? gui::MenuBar::of(*root) : nullptr;
  }

  // The menu item with this caption (without its "~"), selected as the clerk selects it; false
  // when the menu bar has no such item. What it starts is left to the program's loop.
  bool select(const std::string& caption) {
    std::function<bool(gui::MenuBase&)> pick = [&](gui::MenuBase& m) {
      for (int i = 1; i <= m.numItems(); ++i) {
        const gui::MenuItem* it = m.getItem(i);
        if (!it) continue;
        std::string c = it->caption;
        std::erase(c, '~');
        if (c == caption && !it->submenu) return m.selectItem(i);
        if (it->submenu && pick(*it->submenu)) return true;
      }
      return false;
    };
    return bar && pick(*bar);
  }

  // The menu item with this caption selected; the function thread it starts (a thread that ran
  // before does not count).
  FunctionThreadRef fromMenu(const std::string& caption) {
    std::set<THREAD_R*> before;
    for (auto& t : functionThreads())
      if (t->running()) before.insert(t.get());
    if (!select(caption)) {
      ADD_FAILURE() << "no menu item " << caption;
      return nullptr;
    }
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
    FunctionThreadRef started;
    gui::test::pumpUntil([&] {
      for (auto& t : functionThreads())
        if (t->running() && !before.count(t.get())) started = t;
      return started != nullptr;
    }, 30000);
    return started;
  }

  std::shared_ptr<gui::Window> root;
  std::shared_ptr<gui::MenuBar> bar;
};

// One step of a program run: it acts once `ready` holds while the program's loop reads.
struct ProgramStep {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// The program run from its MAIN, as `vab` runs it on the current data directory, the steps acted
// one after another from its own event loop; an act may drive the program on with pumps of its
// own. A step not ready within `stepTimeoutMs` ends the program with 99, its name in `stuck`.
// MAIN's exit code.
inline int runProgram(const std::vector<ProgramStep>& steps, std::string& stuck, int stepTimeoutMs = 120000) {
  size_t next = 0;
  bool acting = false;
  QElapsedTimer waited;
  waited.start();
  QTimer timer;
  timer.setInterval(20);
  const gui::Window* leftList = nullptr;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next == steps.size() && gui::test::readsInput(rt::currentTask())) {
      // Leaving the program lists the invoices the online report has not had accepted yet (on
      // the demo firm, with no technical user, its own two): the clerk leaves the list. The exit
      // check runs while the program ends, inside the last step's act.
      for (auto& w : gui::Window::windowsOf(rt::currentTask()))
        if (w.get() != leftList && w->isVisible() && w->title().find("Online számla bejelentés kimutatás") != std::string::npos) {
          leftList = w.get();
          gui::postKey(rt::currentTask(), gui::key::Esc);
          waited.restart();
          return;
        }
    }
    if (acting || programEnding()) return;
    if (next < steps.size() && gui::test::readsInput(rt::currentTask()) && steps[next].ready()) {
      acting = true;
      const ProgramStep s = steps[next++];
      s.act();
      acting = false;
      waited.restart();
    } else if (waited.elapsed() > stepTimeoutMs) {
      stuck = next < steps.size() ? steps[next].what : "the end";
      acting = true;
      endProgram(99);
      gui::postEvent(rt::currentTask(), gui::Event{gui::ev::User, {}, {}, nullptr});
    }
  });
  timer.start();
  const int code = MAIN("", "");
  timer.stop();
  return code;
}

// The visible window of the program's main thread whose title holds `title`.
inline std::shared_ptr<gui::Window> mainWindowTitled(const std::string& title) {
  for (auto& w : gui::Window::windowsOf(rt::currentTask()))
    if (w->isVisible() && w->title().find(title) != std::string::npos) return w;
  return nullptr;
}

// Where the finance part is present, the first start of a station asks once whether a cash
// invoice becomes paid only with its cash voucher ("Válasszon !"): taken with its proposed answer.
// Ready once the question or the started program is there; without the question it does nothing.
inline ProgramStep cashVoucherSettingStep() {
  return {"the cash-voucher setting",
          [] { return mainWindowTitled("Válasszon") != nullptr || (ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow()); },
          [] {
            if (auto w = mainWindowTitled("Válasszon")) gui::test::sendKey(w, gui::key::Enter);
          }};
}

// The entry given the focus, as a click gives it; whether it has it then.
inline bool focusEntry(const std::shared_ptr<entry::TdcXget>& f) {
  f->setFocus();
  return gui::test::pumpUntil([&] { return f->hasFocus(); });
}

// A function started on a thread of its own in the data directory `dir`, as a menu row starts
// it. When the run goes, Esc is pressed until the function has ended.
struct FunctionRun {
  FunctionRun(const std::string& dir, std::function<void()> body) : th(std::make_shared<THREAD_R>()) {
    th->start([dir, body = std::move(body)] {
      rt::setTaskDataDir(dir);
      body();
    });
  }
  ~FunctionRun() {
    for (int i = 0; i < 8 && th->running(); ++i)
      if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, gui::key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*th));
  }
  FunctionRun(const FunctionRun&) = delete;
  FunctionRun& operator=(const FunctionRun&) = delete;

  // The function's top window; null while it has none.
  std::shared_ptr<gui::Window> top() const { return th->task() ? gui::Window::topWindowOf(*th->task()) : nullptr; }
  // The top window once it is visible, `is` takes it and the function reads input; null when
  // that does not come.
  std::shared_ptr<gui::Window> waitTop(const std::function<bool(gui::Window&)>& is) const {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] { return (w = top()) && w->isVisible() && is(*w); })) return nullptr;
    return gui::test::waitReading(*th) ? w : nullptr;
  }

  std::shared_ptr<THREAD_R> th;
};

}  // namespace vab::testing
