// The application focus: the control that takes the keys, asked for and given back by the list
// runs and forms around a window of their own (SETAPPFOCUS).
#pragma once

#include <memory>

#include "platform/rt/value.h"

namespace vab::gui {

class Control;

// The control that has the input focus now: the application's focus widget, else the focus
// widget of the current task's top window; null when none of our controls has it.
std::shared_ptr<Control> appFocus();
// Gives the focus to `to` (a control that is still there) and answers the control that had it
// before; a null `to` only asks.
std::shared_ptr<Control> setAppFocus(const std::shared_ptr<Control>& to);
// The value is one of our controls (an object of a higher layer may only look like one).
bool isControl(const rt::Value& v);

}  // namespace vab::gui
