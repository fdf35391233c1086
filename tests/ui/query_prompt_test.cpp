// The related-table question: asked in the user's language, or answered from the saved query
// a list runs from, without a box.
#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/query_prompt.h"
#include "ui_test_support.h"

namespace vab {
namespace {

using rt::Value;

class QueryPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::set("R_Nyelv", 2);
    rt::registerFunction("LEKMMG2", [](rt::Args a) {
      a.ref(2) = Value("PARTNER");
      return Value("Kunden Kriterien auch ?");
    });
    rt::registerFunction("LEVVEZSTR", [](rt::Args a) {
      // The field list names PARTNER with entries, AGTOR without.
      return Value(a[1].stringOr("") == "PARTNER" ? "PNEV" : "");
    });
  }
  void TearDown() override {
    for (const char* n : {"LEKMMG2", "LEVVEZSTR", "ABLAKZAR"}) rt::unregisterFunction(n);
    rt::publics::release("R_Nyelv");
  }
};

TEST_F(QueryPromptTest, AskedInGerman) {
  struct Case {
    int key;
    bool want;
  } cases[] = {{'J', true}, {'N', false}, {gui::key::Esc, false}};
  for (const auto& c : cases) {
    bool got = !c.want;
    Value use;
    auto seen = testing::runInThreadAnsweringBoxes([&] { got = LEKMMG(Value(1), &use); }, {c.key});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Bitte wählen !");
    EXPECT_EQ(seen[0].lines, std::vector<std::string>{"Kunden Kriterien auch ?"});
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(use.logicalOr(!c.want), c.want);
  }
}

TEST_F(QueryPromptTest, SavedQueryAnswersWithoutABox) {
  struct Case {
    std::string spec, code;
    bool want, use;
  } cases[] = {
      {"PARTNER:PNEV", "PARTNER", true, true},
      {"AGTOR;PARTNER", "AGTOR", true, false},
      {"SZLAFEJ:SZSZAM", "PARTNER", false, false},
  };
  for (const auto& c : cases) {
    rt::registerFunction("LEKMMG2", [code = c.code](rt::Args a) {
      a.ref(2) = Value(code);
      return Value("?");
    });
    auto th = std::make_shared<testing::TestThreadR>();
    th->cargo = Value::array({Value(), Value(), Value::array({Value(), Value(c.spec)})});
    bool got = !c.want;
    Value use;
    auto seen = testing::runInThreadAnsweringBoxes([&] { got = LEKMMG(Value(1), &use); }, {}, th);
    EXPECT_TRUE(seen.empty()) << c.spec;
    EXPECT_EQ(got, c.want) << c.spec;
    EXPECT_EQ(use.logicalOr(!c.use), c.use) << c.spec;
  }
}

TEST_F(QueryPromptTest, ClosingTheWindowOnce) {
  int closed = 0;
  rt::registerFunction("ABLAKZAR", [&closed](rt::Args) {
    ++closed;
    return Value();
  });
  EXPECT_FALSE(LEKABLZAR(Value(false)));
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(LEKABLZAR(Value(true)));
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace vab
