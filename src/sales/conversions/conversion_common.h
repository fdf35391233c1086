// What the conversions share: their questions and messages (Hungarian only) through the
// message box.
#pragma once

#include <string>

namespace vab::sales::conv {

// A question with the answer letters "IN"; true when the answer is one of "IYJ".
bool yes(const std::string& text, const std::string& title = {});
// A message with the default title and no answer letters.
void say(const std::string& text);

}  // namespace vab::sales::conv
