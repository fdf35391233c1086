// The cash-desk field lists against existing tables, and the upgraded tables as an independent
// reader sees them.
#include <gtest/gtest.h>

#include "db/engine/engine.h"
#include "finance/tables/finstru_fixture.h"

namespace vab::finance {
namespace {

using rt::Value;
using namespace finstru_test;

class FinstruCashTest : public FinstruTest {
 protected:
  void SetUp() override {
    FinstruTest::SetUp();
    rt::publics::set("cPBiz_Pic", Value("9999999999"));
  }
  // PTARFEJ as PTARFSTRU builds it for a table of numeric voucher numbers and one-digit desks.
  Structure header18(int width = 10) {
    bool k = false;
    make("PTARFEJ", {{"PTSZAM", 'N', width, 0}, {"PTKIBE", 'C', 1, 0}});
    select(rt::publics::get("ptarfej"));
    Structure s = PTARFSTRU(k);
    table::workAreas().closeAll();
    return s;
  }
};

TEST_F(FinstruCashTest, VoucherHeaderListKeepsWhatTheTableHasBeyondTheStandard) {
  // An eighteen-field table gets the standard list: every other definition is replaced.
  Structure std18 = header18();
  ASSERT_EQ(std18.size(), 18u);
  EXPECT_EQ(shape({std18[0], std18[4], std18[14], std18[17]}), "PTSZAM:N10 PTPARTNER:C30 PTPENZTKOD:N1 PTDSZORZ:N9.5");
  // The posting pair, then the identifier; neither twice.
  Structure full = std18;
  PTARFSTRU2(PTARFSTRU1(full));
  PTARFSTRU2(PTARFSTRU1(full));
  ASSERT_EQ(full.size(), 21u);
  EXPECT_EQ(shape({full[18], full[19], full[20]}), "PTFELAZON:N8 PTFELJEL:C1 PTAZON:C15");
  Structure half = std18;
  half.push_back({"PTFELAZON", 'N', 8, 0});
  EXPECT_EQ(PTARFSTRU1(half).size(), 19u);  // PTFELAZON there already: no pair

  // Twenty-one fields of which some differ: only fields 1 and 15 are redefined.
  Structure mine = full;
  mine[0] = {"PTSZAM", 'N', 6, 0};
  mine[4] = {"PTPARTNER", 'C', 40, 0};
  mine[14] = {"PTPENZTKOD", 'N', 3, 0};
  mine[20] = {"PTAZON", 'C', 20, 0};
  make("PTARFEJ", mine);
  select(rt::publics::get("ptarfej"));
  bool k = false;
  Structure got = PTARFSTRU(k);
  EXPECT_FALSE(k);
  Structure want = mine;
  want[0] = {"PTSZAM", 'N', 10, 0};
  want[14] = {"PTPENZTKOD", 'N', 1, 0};
  EXPECT_EQ(shape(got), shape(want));
  table::workAreas().closeAll();

  // Character voucher numbers switch two-digit desks on, and the caller sees it (by name too).
  make("PTARFEJ", {{"PTSZAM", 'C', 10, 0}, {"PTKIBE", 'C', 1, 0}});
  select(rt::publics::get("ptarfej"));
  Value flag(false);
  Value args[] = {flag};
  const Value list = rt::callFunction("PTARFSTRU", rt::Args(args));
  EXPECT_TRUE(args[0].logicalOr(false));
  got = fromArray(list);
  EXPECT_EQ(shape({got[0], got[14]}), "PTSZAM:C10 PTPENZTKOD:N2");
}

TEST_F(FinstruCashTest, AnUpgradedVoucherHeaderReadsWithTextNumbersTwoDigitDesksAndItsExtraFields) {
  Structure old = header18(8);
  old[0] = {"PTSZAM", 'N', 8, 0};
  old.push_back({"PTKONYVST", 'C', 1, 0});  // a field other parts keep after the eighteenth
  old.push_back({"PTFELAZON", 'N', 8, 0});
  old.push_back({"PTFELJEL", 'C', 1, 0});
  make("PTARFEJ", old,
       {{Value(12345678), Value("B"), Value(), Value(12), Value("Kovács"), Value::number(1000.5, 2), {}, {}, {}, {}, {}, {}, {},
         {}, Value(7), {}, Value("EUR"), {}, Value("K"), Value(99), Value("X")}});
  // The catalogue's upgrade after a version change: text numbers of the picture's width.
  select(rt::publics::get("ptarfej"));
  bool k = true;
  Structure next = PTARFSTRU(k);
  PTARFSTRU2(PTARFSTRU1(next));
  table::workAreas().closeAll();
  ASSERT_TRUE(DBCONV(rt::publics::get("ptarfej"), toArray(next), true));
  EXPECT_EQ(read("PTARFEJ"),
            "PTSZAM C(10) PTKIBE C(1) PTDATUM D PTPARKOD N(4,0) PTPARTNER C(30) PTOSSZEG N(13,2) PTMELL N(3,0) "
            "PTKIALL N(3,0) PTELLEN N(3,0) PTUTAL N(3,0) PTPENZTAR N(3,0) PTTELJDAT D PTROGZDAT D PTROGZKOD N(2,0) "
            "PTPENZTKOD N(2,0) PTSZLAKOD N(1,0) PTDEVNEM C(3) PTDSZORZ N(9,5) PTKONYVST C(1) PTFELAZON N(8,0) "
            "PTFELJEL C(1) PTAZON C(15)\n"
            "  12345678|B||12|Kovács|1000.5|||||||||7||EUR||K|99|X|\n");
}

TEST_F(FinstruCashTest, VoucherItemListFollowsTheTopicTableAndTheTariffMarker) {
  const Structure seven = {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
                           {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}};
  make("PTARTET", seven);
  select(rt::publics::get("ptartet"));
  EXPECT_EQ(PTARTSTRU(false).size(), 7u);
  marker("PFORDADO.TXT");
  Structure nine = PTARTSTRU(true);
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(shape({nine[0], nine[7], nine[8]}), "PTTSOR:C10 PTTVTAR:C10 PTTTOMEG:N8");
  rt::publics::set("tema", Value(true));
  Structure ten = PTARTSTRU(false);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(shape({ten[7], ten[8], ten[9]}), "PTTEMASZAM:C10 PTTVTAR:C10 PTTTOMEG:N8");
  table::workAreas().closeAll();
  // An eleven-field table keeps its own list, the voucher number redefined.
  Structure eleven = ten;
  eleven.push_back({"PTTEGYEB", 'C', 5, 0});
  eleven[1] = {"PTTTETEL", 'N', 2, 0};
  make("PTARTET", eleven);
  select(rt::publics::get("ptartet"));
  Structure want = eleven;
  want[0] = {"PTTSOR", 'C', 10, 0};
  EXPECT_EQ(shape(PTARTSTRU(true)), shape(want));
}

TEST_F(FinstruCashTest, LegalTitleNamesKeepTheirWidthAndARenamedNameFieldKeepsItsTexts) {
  const struct {
    const char* second;
    int width;
    int want;
    bool renamed;
  } cases[] = {{"KPJCNEV", 20, 25, false}, {"KPJCNEV", 40, 40, false}, {"JCNEV", 30, 30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second + std::to_string(c.width));
    make("KPJC", {{"KPJCKOD", 'C', 3, 0}, {c.second, 'C', c.width, 0}, {"KPFOK", 'C', 9, 0}},
         {{Value("101"), Value("Bevétel vevőtől"), Value("311")}});
    select(rt::publics::get("kpjc"));
    bool renamed = !c.renamed;
    const Structure s = KPJCSTRU(renamed);
    EXPECT_EQ(renamed, c.renamed);
    EXPECT_EQ(shape(s), "KPJCKOD:C3 KPJCNEV:C" + std::to_string(c.want) + " KPFOK:C9");
    table::workAreas().closeAll();
    if (c.renamed) {
      // As the catalogue passes it on: the fourth argument keeps the texts in place.
      ASSERT_TRUE(DBCONV(rt::publics::get("kpjc"), toArray(s), renamed));
      EXPECT_EQ(read("KPJC"), "KPJCKOD C(3) KPJCNEV C(30) KPFOK C(9)\n101|Bevétel vevőtől|311\n");
    }
  }
  // The secondary account follows lKett; one the table keeps stays with its values.
  rt::publics::set("lKett", Value(true));
  make("KPJC", {{"KPJCKOD", 'C', 3, 0}, {"KPJCNEV", 'C', 25, 0}, {"KPFOK", 'C', 9, 0}});
  select(rt::publics::get("kpjc"));
  bool renamed = false;
  EXPECT_EQ(names(KPJCSTRU(renamed)), (std::vector<std::string>{"KPJCKOD", "KPJCNEV", "KPFOK", "KPMFOK"}));
  table::workAreas().closeAll();
  rt::publics::set("lKett", Value(false));
  make("KPJC", {{"KPJCKOD", 'C', 3, 0}, {"KPJCNEV", 'C', 25, 0}, {"KPFOK", 'C', 9, 0}, {"KPMFOK", 'C', 9, 0}});
  select(rt::publics::get("kpjc"));
  EXPECT_EQ(names(KPJCSTRU(renamed)), (std::vector<std::string>{"KPJCKOD", "KPJCNEV", "KPFOK", "KPMFOK"}));
}

TEST_F(FinstruCashTest, TextPatternsAreDescribedInTheLanguageAndAnOlderFileIsRenamedInPlace) {
  // Without the file: the descriptor, no indexes, nothing made.
  rt::Value args[] = {Value(0)};
  rt::callFunction("SZMINTAGEN", rt::Args(args));
  TableDesc d(rt::publics::get("szminta"));
  EXPECT_EQ(d.title(), "Szövegminták");
  EXPECT_EQ(d.array().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/SZMINTA.DBF"));
  // An older layout with another second field: converted, the keys kept.
  make("SZMINTA", {{"KOD", 'N', 3, 0}, {"BILL", 'C', 10, 0}, {"SZMINTA", 'C', 20, 0}},
       {{Value(1), Value("Alt+P"), Value("Postán")}});
  SZMINTAGEN(3);
  TableDesc en(rt::publics::get("szminta"));
  EXPECT_EQ(en.title(), "Text patterns");
  ASSERT_EQ(en.array().size(), 6u);
  EXPECT_EQ(indexSpecFrom(en.array().at(5)).name, "SZMIN_B");
  EXPECT_EQ(indexSpecFrom(en.array().at(5)).title.stringOr(""), "Keyb");
  EXPECT_EQ(read("SZMINTA"), "KOD N(3,0) KNEV C(10) SZMINTA C(20)\n1|Alt+P|Postán\n");
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  // A memo text: nothing converted, no index on the text.
  make("SZMINTA", {{"KOD", 'N', 3, 0}, {"KNEV", 'C', 10, 0}, {"SZMINTA", 'M', 10, 0}});
  const std::string before = bytes("SZMINTA");
  SZMINTAGEN();
  EXPECT_EQ(TableDesc(rt::publics::get("szminta")).array().size(), 5u);
  EXPECT_EQ(bytes("SZMINTA"), before);
}

// The fixed lists, called by name as call texts reach them.
TEST_F(FinstruCashTest, FixedListsByName) {
  const struct {
    const char* name;
    std::vector<Value> args;
    const char* marker;  // made first, when given
    size_t count;
    int pos;  // a field checked, 1-based
    const char* field;
  } cases[] = {
      {"PENZTSTRU", {}, nullptr, 7, 1, "PTKOD:N1"},
      {"PENZTSTRU", {Value(true)}, nullptr, 7, 1, "PTKOD:N2"},
      {"PNAPLOSTRU", {}, nullptr, 8, 7, "PNPENZTAR:N1"},
      {"KHKNSTRU", {}, nullptr, 3, 3, "KHKNELL:C9"},
      {"PARSTRU", {}, nullptr, 10, 7, "P7:C9"},
      {"NYITSTRU", {}, nullptr, 7, 7, "NYDOSSZEG:N12.2"},
      {"KKAMATSTRU", {}, nullptr, 3, 2, "KKAMATSZAZ:N4.1"},
      {"FELADSTRU", {Value(true)}, nullptr, 18, 18, "DDATUM:D8"},
      {"BANKBSTRU", {Value(true)}, nullptr, 25, 25, "BBDEVSZORZ:N9.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Value> args = c.args;
    const Structure s = fromArray(rt::callFunction(c.name, rt::Args(args)));
    ASSERT_EQ(s.size(), c.count);
    EXPECT_EQ(shape({s[static_cast<size_t>(c.pos - 1)]}), c.field);
  }
  // The online posting switch adds the ledger pair to the posting list.
  switchTo("ONLFELAD", true);
  const Structure posting = FELADSTRU();
  ASSERT_EQ(posting.size(), 20u);
  EXPECT_EQ(shape({posting[18], posting[19]}), "FFOKAZON:N8 FFOKMJEL:C1");
}

}  // namespace
}  // namespace vab::finance
