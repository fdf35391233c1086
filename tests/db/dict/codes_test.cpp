// The site table with the warehouse key text, and the general code tables.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class SiteTest : public testing::DictTest {
 protected:
  void siteTable(int width, const std::vector<int>& sites) {
    remake("TPHELY", {{"TPSZAM", 'N', width, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}});
    table::OpenSpec os;
    os.file = root_ + "/TPHELY.DBF";
    os.alias = "T";
    const int n = table::workAreas().use(os);
    ASSERT_GT(n, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    for (int s : sites) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(s));
    }
    a.commit();
    table::workAreas().close(n);
  }
};

TEST_F(SiteTest, TheWarehouseKeyTextHasTheWidthOfTheSiteNumber) {
  struct Case {
    int width;
    std::vector<int> sites;
    const char* key7;
  } cases[] = {{2, {12, 3}, " 7"}, {3, {1}, "  7"}, {3, {}, "  7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    db::keys_detail::resetForTests();
    siteTable(c.width, c.sites);
    runAll();
    EXPECT_EQ(pub("nRakLen").asNumber(), c.width);
    EXPECT_EQ(pub("nTphLen").asNumber(), c.width);
    EXPECT_EQ(rt::macroEval("RAKSTR(7)").asString(), c.key7);
    EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});  // the site table is closed again
  }
}

TEST_F(SiteTest, OnlyABlockBecomesTheConversion) {
  EXPECT_TRUE(db::RAKSTR(Value(7)).isNil());  // before the site table: nothing to convert with
  EXPECT_TRUE(db::RAKSTR(Value(7)).isNil());
  EXPECT_TRUE(db::FILESTPH());
  EXPECT_EQ(db::RAKSTR(Value(25)).asString(), " 25");
  EXPECT_TRUE(db::RAKSTR(db::RAKSTRBLOCK(5)).isNil());  // the first block stays
  EXPECT_EQ(db::RAKSTR(Value(25)).asString(), " 25");
}

TEST_F(SiteTest, TheNameIndexComesWithItsMarkerFile) {
  for (int lang : {1, 2}) {
    SCOPED_TRACE(lang);
    language(lang);
    db::keys_detail::resetForTests();
    db::FILESTPH();
    TableDesc d(pub("tphely"));
    ASSERT_EQ(d.indexCount(), 1);
    EXPECT_EQ(d.index(1).title.asString(), lang == 1 ? "Telep sorszáma" : "Sitz Nr");
    marker("TPNEVIS.TXT");
    db::keys_detail::resetForTests();
    db::FILESTPH();
    TableDesc withName(pub("tphely"));
    ASSERT_EQ(withName.indexCount(), 2);
    EXPECT_EQ(withName.index(2).name, "TP_NEV");
    EXPECT_EQ(withName.index(2).key, "Hupper(TPNEV)");
    EXPECT_EQ(withName.index(2).title.asString(), lang == 1 ? "Telephely" : "Plz.,Ort");
    // The index file is built when the table opens.
    ASSERT_TRUE(DBSELECT(pub("tphely"), Value(false), Value(2)));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root_) / "TP_NEV.NTX"));
    table::workAreas().closeAll();
    std::filesystem::remove(std::filesystem::path(root_) / "TPNEVIS.TXT");
  }
}

TEST_F(SiteTest, WithoutTheSiteTableNothingIsInstalled) {
  removeTable("TPHELY");
  // The start-up learns that it cannot go on.
  EXPECT_FALSE(rt::callFunction("FILESTPH").asLogical());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(rt::publics::exists("nRakLen"));
  EXPECT_TRUE(db::RAKSTR(Value(7)).isNil());
}

// ---- code tables -----------------------------------------------------------------------------

class CodesTest : public testing::DictTest {};

