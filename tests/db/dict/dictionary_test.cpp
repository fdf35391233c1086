#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "platform/rt/macro.h"

namespace vab {
namespace {

using rt::Value;
using testing::DictTest;

std::vector<std::string> strings(const Value& a) {
  std::vector<std::string> r;
  for (const Value& v : a.asArray()->items) r.push_back(v.stringOr("?"));
  return r;
}

class RunTest : public DictTest {};

TEST_F(RunTest, ANewDataDirectoryIsDescribedAsTheCatalogueHoldsIt) {
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_FALSE(rt::publics::exists("euorszag"));
  testing::checkDescriptorsAgainstCatalogue(12);
}

TEST_F(RunTest, MarkerFilesAndSwitchVariantsAgreeWithTheCatalogueToo) {
  marker("TPNEVIS.TXT");
  marker("JOVEDEKI.TXT");
  makeFromCatalogue("EUORSZAG");
  language(3);
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_TRUE(rt::publics::exists("euorszag"));
  EXPECT_EQ(TableDesc(pub("tphely")).indexCount(), 2);
  testing::checkDescriptorsAgainstCatalogue(13);
}

TEST_F(RunTest, TheLanguageChoosesEveryTextAndTheWordsOfTheEditingModes) {
  struct Case {
    int lang;
    std::vector<std::string> words;
    const char* siteTitle;
    const char* fizmodHeading2;
  } cases[] = {
      {1, {"felvitele", "módosítása", "törlése", "megjelenítése"}, "Telephely", "Fiz.mód"},
      {2, {"erweitern", "modifizieren", "löschen", "listen"}, "Sitz", "Bez.Art."},
      {3, {"add", "modify", "delete", "list"}, "Site codes", "Conditions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    runAll();
    EXPECT_EQ(strings(pub("KarbAkcio")), c.words);
    EXPECT_EQ(TableDesc(pub("tphely")).title(), c.siteTitle);
    EXPECT_EQ(db::headingsOf(pub("fizmod"))->at(2).asString(), c.fizmodHeading2);
    table::workAreas().closeAll();
    db::keys_detail::resetForTests();  // a program describes its site table once
  }
}

TEST_F(RunTest, TheStockKeyStaysAFunctionForTheCustomersThatNeedIt) {
  struct Case {
    const char* firm;
    bool nepo, sutu, want;
  } cases[] = {
      {"MELEF KFT", false, false, true}, {"MELE", false, false, false}, {"PRÓBA KFT", true, false, true},
      {"PRÓBA KFT", false, true, true},  {"XMELEF", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firm);
    firm(c.firm);
    switchTo("LNEPO", c.nepo);
    switchTo("SUTU", c.sutu);
    EXPECT_EQ(db::startDictRun().rakKulcsFv, c.want);
  }
}

TEST_F(RunTest, WithoutTheSwitchesTheStockKeyIsAPlainExpression) {
  firm("MELE KFT");
  EXPECT_FALSE(rt::functionExists("LNEPO"));
  EXPECT_FALSE(db::startDictRun().rakKulcsFv);
}

TEST_F(RunTest, BatchPricingNeedsBothTheMarkerAndTheBatchTable) {
  struct Case {
    bool markerFile, table, want;
  } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.markerFile) + std::to_string(c.table));
    std::filesystem::remove(std::filesystem::path(root_) / "EGZAKTAR.TXT");
    removeTable("BESZALL");
    if (c.markerFile) marker("EGZAKTAR.TXT");
    if (c.table) makeFromCatalogue("BESZALL");
    db::createSharedValues(db::startDictRun());
    EXPECT_EQ(pub("lEgzaktAr").asLogical(), c.want);
  }
}

TEST_F(RunTest, SharedFlagsAndLists) {
  runAll();
  EXPECT_FALSE(pub("lJovedeki").asLogical());
  EXPECT_FALSE(pub("lJutalek").asLogical());
  EXPECT_FALSE(pub("lMunkaszam").asLogical());
  EXPECT_FALSE(pub("lTorolt").asLogical());
  EXPECT_EQ(pub("DBF_LST").asArray()->size(), 20u);
  EXPECT_EQ(strings(pub("REditSpec").asArray()->at(2)), (std::vector<std::string>{"PARTNER", "PartKarb"}));
  marker("JOVEDEKI.TXT");
  db::createSharedValues(db::startDictRun());
  EXPECT_TRUE(pub("lJovedeki").asLogical());
}

TEST_F(RunTest, PickerBlocksOpenTheTablesNamedWhenTheyRun) {
  runAll();
  std::vector<Value> got;
  stand("KODEDIT", [&](rt::Args a) {
    got.assign(a.span().begin(), a.span().end());
    return Value("picked");
  });
  // The partner descriptor and its column set come later than the block.
  rt::publics::set("partner", Value("the partners"));
  rt::publics::set("PartFoSp", db::fieldSet({1, 3}));
  rt::publics::set("agtor", Value("the articles"));
  EXPECT_EQ((*pub("bV_PARTNN").asBlock())().asString(), "picked");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].asString(), "the partners");
  EXPECT_EQ(got[1].asNumber(), 2);
  EXPECT_FALSE(got[2].asLogical());
  EXPECT_EQ(got[3].asArray()->size(), 8u);
  EXPECT_EQ(got[3].asArray()->at(3).asNumber(), 22);
  EXPECT_EQ(got[4].asArray()->size(), 2u);

  (*pub("bV_RAK").asBlock())();
  EXPECT_EQ(TableDesc(got[0]).file(), "TPHELY");
  EXPECT_EQ(got[3].asArray()->at(4).asNumber(), 45);
  (*pub("bV_ARU").asBlock())();
  EXPECT_EQ(got.size(), 4u);  // the article table's own columns
}

