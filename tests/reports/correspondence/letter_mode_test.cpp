// Letter texts: the restricted compile with the letter allowance. The letter functions are
// admitted in letter texts only, none of them is pure, and everything else restricted texts
// refuse stays refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"

namespace vab::reports {
namespace {

using rt::MacroMode;

TEST(LetterModeTest, LetterFunctionsOnlyInLetterTexts) {
  for (const char* name : {"PR_V", "WIN_PR_V", "RDF", "MEMO_IR"}) {
    SCOPED_TRACE(name);
    const rt::FunctionInfo* f = rt::findFunction(name);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->letter);
    EXPECT_FALSE(f->pure);
  }
  for (const char* name : {"ERTTAG", "NEVELL", "TAG1", "NYELVM"}) {
    const rt::FunctionInfo* f = rt::findFunction(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->pure) << name;
  }
  struct Case {
    std::string text;
    bool restricted, letter;  // compiles in each mode
  };
  const std::vector<Case> cases = {
      {"PR_V(5)", false, true},
      {"Win_Pr_V(5)", false, true},
      {"RDF('yyyy.mm.dd')", false, true},
      {"MEMO_IR('a', 1)", false, true},
      {"ERTTAG(1)+NEVELL('a b')", true, true},
      {"RUNCMD('x')", false, false},
      {"MEMKIIR('x')", false, false},
      {"TYPE('1')", false, false},
      {"a := PR_V(5)", false, false},
      {"&('PR_V(5)')", false, false},
      {"oPrint:Destroy()", false, false},
  };
  // Compiled in both orders, so that one mode's cached tree never serves the other.
  for (bool letterFirst : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text + (letterFirst ? " letter first" : " restricted first"));
      auto check = [&](MacroMode m, bool ok) { EXPECT_EQ(rt::macroCompiles(c.text, nullptr, m), ok); };
      if (letterFirst) check(MacroMode::Letter, c.letter);
      check(MacroMode::Restricted, c.restricted);
      if (!letterFirst) check(MacroMode::Letter, c.letter);
    }
  // The letter text's budget holds as the restricted one's.
  int code = 0;
  try {
    rt::macroEval("REPLICATE('x', 2^30)", MacroMode::Letter);
  } catch (const rt::RuntimeError& e) {
    code = e.info().genCode;
  }
  EXPECT_EQ(code, rt::EG_LIMIT);
}

}  // namespace
}  // namespace vab::reports
