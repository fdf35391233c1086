#include <gtest/gtest.h>

#include <string>

#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {
struct Case {
  Value v;
  const char* pic;
  const char* want;
};
}  // namespace

TEST(Picture, NumbersUnderTemplatesAndFunctions) {
  Task t("picture");
  TaskScope scope(t);
  const Case cases[] = {
      {Value(1234.5, 1), "999,999.99", "  1,234.50"},
      {Value(-1234.5, 1), "999,999.99", " -1,234.50"},
      {Value(12.5, 1), "999,999.99", "     12.50"},
      {Value(1234567.891, 3), "999,999.99", "***,***.**"},
      {Value(-5), "999", " -5"},
      {Value(-123), "999", "***"},
      {Value(0.5, 1), "999.99", "  0.50"},
      {Value(0.5, 1), ".99", ".50"},
      {Value(2.675, 3), "9.99", "2.68"},
      {Value(12.35, 2), "99.9", "12.4"},
      {Value(1234.5, 1), "@E 999,999.99", "  1.234,50"},
      {Value(0), "@Z 999.99", "      "},
      {Value(0.001, 3), "@Z 9.99", "    "},
      {Value(12.5, 1), "@B 999.99", "12.50 "},
      {Value(123456), "@R 999-999", "123-456"},
      {Value(-12.5, 1), "@( 999.99", "(12.50)"},
      {Value(-12.5, 1), "@X 999.99", " 12.50 DB"},
      {Value(12.5, 1), "@C 999.99", " 12.50 CR"},
      {Value(5), "*****", "****5"},
      {Value(5), "$$$9", "$$$5"},
      {Value(7), "Ft 999", "Ft   7"},
      {Value(1234.5, 1), "", "      1234.5"},
      {Value(1234.5, 2), "@E", "      1234,50"},
      {Value(42), "@B", "42        "},
      {Value(-42), "@(", "       (42)"},
      {Value(12.346, 3), "999999999.99", "       12.35"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(c.v, c.pic), c.want) << debugString(c.v) << " " << c.pic;
}

TEST(Picture, TextsDatesAndLogicals) {
  Task t("picture");
  TaskScope scope(t);
  const Case cases[] = {
      {Value("abc"), "@!", "ABC"},
      {Value("árvíz tűrő"), "@!", "ÁRVÍZ TŰRŐ"},
      {Value("árvíz"), "!!!", "ÁRV"},
      {Value("árvíz"), "!XX", "Árv"},
      {Value("abc"), "@! XX", "AB"},
      {Value("12345678"), "@R 9999-99-99", "1234-56-78"},
      {Value("árvíztűrő"), "@R XX.XX", "ár.ví"},
      {Value("abcdef"), "XX-XX", "ab-de"},  // without @R the literal stands over "c"
      {Value("ab"), "XXXX", "ab"},  // without @R the text ends with the value
      {Value("ab"), "@R XXXX", "ab  "},
      {Value("abc"), "@S2", "abc"},
      {Value(Date::fromYmd(2024, 5, 1)), "", "2024.05.01"},
      {Value(Date::fromYmd(2024, 5, 1)), "@E", "01/05/2024"},
      {Value(Date()), "", "    .  .  "},
      {Value(Date()), "@Z", "          "},
      {Value(true), "", "T"},
      {Value(false), "Y", "N"},
      {Value(true), "L", "T"},
      {Value(), "999", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(c.v, c.pic), c.want) << debugString(c.v) << " " << c.pic;
  EXPECT_EQ(parsePicture("@S50").scroll, 50);
  EXPECT_EQ(parsePicture("@R! 999").tmpl, "999");
  EXPECT_EQ(callFunction("TRANSFORM", {Value(1234.5, 1), Value("999,999.99")}).asString(), "  1,234.50");
}
