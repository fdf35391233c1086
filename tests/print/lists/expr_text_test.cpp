// Expression-text builders: literals that compile back to exactly the value, index-key parts,
// joining, and the empty values of the types.
#include "print/lists/expr_text.h"

#include <gtest/gtest.h>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"

namespace vab::test {
namespace {

using rt::Value;

TEST(ExprTextTest, TextLiteralsCompileBackToExactlyTheValue) {
  struct Case {
    std::string value;
    std::string literal;  // "" where only the round trip matters
  };
  const std::vector<Case> cases = {
      {"ABC", "'ABC'"},
      {"O'Neil", "\"O'Neil\""},
      {"a\"b'c", "\"a\"+'\"'+\"b'c\""},
      {"\"'\"", "'\"'+\"'\"+'\"'"},
      {"", "''"},
      {"x' + FERASE(\"y\") + '", ""},
      {"]\"'&x;", ""},
      {"árvíztűrő 'tükör' \"fúró\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    for (const Value& type : {Value(), Value("C"), Value("M")}) {
      const Value lit = VALCONVMAKR(Value(c.value), type);
      ASSERT_TRUE(lit.isString());
      if (!c.literal.empty()) {
        EXPECT_EQ(lit.asString(), c.literal);
      }
      EXPECT_EQ(rt::macroEval(lit.asString(), rt::MacroMode::Restricted).asString(), c.value);
    }
  }
}

TEST(ExprTextTest, NumbersDatesLogicalsAndOtherTypes) {
  EXPECT_EQ(VALCONVMAKR(Value(12.5, 1), Value("N")).asString(), "12.5");
  EXPECT_EQ(VALCONVMAKR(Value(" 7"), Value("N")).asString(), "7");
  EXPECT_EQ(VALCONVMAKR(Value(-3), Value()).asString(), "-3");
  // A text that is not a number never gets into the expression as code.
  const Value hostile = VALCONVMAKR(Value("1)+FERASE('x'"), Value("N"));
  EXPECT_EQ(hostile.asString(), "1");
  Value date = VALCONVMAKR(Value(rt::Date::fromYmd(2024, 2, 1)), Value("D"));
  EXPECT_EQ(rt::macroEval(date.asString()).asDate(), rt::Date::fromYmd(2024, 2, 1));
  EXPECT_TRUE(date.asString().starts_with("CToD(\"")) << date.asString();
  const Value empty = VALCONVMAKR(Value(rt::Date()), Value("D"));
  const std::string e = empty.asString();
  EXPECT_EQ(e.find_first_of("0123456789"), std::string::npos) << e;
  EXPECT_TRUE(rt::macroEval(e).asDate().empty());
  EXPECT_EQ(VALCONVMAKR(Value("I"), Value("L")).asString(), "'I'");
  EXPECT_EQ(VALCONVMAKR(Value("x'"), Value("L")).asString(), "\"x'\"");
  EXPECT_EQ(VALCONVMAKR(Value(true)).asString(), "'I'");
  EXPECT_TRUE(VALCONVMAKR(Value()).isNil());
  EXPECT_TRUE(VALCONVMAKR(Value(1), Value("X")).isNil());
  EXPECT_TRUE(VALCONVMAKR(Value::array()).isNil());
}

TEST(ExprTextTest, IndexKeyPartsAndJoining) {
  const Value kod = INDMAKRGEN(Value(""), "KOD", "C");
  EXPECT_EQ(kod.asString(), "HUpper(KOD)");
  EXPECT_EQ(INDMAKRGEN(kod, "DATUM", "D").asString(), "HUpper(KOD)+DtoC(DATUM)");
  EXPECT_EQ(INDMAKRGEN(Value(), "AR", "N").asString(), "Str(AR)");
  EXPECT_EQ(INDMAKRGEN(Value("X"), "OK", "L").asString(), "X+Log_Disp(OK)");
  EXPECT_TRUE(INDMAKRGEN(kod, "MEGJ", "M").isNil());
  EXPECT_EQ(KIEGTESZT("", "+"), "");
  EXPECT_EQ(KIEGTESZT("A", "+"), "A+");
}

TEST(ExprTextTest, EmptyValues) {
  EXPECT_TRUE(EMPTYVALGEN(Value(true)).isNil());
  EXPECT_TRUE(EMPTYVALGEN(Value()).isNil());
  EXPECT_TRUE(EMPTYVALGEN(Value::array()).isNil());
  EXPECT_EQ(EMPTYVALGEN(Value("ábc")).asString(), "   ");
  EXPECT_EQ(EMPTYVALGEN(Value(12.5, 1)).asNumber(), 0);
  EXPECT_TRUE(EMPTYVALGEN(Value(rt::Date::fromYmd(2024, 1, 1))).asDate().empty());
  // Stored texts reach them by name.
  EXPECT_TRUE(rt::macroEval("EMPTYVALGEN(.T.)", rt::MacroMode::Restricted).isNil());
}

}  // namespace
}  // namespace vab::test
