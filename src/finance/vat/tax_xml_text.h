// Texts for the XML files that go to the tax authority: a stored value made fit to stand between
// two tags, and a finished document freed of the lines of its empty elements.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::finance {

// A value from the tables made ready for an element's content: "*" removed, the older letter
// forms ô, ľ, Ć read as ő, ű, Á, the five XML characters written as entity references, the
// letters of code page 852 kept (as UTF-8), every other character above "z" (code 122) and
// every control character XML cannot hold left out, and no blank at the right end. A value that
// is not a character string gives "".
std::string RTRIMW(const rt::Value& value);
std::string RTRIMW(std::string_view text);
inline std::string RTRIMW(const std::string& text) { return RTRIMW(std::string_view(text)); }
inline std::string RTRIMW(const char* text) { return RTRIMW(std::string_view(text)); }

// The XML text without the lines that hold "></" (an empty element, or a closing tag right after
// another tag on one line), each removed whole with its line end. Writers put every element on a
// line of its own, so nothing else goes.
std::string URESSZEGMDEL(std::string_view xml);

}  // namespace vab::finance
