// The last section of the run: agents, article extras and prices, classification codes, rates,
// contacts and mail, the article heading width, the second article table, the batch counter fill
// and the dated article-table upgrade.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/task.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class ClosingTest : public testing::DictTest {
 protected:
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    DictTest::TearDown();
  }
  std::string title(const char* desc, int n) { return db::titlesOf(pub(desc)).at(n).asString(); }
  std::string heading(const char* desc, int n) { return db::headingsOf(pub(desc))->at(n).asString(); }
  std::vector<std::string> titles(const char* desc) {
    std::vector<std::string> r;
    for (const Value& v : db::titlesOf(pub(desc)).items) r.push_back(v.asString());
    return r;
  }
};

TEST_F(ClosingTest, AgentsAlwaysDescribed) {
  runAll();
  EXPECT_TRUE(rt::publics::exists("ugynokok"));
  EXPECT_FALSE(pub("lJutalek").asLogical());
  EXPECT_EQ(TableDesc(pub("ugynokok")).indexCount(), 0);
  EXPECT_FALSE(pub("lVanEan").asLogical());
  EXPECT_FALSE(pub("lFemir").asLogical());
  makeFromCatalogue("UGYNOKOK");
  switchTo("RIGEP", true);
  runAll();
  EXPECT_TRUE(pub("lJutalek").asLogical());
  EXPECT_EQ(TableDesc(pub("ugynokok")).title(), "Felelős kódok");
  EXPECT_EQ(title("ugynokok", 2), "Felelős neve");
  language(2);
  runAll();
  EXPECT_EQ(title("ugynokok", 2), "Vertretername");
}

TEST_F(ClosingTest, PartnerDiscountTitlesFromTheGroups) {
  makeFromCatalogue("PARTKEDV");
  runAll();
  EXPECT_EQ(titles("partkedv"), std::vector<std::string>{"Partnerkód"});
  // A deleted group still titles its field, since deleted records are not hidden yet.
  rows("ARUCSOP",
       {{{"ACSOPKOD", Value("01")}, {"ACSOPNEV", Value("Gone")}},
        {{"ACSOPKOD", Value("02")}, {"ACSOPNEV", Value("  Csavar  ")}},
        {{"ACSOPKOD", Value("03")}, {"ACSOPNEV", Value("Anya")}}},
       {1});
  runAll();
  EXPECT_EQ(titles("partkedv"), (std::vector<std::string>{"Partnerkód", "Gone", "Csavar", "Anya"}));
  EXPECT_EQ(db::headingsOf(pub("partkedv")), &db::titlesOf(pub("partkedv")));
  EXPECT_EQ(TableDesc(pub("partkedv")).index(1).title.asString(), "Partner kód");
  // The run leaves the group table closed.
  EXPECT_EQ(db::openArea("ARUCSOP"), nullptr);
}

TEST_F(ClosingTest, ArticleExtras) {
  for (const char* t : {"MCIKK", "EAN", "LELTAR", "SPECAR", "PARTAR"}) makeFromCatalogue(t);
  switchTo("FOLITPEK", true);
  runAll();
  EXPECT_TRUE(pub("lVanEan").asLogical());
  EXPECT_EQ(TableDesc(pub("ean")).index(2).title.asString(), "Vonalkód");
  EXPECT_EQ(title("ean", 3), "Mennyiség");
  EXPECT_EQ(TableDesc(pub("leltar")).index(3).title.asString(), title("agtor", 2));
  EXPECT_EQ(TableDesc(pub("PartAr")).index(1).key, "PAPARTKOD");
  EXPECT_EQ(TableDesc(pub("PartAr")).index(2).key, "PAPARTKOD+DataToStr(PACIKKSZ)");
  EXPECT_EQ(TableDesc(pub("PartAr")).index(3).key, "PAPARTKOD+DToC(PAKEZDDAT)");
  EXPECT_TRUE(TableDesc(pub("PartAr")).index(3).unique);
  EXPECT_EQ(TableDesc(pub("MCikk")).index(1).key, "MC(MSVEVO,MSCIKK)");
  // The price index title stays what field 1 was called when it was made.
  EXPECT_EQ(TableDesc(pub("specar")).index(1).title.asString(), "Árukód");
}

// A partner's price lists by starting date, whatever date format the task uses.
TEST_F(ClosingTest, PriceListKeyIsTheSameInEveryTask) {
  makeFromCatalogue("PARTAR");
  runAll();
  rt::currentTask().settings.dateFormat = "dd/mm/yy";
  rows("PARTAR", {{{"PAPARTKOD", Value(7)}, {"PACIKKSZ", Value("A")}, {"PAKEZDDAT", Value(rt::Date::fromYmd(2024, 1, 1))}},
                  {{"PAPARTKOD", Value(7)}, {"PACIKKSZ", Value("A")}, {"PAKEZDDAT", Value(rt::Date::fromYmd(2023, 12, 31))}}});
  ASSERT_TRUE(DBSELECT(pub("PartAr"), Value(false), Value(3)));
  table::WorkArea& a = table::workAreas().need("test");
  a.goTop();
  EXPECT_EQ(a.recNo(), 2u);  // 2023.12.31 before 2024.01.01
  a.skip();
  EXPECT_EQ(a.recNo(), 1u);
  table::workAreas().closeAll();
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
}

