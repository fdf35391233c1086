// Values written as literal text and read back without compiling anything: NIL, .T./.F.,
// numbers, texts, dates and arrays of them. Data that any workstation can write (kept list
// criteria) is stored this way and read back only by readLiteral, so a stored text can never
// run as code. Any text round-trips: quote characters choose the delimiter, and a text holding
// all of them, or control characters, is written as pieces joined by "+", with CHR(n) for the
// control characters (so a written literal never holds a line break).
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::rt {

// The literal text of a value; code blocks and objects, which have none, are written as NIL.
std::string literalText(const Value& v);
// Reads one literal (blanks around it allowed); false, with `out` unchanged, when the text is
// anything else: a name, a call other than CHR(n)/STOD("..."), an operator other than "+"
// between texts, or trailing text.
bool readLiteral(std::string_view text, Value& out);

}  // namespace vab::rt
