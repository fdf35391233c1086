// The deletion check of an article over the six kinds of use, as the article form asks it.
#include <gtest/gtest.h>

#include <filesystem>

#include "master/articles/article_fixture.h"
#include "master/articles/deletion_check.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

struct Kind {
  const char* desc;
  const char* field;
};
constexpr Kind kKinds[] = {{"srendtet", "STCIKKSZAM"}, {"bsztet", "BCIKKSZAM"},   {"raktar", "RASZAM"},
                           {"forg", "FCIKK"},          {"rendtet", "RTCIKKSZAM"}, {"szlatet", "CIKKSZAM"}};

class DeletionCheckTest : public ArticleTest {
 protected:
  static void use(int kind, const char* code, bool deleted = false) {
    seed(kKinds[kind].desc, {{{kKinds[kind].field, Value(code)}}}, deleted);
  }
  static Value code(const char* c) { return Value(rt::padr(c, 14)); }
};

TEST_F(DeletionCheckTest, NamesEveryKindOfUseInOneMessage) {
  struct Case {
    std::vector<int> kinds;
    bool hun;
    const char* box;  // "" : none
  } cases[] = {
      {{}, true, ""},
      {{0, 2}, true, "Az árura|rendelésünk, készletünk|van ! Nem törölhető !"},
      {{0, 1, 2, 3, 4, 5}, true,
       "Az árura rendelésünk, beszállításunk, készletünk, forgalmunk, v.rendelésünk, számlánk|van ! Nem törölhető !"},
      {{5}, false, "Es gibt|Rechnung datei|Nicht löschbar !"},
      {{1, 4}, false, "Es gibt|Zulieferung, Kundenbestellung datei|Nicht löschbar !"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string article = "K-" + std::to_string(++n);
    for (int k : c.kinds) use(k, article.c_str());
    rt::publics::set("lHun", c.hun);
    boxes.clear();
    boxSpecs.clear();
    EXPECT_EQ(articles::TOROLHETO(code(article.c_str())), c.kinds.empty()) << article;
    if (*c.box) {
      ASSERT_EQ(boxes.size(), 1u) << article;
      EXPECT_EQ(boxes[0], c.box);
      const auto& spec = boxSpecs[0].asArray()->items;
      ASSERT_EQ(spec.size(), 8u);
      EXPECT_EQ(spec[0].numberOr(0), 21);
      EXPECT_EQ(spec[3].numberOr(0), 67);
    } else {
      EXPECT_TRUE(boxes.empty()) << article;
    }
  }
}

TEST_F(DeletionCheckTest, OnlyUndeletedLinesAndWholeCodesCount) {
  use(5, "A-1", /*deleted=*/true);
  use(2, "A-10");
  EXPECT_TRUE(articles::TOROLHETO(code("A-1")));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(articles::TOROLHETO(code("A-10")));
}

TEST_F(DeletionCheckTest, CallerStateAndSetDeletedStayAsTheyWere) {
  use(5, "A-1");
  seed("agtor", {{{"ASZAM", Value("X-1")}}, {{"ASZAM", Value("X-2")}}});
  // The caller has the invoice lines open on their second order... 
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::WorkArea* lines = table::workAreas().currentArea();
  lines->goTop();
  const auto linesRec = lines->recNo();
  const int linesArea = table::workAreas().current();
  // ...and the articles current on their second record, in record order.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goTo(2);
  const int artArea = table::workAreas().current();
  rt::currentTask().settings.deleted = false;

  EXPECT_FALSE(articles::TOROLHETO(code("A-1")));

  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_EQ(table::workAreas().current(), artArea);
  EXPECT_EQ(art->recNo(), 2u);
  EXPECT_EQ(art->order(), 0);
  ASSERT_EQ(table::workAreas().areaOf("SZLATET"), linesArea);
  EXPECT_EQ(lines->order(), 1);
  EXPECT_EQ(lines->recNo(), linesRec);
  // Tables the check opened itself are closed again.
  EXPECT_EQ(table::workAreas().areaOf("SRENDTET"), 0);
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);
}

TEST_F(DeletionCheckTest, FirstTableMissingIsFalseAndSaysSo) {
  use(5, "A-1");
  std::filesystem::remove(data_ / "SRENDTET.DBF");
  rt::currentTask().settings.deleted = false;
  const int before = table::workAreas().current();
  EXPECT_FALSE(articles::TOROLHETO(code("B-1")));
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_EQ(table::workAreas().current(), before);
  EXPECT_FALSE(errorBoxes.empty());  // the access layer said why
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az áru felhasználása nem ellenőrizhető !|Nem törölhető !");
}

}  // namespace
}  // namespace vab::testing
