// The partner table: its name key, switch-driven titles and columns, the field-driven columns
// and the EU tax number added to an older table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "db/dict/dict_fixture.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;

std::vector<int> numbers(const Value& set) {
  std::vector<int> r;
  for (const Value& v : set.asArray()->items) r.push_back(v.isNumeric() ? static_cast<int>(v.asInt()) : -1);
  return r;
}

class PartnerTest : public testing::DictTest {
 protected:
  // A partner table of an older layout: the first `n` fields of the catalogue's.
  void olderPartner(size_t n = 22) { remake("PARTNER", catalogueFields("PARTNER", n)); }
  // The partner descriptor as the run makes it.
  Value describe() {
    runAll();
    return pub("partner");
  }
  std::string title(int n) { return db::titlesOf(pub("partner")).at(n).asString(); }
  std::string heading(int n) { return db::headingsOf(pub("partner"))->at(n).asString(); }
};

TEST_F(PartnerTest, TheNameKeyTakesTheLengthOfItsMarkerFile) {
  // PNEVILEN reads its file in the correspondence module; here it answers what the case says
  // (nullptr: no such routine, the dictionary takes 15).
  struct Case {
    const char* marker;
    const char* answer;
    const char* key;
  } cases[] = {{"40", nullptr, "HUpper(Left(PNEV,15))"}, {"20\r\n", "20", "HUpper(Left(PNEV,20))"},
               {"5", "15", "HUpper(Left(PNEV,15))"}, {nullptr, "20", "HUpper(Left(PNEV,5))"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::filesystem::remove(std::filesystem::path(root_) / "PNEVILEN.TXT");
    if (c.marker) marker("PNEVILEN.TXT", c.marker);
    if (c.answer)
      rt::registerFunction("PNEVILEN", [a = std::string(c.answer)](rt::Args) { return Value(a); }, 0, 0);
    else
      rt::unregisterFunction("PNEVILEN");
    runAll();
    EXPECT_EQ(TableDesc(pub("partner")).index(2).key, c.key);
    // The index file is rebuilt with that key when the table opens.
    ASSERT_TRUE(DBSELECT(pub("partner"), Value(false), Value(2)));
    EXPECT_EQ(rt::upper(table::workAreas().need("t").orderKey(2)), rt::upper(c.key));
    table::workAreas().closeAll();
  }
}

TEST_F(PartnerTest, SwitchesAppendTheirFieldsAfterTheTwentyTwo) {
  olderPartner();
  struct Case {
    bool credit, permits;
    std::vector<std::string> titles;  // 23 on
  } cases[] = {
      {true, true, {"Hitelkeret", "Adóazonosító", "Ősterm.igaz.", "Fiz.mód"}},
      {false, false, {"Fiz.mód"}},
      {true, false, {"Hitelkeret", "Fiz.mód"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titles.size());
    switchTo("HITELKERET", c.credit);
    switchTo("NOVENYVED", c.permits);
    runAll();
    const rt::Array& t = db::titlesOf(pub("partner"));
    ASSERT_EQ(t.size(), 22 + c.titles.size());
    for (size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(t.at(23 + i).asString(), c.titles[i]);
    std::vector<int> fo = numbers(pub("PartFoSp"));
    ASSERT_EQ(fo.size(), 22 + c.titles.size());
    EXPECT_EQ(std::vector<int>(fo.begin(), fo.begin() + 14),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 12, 22}));
    for (size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(fo[22 + i], static_cast<int>(23 + i));
    EXPECT_EQ(title(21), c.permits ? "Növényv.eng.sz." : "Bankazonosító");
    EXPECT_EQ(heading(14), c.permits ? "Kapcs.;jellege" : "Ügynök");
    EXPECT_EQ(heading(23 + c.titles.size() - 1), "Fiz.;mód");
    EXPECT_EQ(pub("PartLstSp").asArray(), pub("PartFoSp").asArray());
  }
}

TEST_F(PartnerTest, TheMailTitleGoesWhereItsMarkerSaysWithoutAColumn) {
  olderPartner();
  marker("PMAIL.TXT", "30\n");
  runAll();
  const rt::Array& t = db::titlesOf(pub("partner"));
  ASSERT_EQ(t.size(), 30u);
  for (int i = 24; i <= 29; ++i) {
    EXPECT_EQ(title(i), "") << i;
    EXPECT_EQ(heading(i), "") << i;
  }
  EXPECT_EQ(title(30), "Mail cím");
  EXPECT_EQ(numbers(pub("PartFoSp")).size(), 23u);
}

TEST_F(PartnerTest, FieldsTheTableHasGetTheirColumnsOnce) {
  firm("PRÓBA");
  switchTo("LRAZUN", true);
  runAll();  // the catalogue's table: PFIZMOD 23, PEUADO 24, PMAIL 25, PFAX 26, PFIZKOD 27, PARTIP 28
  const std::vector<int> fo = numbers(pub("PartFoSp"));
  EXPECT_EQ(std::vector<int>(fo.begin() + 22, fo.end()), (std::vector<int>{23, 25, 26, 27, 28}));
  EXPECT_EQ(title(23), "Fizetési mód");
  EXPECT_EQ(heading(23), "Fiz.;mód");
  EXPECT_EQ(title(25), "Mail cím");
  EXPECT_EQ(title(26), "Fax szám");
  EXPECT_EQ(title(28), "Árkategória");
  EXPECT_EQ(title(9), "MobuPuz p.kód");
  EXPECT_EQ(TableDesc(pub("partner")).index(3).title.asString(), "KSH szám");
  EXPECT_EQ(pub("cPart_Pic").asString(), "9999");
  EXPECT_EQ(pub("PartKodEll").asArray()->size(), 22u);
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
}

TEST_F(PartnerTest, PriceTypeRetitlesTheAgentField) {
  std::vector<table::FieldDef> f = catalogueFields("PARTNER", 22);
  f[0].len = 6;
  f.push_back({"PKAT3", 'N', 1, 0});
  remake("PARTNER", f);
  runAll();
  EXPECT_EQ(title(14), "Ártípus");
  EXPECT_EQ(title(23), "V.áru ártíp");  // over the appended payment mode
  EXPECT_EQ(numbers(pub("PartFoSp")).size(), 23u);
  EXPECT_EQ(pub("cPart_Pic").asString(), "999999");
}

TEST_F(PartnerTest, TheVariantInstallationHasItsFixedColumnsAndMarketCodes) {
  olderPartner();
  makeFromCatalogue("EUORSZAG");
  switchTo("CSAKBIDOMOZI", true);
  language(2);
  const std::string before = bytes("PARTNER.DBF");
  runAll();
  std::vector<int> fo = numbers(pub("PartFoSp"));
  ASSERT_EQ(fo.size(), 37u);
  for (int i = 23; i <= 37; ++i) EXPECT_EQ(fo[i - 1], i);
  EXPECT_EQ(title(29), "Markt Kode (L)");
  EXPECT_EQ(heading(29), "Markt Kode (L)");
  const Value market = pub("market");
  ASSERT_TRUE(TableDesc::isDescriptor(market));
  EXPECT_EQ(TableDesc(market).title(), "Markt Kode");
  EXPECT_EQ(market.asArray()->at(3).asArray(), market.asArray()->at(2).asArray());
  EXPECT_EQ(bytes("PARTNER.DBF"), before);  // no EU tax number step
  EXPECT_EQ(heading(2), "Volle Kundenname");
}

// ---- the EU tax number upgrade -------------------------------------------------------------

const char* kCount = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
names = [n.upper() for n in t.field_names]
out = open(sys.argv[2], 'w')
out.write('%d %d %s %s\n' % (len(t), sum(1 for r in t if dbf.is_deleted(r)), names[-1], ','.join(r['pnev'].strip() for r in t)))
t.close()
)PY";

TEST_F(PartnerTest, AnOlderTableGainsTheEuTaxNumberOnceWithEveryRecord) {
  olderPartner();
  {
    table::OpenSpec os;
    os.file = root_ + "/PARTNER.DBF";
    os.alias = "P";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(i));
      a.fieldPut(2, Value("Partner " + std::to_string(i)));
      a.fieldPut(17, Value("megjegyzés " + std::to_string(i)));
      if (i == 2) a.deleteRecord();
    }
    a.commit();
    table::workAreas().closeAll();
  }
  makeFromCatalogue("EUORSZAG");
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(title(23), "EU adószám");
  EXPECT_EQ(heading(23), "EU adószám");
  const std::string out = root_ + "/count.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/count.py", kCount, {root_ + "/PARTNER.DBF", out}), 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "3 1 PEUADO Partner 1,Partner 2,Partner 3");
  // A restart converts nothing.
  const std::string after = bytes("PARTNER.DBF");
  runAll();
  EXPECT_EQ(bytes("PARTNER.DBF"), after);
  EXPECT_EQ(title(23), "EU adószám");
  testing::checkDescriptorsAgainstCatalogue(14);
}

