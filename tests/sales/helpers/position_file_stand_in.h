// A stand-in of the position-file reader of the correspondence module (KROWPOS), for the test
// programs that do not link it: lines 1 and 2 of the file into K_ROW and K_POS, each taken when
// it is a number above 0 or begins with "0", and only where the printout declared them.
#pragma once

#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {

inline void standInPositionFileReader() {
  rt::registerFunction("KROWPOS", [](rt::Args a) {
    std::string text;
    if (!a[1].isString() || a[1].asString().empty() || !rt::readFile(realPath(a[1].asString()), text)) return rt::Value();
    size_t from = 0;
    for (const char* var : {"K_ROW", "K_POS"}) {
      const size_t start = std::min(from, text.size());
      const size_t end = std::min(text.find('\n', start), text.size());
      const std::string line(rt::alltrim(text.substr(start, end - start)));
      from = end + 1;
      const double n = rt::val(line).value;
      if ((n > 0 || line.starts_with("0")) && rt::varExists(var)) rt::assignVar(var, rt::Value::number(n));
    }
    return rt::Value();
  });
}

}  // namespace vab::testing
