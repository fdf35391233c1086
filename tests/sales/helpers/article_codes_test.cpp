// The article-code check's setting, the code width, and the article-group table: kept in order on
// request and built from the group codes of the articles.
#include "sales/helpers/article_codes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::sales::article_codes_test {

using rt::Value;

class ArticleCodes : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      starts.push_back(static_cast<int>(a[4].numberOr(0)));
      titles.push_back(a[3].stringOr(""));
      return Value(choice);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
  }
  // AGTOR.DBF with the group codes in field 8.
  void articles(const std::vector<Value>& groups) {
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 7; ++i) f.push_back({"F" + std::to_string(i), 'C', 4, 0});
    f.push_back({"ACSOP", 'C', 6, 0});
    std::vector<std::vector<Value>> rows;
    for (const Value& g : groups) rows.push_back({Value("A"), Value(), Value(), Value(), Value(), Value(), Value(), g});
    makeTable("AGTOR", "agtor", f, {"F1"}, rows);
  }
  bool exists(const char* f) { return std::filesystem::exists(root_ + "/" + f); }

  int choice = 0;
  std::string answer = "I";
  std::vector<int> starts;
  std::vector<std::string> titles, boxes;
};

TEST_F(ArticleCodes, CheckSettingIsAMarkerBesideTheArticles) {
  articles({});
  struct Step {
    int choice;
    bool markerAfter;
  } steps[] = {{0, false}, {2, true}, {2, true}, {0, true}, {1, false}, {1, false}};
  std::vector<int> wantStarts;
  for (const auto& s : steps) {
    wantStarts.push_back(exists("AGTLEV_A.TXT") ? 2 : 1);
    choice = s.choice;
    rt::callFunction("CEGZAKTLEV");
    EXPECT_EQ(exists("AGTLEV_A.TXT"), s.markerAfter) << s.choice;
  }
  EXPECT_EQ(starts, wantStarts);
  EXPECT_EQ(titles.at(0), "Cikkszám ellenőrzés");
}

TEST_F(ArticleCodes, SwitchedOffCheckAcceptsAnyCode) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ + "/AGTLEV_A.TXT");
  EXPECT_TRUE(rt::callFunction("AGKOD_E").logicalOr(false));
  EXPECT_TRUE(AGKOD_E(Value(true)));
}

TEST_F(ArticleCodes, CodeWidthFromTheSampleOrThePicture) {
  rt::publics::set("A_KULCS", Value("XXXXXXXXXXXX"));
  EXPECT_EQ(AGKODLEN(), 12);
  rt::publics::set("A_KULCS", Value(0));
  rt::publics::set("P_ASZAM_", Value("999999"));
  EXPECT_EQ(AGKODLEN(), 6);
}

TEST_F(ArticleCodes, OrderedGroupsAddTheirIndexesOnce) {
  articles({});
  const Value groups = makeTable("ARUCSOP", "arucsop", {{"ACSOPKOD", 'C', 6, 0}}, {});
  ASSERT_EQ(groups.asArray()->size(), 3u);
  choice = 1;
  ACSKOD_SET();
  ACSKOD_SET();
  EXPECT_TRUE(exists("ACSOPIND.TXT"));
  ASSERT_EQ(groups.asArray()->size(), 5u);
  const IndexSpec byName = indexSpecFrom(groups.asArray()->at(5));
  EXPECT_EQ(byName.name, "ACSOPNEV");
  EXPECT_EQ(byName.key, "HUpper(ACSOPNEV)");
  EXPECT_EQ(starts, (std::vector<int>{2, 1}));
  choice = 2;
  ACSKOD_SET();
  EXPECT_FALSE(exists("ACSOPIND.TXT"));
  EXPECT_EQ(groups.asArray()->size(), 3u);
}

TEST_F(ArticleCodes, GroupTableTakesEachCodeOnceInTheOrderFound) {
  struct Case {
    std::vector<Value> codes;
    std::string answer;
    std::vector<std::string> want;
  } cases[] = {{{Value("B"), Value(""), Value("A"), Value("B"), Value("C"), Value("A")}, "I", {"B", "A", "C"}},
               {{Value(""), Value("")}, "I", {}},
               {{Value("B")}, "N", {}}};
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    for (const char* f : {"ARUCSOP.DBF", "AGTOR.DBF", "AGTOR1.NTX"}) std::filesystem::remove(root_ + "/" + f);
    articles(c.codes);
    rt::publics::set("arucsop", makeDescriptor({"ARUCSOP", "Árucsoportok", false, {}}));
    answer = c.answer;
    ACSKOD_GEN();
    ASSERT_TRUE(exists("ARUCSOP.DBF"));
    table::workAreas().closeAll();
    table::OpenSpec spec;
    spec.file = root_ + "/ARUCSOP.DBF";
    spec.alias = "CHECK";
    const int n = table::workAreas().use(spec);
    ASSERT_GT(n, 0);
    table::WorkArea& w = *table::workAreas().area(n);
    EXPECT_EQ(w.fieldCount(), 3);
    std::vector<std::string> got;
    for (w.goTop(); !w.eof(); w.skip(1)) got.emplace_back(rt::alltrim(w.fieldGet(1).stringOr("")));
    EXPECT_EQ(got, c.want);
    table::workAreas().close(w.number());
  }
  boxes.clear();
  ACSKOD_GEN();
  EXPECT_EQ(boxes, std::vector<std::string>{"Az árucsoport állomány már létezik !"});
}

}  // namespace vab::sales::article_codes_test
