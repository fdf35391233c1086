#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/fieldhook.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {

int errorOf(const std::function<void()>& f, std::string* description = nullptr) {
  try {
    f();
  } catch (RuntimeError& e) {
    if (description) *description = e.info().description;
    return e.info().genCode;
  }
  return 0;
}

// Work areas in memory, numbered from 1, with the behaviour the table engine promises.
class FakeHook : public FieldHook {
 public:
  struct Area {
    std::string alias;
    std::vector<std::pair<std::string, Value>> fields;
  };
  std::vector<Area> areas;
  int current = 1;
  int finds = 0;

  uint64_t generation() override { return gen_; }
  bool findField(std::string_view alias, std::string_view name, FieldSlot& slot) override {
    ++finds;
    int a = areaOf(alias);
    if (a < 1 || a > static_cast<int>(areas.size())) return false;
    auto& f = areas[a - 1].fields;
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].first == name) {
        slot = {a, static_cast<int32_t>(i + 1)};
        return true;
      }
    return false;
  }
  Value getField(const FieldSlot& s) override { return areas[s.area - 1].fields[s.field - 1].second; }
  void putField(const FieldSlot& s, const Value& v) override { areas[s.area - 1].fields[s.field - 1].second = v; }
  int selectArea(std::string_view alias) override {
    int prev = current;
    select(areaOf(alias));
    return prev;
  }
  void restoreArea(int previous) override { select(previous); }
  void select(int n) {
    current = n;
    gen_ = nextGen();
  }
  Value& field(int area, const char* name) {
    for (auto& [n, v] : areas[area - 1].fields)
      if (n == name) return v;
    throw std::logic_error("no field");
  }

 private:
  static uint64_t nextGen() {
    static std::atomic<uint64_t> counter{1};
    return ++counter;
  }
  int areaOf(std::string_view alias) {
    if (alias.empty()) return current;
    if (std::all_of(alias.begin(), alias.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::stoi(std::string(alias));
    for (size_t i = 0; i < areas.size(); ++i)
      if (areas[i].alias == alias) return static_cast<int>(i + 1);
    throwError(makeError(EG_NOALIAS, std::string(alias), "Alias does not exist: " + std::string(alias)));
  }
  uint64_t gen_ = nextGen();
};

class MacroField : public ::testing::Test {
 protected:
  void SetUp() override {
    hook.areas = {{"PARTNER", {{"PKOD", Value(1)}, {"PNEV", Value("Kovács")}}},
                  {"SZLAFEJ", {{"SZSZAM", Value(100)}, {"PKOD", Value(7)}}}};
    setFieldHook(&hook);
  }
  void TearDown() override { setFieldHook(nullptr); }
  FakeHook hook;
};

TEST_F(MacroField, NamesAreFieldsFirstThenMemvars) {
  PrivateScope s;
  s.declare("PNEV", "memvar");
  s.declare("cAl", "szlafej ");
  EXPECT_EQ(macroEval("PNEV").asString(), "Kovács");
  EXPECT_EQ(macroEval("M->PNEV").asString(), "memvar");
  EXPECT_EQ(macroEval("FIELD->PKOD").asNumber(), 1);
  EXPECT_EQ(macroEval("szlafej->szszam").asNumber(), 100);
  EXPECT_EQ(macroEval("2->PKOD").asNumber(), 7);
  EXPECT_EQ(macroEval("(cAl)->PKOD").asNumber(), 7);
  EXPECT_EQ(errorOf([] { macroEval("SZSZAM"); }), EG_NOVAR);  // not in the current area, no memvar
  EXPECT_EQ(errorOf([] { macroEval("PARTNER->NOPE"); }), EG_NOVAR);
  EXPECT_EQ(errorOf([] { macroEval("NOALIAS->PKOD"); }), EG_NOALIAS);

  // The same tree follows the selected area.
  MacroPtr pkod = macroCompile("PKOD");
  EXPECT_EQ(pkod->eval().asNumber(), 1);
  hook.select(2);
  EXPECT_EQ(pkod->eval().asNumber(), 7);
  EXPECT_EQ(macroEval("SZSZAM").asNumber(), 100);
}

TEST_F(MacroField, AliasedExpressionsRunInTheirAreaAndComeBack) {
  PrivateScope s;
  s.declare("cAl", "szlafej");
  EXPECT_EQ(macroEval("SZLAFEJ->(PKOD + SZSZAM)").asNumber(), 107);
  EXPECT_EQ(hook.current, 1);
  hook.select(2);
  EXPECT_EQ(macroEval("PARTNER->(PKOD * 10)").asNumber(), 10);
  EXPECT_EQ(macroEval("1->(PNEV)").asString(), "Kovács");
  EXPECT_EQ(hook.current, 2);
  hook.select(1);
  EXPECT_EQ(macroEval("(cAl)->(PKOD)").asNumber(), 7);
  // A key block built as text for a work area given by number.
  EXPECT_EQ((*macroBlock("{||&(2)->(Str(SZSZAM, 3) + Str(PKOD, 1))}"))().asString(), "100" "7");
  EXPECT_EQ(macroEval("&cAl->PKOD").asNumber(), 7);
  EXPECT_EQ(errorOf([] { macroEval("SZLAFEJ->(SZSZAM / 0)"); }), EG_ZERODIV);
  EXPECT_EQ(hook.current, 1);
}

TEST_F(MacroField, AssignmentsReachFieldsBeforeMemvars) {
  PrivateScope s;
  s.declare("PNEV", "memvar");
  macroEval("PNEV := 'Új'");
  EXPECT_EQ(hook.field(1, "PNEV").asString(), "Új");
  EXPECT_EQ(macroEval("M->PNEV").asString(), "memvar");
  macroAssign("SZLAFEJ->SZSZAM", 5);
  EXPECT_EQ(hook.field(2, "SZSZAM").asNumber(), 5);
  macroAssign("M->PNEV", "set");
  EXPECT_EQ(macroEval("M->PNEV").asString(), "set");
  EXPECT_EQ(macroEval("PKOD++").asNumber(), 1);
  EXPECT_EQ(hook.field(1, "PKOD").asNumber(), 2);
  EXPECT_EQ(macroEval("FIELD->PKOD += 3").asNumber(), 5);
}

TEST_F(MacroField, ResolvedFieldsAreKeptWhileTheGenerationStays) {
  MacroPtr m = macroCompile("PKOD + PKOD");
  int before = hook.finds;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m->eval().asNumber(), 2);
  EXPECT_EQ(hook.finds - before, 2);  // one per name node
  hook.select(2);
  EXPECT_EQ(m->eval().asNumber(), 14);
  EXPECT_EQ(hook.finds - before, 4);
}