TEST_F(CodesTest, NameFieldsOfTheLanguage) {
  const std::vector<FieldDef> fizBase{{"FIKOD", 'C', 2, 0}, {"FINEV", 'C', 20, 0}, {"FISZOVEG", 'C', 40, 0}, {"FINAP", 'N', 3, 0}};
  const std::vector<FieldDef> fokBase{{"FOKSZAM", 'C', 9, 0}, {"FOKNEV", 'C', 40, 0}, {"FOKKARTON", 'L', 1, 0},
                                      {"KATEGORIA", 'N', 2, 0}};
  struct Case {
    const char* what;
    int lang;
    std::vector<FieldDef> fizExtra, fokExtra;
    int fm, fsz, me;
  } cases[] = {
      {"Hungarian: always 2", 1, {{"FINEVN", 'C', 20, 0}, {"FINEVA", 'C', 20, 0}}, {{"FOKNEVN", 'C', 9, 0}}, 2, 2, 2},
      {"German, FINEVA only", 2, {{"FINEVA", 'C', 20, 0}}, {{"FNEMET", 'C', 9, 0}}, 2, 5, 3},
      {"German, both", 2, {{"FINEVA", 'C', 20, 0}, {"FINEVN", 'C', 20, 0}}, {{"FNEMET", 'C', 9, 0}, {"FOKNEVN", 'C', 9, 0}}, 6, 6, 3},
      {"English, FOKNEVA before FOLASZ", 3, {}, {{"FOLASZ", 'C', 9, 0}, {"FOKNEVA", 'C', 9, 0}}, 2, 6, 4},
      {"English, FOLASZ only", 3, {}, {{"FNEMET", 'C', 9, 0}, {"FOLASZ", 'C', 9, 0}}, 2, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FieldDef> fiz = fizBase, fok = fokBase;
    fiz.insert(fiz.end(), c.fizExtra.begin(), c.fizExtra.end());
    fok.insert(fok.end(), c.fokExtra.begin(), c.fokExtra.end());
    remake("FIZMOD", fiz);
    remake("FOKSZ", fok);
    language(c.lang);
    db::keys_detail::resetForTests();
    runAll();
    EXPECT_EQ(pub("nFMMezo").asNumber(), c.fm);
    EXPECT_EQ(pub("nFSzMezo").asNumber(), c.fsz);
    EXPECT_EQ(pub("nMEMezo").asNumber(), c.me);  // the catalogue's MEEGYS has NEVN and NEVA
    EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
    EXPECT_EQ(boxes, std::vector<std::string>{});
  }
}

TEST_F(CodesTest, AMissingTableGivesOneBoxAndTheRunGoesOn) {
  removeTable("FIZMOD");
  language(2);
  runAll();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(pub("nFMMezo").asNumber(), 2);
  EXPECT_EQ(pub("nFSzMezo").asNumber(), 5);  // the run went on to the chart of accounts
  EXPECT_TRUE(rt::publics::exists("deviza"));
}

TEST_F(CodesTest, AHungarianInstallationOpensNoCodeTable) {
  removeTable("FIZMOD");
  removeTable("FOKSZ");
  removeTable("MEEGYS");
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(pub("nFMMezo").asNumber(), 2);
}

TEST_F(CodesTest, NumericTextCodesSortByValueUnderTheirFirstIndex) {
  runAll();
  struct Case {
    const char* table;
    int field;
    std::vector<std::string> codes;
    int order;
    std::vector<std::string> want;
  } cases[] = {
      {"foksz", 1, {"100", "21"}, 1, {"21", "100"}},
      {"foksz", 1, {"100", "21"}, 2, {"100", "21"}},
      {"kshkod", 1, {"10", "9"}, 1, {"9", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.order));
    const Value d = pub(c.table);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(c.order)));
    table::WorkArea& a = table::workAreas().need("test");
    if (a.lastRec() == 0)
      for (const std::string& code : c.codes) {
        ASSERT_TRUE(a.append());
        a.fieldPut(c.field, Value(code));
        a.commit();
      }
    std::vector<std::string> got;
    for (a.goTop(); !a.eof(); a.skip()) got.emplace_back(rt::alltrim(a.fieldGet(c.field).asString()));
    EXPECT_EQ(got, c.want);
    DB_IO(d, DBIO_CLOSE);
  }
  TableDesc foksz(pub("foksz"));
  EXPECT_EQ(foksz.index(1).title.asString(), "Főkönyvi szám (N)");
  EXPECT_EQ(foksz.index(2).title.asString(), "Főkönyvi szám (C)");
}

TEST_F(CodesTest, TitlesAndHeadings) {
  language(3);
  runAll();
  // Tables without headings of their own show their titles: one list.
  const Value orszag = pub("orszag");
  EXPECT_EQ(orszag.asArray()->at(2).asArray(), orszag.asArray()->at(3).asArray());
  const Value szerz = pub("szerzkod");
  const std::string h = db::headingsOf(szerz)->at(2).asString();
  EXPECT_EQ(h, rt::space(27) + "Terms and conditions" + rt::space(28));
  EXPECT_EQ(rt::utf8Length(h), 75u);
  language(1);
  runAll();
  EXPECT_EQ(rt::utf8Length(db::headingsOf(pub("szerzkod"))->at(2).asString()), 72u);
  EXPECT_EQ(db::headingsOf(pub("deviza"))->at(1).asString(), "Dev.;kód");
  EXPECT_EQ(TableDesc(pub("unnep")).index(1).title.asString(), "Dátum");
  EXPECT_EQ(TableDesc(pub("kshkod")).index(1).title.asString(), "Kód");
}

}  // namespace
}  // namespace vab
