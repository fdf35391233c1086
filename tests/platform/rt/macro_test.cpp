#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {

int sideEffects = 0;

VAB_REGISTER(macro_tests) {
  registerFunction("T_DOUBLE", [](Args a) { return Value(a[1].asNumber() * 2, a[1].decimals()); }, 1, 1, true);
  registerFunction("T_YMD", [](Args a) { return Value(Date::fromYmd(int(a[1].asInt()), int(a[2].asInt()), int(a[3].asInt()))); }, 3, 3, true);
  registerFunction("T_BOOM", [](Args) -> Value { throw std::runtime_error("must not be called"); }, 0, 0, true);
  registerFunction("T_SIDE", [](Args) { ++sideEffects; return Value(true); }, 0, 0, false);
  registerFunction("T_COUNT", [](Args a) { return Value(static_cast<int>(a.count())); }, 0, -1, true);
  registerFunction("T_INCREF", [](Args a) { a.ref(1) = Value(a[1].asNumber() + 1, 0); return Value(); }, 1, 1, false);
}

struct Errored {
  int genCode = 0;
  std::string operation;
  std::string description;
};
template <class F>
Errored errorOf(F&& f) {
  try {
    f();
  } catch (RuntimeError& e) {
    return {e.info().genCode, e.info().operation, e.info().description};
  }
  return {};
}

