// The three-language text chooser follows R_NYELVM by name: Hungarian while the routine is
// missing or answers outside 1 to 3.
#include <gtest/gtest.h>

#include "util/byname.h"
#include "util_test_support.h"

namespace vab {
namespace {

using rt::Value;

class LanguageTextTest : public testing::UtilTest {};

TEST_F(LanguageTextTest, PicksTheTextOfTheLanguageIndex) {
  EXPECT_EQ(util::pick3("magyar", "deutsch", "english"), "magyar");  // no R_NYELVM
  struct Case {
    Value index;
    const char* text;
  } cases[] = {{Value(1), "magyar"}, {Value(2), "deutsch"}, {Value(3), "english"},
               {Value(4), "magyar"}, {Value(0), "magyar"},  {Value("2"), "magyar"}};
  for (const auto& c : cases) {
    provide("R_NYELVM", [i = c.index](rt::Args) { return i; });
    EXPECT_EQ(util::pick3("magyar", "deutsch", "english"), c.text) << rt::debugString(c.index);
  }
}

}  // namespace
}  // namespace vab
