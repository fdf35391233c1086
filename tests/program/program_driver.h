// Driving the program as the clerk does in the acceptance tests: a menu plan's row run as the
// menu runs it, or the real root window and menu bar, an item picked by its caption, and the
// function threads the program starts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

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

  // The menu item with this caption (without its "~"), selected as the clerk selects it; the
  // function thread it starts (a thread that ran before does not count).
  FunctionThreadRef fromMenu(const std::string& caption) {
    std::set<THREAD_R*> before;
    for (auto& t : functionThreads())
      if (t->running()) before.insert(t.get());
    std::function<bool(gui::MenuBase&)> select = [&](gui::MenuBase& m) {
      for (int i = 1; i <= m.numItems(); ++i) {
        const gui::MenuItem* it = m.getItem(i);
        if (!it) continue;
        std::string c = it->caption;
        std::erase(c, '~');
        if (c == caption && !it->submenu) return m.selectItem(i);
        if (it->submenu && select(*it->submenu)) return true;
      }
      return false;
    };
    if (!bar || !select(*bar)) {
      ADD_FAILURE() << "no menu item " << caption;
      return nullptr;
    }
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
    FunctionThreadRef started;
    gui::test::pumpUntil([&] {
      for (auto& t : functionThreads())
        if (t->running() && !before.count(t.get())) started = t;
      return started != nullptr;
    });
    return started;
  }

  std::shared_ptr<gui::Window> root;
  std::shared_ptr<gui::MenuBar> bar;
};

}  // namespace vab::testing
