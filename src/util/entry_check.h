// Between business code and the user: the letter check of one-letter entry fields, the
// question when a long run is stopped, and the selected-record count of the progress window.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Whether the active entry field's text occurs in the allowed letters; with the flag the text
// is first put into the field in Hungarian upper case. False without an active field.
bool GLELL(const rt::Value& allowed, const rt::Value& upperFlag = {});
// Go on, stop or list: "F"/"K"/"L", "W"/"V"/"L" or "C"/"E"/"L" (" " after Esc).
std::string LMEGALLIT();
// Shows "<count> db kiválasztott" (or the given word) in the progress window unless the count
// is the one shown last; `result` receives the progress display's answer.
void KIVDBIR(const rt::Value& position, const rt::Value& count, const rt::Value& text = {}, rt::Value* result = nullptr);
// The same in the language `lang` (1-3) a long scan took once for its run: asked by name at
// every report, the language would cost more than the rest of the report.
void KIVDBIR(const rt::Value& position, const rt::Value& count, const rt::Value& text, rt::Value* result, int lang);

namespace detail {
void resetKivdbir();
}

}  // namespace vab
