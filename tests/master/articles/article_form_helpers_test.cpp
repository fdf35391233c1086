// The article form's entry rules: a new code must be unused (deleted articles too), the name and
// unit entries at the central-site installation, and the article window texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "master/articles/article_fixture.h"
#include "master/articles/article_form.h"
#include "master/articles/article_form_helpers.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

class ArticleFormHelpers : public ArticleTest {
 protected:
  static Value code(const char* c) { return Value(rt::padr(c, 14)); }
};

// The entry being read: whether the clerk changed it, and its value.
class FakeEntry : public rt::Object {
 public:
  FakeEntry(bool changed, Value value) : changed_(changed), value_(std::move(value)) {}
  std::string className() const override { return "Get"; }
  Value getMember(std::string_view name) override { return name == "CHANGED" ? Value(changed_) : Value(); }
  Value callMethod(std::string_view name, rt::Args) override { return name == "GetData" ? value_ : Value(); }

 private:
  bool changed_;
  Value value_;
};

// The keys that copy an article into a new one, over stand-ins for the entry being read, the
// entry setter and the article picker.
class ArticleCopyKeys : public ArticleFormHelpers {
 protected:
  struct Set {
    int field;
    std::string value;
    bool keepText;
    bool operator==(const Set&) const = default;
  };
  void SetUp() override {
    ArticleFormHelpers::SetUp();
    memoryWas_ = articles::previousArticle();
    articles::setPreviousArticle(Value());
    seed("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Első")}, {"AMEE", Value("db")}, {"AFOKSZ", Value("2611")}},
                   {{"ASZAM", Value("A-2")}, {"ANEV", Value("Második")}, {"AMEE", Value("kg")}, {"AFOKSZ", Value("2612")}}});
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return active; });
    rt::registerFunction("GETSET", [this](rt::Args a) {
      sets.push_back({static_cast<int>(a[1].numberOr(0)), a[2].isString() ? std::string(rt::rtrim(a[2].asString())) : a[2].isNil() ? "NIL" : "#",
                      a[3].logicalOr(false)});
      if (a[3].isArray()) explained.push_back(a[3]);
      return Value();
    });
    rt::registerFunction("CIKKEDIT", [this](rt::Args a) {
      pickerTables.push_back(TableDesc(a[1]).file());
      if (pick.empty()) return Value::array();
      return Value::array({Value(pick), Value("x")});
    });
    active = Value(rt::ObjectPtr(std::make_shared<FakeEntry>(true, Value("G1  "))));
  }
  void TearDown() override {
    articles::setPreviousArticle(memoryWas_);
    ArticleFormHelpers::TearDown();
  }
  // The sets of fields 1 to 4 only.
  std::vector<Set> firstFour() const {
    std::vector<Set> out;
    for (const Set& s : sets)
      if (s.field <= 4) out.push_back(s);
    return out;
  }
  static Value fieldList(std::vector<int> fields) {
    std::vector<Value> v;
    for (int f : fields) v.push_back(Value::array({Value(f)}));
    return Value::array(std::move(v));
  }

  Value active, memoryWas_;
  std::string pick;
  std::vector<Set> sets;
  std::vector<Value> explained;
  std::vector<std::string> pickerTables;
};

