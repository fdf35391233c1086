// What the form and entry-field tests share: a stand-in for the entry-field class and its
// factory (TDXGET), a thread object with the per-thread entry members, the window layer's
// metrics and last window as small stand-ins, and a fixture that resets the form state.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"

namespace vab::testing::entry_form {

// An entry field with the members the form engine uses; its value keeps its type.
class FakeGet : public gui::EntryField {
 public:
  std::string className() const override { return "tdcXget"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (auto it = members.find(n); it != members.end()) return it->second;
    if (n == "SUBSCRIPT" || n == "BWHEN" || n == "BVALID" || n == "AHOTKEYS" || n == "HELPLINK" || n == "AHELPMSG" ||
        n == "LESCLIST")
      return {};
    if (n == "EDITABLE") return editable;
    return gui::EntryField::getMember(name);
  }
  void setMember(std::string_view name, const rt::Value& v) override {
    const std::string n = rt::upperName(name);
    if (n == "EDITABLE") editable = v.logicalOr(true);
    else if (n == "CARGO" || n == "DATALINK") gui::EntryField::setMember(name, v);
    else members[n] = v;
  }
  rt::Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "GETDATA") {
      rt::Value v = typed;
      if (dataLink.isBlock()) rt::evalBlock(dataLink, std::span<rt::Value>(&v, 1));
      return v;
    }
    if (n == "SETDATA") {
      typed = args.count() >= 1 && !args[1].isNil() ? args[1] : (dataLink.isBlock() ? rt::evalBlock(dataLink) : typed);
      setText(typed.isDate() ? rt::dtoc(typed.asDate()) : typed.isString() ? typed.asString() : rt::debugString(typed));
      return typed;
    }
    if (n == "GETEDITBUFFER") return text();
    if (n == "KEYBOARD") return keyboard(static_cast<int>(args[1].numberOr(0)));
    if (n == "GETEDITPOS") return caret();
    if (n == "SETCHANGED") {
      members["CHANGED"] = args[1];
      return {};
    }
    if (n == "UNDO") {
      setText(typed.isString() ? typed.asString() : rt::debugString(typed));
      return {};
    }
    if (n == "TYPE") return std::string(1, rt::typeLetter(typed.type()));
    if (n == "TDGETSET") { ++getSets; return {}; }
    if (n == "CLRHELP") { ++helpClears; return {}; }
    return gui::EntryField::callMethod(name, args);
  }
  std::map<std::string, rt::Value> members;
  rt::Value typed;
  bool editable = true;
  int getSets = 0, helpClears = 0;
};

// A help link that counts its destroy.
class FakeHelpLink : public rt::Object {
 public:
  std::string className() const override { return "HelpLink"; }
  rt::Value callMethod(std::string_view name, rt::Args args) override {
    if (rt::upperName(name) == "DESTROY") { ++destroyed; return {}; }
    return rt::Object::callMethod(name, args);
  }
  int destroyed = 0;
};

// The 29 values TDXGET was last called with.
inline std::vector<rt::Value>& lastTdxgetArgs() {
  static std::vector<rt::Value> v;
  return v;
}

// TDXGET stand-in: a FakeGet on the parent at the row and column, with blocks and editability.
inline void registerFakeTdxget() {
  rt::registerFunction("TDXGET", [](rt::Args a) -> rt::Value {
    lastTdxgetArgs().assign(a.span().begin(), a.span().end());
    auto parent = form::controlOf(a[4]);
    if (!parent) return {};
    const gui::Point p = form::AXBPPOS(*parent, a[1].numberOr(0), a[2].numberOr(0));
    auto g = gui::makeControl<FakeGet>(*parent, p, gui::Size{a[5].numberOr(10) * form::cellWidth(), 20});
    g->dataLink = a[3];
    g->setMember("bValid", a[8]);
    g->setMember("bWhen", a[9]);
    g->editable = a[15].logicalOr(true);
    return rt::Value(rt::ObjectPtr(g));
  }, 0, 29);
}

// A thread object with the members the per-thread entry state and the generators read.
class FakeThreadR : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (isOwn(n)) return members[n];
    return gui::FunctionThread::getMember(name);
  }
  void setMember(std::string_view name, const rt::Value& v) override {
    const std::string n = rt::upperName(name);
    if (isOwn(n)) members[n] = v;
    else gui::FunctionThread::setMember(name, v);
  }
  static bool isOwn(const std::string& n) {
    return n == "AGETLIST" || n == "OGETDATA" || n == "OGETACTIVE" || n == "NLASTKEY" || n == "OLASTWIN" ||
           n == "LTOOLTIP";
  }
  std::map<std::string, rt::Value> members;
};

