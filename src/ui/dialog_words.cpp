#include "ui/dialog_words.h"

#include <string_view>

#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

void say(const std::string& text, const BoxSetting& box) {
  util::callIfExists("RMESSAGEBOX", {box.window, box.title, Value(text)});
}

std::string ask(const std::string& text, const std::string& letters, const Value& captions, const BoxSetting& box) {
  return rt::upper(util::callIfExists("RMESSAGEBOX", {box.window, box.title, Value(text), captions, Value(letters)}).stringOr(""));
}

bool yes(const Value& answer) {
  const std::string_view a = rt::alltrim(answer.isString() ? std::string_view(answer.asString()) : std::string_view());
  if (a.empty()) return false;
  const char c = a[0];
  return c == 'I' || c == 'J' || c == 'Y' || c == 'i' || c == 'j' || c == 'y';
}

bool askYes(const std::string& question, const BoxSetting& box) { return yes(Value(ask(question, "IN", Value(), box))); }

}  // namespace vab
