// INKEY and LASTKEY on the task's event queue: the runtime's keyboard functions, called by name
// (the pack refusal's wait for a key, the last key in the error log).
#include <algorithm>
#include <chrono>

#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/registry.h"

namespace vab::gui {

int inkey(double seconds) {
  if (seconds < 0) {
    if (keyOf(peekEvent()) == 0) return 0;
    return keyOf(nextEvent(0));
  }
  using Clock = std::chrono::steady_clock;
  const bool forever = seconds == 0;
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  for (;;) {
    int waitMs = -1;
    if (!forever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return 0;
      waitMs = static_cast<int>(left);
    }
    Event e = nextEvent(waitMs);
    if (e.code == ev::None) {
      if (!forever) return 0;
      continue;
    }
    if (int k = keyOf(e)) return k;
    dispatchEvent(e);
  }
}

int lastKey() {
  const GuiTaskState* st = guiStateIf(rt::currentTask());
  return st ? st->lastKey : 0;
}

VAB_REGISTER(gui_inkey) {
  rt::registerFunction(
      "INKEY",
      [](rt::Args a) {
        // No argument: no wait; 0 waits for a key without limit.
        return rt::Value(inkey(a[1].isNumeric() ? std::max(0.0, a[1].asNumber()) : -1.0));
      },
      0, 1);
  rt::registerFunction("LASTKEY", [](rt::Args) { return rt::Value(lastKey()); }, 0, 0);
}

}  // namespace vab::gui
