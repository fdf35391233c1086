// Automation error texts: known codes with their text, unknown ones as the number alone.
#include <gtest/gtest.h>

#include "util/automation_errors.h"

namespace vab {
namespace {

TEST(AutomationErrors, TextAndCode) {
  const std::vector<std::pair<double, std::string>> cases = {
      {-2147221164, "Class not registered.  -2147221164"},
      {-2147418113, "Katastrofale fout.  -2147418113"},
      {-2147352567, "Exception occurred.  -2147352567"},
      {-2147287038, "%1 could not be found.  -2147287038"},
      {-2147483647, "Not implemented.  -2147483647"},  // the 16-bit form of E_NOTIMPL
      {-2147024891, "General access denied error.  -2147024891"},
      {0, "            0"},
      {5, "            5"},
      {-2147352566, "Out of present range.  -2147352566"},
      {-2147352562, "Invalid number of parameters.  -2147352562"},
      {-2147352575, "Unknown interface.  -2147352575"},
      {-2147352574, "  -2147352574"},  // 80020002 is not in the table
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(AUTOMATIONERROR(code), want) << code;
}

}  // namespace
}  // namespace vab
