// The entry functions of the utility and base modules: which module function each reaches with
// which arguments, what happens without the modules, and that the tools run in function threads.
#include "app/menu/libentries.h"

#include "menu_test_support.h"
#include "util/libraries.h"

namespace vab::testing {
namespace {

using rt::Value;

struct Call {
  std::string module, entry;
  std::vector<Value> args;
};

// Stand-in modules that record every call.
class LibEntryTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    for (const char* module : {"ZT_UTIL", "ZT_BASE"}) {
      kept_[module] = libraryModuleFunctions(module);
      std::map<std::string, rt::NativeFn> fns;
      for (const char* e : {"Calc", "Naptar", "ZT_NevNap", "ReInd_", "PSetup", "FntSet", "BMEdit", "MentTolt_", "PrKdKer_",
                            "PO_Rend_", "OutMod_", "SorSz_Mod_", "MargoMod_", "TmpDrvMod_", "EzrMod1_", "DBFArch", "IllFelv_",
                            "IllMod_", "IllLst_", "DBArch_", "IllBe_", "Extra"}) {
        const std::string m = module, entry = e;
        fns[e] = [this, m, entry](rt::Args a) {
          std::vector<Value> args;
          for (size_t i = 1; i <= a.count(); ++i) args.push_back(a[i]);
          calls.push_back({m, entry, args});
          inThread.push_back(currentThreadR() != nullptr);
          return Value(7);
        };
      }
      registerLibraryModule(module, std::move(fns));
    }
  }
  // The program's own modules come back: the stand-ins hold this test.
  void TearDown() override {
    for (const auto& [module, fns] : kept_) {
      if (fns.empty()) unregisterLibraryModule(module);
      else registerLibraryModule(module, fns);
    }
    MenuTest::TearDown();
  }
  std::map<std::string, std::map<std::string, rt::NativeFn>> kept_;
  std::vector<Call> calls;
  std::vector<bool> inThread;
};

TEST_F(LibEntryTest, EachEntryReachesItsModuleWithItsArguments) {
  struct Case {
    const char* name;
    std::vector<Value> args;
    const char* module;
    const char* entry;
    size_t passed;  // arguments the module function receives
  } cases[] = {
      {"CALC_", {}, "ZT_UTIL", "Calc", 0},
      {"NAPT_", {}, "ZT_UTIL", "Naptar", 0},
      {"ZTNEVNAP_", {}, "ZT_UTIL", "ZT_NevNap", 0},
      {"REIND", {Value(1)}, "ZT_BASE", "ReInd_", 4},
      {"PRINTSETUP", {}, "ZT_BASE", "PSetup", 4},
      {"FONTSET", {}, "ZT_BASE", "FntSet", 4},
      {"BOOKMARKEDIT", {Value(1)}, "ZT_BASE", "BMEdit", 4},
      {"MENTTOLT", {Value(1)}, "ZT_BASE", "MentTolt_", 4},
      {"PRKODKER", {}, "ZT_BASE", "PrKdKer_", 4},
      {"PO_REND", {}, "ZT_BASE", "PO_Rend_", 4},
      {"OUTPUTMOD", {}, "ZT_BASE", "OutMod_", 4},
      {"SORSZ_MOD", {}, "ZT_BASE", "SorSz_Mod_", 4},
      {"MARGOMOD", {}, "ZT_BASE", "MargoMod_", 4},
      {"TMPDRVMOD", {}, "ZT_BASE", "TmpDrvMod_", 4},
      {"EZREDMOD1", {Value(true)}, "ZT_BASE", "EzrMod1_", 4},
      {"DBFARCHIV", {Value(2025), Value(true)}, "ZT_BASE", "DBFArch", 4},
      {"ILLETEKFELV", {Value(1)}, "ZT_BASE", "IllFelv_", 4},
      {"ILLETEKMOD", {Value(1), Value(2)}, "ZT_BASE", "IllMod_", 4},
      {"ILLETEKLST", {Value(1), Value(2)}, "ZT_BASE", "IllLst_", 4},
      {"DBARCHIV", {Value(1), Value(2), Value(3), Value(4), Value(5)}, "ZT_BASE", "DBArch_", 5},
      {"ILLETEKBE", {Value(), Value("x")}, "ZT_BASE", "IllBe_", 2},
  };
  for (const Case& c : cases) {
    calls.clear();
    rt::callFunction(c.name, c.args);
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].module, c.module) << c.name;
    EXPECT_EQ(calls[0].entry, c.entry) << c.name;
    ASSERT_EQ(calls[0].args.size(), c.passed) << c.name;
    for (size_t i = 0; i < c.passed; ++i) {
      const Value want = i < c.args.size() ? c.args[i] : Value();
      EXPECT_TRUE(rt::valuesEqual(calls[0].args[i], want, true) && calls[0].args[i].type() == want.type()) << c.name << " " << i;
    }
  }
  // Only the log-in hands the module's answer back.
  EXPECT_EQ(rt::callFunction("ILLETEKBE").numberOr(0), 7);
  EXPECT_TRUE(rt::callFunction("REIND", {Value(1)}).isNil());
  // DLLDO with two arguments after the entry name passes those two and two NILs.
  calls.clear();
  rt::callFunction("DLLDO", {Value("Extra"), Value("a"), Value(2)});
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 4u);
  EXPECT_EQ(calls[0].args[0].asString(), "a");
  EXPECT_EQ(calls[0].args[1].asInt(), 2);
  EXPECT_TRUE(calls[0].args[2].isNil() && calls[0].args[3].isNil());
}

TEST_F(LibEntryTest, WithoutTheModulesTheEntriesDoNothing) {
  unregisterLibraryModule("ZT_BASE");
  unregisterLibraryModule("ZT_UTIL");
  EXPECT_EQ(BASELOAD(), 0);
  for (const char* name : {"MARGOMOD", "SORSZ_MOD", "MENTTOLT", "REIND", "CALC_", "NAPT_", "DBARCHIV"})
    EXPECT_TRUE(rt::callFunction(name, {Value(1)}).isNil()) << name;
  EXPECT_TRUE(rt::callFunction("ILLETEKBE").isNil());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LibEntryTest, ToolsRunInFunctionThreadsOfTheirOwn) {
  for (const char* call : {"Napt_()", "Calc_()", "ZtNevNap_()"}) MDOPROC(Value(call));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(inThread, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(calls[0].entry, "Naptar");
  EXPECT_EQ(calls[1].entry, "Calc");
  EXPECT_EQ(calls[2].entry, "ZT_NevNap");
}

TEST_F(LibEntryTest, KepModSaysItIsNotForGraphicMode) {
  rt::callFunction("KEPMOD");
  EXPECT_EQ(boxes, std::vector<std::string>{"|A funció grafikus módban nem használható !"});
}

}  // namespace
}  // namespace vab::testing
