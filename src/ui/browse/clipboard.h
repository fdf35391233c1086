// What a browse shows, copied to the clipboard as tab-separated text, and the push button of the
// button bar pressed with Alt and its first letter.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// A cell's text for the clipboard: the block's value as text without leading blanks; a number,
// or a text written as one (digits, "," only between groups of three, at most one "."), loses
// its thousands separators and gets the decimal comma.
std::string XTOSTR(const rt::Value& block);
// Copies to the clipboard: without a state object the current cell; with one the whole table
// (scope NIL), the current page (.T.), the current row (.F.) or one column (a column number).
// The browse is left on the record (or array row) it stood on.
void BRCLIPBOARD(const rt::Value& grid, const rt::Value& state = {}, const rt::Value& scope = {});
// Alt+A .. Alt+Z: presses the first push button of the state's bar whose caption (accents
// folded, leading blanks dropped) begins with that capital letter; never one captioned "Kilep...".
bool BRPBKERES(const rt::Value& state, int key);

}  // namespace vab::browse
