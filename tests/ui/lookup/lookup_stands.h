// What the look-up tests share: stand-ins registered by name for one test and taken away after
// it, and an entry field of the form (the stand-in entry field class) made active.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "ui/entry_form_support.h"
#include "ui/form/entry_state.h"

namespace vab::testing {

class StandIns {
 public:
  StandIns() = default;
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;
  ~StandIns() {
    for (auto& n : names_) rt::unregisterFunction(n);
  }
  void operator()(const std::string& name, rt::NativeFn fn) {
    rt::registerFunction(name, std::move(fn));
    names_.push_back(name);
  }

 private:
  std::vector<std::string> names_;
};

// The thread's hot-key table as SETKEY_R keeps it, by key code.
inline void standInHotKeys(StandIns& stand, std::map<int, rt::Value>& keys) {
  stand("SETKEY_R", [&keys](rt::Args a) {
    const int k = static_cast<int>(a[1].numberOr(0));
    rt::Value old = keys[k];
    if (a.count() >= 2) keys[k] = a[2];
    return old;
  });
}

// An entry field on `win` holding `value` (shown as its text), active in the form.
inline std::shared_ptr<entry_form::FakeGet> activeField(gui::Window& win, const rt::Value& value) {
  auto f = gui::makeControl<entry_form::FakeGet>(win.drawingArea(), gui::Point{10, 10}, gui::Size{80, 20});
  f->typed = value;
  f->setText(value.stringOr(""));
  form::SETOGETACTIVE(rt::Value(rt::ObjectPtr(f)));
  return f;
}

}  // namespace vab::testing