TEST_F(PartnerTest, APartnerTableHeldElsewhereKeepsItsLayoutAndItsTitles) {
  olderPartner();
  ASSERT_TRUE(DBSELECT(describe(), Value(false), Value(1)));  // its index files, before the other opens it
  table::workAreas().closeAll();
  makeFromCatalogue("EUORSZAG");
  const std::string before = bytes("PARTNER.DBF");
  auto other = std::make_unique<OtherStation>(root_, pub("partner"));
  ASSERT_TRUE(other->opened);
  runAll();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("PARTNER"), std::string::npos) << boxes[0];
  EXPECT_EQ(bytes("PARTNER.DBF"), before);
  EXPECT_EQ(title(23), "Fiz.mód");  // no EU tax number title for a field the table lacks
  other.reset();
  // The next start converts it.
  boxes.clear();
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(title(23), "EU adószám");
}

TEST_F(PartnerTest, AMissingPartnerTableIsNeitherConvertedNorCreated) {
  removeTable("PARTNER");
  makeFromCatalogue("EUORSZAG");
  runAll();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_) / "PARTNER.DBF"));
  EXPECT_EQ(numbers(pub("PartFoSp")).size(), 23u);
  EXPECT_TRUE(pub("cPart_Pic").isLogical());
  EXPECT_TRUE(rt::publics::exists("deviza"));
}

}  // namespace
}  // namespace vab
