#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

using namespace vab::rt;

TEST(Core, ArraysShareByReference) {
  Value a = Value::array({1, "x"});
  Value b = a;
  b.asArray()->at(1) = Value(5);
  EXPECT_EQ(a.asArray()->at(1).asNumber(), 5);
  EXPECT_THROW(a.asArray()->at(3), RuntimeError);
}

TEST(Core, PrivateHidesPublicAndIsReleased) {
  publics::set("nCore", 1);
  {
    PrivateScope s;
    s.declare("NCORE", 2);
    Value v;
    ASSERT_TRUE(findVar("ncore", v));
    EXPECT_EQ(v.asNumber(), 2);
    assignVar("nCore", 3);
    EXPECT_EQ(publics::get("NCORE").asNumber(), 1);
  }
  EXPECT_EQ(publics::get("ncore").asNumber(), 1);
}

// A caller keeps what `declare` hands back while the routines it calls declare their own.
static void declaresMany() {
  PrivateScope s;
  for (int i = 0; i < 500; ++i) s.declare("NCALLEE" + std::to_string(i), i);
}

TEST(Core, DeclaredPrivateStaysValidWhileCalleesDeclare) {
  PrivateScope s;
  Value& first = s.declare("NFIRST", 1);
  Value* seen = varRef("NFIRST");
  declaresMany();
  first = Value(7);
  Value v;
  ASSERT_TRUE(findVar("NFIRST", v));
  EXPECT_EQ(v.asNumber(), 7);
  EXPECT_EQ(seen, &first);
  EXPECT_FALSE(varExists("NCALLEE0"));
}

