// Tooltip texts of push buttons, entry fields and browses: numbered help texts in four
// languages joined to the caller's own text, with the short markers written out in words; and
// the popup-help switch of each GUI thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

// The finished tooltip: `key` an entry number (1..35), an array of them, or anything else (no
// entry); `text` the caller's own text (non-text counts as empty). Lines end in CR LF.
std::string R_TOOL(const rt::Value& key, const rt::Value& text);
// The number of the first function key named in the text ("F10:" 10, "Ctrl+F5" 5); 0 when none.
int F1_12(std::string_view text);
// Popup help for a thread number: the thread object's switch in aThread, else lToolTip.
bool VANTOOLTIP(int threadNumber);
// Toggles popup help for a thread object (1 the main thread), hands the tooltip thread to it
// and sets the caption of the window's info button.
void TOOLTIPSET(const rt::Value& threadObject);

}  // namespace vab
