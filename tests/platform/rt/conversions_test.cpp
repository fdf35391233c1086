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
      {"Str(Abs(Val('  -12.75')))", "   12.75"},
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