TEST(Core, ErrorBlockRetryDefaultAndBreak) {
  int attempts = 0;
  Value prev = setErrorBlock(Value(errorHandlerBlock([](ErrorInfo& e) { return Value(e.tries < 2); })));
  bool ok = retryLoop(makeError(EG_LOCK, "lock", "Lock failed"), [&] { return ++attempts == 10; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(attempts, 3);

  setErrorBlock(Value(errorHandlerBlock([](ErrorInfo&) -> Value { breakSequence("out"); })));
  Value got;
  EXPECT_FALSE(beginSequence([] { argError("+"); }, [&](const Value& v) { got = v; }));
  EXPECT_EQ(got.asString(), "out");
  setErrorBlock(prev);
  EXPECT_THROW(argError("+"), RuntimeError);
}

namespace {
// Writes over the stack below the caller, where the frames of a finished call were.
[[gnu::noinline]] void scribbleStack() {
  volatile char junk[64 * 1024];
  std::memset(const_cast<char*>(junk), 0x5A, sizeof junk);
}
}  // namespace

TEST(Core, ErrorObjectKeptByTheBlockOutlivesTheFault) {
  Task t("keeps error");
  TaskScope scope(t);
  setErrorBlock(macroEval("{|e| CORELASTERR := e, 0}"));
  EXPECT_EQ(macroEval("1/0").asNumber(), 0);  // the block's value substitutes
  scribbleStack();
  EXPECT_EQ(macroEval("CORELASTERR:Description").asString(), "Zero divisor");
  EXPECT_EQ(macroEval("CORELASTERR:GenCode").asNumber(), EG_ZERODIV);
  EXPECT_EQ(macroEval("Len(CORELASTERR:Args)").asNumber(), 2);
  macroEval("CORELASTERR:Cargo := 'kept'");
  EXPECT_EQ(macroEval("CORELASTERR:Cargo").asString(), "kept");
  // What the block sets in the record reaches the code that raised the fault.
  setErrorBlock(Value(errorHandlerBlock([](ErrorInfo& e) {
    e.cargo = Value("seen");
    return Value(false);
  })));
  ErrorInfo e = makeError(EG_LOCK, "lock", "Lock failed");
  e.canDefault = true;
  EXPECT_EQ(signalError(e), ErrorAnswer::Default);
  EXPECT_EQ(e.cargo.asString(), "seen");
  EXPECT_TRUE(e.seenByHandler);
  setErrorBlock(Value());
  publics::release("CORELASTERR");
}

TEST(Core, RegistryRecordsMissingNames) {
  registerFunction("CORE_TWICE", [](Args a) { return Value::number(a[1].asNumber() * 2); }, 1, 1, true);
  EXPECT_EQ(callFunction("core_twice", {Value(21)}).asNumber(), 42);
  EXPECT_FALSE(functionExists("CORE_NOT_THERE"));
  auto missing = missingFunctions();
  EXPECT_NE(std::find(missing.begin(), missing.end(), "CORE_NOT_THERE"), missing.end());
}

// Names of functions, PRIVATEs and PUBLICs match in any case of their ASCII letters and in no
// other way (other bytes are compared as they are); the name lists stay sorted.
TEST(Core, NamesMatchInAnyCaseOfTheirLetters) {
  registerFunction("CORE_ÁB1", [](Args) { return Value(1); }, 0, 0);
  for (const char* n : {"CORE_ÁB1", "core_Áb1", "Core_ÁB1"}) EXPECT_NE(findFunction(n), nullptr) << n;
  for (const char* n : {"CORE_áB1", "CORE_ÁB", "CORE_ÁB1 "}) EXPECT_EQ(findFunction(n), nullptr) << n;
  EXPECT_EQ(findFunction("core_Áb1")->name, "CORE_ÁB1");
  const auto all = registeredFunctions();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_NE(std::find(all.begin(), all.end(), "CORE_ÁB1"), all.end());
  unregisterFunction("core_áb1");  // not the same name: stays
  EXPECT_NE(findFunction("CORE_ÁB1"), nullptr);
  unregisterFunction("core_Áb1");
  EXPECT_EQ(findFunction("CORE_ÁB1"), nullptr);

  publics::set("coreZ_é", Value(1));
  publics::set("COREA_é", Value(2));
  Value v;
  EXPECT_TRUE(publics::tryGet("COREZ_é", v));
  EXPECT_EQ(v.asNumber(), 1);
  EXPECT_FALSE(publics::tryGet("COREZ_É", v));
  EXPECT_EQ(publics::names("CORE?_*"), (std::vector<std::string>{"COREA_é", "COREZ_é"}));
  {
    PrivateScope scope;
    scope.declare("coreP_ő", Value(3));
    EXPECT_TRUE(findVar("COREp_ő", v));
    EXPECT_EQ(v.asNumber(), 3);
    EXPECT_FALSE(findVar("COREP_Ő", v));
    EXPECT_FALSE(findVar("COREP_", v));
  }
  publics::release("COREZ_é");
  publics::release("COREA_é");
}

// Two start-up blocks giving one name: the second would silently replace the first.
void registerCoreOnce() { registerFunction("CORE_ONCE", [](Args) { return Value(1); }, 0, 0); }
void registerCoreOnceAgain() { registerFunction("CORE_ONCE", [](Args) { return Value(2); }, 0, 0); }
void registerCoreOther() { registerFunction("CORE_OTHER", [](Args) { return Value(3); }, 0, 0); }

TEST(Core, SecondStartUpRegistrationOfANameIsKept) {
  auto has = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  Registrar first(registerCoreOnce);
  Registrar other(registerCoreOther);
  EXPECT_FALSE(has(duplicateRegistrations(), "CORE_ONCE"));
  // Replacing at run time (a test's stand-in, a module loaded later) is no start-up fault.
  registerFunction("CORE_ONCE", [](Args) { return Value(4); }, 0, 0);
  EXPECT_FALSE(has(duplicateRegistrations(), "CORE_ONCE"));
  Registrar second(registerCoreOnceAgain);
  EXPECT_TRUE(has(duplicateRegistrations(), "CORE_ONCE"));
  EXPECT_FALSE(has(duplicateRegistrations(), "CORE_OTHER"));
  unregisterFunction("CORE_ONCE");
  unregisterFunction("CORE_OTHER");
}

TEST(Core, CallStackNamesAndLines) {
  VAB_PROC("OUTER");
  {
    VAB_PROC("INNER");
    EXPECT_EQ(procName(0), "INNER");
    EXPECT_EQ(procName(1), "OUTER");
    EXPECT_GT(procLine(0), 0);
  }
  EXPECT_EQ(procName(0), "OUTER");
}

TEST(Core, DatesRoundTrip) {
  Date d = Date::fromYmd(2024, 2, 29);
  EXPECT_EQ(d.dtos(), "20240229");
  EXPECT_EQ((d + 1).dtos(), "20240301");
  EXPECT_TRUE(Date::fromYmd(2023, 2, 29).empty());
  EXPECT_EQ(Date::stod("20261217").dow(), 5);  // a Thursday
}

TEST(Core, NewTasksStartWithTheStartErrorBlock) {
  Value handler(errorHandlerBlock([](ErrorInfo&) { return Value(false); }));
  setStartErrorBlock(handler);
  Task t("worker");
  EXPECT_TRUE(t.errorBlock.isBlock());
  EXPECT_EQ(t.errorBlock.asBlock(), handler.asBlock());
  setStartErrorBlock(Value());
  Task u("later");
  EXPECT_TRUE(u.errorBlock.isNil());
}