TEST_F(ClosingTest, SecondaryArticleKeyCountsItsOwnTable) {
  makeFromCatalogue("MCIKK");
  runAll();
  ASSERT_TRUE(DBSELECT(pub("MCikk"), Value(false), Value(1)));
  // Another table current, of another field count: the key is the same.
  ASSERT_TRUE(DBSELECT(pub("tphely"), Value(false), Value(1)));
  // The partner as Str() gives it, the article in five places.
  EXPECT_EQ(rt::callFunction("MC", {Value(25), Value(471)}).asString(), "        25  471");
  table::workAreas().closeAll();
  remake("MCIKK", catalogueFields("MCIKK", 3));
  ASSERT_TRUE(DBSELECT(pub("MCikk"), Value(false), Value(2)));
  EXPECT_EQ(rt::callFunction("MC", {Value(25), Value(471)}).asString(), "        25");
  table::workAreas().closeAll();
}

TEST_F(ClosingTest, CountHeadingFollowsTheArticleWidth) {
  makeFromCatalogue("LELTAR");
  struct Case {
    int width;
    const char* heading;
  } cases[] = {{6, "Cikkszá"}, {12, "Cikkszám     "}};
  for (const Case& c : cases) {
    std::vector<FieldDef> f = catalogueFields("AGTOR");
    f[0].len = c.width;
    remake("AGTOR", f);
    runAll();
    EXPECT_EQ(heading("leltar", 2), c.heading);
  }
}