TEST_F(RunTest, PaidAndUnpaidColumnsAreNumbersOfTheSettlementTexts) {
  language(2);
  runAll();
  stand("TELJ", [](rt::Args a) { return Value(a[1].asString() == "K" ? "     1234.50" : "?"); });
  stand("FIZET", [](rt::Args a) { return Value(a[1].asString() == "K" ? "       -2.25" : "?"); });
  const Value telj = pub("abTelj"), fizet = pub("abFizet");
  EXPECT_EQ(telj.asArray()->at(1).asString(), "Bezahlt");
  EXPECT_EQ(fizet.asArray()->at(1).asString(), "zu Bezahlen");
  EXPECT_DOUBLE_EQ((*telj.asArray()->at(2).asBlock())().asNumber(), 1234.5);
  EXPECT_DOUBLE_EQ((*fizet.asArray()->at(2).asBlock())().asNumber(), -2.25);
  EXPECT_EQ(telj.asArray()->at(3).asString(), "N");
  EXPECT_EQ(telj.asArray()->at(4).asString(), "9999999999.99");
}

TEST_F(RunTest, ColumnLabelsTakeTheCommonTitlesWhenTheyAreThere) {
  language(3);
  EXPECT_EQ(db::startDictRun().szEgysegar, "Calc.unitprice");
  stand("R_IDSTR", [](rt::Args a) { return Value("#" + std::to_string(a[1].asInt())); });
  const db::DictRun r = db::startDictRun();
  EXPECT_EQ(r.szEgysegar, "#22");
  EXPECT_EQ(r.aktErtek, "#26");
  EXPECT_EQ(r.tetelErteke, "Item value");
}

// ---- column sets ---------------------------------------------------------------------------

TEST_F(RunTest, ColumnSetsGrowInPlaceAndShareTheirElements) {
  const Value d = makeDescriptor(TableHead{"T", "t", false, {}}, Value::array({Value("A"), Value("B")}));
  db::headingsAreTitles(d);
  Value fo = db::fieldSet({1, 2});
  Value lst = fo;  // a list set taken from the form set is the same array
  EXPECT_TRUE(db::addFieldColumn(d, fo, 5, "Ötödik", "5."));
  EXPECT_TRUE(db::addFieldColumn(d, fo, 5, "Ötödik", "5."));  // held already: no second column
  EXPECT_EQ(lst.asArray()->size(), 3u);
  EXPECT_EQ(lst.asArray()->at(3).asNumber(), 5);
  // One list for titles and headings: the heading, set last, is what both show.
  EXPECT_EQ(strings(Value(d.asArray()->at(2))), (std::vector<std::string>{"A", "B", "", "", "5."}));
  EXPECT_FALSE(db::FTOMBKIEG(d, 0, "x"));

  const Value own = makeDescriptor(TableHead{"U", "u", false, {}}, Value::array({Value("A")}), Value::array({Value("a")}));
  EXPECT_EQ(db::appendFieldColumn(own, fo, "Új"), 2);
  EXPECT_EQ(strings(Value(own.asArray()->at(3))), (std::vector<std::string>{"a", "Új"}));
  EXPECT_TRUE(db::FTOMBKIEG(own, 4, "Negyedik"));
  EXPECT_EQ(strings(Value(own.asArray()->at(3))), (std::vector<std::string>{"a", "Új", "", "Negyedik"}));

  const Value comp = db::fld::computed("Érték", "2*3", "N", "999");
  const Value withComp = Value::array({Value(1), comp});
  const Value sum = db::elementsOf(withComp, {2});
  EXPECT_EQ(sum.asArray()->at(1).asArray(), comp.asArray());  // the very element
  EXPECT_EQ((*comp.asArray()->at(2).asBlock())().asNumber(), 6);
  EXPECT_EQ(db::fld::computed("x", "1").asArray()->size(), 2u);
  EXPECT_EQ(db::fld::lookup(d, Value(1), Value(2)).asArray()->size(), 3u);
  EXPECT_EQ(db::fld::lookup(d, Value(1), Value(2), Value(30)).asArray()->at(4).asNumber(), 30);
}

TEST_F(RunTest, TitleAtAPositionByName) {
  runAll();
  const Value d = pub("orszag");
  EXPECT_TRUE(rt::macroEval("FTOMBKIEG(orszag, 4, 'Negyedik', 'IV')").asLogical());
  EXPECT_EQ(strings(Value(d.asArray()->at(2))), (std::vector<std::string>{"Kód", "Országnév", "", "IV"}));
}

}  // namespace
}  // namespace vab
