// PostAppEvent for stored texts and for the layers that post by name: an event to a control's
// task, or to the calling task without a control.
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"

namespace vab {

VAB_REGISTER(app_screen_post_event) {
  rt::registerFunction("POSTAPPEVENT", [](rt::Args a) {
    std::shared_ptr<gui::Control> target;
    if (a[4].isObject()) target = std::dynamic_pointer_cast<gui::Control>(a[4].asObject());
    return rt::Value(gui::postAppEvent(static_cast<int>(a[1].numberOr(0)), a[2], a[3], target));
  }, 1, 4);
}

}  // namespace vab
