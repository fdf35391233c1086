// Message boxes recorded with their titles, the clerk's answers taken from a queue ("N" once it
// is empty). A fixture inherits it beside its base and calls standInBoxes() with its stand-ins.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/rt/registry.h"

namespace vab::testing {

struct AnsweredBoxes {
  std::vector<std::string> boxes, titles;
  std::deque<std::string> answers;

  // RMESSAGEBOX and MESSAGEBOX as the recording stand-in.
  void standInBoxes() {
    const auto box = [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      titles.push_back(a[2].stringOr(""));
      if (answers.empty()) return rt::Value("N");
      const std::string s = answers.front();
      answers.pop_front();
      return rt::Value(s);
    };
    rt::registerFunction("RMESSAGEBOX", box);
    rt::registerFunction("MESSAGEBOX", box);
  }
};

}  // namespace vab::testing
