// The language's conversions as texts run through the macro compiler: number widths of STR,
// VAL, the date functions and the numeric functions; dates at the ends of the calendar; trims.
#include <gtest/gtest.h>

#include <string>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/task.h"

using namespace vab::rt;

TEST(Conversions, TextGivesTheLanguagesResult) {
  struct Case {
    const char* text;
    const char* want;  // a text as it is, any other value as debugString shows it
  } cases[] = {
      // Numbers never turn into stars without a width: ten places for the whole part while the
      // number fits them with room for its sign, twenty beyond, wider still when needed.
      {"Str(-5000000000)", "         -5000000000"},
      {"Str(5000000000)", " 5000000000"},  // written with ten digits: as wide as written
      {"Str(2500000000 * 2)", "5000000000"},
      {"Str(-999999999)", "-999999999"},
      {"Str(-1000000000)", "         -1000000000"},
      {"Str(Round(-5000000000, 2))", "         -5000000000.00"},
      {"Str(Int(-5000000000.9))", "         -5000000000"},
      {"Transform(-5000000000, '')", "         -5000000000"},
      {"Str(2^110)", "1298074214633706907132624082305024.00"},
      {"Str(2^110, 35)", " 1298074214633706907132624082305024"},
      {"Str(0.5, 40, 35)", "   0.50000000000000000000000000000000000"},
      {"Str(123456, 3)", "***"},  // a given width still shows stars when the number does not fit
      // VAL: as wide as its text, with as many decimals as characters after the point; an
      // overflow is an overflow, never 0.
      {"Str(Val('  -12'))", "  -12"},
      {"Str(Val('15.001 '))", "15.0010"},
      {"Str(Val('.5'))", "0.5"},
      {"Val(Replicate('9', 400)) > 10^300", ".T."},
      {"Val('-' + Replicate('9', 400)) < -(10^300)", ".T."},
      {"Val('0.' + Replicate('0', 400) + '1') = 0", ".T."},
      // Widths the functions give.
      {"Str(Year(STOD('19990305')))", " 1999"},
      {"Str(Month(STOD('19990305')))", "  3"},
      {"Str(Day(STOD('19990305')))", "  5"},
      {"Str(Int(Val('  -12.75')))", "  -12"},
      {"Str(Abs(Val('  -12.75')))", "        12.75"},  // ABS's result takes a fresh width
      {"Str(Exp(0))", "         1.00"},
      {"Str(Log(1))", "         0.00"},
      {"Str(Sqrt(4))", "         2.00"},
      {"Str(Mod(7, 2))", "         1.00"},
      // Dates exist from year 1 to 9999; beyond them arithmetic gives the empty date.
      {"DTOS(STOD('99991231'))", "99991231"},
      {"CDOW(STOD('00010101'))", "Monday"},
      {"DTOS(STOD('99991231') + 1)", "        "},
      {"DTOS(STOD('00010101') - 1)", "        "},
      {"CDOW(STOD('00010101') - 1)", ""},
      {"CMONTH(STOD('99991231') + 1)", ""},
      {"DTOS(STOD('20240101') + 2^32)", "        "},
      {"DTOS(STOD('20240101') - 2^32)", "        "},
      {"STOD('99991231') - STOD('00010101')", "3652058"},
      // Leading tabs, carriage returns and line feeds are trimmed; at the end only blanks.
      {"AllTrim(' ' + Chr(9) + ' UA  ')", "UA"},
      {"LTrim(Chr(13) + Chr(10) + Chr(9) + ' 3')", "3"},
      {"RTrim('3 ' + Chr(13) + Chr(10))", "3 \r\n"},
      {"Trim(' a' + Chr(9) + ' ')", " a\t"},
      {"AllTrim(Chr(10) + '3' + Chr(13) + Chr(10) + ' ')", "3\r\n"},
  };
  Task t("conversions");
  TaskScope scope(t);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Value v = macroEval(c.text);
      EXPECT_EQ(v.isString() ? v.asString() : debugString(v), c.want);
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// The classic runtime's rules for number widths and decimals, VAL and pictures, which stored
// reports and pictures rely on; each with the result the classic runtime gives.
TEST(Conversions, ClassicRuntimeRules) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      // An exact quotient of two integers is an integer; other quotients have SET DECIMALS places.
      {"Str(4 / 2)", "         2"},
      {"Str(100 / 10)", "        10"},
      {"Str(Int(5000000000) / 100000)", "     50000"},
      {"Str(2 / 4)", "         0.50"},
      {"Str(4 / 2.0)", "         2.00"},
      {"Str(-9 / 3)", "        -3"},
      // % of integers is an integer; with decimals on either side SET DECIMALS places.
      {"Str(4 % 2.0)", "         0.00"},
      {"Str(2 % 4.0)", "         2.00"},
      {"Str(4 % 2)", "         0"},
      {"Str(-3 % 2)", "        -1"},
      // ABS: a fresh width.
      {"Str(Abs(Val('-150')))", "       150"},
      {"Str(Abs(-10.50))", "        10.50"},
      // VAL skips leading line breaks as it skips blanks.
      {"Str(Val(Chr(10) + '12'))", " 12"},
      {"Str(Val(Chr(13) + Chr(10) + '7.5'))", "  7.5"},
      // TRANSFORM.
      {"Transform(Val('100.2'), '')", "100.2"},
      {"Transform(Val('100.20'), '@')", "100.20"},
      {"Transform(Val('100.2'), NIL)", "100.2"},
      {"Transform(100.2, '')", "       100.2"},
      {"Transform('Hall', 'ZQA9!')", "ZQll"},
      {"Transform('Hallo   ', '!AAA')", "Hall"},
      {"Transform('Hi', '@R !!!')", "HI "},
      {"Transform('t', 'Y')", "Y"},
      {"Transform('a', '@! Y')", "N"},
      {"Transform('y', '@! Y')", "Y"},
      {"Transform(.T., 'l')", "T"},
      {"Transform(.F., 'l')", "F"},
      {"Transform(-123456.78, '$$$,$$$,$$$.$$')", "$$ -123,456.78"},
      {"Transform(-123456.78, '***,***,***.**')", "***-123,456.78"},
      {"Transform(-15, '$999')", "$-15"},
      // A number with decimals written wider than ten places is as wide as written.
      {"Str(5000000000.0)", "5000000000.0"},
      {"Str(-5000000000.0)", "         -5000000000.0"},
      {"Str(50000000000)", " 50000000000"},
  };
  Task t("classic");
  TaskScope scope(t);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      EXPECT_EQ(macroEval(c.text).asString(), c.want);
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}