// Work areas belong to tasks; one generation counter serves them all.
class PerTaskHook : public FieldHook {
 public:
  std::map<int, std::vector<std::pair<std::string, Value>>> fields;  // by task id, one area
  uint64_t generation() override { return 42; }
  bool findField(std::string_view, std::string_view name, FieldSlot& slot) override {
    auto& f = fields[currentTask().id()];
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].first == name) {
        slot = {1, static_cast<int32_t>(i + 1)};
        return true;
      }
    return false;
  }
  Value getField(const FieldSlot& s) override { return fields[currentTask().id()].at(s.field - 1).second; }
  void putField(const FieldSlot& s, const Value& v) override { fields[currentTask().id()].at(s.field - 1).second = v; }
  int selectArea(std::string_view) override { return 1; }
  void restoreArea(int) override {}
};

TEST(MacroFieldTasks, ResolvedFieldsAreKeptPerTask) {
  PerTaskHook hook;
  Task a("a"), b("b");
  hook.fields[a.id()] = {{"PNEV", Value("a-name")}, {"PKOD", Value(1)}};
  hook.fields[b.id()] = {{"PKOD", Value(2)}, {"PNEV", Value("b-name")}};
  setFieldHook(&hook);
  MacroPtr m = macroCompile("PKOD");
  for (int i = 0; i < 3; ++i) {
    {
      TaskScope s(a);
      EXPECT_EQ(m->eval().asNumber(), 1);
    }
    {
      TaskScope s(b);
      EXPECT_EQ(m->eval().asNumber(), 2);
    }
  }
  setFieldHook(nullptr);
}

