#include "platform/gui/focus.h"

#include <QApplication>
#include <QWidget>

#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::gui {

std::shared_ptr<Control> appFocus() {
  QWidget* f = QApplication::focusWidget();
  if (!f) {
    // Offscreen, or while no window of ours is active: the top window's own focus widget.
    if (const std::shared_ptr<Window> top = Window::topWindowOf(rt::currentTask()); top && top->widget())
      f = top->widget()->focusWidget();
  }
  Control* c = f ? Control::fromWidget(f) : nullptr;
  return c && !c->destroyed() ? c->self() : nullptr;
}

std::shared_ptr<Control> setAppFocus(const std::shared_ptr<Control>& to) {
  std::shared_ptr<Control> before = appFocus();
  if (to && !to->destroyed()) to->setFocus();
  return before;
}

bool isControl(const rt::Value& v) { return v.isObject() && dynamic_cast<const Control*>(v.asObject().get()); }

VAB_REGISTER(gui_focus) {
  // SETAPPFOCUS([oControl]) -> the control that had the focus (NIL: none). Anything but a
  // control of ours only asks.
  rt::registerFunction(
      "SETAPPFOCUS",
      [](rt::Args a) {
        std::shared_ptr<Control> to;
        if (a[1].isObject()) to = std::dynamic_pointer_cast<Control>(a[1].asObject());
        const std::shared_ptr<Control> before = setAppFocus(to);
        return before ? rt::Value(rt::ObjectPtr(before)) : rt::Value();
      },
      0, 1);
}

}  // namespace vab::gui
