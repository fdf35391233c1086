// The screens the branch transfer talks through, reached by their registered names as the rest
// of the system reaches them: the message box, the choice box, the windows and the browse.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::branch::screen {

inline rt::Value arr(std::vector<rt::Value> v) { return rt::Value::array(std::move(v)); }

// RMESSAGEBOX with the default window; the answer letter ("" when none came back).
inline std::string box(const std::string& title, const std::string& text, const std::string& letters = {}) {
  const rt::Value r = rt::callFunction("RMESSAGEBOX", {rt::Value(), title.empty() ? rt::Value() : rt::Value(title),
                                                       rt::Value(text), rt::Value(),
                                                       letters.empty() ? rt::Value() : rt::Value(letters)});
  return r.stringOr("");
}

// BOXMENU: the chosen entry, 0 when left.
inline int chooseBox(const rt::Value& items, const rt::Value& helps, const rt::Value& title, const rt::Value& start,
                     const rt::Value& spec) {
  return static_cast<int>(rt::callFunction("BOXMENU", {items, helps, title, start, spec}).numberOr(0));
}

// ABLAKNYIT: the window opened.
inline rt::Value open(const rt::Value& spec, const rt::Value& title, const rt::Value& keyHelp, const rt::Value& modal) {
  return rt::callFunction("ABLAKNYIT", {spec, title, keyHelp, modal});
}
inline void close() { rt::callFunction("ABLAKZAR"); }
inline void centre(int row, const std::string& text) {
  rt::callFunction("ABLAKCENTER", {rt::Value::number(row, 0), rt::Value(text)});
}
inline void write(int row, int col, const std::string& text) {
  rt::callFunction("ABLAKIR", {rt::Value::number(row, 0), rt::Value::number(col, 0), rt::Value(text)});
}

}  // namespace vab::branch::screen