TEST(MacroExact, EqualsAndOrderFollowSetExactDoubleEqualsDoesNot) {
  struct Case {
    const char* text;
    bool exactOff, exactOn;
  } cases[] = {
      {"'abc' = 'ab'", true, false},   {"'ab' = 'abc'", false, false}, {"'ab  ' = 'ab'", true, true},
      {"'ab' = 'ab  '", false, true},  {"'abc' = ''", true, false},    {"'abc' == 'ab'", false, false},
      {"'ab ' == 'ab'", false, false}, {"'ab' == 'ab'", true, true},   {"'abc' != 'ab'", false, true},
      // The order agrees with "=": under SET EXACT ON trailing blanks count for no operator
      // but "==", so a range on a padded field keeps its end.
      {"'abc ' <= 'abc'", true, true}, {"'abc ' >= 'abc'", true, true}, {"'abc ' > 'abc'", false, false},
      {"'abc ' < 'abc'", false, false}, {"'abc' < 'abc '", true, false}, {"'abc' >= 'abc  '", false, true},
      {"'ab ' < 'abc'", true, true},   {"'abd' > 'abc  '", true, true},
  };
  Settings saved = currentTask().settings;
  for (bool exact : {false, true}) {
    currentTask().settings.exact = exact;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (exact ? " EXACT ON" : " EXACT OFF"));
      EXPECT_EQ(macroEval(c.text).asLogical(), exact ? c.exactOn : c.exactOff);
    }
  }
  currentTask().settings = saved;
}

struct Counter : Object {
  std::string className() const override { return "COUNTER"; }
  Value getMember(std::string_view n) override {
    if (n == "NAME") return name;
    if (n == "CNT") return cnt;
    return Object::getMember(n);
  }
  void setMember(std::string_view n, const Value& v) override {
    if (n == "NAME") name = v;
    else if (n == "CNT") cnt = v;
    else Object::setMember(n, v);
  }
  Value callMethod(std::string_view n, Args a) override {
    if (n == "TWICE") return Value(a[1].asNumber() * 2, 0);
    return Object::callMethod(n, a);
  }
  Value name = "a";
  Value cnt = 0;
};

TEST(MacroObject, MembersAndMethodsByName) {
  auto obj = std::make_shared<Counter>();
  PrivateScope s;
  s.declare("oCnt", Value(ObjectPtr(obj)));
  EXPECT_EQ(macroEval("oCnt:name").asString(), "a");
  macroEval("oCnt:Name := 'b'");
  EXPECT_EQ(obj->name.asString(), "b");
  EXPECT_EQ(macroEval("oCnt:cnt++").asNumber(), 0);
  EXPECT_EQ(macroEval("oCnt:cnt += 5").asNumber(), 6);
  EXPECT_EQ(macroEval("oCnt:twice(oCnt:cnt)").asNumber(), 12);
  EXPECT_EQ(errorOf([] { macroEval("oCnt:nope"); }), EG_NOMETHOD);
  EXPECT_EQ(errorOf([] { macroEval("oCnt:nope()"); }), EG_NOMETHOD);
}

TEST(MacroRestricted, OnlyReadsAndPureFunctions) {
  PrivateScope s;
  s.declare("macR", 2);
  s.declare("oR", Value(ObjectPtr(std::make_shared<Counter>())));
  const char* refused[] = {"macR := 1", "macR += 1", "macR++", "--macR", "T_SIDE()", "oR:name", "oR:twice(1)",
                           "T_INCREF(@macR)", "{|| macR := 1}", "T_NOT_REGISTERED_R()", "TYPE('1')"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(macroCompiles(text, nullptr, MacroMode::Restricted));
    std::string d;
    EXPECT_EQ(errorOf([&] { macroEval(text, MacroMode::Restricted); }, &d), EG_SYNTAX);
    EXPECT_NE(d.find(text), std::string::npos);
  }
  EXPECT_EQ(macroEval("macR", MacroMode::Restricted).asNumber(), 2);  // nothing above ran
  const char* allowed[] = {"T_DOUBLE(macR) + 1", "IIF(macR > 1, 'a', 'b')", "{|a| a + macR}", "M->macR", "{1, macR}[2]"};
  for (const char* text : allowed) {
    SCOPED_TRACE(text);
    EXPECT_NO_THROW(macroEval(text, MacroMode::Restricted));
  }
  EXPECT_EQ(errorOf([] { macroCompile("macR", MacroMode::Restricted)->assign(5); }), EG_SYNTAX);
  EXPECT_EQ(macroEval("macR").asNumber(), 2);
  EXPECT_TRUE(macroCompiles("macR := 1"));  // the program's own texts may
}