TEST_F(ArticleCopyKeys, RepeatAsksForAnArticleFirstThenCopiesAllButTheFirstEntry) {
  onArticle("A-1");
  articles::AGADATISM(fieldList({1, 2, 3}));
  EXPECT_TRUE(sets.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Először megtekintésre hívja elő a hasonló árucikk adatait !");
  // A user list that starts with the name copies the code where the list names it later.
  articles::setPreviousArticle(Value::array({Value("A-2"), Value("Második"), Value("kg")}));
  articles::AGADATISM(fieldList({2, 3, 1, 9}));
  EXPECT_EQ(sets, (std::vector<Set>{{3, "kg", true}, {1, "A-2", true}}));
}

TEST_F(ArticleCopyKeys, TakingOverFromTheListOrLeavingIt) {
  table::WorkArea* wa = onArticle("A-2");
  const uint32_t rec = wa->recNo();
  struct Case {
    const char* key;  // F5 CIKKEDITV, F6 AGGYROGZ
    std::string pick;
    bool entryActive;
    std::vector<Set> want;
  } cases[] = {
      {"F5", "A-1", true, {{1, "A-1", false}, {2, "Első", true}, {3, "db", true}}},
      {"F6", "A-1", true, {{2, "Első", true}, {3, "db", true}, {4, "2611", true}}},
      {"F5", "", true, {}},
      {"F6", "A-1", false, {}},
  };
  for (const Case& c : cases) {
    sets.clear();
    articles::setPreviousArticle(Value());
    pick = c.pick;
    if (!c.entryActive) active = Value();
    if (std::string(c.key) == "F5") articles::CIKKEDITV(fieldList({1, 2, 3}));
    else articles::AGGYROGZ();
    EXPECT_EQ(firstFour(), c.want) << c.key << c.pick;
    // Remembered only when something was taken over.
    const Value memory = articles::previousArticle();
    EXPECT_EQ(memory.isArray(), !c.want.empty()) << c.key;
    if (memory.isArray()) {
      EXPECT_EQ(std::string(rt::rtrim(memory.asArray()->at(2).stringOr(""))), "Első");
    }
    EXPECT_EQ(table::workAreas().currentArea(), wa);
    EXPECT_EQ(wa->recNo(), rec);
  }
}

TEST_F(ArticleCopyKeys, TheArchiveGivesItsCodeAndOnlyTheFieldsItHas) {
  // An archive table narrower than the article table: its first 21 fields.
  std::vector<table::FieldDef> narrow;
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == "AGTOR" && narrow.empty())
      for (size_t i = 0; i < 21 && i < t.fields.size(); ++i) narrow.push_back({t.fields[i].name, t.fields[i].type, t.fields[i].width, t.fields[i].decimals});
  ASSERT_EQ(narrow.size(), 21u);
  table::workAreas().closeAll();
  table::createTable((data_ / "RAGTOR.DBF").string(), narrow);
  openDataDir();
  seed("Ragtor", {{{"ASZAM", Value("R-1")}, {"ANEV", Value("Archív")}, {"AMEE", Value("m")}}});
  table::WorkArea* wa = onArticle("A-1");
  ASSERT_GE(wa->fieldCount(), 23);
  pick = "R-1";
  articles::AGGYROGZA();
  EXPECT_EQ(pickerTables, (std::vector<std::string>{"RAGTOR"}));
  EXPECT_EQ(firstFour(), (std::vector<Set>{{1, "R-1", true}, {2, "Archív", true}, {3, "m", true}, {4, "", true}}));
  ASSERT_EQ(sets.size(), 21u);
  EXPECT_EQ(sets.back().field, 21);
  EXPECT_EQ(table::workAreas().currentArea(), wa);
  // A later repeat leaves the entries the archive had no value for.
  sets.clear();
  articles::AGADATISM(fieldList({1, 2, 22, 23}));
  EXPECT_EQ(sets, (std::vector<Set>{{2, "Archív", true}}));
  // Nothing picked: nothing changes.
  sets.clear();
  pick.clear();
  articles::AGGYROGZA();
  EXPECT_TRUE(sets.empty());
}

TEST_F(ArticleCopyKeys, TheGroupBringsItsAccountOnlyWhenChanged) {
  seed("arucsop", {{{"ACSOPKOD", Value("G1")}, {"ACSOPNEV", Value("Első csoport")}, {"ACSOPFOK", Value("2621")}}});
  onArticle("A-1");
  articles::AGFOKSET();
  EXPECT_EQ(sets, (std::vector<Set>{{4, "2621", false}}));
  ASSERT_EQ(explained.size(), 1u);
  EXPECT_EQ(TableDesc(explained[0].asArray()->at(1)).file(), "FOKSZ");
  sets.clear();
  active = Value(rt::ObjectPtr(std::make_shared<FakeEntry>(false, Value("G1  "))));
  EXPECT_TRUE(articles::AGFOKSET());
  EXPECT_TRUE(sets.empty());
  EXPECT_TRUE(rt::callFunction("AGFOKSET", std::vector<Value>{}).logicalOr(false));
  // A table with the export account: filled too where the group gives one.
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.path().filename().string().starts_with("AGTOR")) std::filesystem::remove(e.path());
  makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"AFOKSZE", 'C', 9, 0}});
  openDataDir();
  seed("agtor", {{{"ASZAM", Value("A-1")}}});
  seed("arucsop", {{{"ACSOPKOD", Value("G2")}, {"ACSOPFOK", Value("2622")}, {"ACSOPMENNY", Value::number(466, 2)}}});
  struct Case {
    const char* group;
    std::vector<Set> want;
  } cases[] = {{"G1  ", {{4, "2621", false}}}, {"G2  ", {{4, "2622", false}, {24, "466", false}}}};
  for (const Case& c : cases) {
    sets.clear();
    onArticle("A-1");
    active = Value(rt::ObjectPtr(std::make_shared<FakeEntry>(true, Value(c.group))));
    articles::AGFOKSET();
    EXPECT_EQ(sets, c.want) << c.group;
  }
}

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
