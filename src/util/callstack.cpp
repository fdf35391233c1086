#include "util/callstack.h"

#include "platform/gui/fiber.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

bool VOLTPROC(const Value& names, const Value& levelV) {
  VAB_PROC("VOLTPROC");
  const bool byList = names.isArray();
  int level = levelV.isNumeric() ? static_cast<int>(levelV.asInt()) : 0;
  const std::string single = names.stringOr("");
  for (;; ++level) {
    const std::string entry = rt::procName(level);
    if (entry.empty()) return false;
    if (byList) {
      for (const auto& n : names.asArray()->items)
        if (n.isString() && n.asString() == entry) return true;
    } else if (entry.compare(0, single.size(), single) == 0) {
      return true;
    }
  }
}

bool CSAK1PROC(const Value& nameV) {
  VAB_PROC("CSAK1PROC");
  const std::string name = nameV.stringOr("");
  int count = 0;
  for (int t = 1; t <= 10; ++t) {
    for (const auto& entry : gui::threadCallStack(t)) {
      if (entry == name) {
        ++count;
        break;
      }
    }
  }
  if (count > 1) util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott funkcióból csak egy példány lehet aktív !")});
  return count < 2;
}

VAB_REGISTER(util_callstack) {
  // Level 0 of a call by name is VOLTPROC itself, as for a direct call.
  rt::registerFunction("VOLTPROC", [](rt::Args a) { return Value(VOLTPROC(a[1], a[2])); }, 1, 2);
  rt::registerFunction("CSAK1PROC", [](rt::Args a) { return Value(CSAK1PROC(a[1])); }, 1, 1);
}

}  // namespace vab
