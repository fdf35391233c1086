// Numbers as text never follow the C library's locale: under a decimal-comma workstation locale
// the point stays a point wherever numbers are written or read as text.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "platform/rt/literal.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/task.h"
#include "platform/rt/numeric_locale.h"

using namespace vab::rt;
using vab::testing::NumericLocale;

TEST(NumbersWithoutLocale, TextKeepsThePointUnderADecimalCommaLocale) {
  for (const char* name : vab::testing::kCommaLocales) {
    SCOPED_TRACE(name);
    NumericLocale comma(name);
    if (!comma.ok()) GTEST_SKIP() << name << " is not installed (./dev generates it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // the fixture does bite
    Task t("numbers");
    TaskScope scope(t);
    struct Case {
      const char* text;
      const char* want;
    } cases[] = {
        {"Str(7.25 * 2)", "        14.50"},
        {"Str(Val('12.50') + 0.25)", "        12.75"},
        {"Str(2^60 + 0.5, 25, 2)", "   1152921504606846976.00"},  // past the fast path
        {"Transform(1234567.5, '@E 9,999,999.99')", "1.234.567,50"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(macroEval(c.text).asString(), c.want);
    }
    EXPECT_EQ(fixedText(7.25, 2), "7.25");
    EXPECT_EQ(parseNumber("  -7.25x"), -7.25);
    EXPECT_EQ(debugString(Value(7.25, 2)), "7.25");
    Value back;
    ASSERT_TRUE(readLiteral(literalText(Value(1234.5678, 4)), back));
    EXPECT_EQ(back.asNumber(), 1234.5678);
    ASSERT_TRUE(readLiteral("{12.50, -0.75}", back));
    EXPECT_EQ(debugString(back.asArray()->items[0]), "12.50");
    EXPECT_EQ(back.asArray()->items[1].asNumber(), -0.75);
  }
}

// The program's start: whatever locale the GUI library took, numbers go back to the point, and
// the check says so.
TEST(NumbersWithoutLocale, StartUpPutsThePointBack) {
  NumericLocale comma("hu_HU.UTF-8");
  if (!comma.ok()) GTEST_SKIP() << "hu_HU.UTF-8 is not installed (./dev generates it)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_TRUE(keepNumbersLocaleFree());
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}
