// The article form's entry rules: a new code must be unused (deleted articles too), the name and
// unit entries at the central-site installation, and the article window texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "master/articles/article_fixture.h"
#include "master/articles/article_form_helpers.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

class ArticleFormHelpers : public ArticleTest {
 protected:
  static Value code(const char* c) { return Value(rt::padr(c, 14)); }
};

TEST_F(ArticleFormHelpers, VanagRefusesEmptyAndUsedCodesDeletedOnesToo) {
  seed("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Első")}}, {{"ASZAM", Value("A-3")}, {"ANEV", Value("Harmadik")}}});
  seed("agtor", {{{"ASZAM", Value("A-2")}, {"ANEV", Value("Törölt")}}}, /*deleted=*/true);
  table::WorkArea* wa = onArticle("A-3");
  ASSERT_NE(wa, nullptr);
  const uint32_t rec = wa->recNo();
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array({Value()}));
  struct Case {
    Value code;
    bool free;
    bool message;
  } cases[] = {
      {code(""), false, false},   // empty: refused silently
      {Value(), false, false},    // nothing typed at all
      {code("A-1"), false, true}, // a live article
      {code("A-2"), false, true}, // only a deleted article has it
      {code("A-9"), true, false},
  };
  for (const bool hide : {true, false}) {
    rt::currentTask().settings.deleted = hide;
    for (const auto& c : cases) {
      boxes.clear();
      aGet.asArray()->at(1) = c.code;
      EXPECT_EQ(articles::VANAG(), c.free) << c.code.stringOr("NIL");
      if (c.message) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Az adott termékkód már létezik, nem adható meg újra !");
      } else {
        EXPECT_TRUE(boxes.empty());
      }
      EXPECT_EQ(rt::currentTask().settings.deleted, hide);
      EXPECT_EQ(wa->recNo(), rec);
    }
  }
  // The stored field rule reaches it by name.
  aGet.asArray()->at(1) = code("A-9");
  EXPECT_TRUE(rt::callFunction("VANAG", std::vector<Value>{}).logicalOr(false));
}

TEST_F(ArticleFormHelpers, NameAndUnitAtTheCentralSiteInstallation) {
  // A bare name is the task's own folder, the data directory.
  const std::filesystem::path dir = rt::taskDataDir();
  struct Case {
    bool razun;
    bool central;
    Value site;
    bool changeable;
  } cases[] = {
      {false, false, Value(1), true}, {true, false, Value(1), false}, {true, false, Value(3), true},
      {true, true, Value(1), true},   {true, false, Value(), false},
  };
  for (const auto& c : cases) {
    rt::registerFunction("LRAZUN", [r = c.razun](rt::Args) { return Value(r); });
    if (c.central) std::ofstream(dir / "KOZPONT.TXT") << "";
    else std::filesystem::remove(dir / "KOZPONT.TXT");
    rt::publics::set("nTphKod", c.site);
    EXPECT_EQ(articles::CSAKRAZUN(), c.changeable) << c.razun << c.central << c.site.numberOr(-1);
  }
  std::filesystem::remove(dir / "KOZPONT.TXT");
  // Without the installation switch at all: changeable.
  rt::unregisterFunction("LRAZUN");
  EXPECT_TRUE(articles::CSAKRAZUN());
}

TEST_F(ArticleFormHelpers, WindowTextsPerLanguage) {
  struct Case {
    int lang;
    const char* key;
    const char* text;
  } cases[] = {
      {1, "1", "Árutörzs adat "},       {2, "1", "Artikeldaten "},         {3, "1", "Article record "},
      {1, "3", "Nemlétező áru kód"},    {2, "3", "Falsche Artikelnummer"}, {3, "3", "Article data does not exist"},
      {1, "5", "Árutörzs leválogatás"}, {2, "5", "Artikelselektion"},      {3, "5", "Article record selection"},
      {1, "2", ""},                     {3, "", ""},
  };
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(articles::A_WMG(c.key), c.text) << c.lang << c.key;
    EXPECT_EQ(rt::callFunction("A_WMG", {Value(c.key)}).stringOr("?"), c.text);
  }
}

}  // namespace
}  // namespace vab::testing
