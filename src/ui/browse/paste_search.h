// Searching a browse with pasted text: Ctrl+V or Shift+Insert feeds the clipboard's text to the
// incremental search, for text and date keys as if typed character by character.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// PASTEKERES: the clipboard's text, brought to the seek field's length, upper-cased and without
// its line breaks, becomes the search text; a numeric key is searched once with its number, any
// other key once per prefix of the field's length. True when the last search moved the browse.
bool PASTEKERES(const rt::Value& browseData);
// CHARPOST: a block that, when evaluated, posts the key to the browse control.
rt::Value CHARPOST(int key, const rt::Value& browse);

}  // namespace vab::browse
