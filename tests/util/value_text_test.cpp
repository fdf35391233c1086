#include <cmath>
#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "util/value_text.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class ValueTextTest : public UtilTest {
 protected:
  // The texts subsystem answers the language code by name.
  void language(int code) {
    provide("R_NYELV_KOD", [code](rt::Args) { return Value(code); });
  }
};

Value fieldNumber(double v, int width, int dec) { return Value(rt::Number{v, dec, width}); }

}  // namespace

TEST_F(ValueTextTest, ValuesAsText) {
  language(1);
  struct Case {
    Value v;
    Value len;
    const char* want;
  };
  const Case cases[] = {
      {Value(), Value(), ""},
      {Value::array({Value(1)}), Value(), ""},
      {Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); })), Value(), ""},
      {Value("abc  "), Value(), "abc  "},
      {Value("abc  "), Value(2), "abc  "},
      {Value(3.7, 1), Value(4), "   4"},
      {Value(-2.5, 1), Value(5), "   -3"},
      {Value(42), Value(), "        42"},
      {fieldNumber(3.5, 6, 2), Value(), "  3.50"},
      {fieldNumber(123, 3, 0), Value(), "123"},
      {Value(true), Value(), "I"},
      {Value(false), Value(), "N"},
      {Value(rt::Date::fromYmd(2026, 3, 9)), Value(4), "2026.03.09"},
      {Value(rt::Date()), Value(), "    .  .  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::debugString(c.v));
    EXPECT_EQ(DATATOSTR(c.v, c.len), c.want);
    EXPECT_EQ(rt::callFunction("DATATOSTR", {c.v, Value("ignored"), c.len}).asString(), c.want);
  }
  // The date follows the format of the moment.
  rt::currentTask().settings.dateFormat = "yy.mm.dd";
  EXPECT_EQ(DATATOSTR(Value(rt::Date::fromYmd(2026, 3, 9))), "26.03.09");
  // An index key built from a numeric field gives the field's own width, as STR does.
  EXPECT_EQ(DATATOSTR(fieldNumber(7, 5, 0)), rt::macroEval("Str(7, 5)").asString());
}

TEST_F(ValueTextTest, YesNoInEveryLanguage) {
  const char* letter[] = {"I", "J", "Y", "D"};
  const char* yes[] = {"Igen", "Ja", "Yes", "Da"};
  const char* no[] = {"Nem", "Nein", "No", "Ne"};
  for (int code = 1; code <= 4; ++code) {
    SCOPED_TRACE(code);
    language(code);
    EXPECT_EQ(LOG_DISP(true), letter[code - 1]);
    EXPECT_EQ(LOG_DISP(false), "N");
    EXPECT_EQ(LOG_DISPM(true), yes[code - 1]);
    EXPECT_EQ(LOG_DISPM(false), no[code - 1]);
    EXPECT_EQ(DATATOSTR(Value(true)), letter[code - 1]);
  }
}

TEST_F(ValueTextTest, WithoutTheTextsSubsystemHungarian) {
  EXPECT_EQ(LOG_DISP(true), "I");
  EXPECT_EQ(LOG_DISPM(false), "Nem");
}

TEST_F(ValueTextTest, WholeNumbersAsText) {
  EXPECT_EQ(LTRIMSTR(Value(42)), "42");
  EXPECT_EQ(LTRIMSTR(fieldNumber(3.5, 6, 2)), "3.50");
  EXPECT_EQ(NULLFSZAM(Value(7), 2), "07");
  EXPECT_EQ(NULLFSZAM(Value(5), 3), "005");
  EXPECT_EQ(NULLFSZAM(Value(0), 2), "00");
  EXPECT_THROW(LTRIMSTR(Value("4")), rt::RuntimeError);
  struct Case {
    int64_t s;
    const char* want;
  };
  const Case cases[] = {{0, "0:00"},        {59, "0:59"},        {60, "01:00"},     {125, "02:05"},
                        {3599, "59:59"},    {3600, "1:00:00"},   {3725, "1:02:05"}, {90061, "25:01:01"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SECTOPERC(c.s), c.want) << c.s;
    EXPECT_EQ(rt::callFunction("SECTOPERC", {Value(static_cast<long long>(c.s))}).asString(), c.want);
  }
}

TEST_F(ValueTextTest, NumbersFromPicturesAndTypedText) {
  EXPECT_DOUBLE_EQ(VALTRANSFORM(Value(12.346, 3), "999.99").asNumber(), 12.35);
  EXPECT_DOUBLE_EQ(VALTRANSFORM(Value(12.346, 3), "999,999.99").asNumber(), 12.35);
  EXPECT_DOUBLE_EQ(VALTRANSFORM(Value(2.675, 3), "9999.99").asNumber(), 2.68);
  EXPECT_DOUBLE_EQ(VALTRANSFORM(Value(1234.5, 1), "999999999").asNumber(), 1235);
  EXPECT_DOUBLE_EQ(rt::macroEval("ValTransform(1.005, '9.99')").asNumber(), 1.01);
  struct Case {
    const char* text;
    double want;
  };
  const Case cases[] = {{"-12.5", -12.5}, {"12.5-", 12.5},       {"1-234", 1234}, {"-1-2", -1}, {"1,234.56", 1234.56},
                        {"", 0},          {"abc", 0},            {"  7 ", 7},     {"1,5", 15},  {"1 234,5", 12345}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(VALSTRTRAN(c.text).asNumber(), c.want) << c.text;
    EXPECT_DOUBLE_EQ(rt::callFunction("VALSTRTRAN", {Value(c.text)}).asNumber(), c.want) << c.text;
  }
}

TEST_F(ValueTextTest, InsertIntoArray) {
  Value a = Value::array({Value(1), Value(2)});
  ABESZUR(a, 3, Value(3));
  ABESZUR(a, 1, Value(0));
  rt::callFunction("ABESZUR", {a, Value(3), Value("x")});
  ASSERT_EQ(a.asArray()->size(), 5u);
  EXPECT_EQ(rt::debugString(a), rt::debugString(Value::array({Value(0), Value(1), Value("x"), Value(2), Value(3)})));
  EXPECT_THROW(ABESZUR(a, 7, Value()), rt::RuntimeError);
  EXPECT_THROW(ABESZUR(a, 0, Value()), rt::RuntimeError);
  Value empty = Value::array();
  ABESZUR(empty, 1, Value(9));
  EXPECT_EQ(empty.asArray()->size(), 1u);
}

TEST_F(ValueTextTest, FirmNameAndColours) {
  EXPECT_EQ(FELHNEV(), "");
  rt::publics::set("FelhNev", Value("Kovács és Társa Kft"));
  EXPECT_EQ(FELHNEV(), "KOVÁCS ÉS TÁRSA KFT");
  EXPECT_EQ(rt::macroEval("FelhNev()").asString(), "KOVÁCS ÉS TÁRSA KFT");
  EXPECT_EQ(BROWSESZIN(), "B/W,N/BG,,,W/B,B/W,W/B,B+/W,W+/BG,B*/W,W+/BG");
  EXPECT_EQ(ABROWSESZIN(), "B/W,W/B,,,W+/R,N/W,w+/bg,BG/B,gr+/GR,B/BG,W/R");
}
