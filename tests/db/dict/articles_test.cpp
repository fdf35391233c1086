// The article tables: name keys, values derived from the article number, field-driven columns,
// the barcode index, the other-goods descriptor and the bill of materials.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/dict/dict_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/strings.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

std::vector<int> numbers(const Value& set) {
  std::vector<int> r;
  for (const Value& v : set.asArray()->items) r.push_back(v.isNumeric() ? static_cast<int>(v.asInt()) : -1);
  return r;
}

class ArticleTest : public testing::DictTest {
 protected:
  // The article table: the 19 fields of every layout, the article number as given, then `extra`.
  void articles(FieldDef number, std::vector<FieldDef> extra = {}) {
    std::vector<FieldDef> f = catalogueFields("AGTOR", 19);
    f[0] = number;
    f.insert(f.end(), extra.begin(), extra.end());
    remake("AGTOR", f);
  }
  std::vector<FieldDef> filler(int from, int to) {
    std::vector<FieldDef> f;
    for (int i = from; i <= to; ++i) f.push_back({"X" + std::to_string(i), 'C', 1, 0});
    return f;
  }
  Value agtor() { return pub("agtor"); }
};

TEST_F(ArticleTest, TheNameKeyTakesItsLengthFromTheMarkerFiles) {
  // ANEVILEN reads its file in the correspondence module; here it answers what the case says
  // (nullptr: no such routine, the dictionary takes 25).
  struct Case {
    const char* agkulcsl;
    const char* anevilen;
    const char* answer;
    const char* key;
  } cases[] = {{nullptr, nullptr, "40", "Hupper(Left(ANEV,25))"},
               {"10", nullptr, nullptr, "Hupper(Left(ANEV,25))"},
               {"30", nullptr, nullptr, "Hupper(Left(ANEV,30))"},
               {"30", "60", nullptr, "HUpper(Left(ANEV,25))"},
               {"30", "60", "25", "HUpper(Left(ANEV,25))"},
               {nullptr, "40", "40", "HUpper(Left(ANEV,40))"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (const char* f : {"AGKULCSL.TXT", "ANEVILEN.TXT"}) std::filesystem::remove(std::filesystem::path(root_) / f);
    if (c.agkulcsl) marker("AGKULCSL.TXT", c.agkulcsl);
    if (c.anevilen) marker("ANEVILEN.TXT", c.anevilen);
    if (c.answer)
      rt::registerFunction("ANEVILEN", [a = std::string(c.answer)](rt::Args) { return Value(a); }, 0, 0);
    else
      rt::unregisterFunction("ANEVILEN");
    runAll();
    EXPECT_EQ(TableDesc(agtor()).index(2).key, c.key);
    EXPECT_EQ(TableDesc(pub("agtor1")).index(2).key, c.key);
  }
}

TEST_F(ArticleTest, TheArticleNumberDecidesPictureEmptyValueAndNumbering) {
  struct Case {
    FieldDef number;
    bool agkulcs;
    const char* pic;
    Value empty;
    int khElt;
    bool auto_;
    std::string heading1;
  } cases[] = {
      {{"ASZAM", 'N', 6, 0}, false, "999999", Value(0), 2, true, "Cikk"},
      {{"ASZAM", 'N', 6, 0}, true, "999999", Value(0), 2, false, "Cikk"},
      {{"ASZAM", 'C', 10, 0}, false, "@! XXXXXXXXXX", Value(std::string(10, ' ')), 6, false, "Cikkszám    "},
      {{"ASZAM", 'C', 15, 0}, false, "@! XXXXXXXXXXXXXXX", Value(std::string(15, ' ')), 11, false, rt::padr("Cikkszám", 18)},
      {{"ASZAM", 'C', 8, 0}, false, "@! XXXXXXXX", Value(std::string(8, ' ')), 4, false, "Cikkszám  "},
      {{"ASZAM", 'C', 5, 0}, false, "@! XXXXX", Value(std::string(5, ' ')), 1, false, "Cikk  "},
      {{"ASZAM", 'C', 2, 0}, false, "@! XX", Value("  "), -2, false, "Cik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.number.type) + std::to_string(c.number.len) + (c.agkulcs ? " AGKULCS" : ""));
    std::filesystem::remove(std::filesystem::path(root_) / "AGKULCS.TXT");
    if (c.agkulcs) marker("AGKULCS.TXT");
    articles(c.number);
    makeFromCatalogue("BEEPUL");
    runAll();
    EXPECT_EQ(pub("P_ASZAM_").asString(), c.pic);
    const Value empty = pub("A_KULCS");
    if (c.empty.isNumeric()) EXPECT_EQ(empty.numberOr(-1), c.empty.asNumber());
    else EXPECT_EQ(empty.stringOr("?"), c.empty.asString());
    EXPECT_EQ(pub("A_KH_ELT").asNumber(), c.khElt);
    EXPECT_EQ(pub("AG_AUTOKOD").asLogical(), c.auto_);
    EXPECT_EQ(db::headingsOf(agtor())->at(1).asString(), c.heading1);
    // The bill of materials widens its headings for text numbers above 8 characters.
    const Value beepul = pub("beepul");
    const int w = c.number.len;
    const bool widened = c.number.type == 'C' && w > 8;
    EXPECT_EQ(db::headingsOf(beepul)->at(1).asString(), widened ? rt::padr("Termékszám", w < 12 ? w + 1 : w + 2) : "Termék");
    EXPECT_EQ(db::headingsOf(beepul)->at(2).asString(), widened ? rt::padr("Cikkszám", w < 12 ? w + 1 : w + 2) : "Cikk");
  }
}

TEST_F(ArticleTest, TheCustomsTariffStandsFifthAndWhereItsFieldIs) {
  std::vector<FieldDef> extra = filler(20, 24);
  extra.push_back({"AVAMTARIFA", 'C', 10, 0});
  articles({"ASZAM", 'C', 14, 0}, extra);
  runAll();
  EXPECT_EQ(numbers(pub("AgtorFoSp")),
            (std::vector<int>{1, 2, 3, 4, 25, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25}));
  EXPECT_EQ(pub("AgtorLstSp").asArray(), pub("AgtorFoSp").asArray());
  EXPECT_EQ(db::titlesOf(agtor()).at(25).asString(), "Vámtarifa");
  EXPECT_EQ(db::titlesOf(agtor()).size(), 25u);
  EXPECT_EQ(TableDesc(agtor()).indexCount(), 2);  // no barcode field: no barcode index
  EXPECT_FALSE(pub("lVonalkod").asLogical());
  EXPECT_EQ(pub("cVonKodPic").asString(), "");
}

TEST_F(ArticleTest, TheBarcodeFieldBringsItsIndexAndPictures) {
  struct Case {
    FieldDef barcode;
    bool reader;
    const char* pic;
  } cases[] = {{{"AVONALKOD", 'N', 13, 0}, false, "9999999999999"}, {{"AVONALKOD", 'C', 8, 0}, true, "XXXXXXXX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pic);
    std::filesystem::remove(std::filesystem::path(root_) / "VKODOLV.TXT");
    if (c.reader) marker("VKODOLV.TXT");
    articles({"ASZAM", 'C', 14, 0}, {c.barcode});
    runAll();
    TableDesc d(agtor());
    ASSERT_EQ(d.indexCount(), 3);
    EXPECT_EQ(d.index(3).name, "AGTOR_VK");
    EXPECT_EQ(d.index(3).key, "AVONALKOD");
    EXPECT_EQ(d.index(3).title.asString(), "Vonalkód");
    EXPECT_TRUE(pub("lVonalkod").asLogical());
    EXPECT_EQ(pub("cVonKodPic").asString(), c.pic);
    if (c.reader) EXPECT_EQ(pub("cVKodGetPic").asString(), c.pic);
    else EXPECT_TRUE(pub("cVKodGetPic").isLogical());
    EXPECT_EQ(numbers(pub("AgtorFoSp")).back(), 20);
    ASSERT_TRUE(DBSELECT(agtor(), Value(false), Value(3)));
    table::workAreas().closeAll();
  }
}

TEST_F(ArticleTest, FieldsOfTheTableGetTheirColumnsAndSwitches) {
  std::vector<FieldDef> extra{{"AFOKSZE", 'C', 9, 0}, {"AUJUTALEK", 'N', 5, 2}, {"AELADEGYS", 'N', 8, 2}, {"AHASZON2", 'N', 5, 2},
                              {"ANEVN", 'C', 40, 0},  {"ANEVA", 'C', 40, 0},   {"ABTO", 'C', 3, 0}};
  articles({"ASZAM", 'C', 14, 0}, extra);
  struct Case {
    int lang;
    bool sulava;
    int nameField;
    const char* export_;
    const char* btoTitle;
  } cases[] = {{1, false, 2, "Exp.fők.szám", "BTO kód"}, {2, true, 24, "Exp.Kontonr.", "Ker.áru"}, {3, false, 25, "Exp.account", "BTO kód"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    switchTo("LSULAVA", c.sulava);
    runAll();
    const rt::Array& t = db::titlesOf(agtor());
    EXPECT_TRUE(pub("lAgExport").asLogical());
    EXPECT_EQ(t.at(20).asString(), c.export_);
    EXPECT_EQ(t.at(21).asString(), t.at(19).asString());  // commission again under its own title
    EXPECT_EQ(t.at(23).asString(), "");
    EXPECT_EQ(db::headingsOf(agtor())->at(23).asString(), "H.kulcs");
    EXPECT_EQ(t.at(26).asString(), c.btoTitle);
    EXPECT_TRUE(pub("lAgMeEll").asLogical());
    EXPECT_FALSE(pub("lAgMeEgys").asLogical());
    EXPECT_EQ(pub("nAgMezo").asNumber(), c.nameField);
    // Columns in the order of the steps, not of the fields.
    const std::vector<int> fo = numbers(pub("AgtorFoSp"));
    EXPECT_EQ(std::vector<int>(fo.begin() + 19, fo.end()), (std::vector<int>{20, 21, 24, 25, 22, 26, 23}));
  }
}

TEST_F(ArticleTest, OtherGoodsShareTheArticleTitles) {
  language(3);
  // An installation without the bill of materials (a new data directory has its table).
  for (const db::CatalogueIndex& ix : db::Catalogue::builtin().table("BEEPUL")->indexes)
    std::filesystem::remove(std::filesystem::path(root_) / (ix.name + ".NTX"));
  std::filesystem::remove(std::filesystem::path(root_) / "BEEPUL.DBF");
  runAll();
  const Value a1 = pub("agtor1");
  TableDesc d(a1);
  EXPECT_EQ(d.title(), "Artikel List");
  EXPECT_EQ(d.index(1).title.asString(), "Artikel Nr");
  EXPECT_EQ(d.index(2).title.asString(), "Bezeichnung");
  db::titlesOf(agtor()).at(3) = Value("Later title");
  EXPECT_EQ(db::titlesOf(a1).at(3).asString(), "Later title");
  EXPECT_EQ(numbers(pub("Agtor1FoSp")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(pub("Agtor1LstSp").asArray(), pub("Agtor1FoSp").asArray());
  EXPECT_FALSE(rt::publics::exists("beepul"));
  EXPECT_FALSE(rt::publics::exists("BEEPFoSp"));
}

TEST_F(ArticleTest, TheSearchActionOfTheNumberOrderFollowsThePickListOrder) {
  runAll();
  EXPECT_TRUE(TableDesc(agtor()).index(1).extra.isBlock());
  marker("ACIKKSOR.TXT");
  runAll();
  EXPECT_TRUE(TableDesc(agtor()).index(1).extra.isNil());
}

TEST_F(ArticleTest, TheProductNameKeyOfTheBillOfMaterials) {
  makeFromCatalogue("BEEPUL");
  runAll();
  TableDesc b(pub("beepul"));
  ASSERT_EQ(b.indexCount(), 4);
  EXPECT_EQ(b.index(3).title.asString(), "Termékszám egyedi");
  EXPECT_TRUE(b.index(4).unique);
  EXPECT_EQ(b.index(4).title.asString(), "Terméknév");
  // Without the code look-up the key is 15 blanks wide, never another length.
  EXPECT_EQ(rt::macroEval("ank('X1')").asString().size(), 15u);
  stand("KODKIF", [](rt::Args a) {
    return Value(a[1].isArray() && a[2].asString() == "X1" && a[3].asNumber() == 2 ? "csavar anya nagy méretű" : "");
  });
  EXPECT_EQ(rt::macroEval("ank('X1')").asString(), rt::callFunction("HUPPER", {Value("csavar anya nag")}).asString());
  // A blank number (the blank record an empty table's order is made over, in a new data
  // directory) has no name: the look-up is never asked, whatever article table it would reach.
  int asked = 0;
  stand("KODKIF", [&asked](rt::Args) {
    ++asked;
    return Value("név");
  });
  EXPECT_EQ(rt::macroEval("ank(Space(14))").asString(), std::string(15, ' '));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(rt::macroEval("ank('X1')").asString(), rt::callFunction("HUPPER", {Value(rt::padr("név", 15))}).asString());
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(DBSELECT(pub("beepul"), Value(false), Value(4)));
  table::workAreas().closeAll();
}

}  // namespace
}  // namespace vab
