#include <gtest/gtest.h>

#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/environment.h"

using namespace vab;
using rt::Value;

namespace {

// A clean language state: no language variables, a plain program name, one-language mode
// unless a test switches the two-language routine on.
class LangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::publics::clearAll();
    setProgramFileName("/opt/vab/bin/vab");
  }
  void TearDown() override {
    rt::unregisterFunction("MENUKETNYELV");
    rt::publics::clearAll();
    setProgramFileName("/opt/vab/bin/vab");
  }
  static void language(int code) { rt::publics::set("R_Nyelv", Value(code)); }
  static void twoLanguages(bool on) {
    rt::registerFunction("MENUKETNYELV", [on](rt::Args) { return Value(on); }, 0, 0);
  }
};

const Value kBack = Value::array({Value("Kilép"), Value("Zurück"), Value("Back"), Value("Izlaz")});

}  // namespace

TEST_F(LangTest, LanguageCodeFromVariablesAndProgramName) {
  struct Case {
    const char* program;
    Value nyelv;  // NIL: no R_Nyelv
    Value hun;    // NIL: no lHun
    int code;
  };
  const Case cases[] = {
      {"/opt/vab", Value(), Value(), 1},
      {"/opt/vab", Value(2), Value(), 2},
      {"/opt/vab", Value(3), Value(false), 3},
      {"/opt/vab", Value(0), Value(false), 2},
      {"/opt/vab", Value(), Value(false), 2},
      {"/opt/vab", Value(), Value(true), 1},
      {"/opt/vab", Value("x"), Value(), 1},
      {"/opt/vab", Value(4), Value(), 4},
      {"/opt/vab_e.exe", Value(1), Value(), 3},
      {"/opt/VAB_E.EXE", Value(2), Value(), 3},
      {"/opt/vab_d.exe", Value(3), Value(), 2},
      {"/opt/vab_d._e.exe", Value(1), Value(), 3},
      {"/opt/x_e./vab", Value(), Value(), 1},  // only the file's own name counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + rt::debugString(c.nyelv) + " " + rt::debugString(c.hun));
    rt::publics::clearAll();
    setProgramFileName(c.program);
    if (!c.nyelv.isNil()) rt::publics::set("R_Nyelv", c.nyelv);
    if (!c.hun.isNil()) rt::publics::set("lHun", c.hun);
    EXPECT_EQ(R_NYELV_KOD(), c.code);
    EXPECT_EQ(R_NYELVM(), std::min(3, c.code));
  }
}

TEST_F(LangTest, PrivateLanguageVariableHidesThePublic) {
  language(1);
  rt::PrivateScope scope;
  scope.declare("R_Nyelv", Value(3));
  EXPECT_EQ(R_NYELV_KOD(), 3);
}

TEST_F(LangTest, VariantPickedWithFallbackAndTwoLanguageSuffix) {
  struct Case {
    int code;
    bool two;
    Value fallback;
    Value texts;
    const char* want;
  };
  const Value noSerbian = Value::array({Value("Kilép"), Value("Zurück"), Value("Back"), Value("  ")});
  const Value empty = Value::array({Value(""), Value(""), Value(""), Value("")});
  const Case cases[] = {
      {1, false, Value(), kBack, "Kilép"},
      {1, true, Value(), kBack, "Kilép"},  // MENUKETNYELV is false for Hungarian in the system
      {2, false, Value(), kBack, "Zurück"},
      {2, true, Value(), kBack, "Zurück / Kilép"},
      {3, false, Value(), kBack, "Back"},
      {4, false, Value(), kBack, "Izlaz"},
      {4, false, Value(), noSerbian, "Kilép"},
      {4, true, Value(), noSerbian, "Kilép / Kilép"},
      {4, false, Value(3), noSerbian, "Back"},
      {4, false, Value(0), noSerbian, "Kilép"},
      {2, false, Value(), empty, ""},
      {2, false, Value(), Value::array({Value("Igen")}), "Igen"},  // short array: missing variants
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.two ? " two " : " one ") + c.want);
    rt::publics::clearAll();
    language(c.code);
    if (!c.fallback.isNil()) rt::publics::set("R_Nyelv_D", c.fallback);
    twoLanguages(c.two && c.code > 1);
    EXPECT_EQ(R_NYELV(c.texts), c.want);
    EXPECT_EQ(rt::callFunction("R_NYELV", {c.texts}).asString(), c.want);
  }
}

TEST_F(LangTest, ThreeVariantTextFollowsTheCappedCode) {
  const char* want[] = {"", "Igen", "Ja", "Yes", "Yes"};
  for (int code = 1; code <= 4; ++code) {
    language(code);
    EXPECT_EQ(txt("Igen", "Ja", "Yes"), want[code]) << code;
  }
}

TEST_F(LangTest, KeyHelpLines) {
  struct Case {
    int code;
    bool two;
    const char* codes;
    const char* want;
  };
  const Case cases[] = {
      {3, false, "K", "Back:Esc"},
      {3, false, "KJ", "Back:Esc,Accept/OK:PgDn"},
      {3, false, "JK", "Back:Esc,Accept/OK:PgDn"},
      {1, false, "KP", "Kilép:Esc,Ctrl+P:Nyomtat"},
      {2, false, "K8", "Zurück:Esc,F8:Sortieren"},
      {1, false, "F", "Figyelem !"},
      {3, false, "F", "Attention !"},
      {1, false, "FD", "Figyelem ! Nyomtatás indítható ?"},
      {2, false, "H", "Fehler !"},
      {2, false, "HR", "Fehler !,Datenreihenfolge"},
      {1, false, "UO/-", ""},
      {1, false, "", ""},
      {1, false, "KK", "Kilép:Esc"},
      {2, true, "K", "Zurück / Kilép:Esc"},
      {1, false, "Bb", "Bővít,Bővít:PgDn"},
      {3, false, "9E", "F9:Delete,F6:Print etiquette"},
      {3, false, "MNn", "Change,New,Print:Enter"},
      {1, false, "VTLSmtk", "Választ:Enter,Tovább:Enter,Lista:PgDn,Megnéz:Enter,Módosít:PgDn,Töröl:PgDn,"
                            "Keresés indul:PgDn"},
      {3, false, "+jQX", "Select:+/-,Accept/OK:CTRL+Enter,Print to file:Ctrl+Q,Save to xls:Ctrl+X"},
      {4, false, "KD", "Izlaz:Esc,Stampa OK ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.codes);
    rt::publics::clearAll();
    language(c.code);
    twoLanguages(c.two);
    EXPECT_EQ(WMG(c.codes), c.want);
    EXPECT_EQ(rt::callFunction("WMG", {Value(c.codes)}).asString(), c.want);
  }
}

TEST_F(LangTest, SpacedKeyHelpLine) {
  language(3);
  EXPECT_EQ(WMG_S("KJ"), "Back : Esc,Accept/OK : PgDn");
  EXPECT_EQ(WMG_S("F"), "Attention !");
}