TEST(MacroEval, ExpressionsGiveTheLanguagesValues) {
  struct Case {
    const char* text;
    const char* shown;  // debugString of the value: numbers show their decimals
  } cases[] = {
      // literals
      {"2.50", "2.50"}, {".5", "0.5"}, {"1.", "1"}, {"-2.50", "-2.50"}, {"\"ab\"", "\"ab\""}, {"'ab'", "\"ab\""},
      {"[ab]", "\"ab\""}, {".T.", ".T."}, {".f.", ".F."}, {".Y.", ".T."}, {".n.", ".F."}, {"NIL", "NIL"},
      {"{}", "{}"}, {"{1, 'a', {2}}", "{1, \"a\", {2}}"}, {"{1,,3}", "{1, NIL, 3}"},
      // precedence
      {"1 + 2 * 3", "7"}, {"(1 + 2) * 3", "9"}, {"1 + 2 * 3 ** 2", "19"}, {"2 ^ 3 ^ 2", "64"}, {"-2 ^ 2", "4"},
      {"10 - 4 - 3", "3"}, {"2 * 3 > 5 .AND. 1 + 1 = 2", ".T."}, {"1 < 2 = .T.", ".T."},
      {".F. .AND. .F. .OR. .T.", ".T."}, {".T. .OR. .F. .AND. .F.", ".T."}, {".NOT. 1 = 2", ".T."},
      {"!\"A\" $ \"BC\"", ".T."}, {"!.T. .OR. .T.", ".T."}, {"-(1 + 2)", "-3"}, {"+4", "4"},
      // decimals follow the operands; division takes SET DECIMALS unless it is an exact quotient of
      // integers, % of numbers with decimals takes SET DECIMALS
      {"1 + 2", "3"}, {"1.5 + 1.25", "2.75"}, {"1.5 * 2", "3.0"}, {"1.25 * 1.5", "1.875"}, {"10 / 4", "2.50"},
      {"10 / 2", "5"}, {"7 % 3", "1"}, {"7.5 % 2", "1.50"}, {"2 ** -1", "0.50"}, {"2.5 - 0.5", "2.0"},
      // texts
      {"\"ab\" + \"cd\"", "\"abcd\""}, {"\"ab  \" - \"cd \"", "\"abcd   \""}, {"\"bc\" $ \"abcd\"", ".T."},
      {"\"x\" $ \"abcd\"", ".F."}, {"\"\" $ \"abcd\"", ".F."},
      // comparisons (SET EXACT off)
      {"\"abc\" = \"ab\"", ".T."}, {"\"ab\" = \"abc\"", ".F."}, {"\"abc\" = \"\"", ".T."}, {"\"abc\" == \"ab\"", ".F."},
      {"\"abc\" != \"ab\"", ".F."}, {"\"abc\" <> \"x\"", ".T."}, {"\"abc\" # \"ab\"", ".F."}, {"NIL == NIL", ".T."},
      {"1 = NIL", ".F."}, {"1 <= 1", ".T."}, {"2 >= 3", ".F."}, {"\"b\" > \"abc\"", ".T."}, {".F. < .T.", ".T."},
      // dates
      {"T_YMD(2024, 2, 28) + 2", "2024.03.01"}, {"1 + T_YMD(2024, 2, 28)", "2024.02.29"},
      {"T_YMD(2024, 3, 1) - 1", "2024.02.29"}, {"T_YMD(2024, 3, 1) - T_YMD(2024, 2, 1)", "29"},
      {"T_YMD(2024, 3, 1) > T_YMD(2024, 2, 1)", ".T."},
      // short-circuits, lists, subscripts, calls
      {"IIF(.T., 1, T_BOOM())", "1"}, {"IF(1 > 2, T_BOOM(), 'b')", "\"b\""}, {".F. .AND. T_BOOM()", ".F."},
      {".T. .OR. T_BOOM()", ".T."}, {"(1, 2, 3)", "3"}, {"{1, {2, 3}}[2][1]", "2"}, {"{{1, 2}, {3, 4}}[2, 1]", "3"},
      {"{10, 20}[1 + 1]", "20"}, {"t_double(2.5)", "5.0"}, {"T_COUNT()", "0"}, {"T_COUNT(,)", "2"},
      {"T_COUNT(1, , 3)", "3"}, {"{|a| a}", "{|a| a}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value v;
    ASSERT_NO_THROW(v = macroEval(c.text));
    EXPECT_EQ(debugString(v), c.shown);
  }
}

TEST(MacroEval, FaultsRaiseTheRightErrors) {
  struct Case {
    const char* text;
    int genCode;
    const char* operation;
  } cases[] = {
      {"1 + 'a'", EG_ARG, "+"},       {"'a' * 2", EG_ARG, "*"},        {"'a' - 1", EG_ARG, "-"},
      {"1 / 0", EG_ZERODIV, "/"},     {"5 % 0", EG_ZERODIV, "%"},      {"1 < 'a'", EG_ARG, "<"},
      {"1 = 'a'", EG_ARG, "="},       {"1 # 'a'", EG_ARG, "#"},        {"1 $ 'a'", EG_ARG, "$"},
      {".T. .AND. 1", EG_ARG, ".AND."}, {"1 .OR. .T.", EG_ARG, ".OR."}, {"!1", EG_ARG, ".NOT."},
      {"-'a'", EG_ARG, "-"},          {"IIF(1, 2, 3)", EG_ARG, "IIF"}, {"{1}[3]", EG_BOUND, "array access"},
      {"1[1]", EG_ARG, "array access"}, {"{1}['a']", EG_ARG, "array access"},
      {"MAC_NO_SUCH_VAR", EG_NOVAR, "MAC_NO_SUCH_VAR"}, {"M->MAC_NO_SUCH_VAR", EG_NOVAR, "MAC_NO_SUCH_VAR"},
      {"T_NO_SUCH_FN()", EG_NOFUNC, "T_NO_SUCH_FN"}, {"MAC_ALIAS->NAME", EG_NOALIAS, "MAC_ALIAS"},
      {"MAC_ALIAS->(1)", EG_NOALIAS, "MAC_ALIAS"}, {"(1).x", EG_SYNTAX, "&"}, {"{1}:NAME", EG_NOMETHOD, "NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Errored e = errorOf([&] { macroEval(c.text); });
    EXPECT_EQ(e.genCode, c.genCode);
    EXPECT_EQ(e.operation, c.operation);
  }
  Errored plus = errorOf([] { macroEval("1 + 'a'"); });
  EXPECT_EQ(plus.description, "Argument error: +");
}

TEST(MacroEval, ZeroDivisorTakesTheErrorBlocksValue) {
  // The error handler answers a division by zero with 0 and the expression goes on.
  Value prev = setErrorBlock(Value(errorHandlerBlock([](ErrorInfo& e) {
    return e.genCode == EG_ZERODIV ? Value(0) : Value(false);
  })));
  EXPECT_EQ(macroEval("10 / 0 + 1").asNumber(), 1);
  EXPECT_EQ(macroEval("7 % 0").asNumber(), 0);
  setErrorBlock(prev);
}

TEST(MacroCompile, SyntaxErrorsRaiseWithTheText) {
  const char* bad[] = {"1 +", "(1", "'abc", "[abc", "{|a| a", "1 2", "a[", "F(,", "&1", "&", "1 := 2", "x +* 2",
                       "{|a, a| a}", "@x", "a->", "IIF(1, 2)", "T_DOUBLE()", "T_DOUBLE(1, 2)", ")", "", "1.2.3",
                       "2abc", "x:", "{1 2}", "F(@1)"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_FALSE(macroCompiles(text, &why));
    EXPECT_FALSE(why.empty());
    Errored e = errorOf([&] { macroEval(text); });
    EXPECT_EQ(e.genCode, EG_SYNTAX);
    EXPECT_NE(e.description.find(std::string("\"") + text + "\""), std::string::npos) << e.description;
  }
  // Texts the system stores: functions are looked for when called, not when compiled.
  const char* stored[] = {"Str(RAKSZAM,3)+Str(RASZAM,6)", "HUpper(Left(PNEV,5))", "SubStr(PCIM,At(\"|\",PCIM)+1,4)",
                          "{|x|ValType(x)='N'.and.x=i}", "RakKulcs(RAKSZAM,RASZAM)", "{||OnlSzlaTask()}",
                          "{|i|if(i!=NIL,Aadd(aRetKod,if(ValType(i)='N',FieldGet(i),Eval(i))),NIL)}"};
  for (const char* text : stored) {
    std::string why;
    EXPECT_TRUE(macroCompiles(text, &why)) << text << ": " << why;
  }
}

TEST(MacroCompile, LongTextsStayFlatAndDeepNestingIsRefused) {
  std::string sum = "0";
  for (int i = 0; i < 20000; ++i) sum += "+1";
  EXPECT_EQ(macroEval(sum).asNumber(), 20000);
  std::string both = ".T.";
  for (int i = 0; i < 20000; ++i) both += i % 2 ? " .AND. .T." : " .OR. .F.";
  EXPECT_TRUE(macroEval(both).asLogical());

  std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_FALSE(macroCompiles(deep));
  EXPECT_FALSE(macroCompiles(std::string(300, '-') + "1"));
  std::string assigns;
  for (int i = 0; i < 300; ++i) assigns += "x := ";
  EXPECT_FALSE(macroCompiles(assigns + "1"));
  std::string calls;
  for (int i = 0; i < 300; ++i) calls += "T_DOUBLE(";
  EXPECT_FALSE(macroCompiles(calls + "1" + std::string(300, ')')));
  EXPECT_TRUE(macroCompiles(std::string(50, '(') + "1" + std::string(50, ')')));
}

TEST(MacroCompile, CacheReturnsTheSameTree) {
  MacroPtr a = macroCompile("1 + MAC_CACHED");
  MacroPtr b = macroCompile(std::string("1 + ") + "MAC_CACHED");
  EXPECT_EQ(a.get(), b.get());
  MacroPtr r = macroCompile("1 + MAC_CACHED", MacroMode::Restricted);
  EXPECT_NE(a.get(), r.get());
  EXPECT_EQ(r.get(), macroCompile("1 + MAC_CACHED", MacroMode::Restricted).get());
  EXPECT_NE(a.get(), macroCompile("1 +  MAC_CACHED").get());
}

TEST(MacroMemvar, PrivateHidesPublicAndAssignmentsWriteBack) {
  publics::set("MACN", 1);
  publics::release("MACNEW");
  {
    PrivateScope s;
    s.declare("macN", 10);
    s.declare("macS", "ab");
    s.declare("macArr", Value::array({1, 2, Value::array({3, 4})}));
    struct Case {
      const char* text;
      const char* shown;
    } cases[] = {
        {"macN", "10"}, {"M->macN", "10"}, {"MEMVAR->macN", "10"}, {"macN := 5", "5"}, {"macN += 2", "7"},
        {"macN -= 1", "6"}, {"macN *= 3", "18"}, {"macN /= 4", "4.50"}, {"macN := 1", "1"}, {"macN++", "1"},
        {"macN", "2"}, {"++macN", "3"}, {"macN--", "3"}, {"--macN", "1"}, {"macS += 'c'", "\"abc\""},
        {"macArr[2] := 'z'", "\"z\""}, {"macArr[1] += 5", "6"}, {"macArr[1]++", "6"}, {"macArr[1]", "7"},
        {"macArr[3, 2] := 9", "9"}, {"macArr", "{7, \"z\", {3, 9}}"}, {"x := y := 4", "4"},
        {"MACNEW := 'p'", "\"p\""},
    };
    s.declare("x", 0);
    s.declare("y", 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(debugString(macroEval(c.text)), c.shown);
    }
    EXPECT_EQ(publics::get("MACN").asNumber(), 1);  // only the PRIVATE changed
    EXPECT_EQ(debugString(macroEval("x + y")), "8");
  }
  EXPECT_EQ(macroEval("macN").asNumber(), 1);  // the PUBLIC again
  EXPECT_EQ(publics::get("MACNEW").asString(), "p");  // an undeclared name became a PUBLIC
}

TEST(MacroMemvar, AmpersandCompilesTheTextAVariableHolds) {
  PrivateScope s;
  s.declare("cMakro", "nMakVal * 2");
  s.declare("nMakVal", 21);
  s.declare("cName", "nMakVal");
  EXPECT_EQ(macroEval("&cMakro").asNumber(), 42);
  EXPECT_EQ(macroEval("&(cMakro) + 1").asNumber(), 43);
  EXPECT_EQ(macroEval("&('nMak' + 'Val')").asNumber(), 21);
  EXPECT_EQ((*macroBlock("{||&(cMakro)}"))().asNumber(), 42);
  macroEval("&cName := 5");
  EXPECT_EQ(macroEval("nMakVal").asNumber(), 5);
  s.declare("cMakro", "1 +");
  EXPECT_EQ(errorOf([] { macroEval("&cMakro"); }).genCode, EG_SYNTAX);
  EXPECT_EQ(errorOf([] { macroEval("&nMakVal"); }).genCode, EG_ARG);
  EXPECT_FALSE(macroCompiles("&cMakro", nullptr, MacroMode::Restricted));
  s.declare("cSelf", "&cSelf");
  EXPECT_EQ(errorOf([] { macroEval("&cSelf"); }).genCode, EG_COMPLEXITY);
  EXPECT_EQ(macroEval("&cName").asNumber(), 5);  // and the depth is given back
}

TEST(MacroMemvar, CompiledTextFollowsPublicsMadeAndReleased) {
  MacroPtr m = macroCompile("MACPUB * 2");
  publics::set("MACPUB", 1);
  EXPECT_EQ(m->eval().asNumber(), 2);
  publics::set("MACPUB", 2);
  EXPECT_EQ(m->eval().asNumber(), 4);
  publics::release("MACPUB");
  EXPECT_EQ(errorOf([&] { m->eval(); }).genCode, EG_NOVAR);
  for (int i = 0; i < 50; ++i) publics::set("MACPUB_OTHER" + std::to_string(i), i);  // the table moves on
  publics::set("MACPUB", 5);
  EXPECT_EQ(m->eval().asNumber(), 10);
  {
    PrivateScope s;
    s.declare("MACPUB", 7);
    EXPECT_EQ(m->eval().asNumber(), 14);
  }
  EXPECT_EQ(m->eval().asNumber(), 10);
}

TEST(MacroMemvar, AssignThroughElementOfCallersPrivateArray) {
  // The form's caller makes aGet; the form engine fills entries by name.
  auto entry = [](int i, const Value& v) {
    std::string target = "aGet[" + std::to_string(i) + "]";
    macroAssign(target, v);
    return macroEval(target);
  };
  PrivateScope caller;
  caller.declare("aGet", Value::array({Value(), Value(), Value()}));
  {
    PrivateScope form;  // a callee's own PRIVATEs do not hide the caller's array
    form.declare("nOther", 1);
    EXPECT_EQ(entry(3, "KOVACS").asString(), "KOVACS");
    EXPECT_EQ(entry(1, 12).asNumber(), 12);
  }
  Value a;
  ASSERT_TRUE(findVar("AGET", a));
  EXPECT_EQ(debugString(a), "{12, NIL, \"KOVACS\"}");
  EXPECT_EQ(errorOf([] { macroAssign("aGet[4]", 1); }).genCode, EG_BOUND);
  EXPECT_EQ(errorOf([] { macroAssign("aGet[1] + 1", 1); }).genCode, EG_SYNTAX);
}

TEST(MacroBlock, BlocksKeepSourceParametersAndDynamicScope) {
  BlockPtr add = macroBlock("{|a, b| a + b}");
  EXPECT_EQ(add->source(), "{|a, b| a + b}");
  EXPECT_EQ((*add)(2, 3).asNumber(), 5);
  EXPECT_TRUE((*macroBlock("{|a, b| b}"))(1).isNil());  // missing arguments are NIL

  BlockPtr call = macroBlock("PrTipSet()");
  EXPECT_EQ(call->source(), "{||PrTipSet()}");
  EXPECT_EQ(macroBlock("{||PrTipSet()}")->source(), "{||PrTipSet()}");

  // Compiled before the PRIVATE exists; sees the one its caller made when it runs.
  BlockPtr reads = macroBlock("{|| macCaller * 2}");
  {
    PrivateScope s;
    s.declare("macCaller", 21);
    EXPECT_EQ((*reads)().asNumber(), 42);
  }
  EXPECT_EQ(errorOf([&] { (*reads)(); }).genCode, EG_NOVAR);

  // A parameter hides a memvar of the same name, and assigning it leaves the memvar alone.
  PrivateScope s;
  s.declare("a", 100);
  BlockPtr shadow = macroBlock("{|a| a := a * 2, a + M->a}");
  EXPECT_EQ((*shadow)(3).asNumber(), 106);
  EXPECT_EQ(macroEval("a").asNumber(), 100);

  // Inner blocks see the outer block's parameters after it returned.
  Value inner = (*macroBlock("{|x| {|y| x + y}}"))(10);
  EXPECT_EQ((*inner.asBlock())(5).asNumber(), 15);
  // Blocks without parameters keep no frame; the innermost still finds the outer parameter.
  Value deep = (*macroBlock("{|x| {|| {|y| x * y}}}"))(3);
  EXPECT_EQ((*(*deep.asBlock())().asBlock())(4).asNumber(), 12);
  // Blocks as the system writes them, with the runtime's own functions.
  s.declare("aRet", Value::array());
  s.declare("i", 7);
  BlockPtr collect = macroBlock("{|i|if(i!=NIL,Aadd(aRet,if(ValType(i)='N',i*2,Eval(i))),NIL)}");
  (*collect)(3);
  (*collect)(macroBlock("{||'x'}"));
  (*collect)(Value());
  EXPECT_EQ(debugString(macroEval("aRet")), "{6, \"x\"}");
  BlockPtr isCol = macroBlock("{|x|ValType(x)='N'.and.x=i}");
  EXPECT_TRUE((*isCol)(7).asLogical());
  EXPECT_FALSE((*isCol)("7").asLogical());

  // Evaluated as a value, a block literal gives a block with its own text.
  EXPECT_EQ(macroEval("{|| 1}").asBlock()->source(), "{|| 1}");
}

}  // namespace