// Runs fn in a function thread with a FakeThreadR object and waits for its end.
inline std::shared_ptr<FakeThreadR> runInThread(std::function<void()> fn) {
  auto th = std::make_shared<FakeThreadR>();
  th->start(std::move(fn));
  EXPECT_TRUE(gui::test::waitThreadEnd(*th, 5000));
  return th;
}

inline rt::Value obj(const std::shared_ptr<gui::Control>& c) { return rt::Value(rt::ObjectPtr(c)); }
template <class T>
std::shared_ptr<T> as(const rt::Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<T>(v.asObject()) : nullptr;
}
inline rt::BlockPtr block(std::function<rt::Value(rt::Args)> fn, std::string src = {}) {
  return rt::CodeBlock::fromFunction(std::move(fn), std::move(src));
}
// A get/set block over a value held by the test.
inline rt::Value varBlock(std::shared_ptr<rt::Value> var) {
  return rt::Value(block([var](rt::Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *var = a[1];
    return *var;
  }));
}

// The window stack in brief: ABLAKNYIT opens a shown dialog of the current task with the title,
// ABLAKZAR destroys the newest one the stand-in opened.
inline std::vector<std::shared_ptr<gui::Window>>& openedWindows() {
  static std::vector<std::shared_ptr<gui::Window>> v;
  return v;
}
inline void registerFakeWindowStack() {
  rt::registerFunction("ABLAKNYIT", [](rt::Args a) {
    auto w = gui::Window::createDialog(a[2].stringOr(""), {100, 100}, {300, 200});
    w->show();
    openedWindows().push_back(w);
    return rt::Value(rt::ObjectPtr(w));
  });
  rt::registerFunction("ABLAKZAR", [](rt::Args) {
    if (!openedWindows().empty()) {
      openedWindows().back()->destroy();
      openedWindows().pop_back();
    }
    return rt::Value();
  });
}

class EntryFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    reset();
    stand("DEF_FONTWIDTH", [this](rt::Args) { return rt::Value(cellW); });
    stand("DEF_FONTHEIGHT", [this](rt::Args) { return rt::Value(cellH); });
    stand("APPDESKTOPX", [this](rt::Args) { return rt::Value(desktopW); });
    stand("GETLASTWIN1", [this](rt::Args) { return win ? obj(win) : rt::Value(); });
    registerFakeTdxget();
    registerFakeWindowStack();
    standIns_.insert(standIns_.end(), {"TDXGET", "ABLAKNYIT", "ABLAKZAR"});
    win = gui::Window::createDialog("form", {0, 0}, {640, 400});
  }
  void TearDown() override {
    if (win) win->destroy();
    for (auto& n : standIns_) rt::unregisterFunction(n);
    for (auto& w : openedWindows()) w->destroy();
    openedWindows().clear();
    gui::clearEvents();  // focus and key events a test left queued do not reach the next
    reset();
  }
  static void reset() {
    form::entry_state_detail::reset();
    form::generators_detail::reset();
    rt::publics::clearAll();
  }
  void stand(const std::string& name, rt::NativeFn fn) {
    rt::registerFunction(name, std::move(fn));
    standIns_.push_back(name);
  }
  gui::Control& area() { return win->drawingArea(); }
  // GETGEN at a position over a variable, with optional WHEN/VALID and picture.
  std::shared_ptr<FakeGet> getAt(rt::Value row, rt::Value col, std::shared_ptr<rt::Value> var, rt::Value picture = {},
                                 rt::Value when = {}, rt::Value valid = {}) {
    std::vector<rt::Value> a(17);
    a[3] = row;
    a[4] = col;
    a[5] = when;
    a[6] = valid;
    a[7] = varBlock(var);
    a[9] = picture;
    return as<FakeGet>(form::GETGEN(rt::Args(std::span<rt::Value>(a))));
  }

  int cellW = 8, cellH = 14, desktopW = 1024;
  std::shared_ptr<gui::Window> win;
  std::vector<std::string> standIns_;
};

}  // namespace vab::testing::entry_form
