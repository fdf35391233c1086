// The printing-in-progress window: says that a print is being prepared or sent and counts its
// pages in the static kept in the job's oLapTxt. The sending form carries a stop button, which
// the spooling looks at between pages.
#pragma once

#include <memory>

#include "platform/gui/controls.h"
#include "platform/rt/value.h"

namespace vab {

// PRNTJELZ(lGraphic, lSending, cLine2): the window (as ABLAKNYIT made it), or NIL without one.
rt::Value PRNTJELZ(const rt::Value& graphic = {}, const rt::Value& sending = {}, const rt::Value& line2 = {});

// The stop button of the newest sending window of the task; nullptr when there is none.
std::shared_ptr<gui::PushButton> printingStopButton(const rt::Value& window);

}  // namespace vab
