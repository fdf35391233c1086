// Several one-letter questions in one window: a prompt per line with a one-character entry
// field that takes only its own letters; all answers come back at once.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// The answers in prompt order, or NIL when the user left with Esc. An empty help text of a
// yes/no ("IN") question becomes "Igen / Nem" in the given array.
rt::Value MMESSAGEBOX(const rt::Value& prompts, const rt::Value& helps, const rt::Value& letterSets,
                      const rt::Value& defaults = {}, const rt::Value& yesDefaults = {}, const rt::Value& title = {});
// The validity check of such a field: the entry check with the letters.
rt::Value VALIDGEN(const rt::Value& letters);
// The window array of the box for the prompts.
rt::Value optionBoxWindow(const rt::Value& prompts);

}  // namespace vab
