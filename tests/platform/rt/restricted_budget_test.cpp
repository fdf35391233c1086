// Restricted texts cannot hold the program or its memory: one evaluation has a budget of bytes
// and steps, and the compiled-text cache keeps neither huge texts nor refused names.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"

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

// A sanitizer keeps freed memory aside for a while: the peak says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMeasured = false;
#else
constexpr bool kPeakMeasured = true;
#endif

long peakKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(RestrictedBudget, BigValuesEndInTheBudgetError) {
  const std::string steps = "0" + [] {
    std::string s;
    for (uint64_t i = 0; i <= kRestrictedSteps; ++i) s += "+1";
    return s;
  }();
  const std::string texts[] = {
      "REPLICATE('x', 2^30)",
      "LEN(REPLICATE('x', 2^22) + REPLICATE('x', 2^22) + REPLICATE('x', 2^22) + REPLICATE('x', 2^22))",
      "SPACE(2^29)",
      "STRTRAN(REPLICATE('x', 2^20), 'x', REPLICATE('y', 100))",
      "PADC('a', 2^28, '\xF0\x9F\x98\x80')",  // a fill of four bytes
      "PADR('a', 2^28, '\xF0\x9F\x98\x80')",
      "PADL('a', 2^28, '\xF0\x9F\x98\x80')",
      "MLCOUNT(REPLICATE('a ', 2^21), 1)",
      "LEN(ARRAY(2^12, 2^12))",
      "LEN(ARRAY(2^20)) + LEN(ARRAY(2^20)) + LEN(ARRAY(2^20))",
      steps,
  };
  const long before = peakKiB();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    std::string d;
    EXPECT_EQ(errorOf([&] { macroEval(text, MacroMode::Restricted); }, &d), EG_LIMIT) << d;
  }
  if (kPeakMeasured) {
    EXPECT_LT(peakKiB() - before, 100 * 1024);
  }
  // The program's own texts have no such budget, and the budget ends with its evaluation.
  EXPECT_EQ(macroEval("LEN(REPLICATE('ab', 2^24))").asNumber(), double(1 << 25));
  EXPECT_EQ(macroEval("LEN(REPLICATE('x', 2^10))", MacroMode::Restricted).asNumber(), 1024);
}

TEST(RestrictedBudget, WideFillsAreMadeWhole) {
  EXPECT_EQ(macroEval("PADC('a', 6, 'ő')").asString(), "őőaőőő");
  EXPECT_EQ(macroEval("PADL('a', 4, 'ő')").asString(), "őőőa");
  EXPECT_EQ(macroEval("REPLICATE('ab', 3)").asString(), "ababab");
  EXPECT_EQ(macroEval("LEN(PADR('', 100001, 'ő'))").asNumber(), 100001);
}

TEST(RestrictedCache, HugeTextsAreNotKeptAndRefusedNamesNotRecorded) {
  const std::string big(10 << 20, 'x');
  std::weak_ptr<const Macro> first;
  for (int i = 0; i < 20; ++i) {
    MacroPtr m = macroCompile("'" + big + std::to_string(i) + "'", MacroMode::Restricted);
    if (i == 0) first = m;
  }
  EXPECT_TRUE(first.expired());  // its tree went with its last holder
  EXPECT_LT(macroCacheBytes(), size_t{100} << 20);

  // A name that is refused is not kept as a missing function, and the message quotes the
  // start of the text only.
  const std::string name = "T_REFUSED_HUGE_" + std::string(1 << 20, 'Q');
  std::string d;
  EXPECT_EQ(errorOf([&] { macroEval(name + "()", MacroMode::Restricted); }, &d), EG_SYNTAX);
  EXPECT_LT(d.size(), 600u);
  EXPECT_NE(d.find("T_REFUSED_HUGE_"), std::string::npos);
  for (const std::string& m : missingFunctions()) EXPECT_NE(m.rfind("T_REFUSED_HUGE_", 0), 0u);
}

}  // namespace