TEST(MacroFunctions, UnknownFunctionsAreRecordedAndFoundOnceRegistered) {
  MacroPtr m = macroCompile("T_LATER_FN(20) + 1");
  std::string d;
  EXPECT_EQ(errorOf([&] { m->eval(); }, &d), EG_NOFUNC);
  EXPECT_EQ(d, "Undefined function: T_LATER_FN");
  auto missing = missingFunctions();
  EXPECT_NE(std::find(missing.begin(), missing.end(), "T_LATER_FN"), missing.end());

  registerFunction("T_LATER_FN", [](Args a) { return a[1]; }, 1, 1);
  EXPECT_EQ(m->eval().asNumber(), 21);
  registerFunction("T_LATER_FN", [](Args a) { return Value(a[1].asNumber() * 2, 0); }, 1, 1);
  EXPECT_EQ(m->eval().asNumber(), 41);
  registerFunction("T_LATER_FN", [](Args) { return Value(0); }, 2, 2);
  EXPECT_EQ(errorOf([&] { m->eval(); }), EG_ARG);  // the new arity is checked
  unregisterFunction("T_LATER_FN");
  EXPECT_EQ(errorOf([&] { m->eval(); }), EG_NOFUNC);
}

TEST(MacroFunctions, ByReferenceArgumentsWriteBack) {
  PrivateScope s;
  s.declare("nRef", 1);
  macroEval("T_INCREF(@nRef)");
  EXPECT_EQ(macroEval("nRef").asNumber(), 2);
  EXPECT_EQ((*macroBlock("{|x| T_INCREF(@x), x}"))(5).asNumber(), 6);
  EXPECT_EQ(macroEval("nRef").asNumber(), 2);
}

TEST(MacroType, TypeAnswersWithoutBotheringTheErrorBlock) {
  int seen = 0;
  Value prev = setErrorBlock(Value(errorHandlerBlock([&](ErrorInfo&) { ++seen; return Value(false); })));
  PrivateScope s;
  s.declare("nTyp", 1);
  struct Case {
    const char* text;
    const char* type;
  } cases[] = {{"1 + 1", "N"},      {"'a'", "C"},          {"{1}", "A"},          {"{|| 1}", "B"},
               {".T.", "L"},        {"NIL", "U"},          {"MAC_UNDEF_T", "U"},   {"1 +", "UE"},
               {"T_NOPE_T()", "UI"}, {"1 / 0", "U"},        {"T_YMD(2024, 1, 1)", "D"}, {"nTyp", "N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(macroType(c.text), c.type);
  }
  EXPECT_EQ(macroEval("Type('nTyp + 1')").asString(), "N");
  EXPECT_EQ(macroEval("TYPE(\"aNoSuch[1]\")").asString(), "U");
  EXPECT_EQ(seen, 0);
  setErrorBlock(prev);
}

TEST(MacroThreads, TasksEvaluateOneTreeWithTheirOwnVariables) {
  MacroPtr m = macroCompile("macT * 10 + T_DOUBLE(macT)");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 1; t <= 4; ++t) {
    threads.emplace_back([&, t] {
      Task task("t" + std::to_string(t));
      TaskScope scope(task);
      PrivateScope s;
      s.declare("macT", t);
      for (int i = 0; i < 2000; ++i) {
        if (m->eval().asNumber() != t * 12) ++wrong;
        // Compiling the same text from several threads gives one tree.
        if (macroCompile("macT * 10 + T_DOUBLE(macT)").get() != m.get()) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