TEST_F(ClosingTest, ClassificationTablesOfOneInstallation) {
  makeFromCatalogue("IABC");
  makeFromCatalogue("DEVIZAM");
  runAll();
  for (const char* t : {"ivevotip", "iabc", "devizam"}) EXPECT_FALSE(rt::publics::exists(t)) << t;
  switchTo("CSAKBIDOMOZI", true);
  runAll();
  for (const char* t : {"ivevotip", "iorszkod", "iszkod", "ivcsop", "icarat", "ielado", "iabc", "imarket"})
    EXPECT_TRUE(rt::publics::exists(t)) << t;
  EXPECT_EQ(TableDesc(pub("iorszkod")).title(), "S5 országkód kód");
  // The monthly rates in calendar order across years.
  rows("DEVIZAM", {{{"DYEAR", Value(2020)}, {"DMONTH", Value(1)}}, {{"DYEAR", Value(2019)}, {"DMONTH", Value(12)}}});
  ASSERT_TRUE(DBSELECT(pub("devizam"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("test");
  a.goTop();
  EXPECT_DOUBLE_EQ(a.fieldGet(1).asNumber(), 2019);
  table::workAreas().closeAll();
  EXPECT_EQ(TableDesc(pub("devizam")).index(1).title.asString(), "Év+Hónap");
}

TEST_F(ClosingTest, CodeTablesAndContacts) {
  for (const char* t : {"HELYSEGK", "CSOMMOD", "ADAGSZAM", "KINTLEV", "TEVKOD", "RMAIL"}) makeFromCatalogue(t);
  language(2);
  runAll();
  EXPECT_EQ(TableDesc(pub("kkamat")).title(), "Verspätungszinsen");
  EXPECT_EQ(TableDesc(pub("kkamat")).index(1).title.asString(), "Startdatum");
  EXPECT_EQ(TableDesc(pub("csommod")).index(1).title.asString(), "Csomagolási mód");
  EXPECT_EQ(heading("csommod", 3), "Csomag.mód");
  EXPECT_EQ(heading("adagszam", 4), "C;Szén");
  EXPECT_EQ(title("adagszam", 4), "C");
  EXPECT_EQ(TableDesc(pub("RMail")).index(1).title.asString(), "Partnerkód");
  EXPECT_FALSE(rt::publics::exists("pszemely"));
  EXPECT_FALSE(rt::publics::exists("tevkod"));
  makeFromCatalogue("PSZEMELY");
  runAll();
  EXPECT_EQ(TableDesc(pub("pszemely")).index(2).title.asString(), "Partner vezetékneve");
  EXPECT_TRUE(rt::publics::exists("tevkod"));
  testing::checkDescriptorsAgainstCatalogue(20);
}

TEST_F(ClosingTest, MailSettingsTakenOverFromTheMailPart) {
  makeFromCatalogue("ZT_MAIL");
  runAll();
  EXPECT_FALSE(rt::publics::exists("Zt_Mail"));
  stand("ZTMAILFILE", [](rt::Args) {
    Value titles = Value::array();
    for (const char* t : {"Mail", "Küldő mail címe", "Fogadó mail címe", "Tárgy", "Szöveg", "Csatolt állomány neve",
                          "Betárcsázás kell", "Ügyintéző neve", "Telefonszáma"})
      titles.asArray()->items.emplace_back(t);
    return makeDescriptor(TableHead{"ZT_MAIL", "Mail adatok", false, {}}, titles, titles, {});
  });
  runAll();
  const std::vector<std::string> t = titles("Zt_Mail");
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[8], "Telefonszáma");
  EXPECT_EQ(t[9], "Telefonszám");
  EXPECT_EQ(db::headingsOf(pub("Zt_Mail"))->size(), 10u);
}

TEST_F(ClosingTest, ArticleHeadingWidthAndItsCopies) {
  makeFromCatalogue("SPECAR");
  makeFromCatalogue("PARTAR");
  struct Case {
    int width;
    std::string heading;
  } cases[] = {{4, "Árukó"}, {5, "Árukód"}, {7, "Árukód  "}, {8, "Árukód    "}, {12, "Árukód         "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<FieldDef> f = catalogueFields("AGTOR");
    f[0].len = c.width;
    remake("AGTOR", f);
    runAll();
    EXPECT_EQ(heading("raktar", 2), c.heading);
    for (const auto& [d, n] : std::vector<std::pair<const char*, int>>{
             {"szlatet", 3}, {"bsztet", 3}, {"forg", 6}, {"specar", 1}, {"PartAr", 2}})
      EXPECT_EQ(heading(d, n), c.heading) << d;
    // Being the title list, the price table's first title changes with it; its index does not.
    EXPECT_EQ(title("specar", 1), c.heading);
    EXPECT_EQ(heading("PartAr", 1), "Partner");
  }
  // Numeric article codes change no heading.
  std::vector<FieldDef> f = catalogueFields("AGTOR");
  f[0] = {"ASZAM", 'N', 6, 0};
  remake("AGTOR", f);
  runAll();
  EXPECT_EQ(heading("raktar", 2), "Árukód");
  EXPECT_EQ(heading("forg", 6), "Árukód");
}

TEST_F(ClosingTest, SecondArticleTable) {
  makeFromCatalogue("RAGTOR");
  runAll();
  const TableDesc r(pub("Ragtor")), a(pub("agtor"));
  EXPECT_EQ(r.file(), "RAGTOR");
  ASSERT_EQ(r.indexCount(), a.indexCount());
  EXPECT_EQ(r.index(1).name, "RAGTORSZ");
  EXPECT_EQ(r.index(2).name, "RAGTORNV");
  for (int i = 1; i <= r.indexCount(); ++i) EXPECT_EQ(r.index(i).key, a.index(i).key);
  // A copy: the article descriptor keeps its own.
  db::titlesOf(pub("Ragtor")).at(1) = Value("x");
  EXPECT_NE(title("agtor", 1), "x");
  testing::checkDescriptorsAgainstCatalogue(20);
}

TEST_F(ClosingTest, BatchCounterFilledOncePerDataDirectory) {
  makeFromCatalogue("BESZALL");
  makeFromCatalogue("KGYKSZL");
  marker("EGZAKTAR.TXT");
  // Without the filling routine there is nothing to mark.
  stand("KULCSTOLT", [](rt::Args) { return Value(); });
  rt::unregisterFunction("KULCSTOLT");
  runAll();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_) / "BSZKTOLT.TXT"));
  int calls = 0;
  stand("KULCSTOLT", [&](rt::Args a) {
    ++calls;
    EXPECT_EQ(TableDesc(a[1]).file(), "BESZALL");
    EXPECT_EQ(a[2].asInt(), 1);
    return Value();
  });
  switchTo("LFEMIR", true);
  runAll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bytes("BSZKTOLT.TXT"), "OK");
  EXPECT_TRUE(pub("lFemir").asLogical());
  runAll();
  EXPECT_EQ(calls, 1);
}

TEST_F(ClosingTest, DatedArticleUpgradeOfOneCustomer) {
  std::vector<FieldDef> f = catalogueFields("AGTOR");
  f.erase(std::remove_if(f.begin(), f.end(), [](const FieldDef& d) { return d.name == "AVONALKOD"; }), f.end());
  const size_t before = f.size();
  struct Case {
    const char* firm;
    int year, month, day;
    bool converted;
  } cases[] = {{"NEP KFT", 2014, 1, 1, false}, {"NEPO KFT", 2014, 6, 30, false}, {"NEPO KFT", 2014, 6, 29, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " " + std::to_string(c.day));
    remake("AGTOR", f);
    firm(c.firm);
    rt::clock::setFixedLocal(c.year, c.month, c.day);
    runAll();
    // The barcode index follows at the next start.
    EXPECT_FALSE(pub("lVonalkod").asLogical());
    ASSERT_TRUE(DBSELECT(pub("agtor"), Value(false), Value(1)));
    EXPECT_EQ(static_cast<size_t>(table::workAreas().need("test").fieldCount()), before + (c.converted ? 1 : 0));
    table::workAreas().closeAll();
  }
  runAll();
  EXPECT_TRUE(pub("lVonalkod").asLogical());
}

}  // namespace
}  // namespace vab
