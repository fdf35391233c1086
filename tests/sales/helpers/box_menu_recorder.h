// A stand-in of the choice box (BOXMENU) that writes down what it was shown and answers the
// entry the test chose.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/registry.h"

namespace vab::testing {

struct BoxMenuCall {
  std::vector<std::string> entries, helps;
  std::string title;
  int start = 0;
  double top = 0, left = 0, right = 0;
  double kind = 0;  // below 9 push buttons, 9 radio buttons
  double last = 0;  // the sixth argument
};

// What one call of BOXMENU was shown.
inline BoxMenuCall boxMenuCall(rt::Args a) {
  BoxMenuCall c;
  for (const rt::Value& e : a[1].asArray()->items) c.entries.push_back(e.asArray()->at(1).stringOr(""));
  for (const rt::Value& e : a[2].asArray()->items) c.helps.push_back(e.stringOr(""));
  c.title = a[3].stringOr("");
  c.start = static_cast<int>(a[4].numberOr(0));
  const rt::Array& spec = *a[5].asArray();
  c.top = spec.at(1).numberOr(0);
  c.left = spec.at(2).numberOr(0);
  c.right = spec.at(4).numberOr(0);
  c.kind = spec.size() >= 7 ? spec.at(7).numberOr(0) : 0;
  c.last = a[6].numberOr(0);
  return c;
}

// Registers BOXMENU: each call is handed to `seen`, and `answer` gives the chosen entry.
inline void recordBoxMenu(std::function<void(const BoxMenuCall&)> seen, std::function<int()> answer) {
  rt::registerFunction("BOXMENU", [seen = std::move(seen), answer = std::move(answer)](rt::Args a) {
    seen(boxMenuCall(a));
    return rt::Value(answer());
  });
}

}  // namespace vab::testing
