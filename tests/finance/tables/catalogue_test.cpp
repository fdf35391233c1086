// The finance catalogue at start-up: the tables a data directory with the finance marker lacks
// are made, the desk count decides two-digit desk codes and text voucher numbers (the four
// voucher tables converted with their values), a version change converts once across two
// starts, a table held elsewhere leaves finance off with a message, and the descriptors, their
// titles and column sets are built as the cash screens read them.
#include "finance/tables/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "db/engine/engine.h"
#include "finance/tables/descriptors.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "station_process.h"

namespace vab::finance {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class FincatCatalogue : public vab::testing::DataDirTest {
 protected:
  FincatCatalogue() : DataDirTest("fincat_cat", "I", [](int) { ::usleep(1000); }) {}
  void SetUp() override {
    DataDirTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("lHun", Value(true));
    rt::publics::set("lPenzugy", Value(true));
    rt::publics::set("lVerzValt", Value(false));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("I");
    });
    marker("PENZUGY.TXT");
  }
  void TearDown() override {
    for (const std::string& n : standIns) rt::unregisterFunction(n);
    rt::unregisterFunction("RMESSAGEBOX");
    engine_detail::setConvertStepHook({});
    DataDirTest::TearDown();
  }
  void marker(const std::string& name, const std::string& text = "") { std::ofstream(root_ + "/" + name) << text; }
  // A routine of another part of the program, standing in for the test.
  void standIn(const std::string& name, Value answer) {
    standIns.push_back(name);
    rt::registerFunction(name, [answer](rt::Args) { return answer; });
  }
  void table(const std::string& file, const std::vector<table::FieldDef>& fields, const std::vector<std::vector<Value>>& rows = {}) {
    const std::string path = root_ + "/" + file + ".DBF";
    table::createTable(path, fields);
    table::OpenSpec s;
    s.file = path;
    s.alias = "SEED";
    const int a = table::workAreas().use(s);
    table::WorkArea* wa = table::workAreas().area(a);
    for (const auto& r : rows) {
      EXPECT_TRUE(wa->append());
      for (size_t i = 0; i < r.size(); ++i)
        if (!r[i].isNil()) wa->fieldPut(static_cast<int>(i + 1), r[i]);
      wa->commit();
    }
    table::workAreas().close(a);
  }
  std::vector<table::FieldDef> structure(const std::string& file) {
    table::OpenSpec s;
    s.file = root_ + "/" + file + ".DBF";
    s.alias = "LOOK";
    const int a = table::workAreas().use(s);
    std::vector<table::FieldDef> out = table::workAreas().area(a)->structure();
    table::workAreas().close(a);
    return out;
  }
  Value field(const std::string& file, int record, int field) {
    table::OpenSpec s;
    s.file = root_ + "/" + file + ".DBF";
    s.alias = "LOOK";
    const int a = table::workAreas().use(s);
    table::WorkArea* wa = table::workAreas().area(a);
    wa->goTo(static_cast<uint32_t>(record));
    Value v = wa->fieldGet(field);
    table::workAreas().close(a);
    return v;
  }
  void desks(int n) {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({Value(i % 10), Value("Desk " + std::to_string(i))});
    table("PENZTAR", {{"PTKOD", 'N', 1, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0},
                      {"PTCIMLET", 'C', 70, 0}, {"PTDEVSZ", 'N', 9, 5}, {"PTTILT", 'C', 1, 0}},
          rows);
  }
  // The voucher tables of an installation with numeric voucher numbers of 10 and one link each.
  void vouchers() {
    std::vector<table::FieldDef> head = {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},    {"PTDATUM", 'D', 8, 0},
                                         {"PTPARKOD", 'N', 4, 0},   {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},
                                         {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},   {"PTELLEN", 'N', 3, 0},
                                         {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0}, {"PTTELJDAT", 'D', 8, 0},
                                         {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0}, {"PTPENZTKOD", 'N', 1, 0},
                                         {"PTSZLAKOD", 'N', 1, 0},  {"PTDEVNEM", 'C', 3, 0},  {"PTDSZORZ", 'N', 9, 5}};
    table("PTARFEJ", head, {{Value(1000012345), Value("B")}});
    table("PTARTET", {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
                      {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
          {{Value(1000012345), Value(1)}});
    table("KSZAMBAN", {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}},
          {{Value("S1"), Value(0), Value(400), Value(1000012345)}, {Value("S2"), Value(7), Value(100), Value(0)}});
    table("BSZAMBAN", {{"BSZAMSZAM", 'N', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
          {{Value(5), Value(0), Value(50), Value(1000012345)}});
  }
  static size_t count(const char* var) { return TableDesc(rt::publics::get(var)).array().at(2).asArray()->size(); }
  static size_t columns(const char* var) { return rt::publics::get(var).asArray()->size(); }
  static std::string text(const char* var) { return rt::publics::get(var).stringOr(""); }

  std::vector<std::string> boxes;
  std::vector<std::string> standIns;
};

TEST_F(FincatCatalogue, AFirstStartMakesTheFinanceTablesAndDescribesThem) {
  EXPECT_TRUE(FILES_KP());
  for (const char* t : {"PENZTAR", "PNAPLO", "PTARFEJ", "PTARTET", "KSZAMBAN", "BSZAMBAN"})
    EXPECT_TRUE(fs::exists(root_ + "/" + t + ".DBF")) << t;
  EXPECT_EQ(structure("PENZTAR").size(), 7u);
  // Every voucher number field as wide as the voucher number picture.
  EXPECT_EQ(text("cPBiz_Pic"), "9999999999");
  EXPECT_EQ(structure("PTARFEJ")[0].len, 10);
  EXPECT_EQ(structure("PTARTET")[0].len, 10);
  EXPECT_EQ(structure("KSZAMBAN")[3].len, 10);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(rt::publics::get("lTobbPenzt").logicalOr(true));
  // Without KOMPKONT the voucher header has its 18 titles; headings missing take the titles.
  EXPECT_EQ(count("ptarfej"), 18u);
  const rt::Array& heads = *TableDesc(rt::publics::get("ptarfej")).array().at(3).asArray();
  EXPECT_EQ(heads.at(1).stringOr(""), "Bizonylat;szám");
  EXPECT_EQ(heads.at(6).stringOr(""), "Összeg");
  EXPECT_EQ(heads.at(11).stringOr(""), "Pénzt.");
  // One desk: number, kind, date, partner, receipt, expense and the four signatories.
  EXPECT_EQ(columns("PtfFoSp"), 10u);
  EXPECT_EQ(columns("PtfSumSp"), 2u);
  EXPECT_EQ(rt::publics::get("PtfFoSp").asArray()->at(10).asArray()->at(1).stringOr(""), "Pénztáros");
  for (const char* d : {"pnaplo", "Penztar", "Szemely", "ptarfej", "ptartet", "kpjc", "szamlal", "khkn", "kszamban", "bszamban", "szminta"})
    EXPECT_TRUE(TableDesc::isDescriptor(rt::publics::get(d))) << d;
  EXPECT_EQ(text("cBevetel"), "Bevétel");
  EXPECT_EQ(text("cPBAzTip"), "N");
  EXPECT_NE(text("cPBiz_Pic").find_first_not_of('9'), 4u);
  // The item key as the index holds it, built from the line key function.
  const IndexSpec key = TableDesc(rt::publics::get("ptartet")).index(2);
  EXPECT_EQ(key.key, "PtInd(PTTSOR*100+PTTTETEL)");
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(2)));
  // The payment links share one title list.
  EXPECT_EQ(TableDesc(rt::publics::get("kszamban")).array().at(2).asArray(),
            TableDesc(rt::publics::get("bszamban")).array().at(2).asArray());
  // The parameters' defaults.
  EXPECT_FALSE(rt::publics::get("lFelad").logicalOr(true));
  EXPECT_EQ(rt::publics::get("nPbnysz").numberOr(0), 2);
}

TEST_F(FincatCatalogue, WithoutTheMarkerNothingIsTouched) {
  fs::remove(root_ + "/PENZUGY.TXT");
  desks(1);
  const auto before = structure("PENZTAR");
  EXPECT_FALSE(FILES_KP());
  EXPECT_FALSE(rt::publics::get("lPenzugy").logicalOr(true));
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(root_)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"PENZTAR.DBF"}));
  EXPECT_EQ(structure("PENZTAR").size(), before.size());
  EXPECT_FALSE(rt::varExists("ptarfej"));
}

TEST_F(FincatCatalogue, TenDesksMakeTheVoucherNumberTextInAllFourTables) {
  struct Case {
    int desks;
    bool twoDigits;
  } cases[] = {{9, false}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desks);
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(root_))
      if (e.path().extension() != ".TXT") fs::remove(e.path());
    desks(c.desks);
    table("PNAPLO", {{"PNDATUM", 'D', 8, 0}, {"PNZDATUM", 'D', 8, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
                     {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 1, 0}, {"PNDEVNEM", 'C', 3, 0}},
          {{Value(), Value(), Value(1), Value(2), Value(3), Value(0), Value(7)}});
    vouchers();
    rt::publics::set("lVerzValt", Value(false));
    rt::publics::set("cPBiz_Pic", Value());
    boxes.clear();
    ASSERT_TRUE(FILES_KP());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(rt::publics::get("lTobbPenzt").logicalOr(false));
    const std::string pic = text("cPBiz_Pic");
    ASSERT_EQ(pic.size(), 10u);
    EXPECT_EQ(pic[4] == 'X', c.twoDigits) << pic;
    EXPECT_EQ(text("cPBAzTip"), c.twoDigits ? "C" : "N");
    EXPECT_EQ(rt::publics::get("lVerzValt").logicalOr(false), c.twoDigits);
    EXPECT_EQ(structure("PNAPLO")[6].len, c.twoDigits ? 2 : 1);
    EXPECT_EQ(field("PNAPLO", 1, 7).numberOr(-1), 7);
    const char want = c.twoDigits ? 'C' : 'N';
    EXPECT_EQ(structure("PTARFEJ")[0].type, want);
    EXPECT_EQ(structure("PTARTET")[0].type, want);
    EXPECT_EQ(structure("KSZAMBAN")[3].type, want);
    EXPECT_EQ(structure("BSZAMBAN")[3].type, want);
    if (c.twoDigits) {
      // The values are kept as right-aligned text, and the links still name their voucher.
      EXPECT_EQ(field("PTARFEJ", 1, 1).stringOr(""), "1000012345");
      EXPECT_EQ(field("PTARTET", 1, 1).stringOr(""), "1000012345");
      EXPECT_EQ(field("KSZAMBAN", 1, 4).stringOr(""), "1000012345");
      EXPECT_EQ(field("BSZAMBAN", 1, 4).stringOr(""), "1000012345");
      // A link without a voucher holds no "0" voucher reference.
      EXPECT_EQ(std::string(rt::alltrim(field("KSZAMBAN", 2, 4).stringOr("?"))), "");
      EXPECT_EQ(TableDesc(rt::publics::get("ptartet")).index(2).key, "PTTSOR+Str(PTTTETEL,2)");
    }
  }
}

TEST_F(FincatCatalogue, AfterAVersionChangeOneStartConvertsAndTheNextFindsItDone) {
  desks(1);
  vouchers();
  // An older voucher item table: a line number of 2 digits kept, the legal title missing.
  table::workAreas().closeAll();
  fs::remove(root_ + "/PTARTET.DBF");
  table("PTARTET", {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
                    {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}},
        {{Value(1000012345), Value(12)}});
  auto start = [] {
    rt::publics::set("lVerzValt", Value(true));
    int conversions = 0;
    engine_detail::setConvertStepHook([&conversions](int step) {
      if (step == 1) ++conversions;
    });
    if (!FILES_KP()) return 99;
    return conversions;
  };
  const pid_t first = vab::testing::elsewhere(start);
  EXPECT_EQ(vab::testing::reap(first), 1);
  const pid_t second = vab::testing::elsewhere(start);
  EXPECT_EQ(vab::testing::reap(second), 0);
  const auto s = structure("PTARTET");
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[1].len, 2);
  EXPECT_EQ(field("PTARTET", 1, 2).numberOr(0), 12);
}

TEST_F(FincatCatalogue, AVoucherTableHeldElsewhereLeavesFinanceOffWithAMessage) {
  desks(10);
  vouchers();
  vab::testing::OtherWorkstation other(fs::path(root_) / "PTARFEJ.DBF", vab::testing::OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  // The access layer's box after its tries: no more tries.
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  EXPECT_FALSE(FILES_KP());
  EXPECT_FALSE(rt::publics::get("lPenzugy").logicalOr(true));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("PTARFEJ"), std::string::npos) << boxes.back();
  EXPECT_FALSE(rt::varExists("kszamban"));
  EXPECT_FALSE(rt::varExists("ptarfej"));
  // Nothing was converted.
  EXPECT_EQ(structure("PTARFEJ")[0].type, 'N');
  EXPECT_EQ(structure("KSZAMBAN")[3].type, 'N');
}

TEST_F(FincatCatalogue, TablesFoundAreDescribedAndAbsentOnesAreNot) {
  ASSERT_TRUE(FILES_KP());
  EXPECT_FALSE(rt::varExists("fokszm"));
  EXPECT_FALSE(rt::varExists("bszlafej"));
  table("FOKSZM", {{"FMSZAM", 'C', 9, 0}, {"FMNEV", 'C', 40, 0}, {"FMKARTON", 'L', 1, 0}});
  // The supplier invoices as the table catalogue lays them out.
  std::vector<table::FieldDef> bszlafej;
  for (const db::CatalogueTable& t : db::Catalogue::builtin().tables())
    if (t.file == "BSZLAFEJ")
      for (const db::CatalogueField& f : t.fields) bszlafej.push_back({f.name, f.type, f.width, f.decimals});
  ASSERT_GE(bszlafej.size(), 23u);
  table("BSZLAFEJ", bszlafej);
  table::workAreas().closeAll();
  ASSERT_TRUE(FILES_KP());
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("fokszm")));
  EXPECT_EQ(TableDesc(rt::publics::get("fokszm")).index(2).key, "FMSZAM");
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("bszlafej")));
  EXPECT_EQ(TableDesc(rt::publics::get("bszlafej")).index(3).key, bszlafej[6].name);
  EXPECT_TRUE(DBSELECT(rt::publics::get("bszlafej"), Value(false), Value(3)));
  EXPECT_FALSE(rt::varExists("bszlatet"));
  // The legal titles' account field is the job number where the secondary chart exists.
  EXPECT_EQ(db::titlesOf(rt::publics::get("kpjc")).at(4).stringOr(""), "Munkaszám");
}

TEST_F(FincatCatalogue, TitlesAndColumnsFollowLanguageAndInstallation) {
  // German: three-language titles, and both link tables carry the same German title.
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("lHun", Value(false));
  standIn("KOMPKONT", Value(true));
  standIn("JCINDEX", Value(3));
  standIn("BUBE", Value(true));
  standIn("VANDEVPENZ", Value(true));
  standIn("PTDEVTOFT", Value(1));
  desks(2);
  ASSERT_TRUE(FILES_KP());
  EXPECT_EQ(TableDesc(rt::publics::get("ptarfej")).title(), "Kassenschein");
  EXPECT_EQ(TableDesc(rt::publics::get("kszamban")).title(), "Rechnung - Bank");
  EXPECT_EQ(TableDesc(rt::publics::get("bszamban")).title(), "Rechnung - Bank");
  EXPECT_EQ(text("cKiadas"), "Ausgabe");
  // KOMPKONT: the posting titles and at least 25 titles, the posting-status index.
  EXPECT_GE(count("ptarfej"), 25u);
  EXPECT_EQ(db::titlesOf(rt::publics::get("ptarfej")).at(19).stringOr(""), "Könyvel.státusz");
  EXPECT_EQ(TableDesc(rt::publics::get("ptarfej")).index(5).key, "PTKONYVST");
  // Several desks with a foreign one: currency, two forint amounts, rate and desk code.
  EXPECT_EQ(columns("PtfFoSp"), 15u);
  EXPECT_EQ(columns("PtfSumSp"), 4u);
  EXPECT_EQ(rt::publics::get("PtfFoSp").asArray()->at(8).asArray()->at(1).stringOr(""), "Einnahme HUF");
  // JCINDEX 3: three legal-title indexes; BUBE: six titles, the account's numbered.
  EXPECT_EQ(TableDesc(rt::publics::get("kpjc")).indexCount(), 3);
  const rt::Array& jc = db::titlesOf(rt::publics::get("kpjc"));
  ASSERT_EQ(jc.size(), 6u);
  EXPECT_EQ(jc.at(3).stringOr(""), "Buchungs-;konto 1.");
  EXPECT_EQ(jc.at(6).stringOr(""), "Buchungs-;konto 4.");
}

TEST_F(FincatCatalogue, PostingTurnedOnAddsItsFieldsAndTheStartGoesOn) {
  desks(1);
  vouchers();
  standIn("ONLFELAD", Value(true));
  standIn("JCINDEX", Value(1));
  ASSERT_TRUE(FILES_KP());
  const auto s = structure("PTARFEJ");
  ASSERT_EQ(s.size(), 20u);
  EXPECT_EQ(s[18].name, "PTFELAZON");
  EXPECT_EQ(s[19].name, "PTFELJEL");
  EXPECT_EQ(field("PTARFEJ", 1, 1).numberOr(0), 1000012345);
  // The descriptor is built on the converted table: the posting titles and index.
  const rt::Array& t = db::titlesOf(rt::publics::get("ptarfej"));
  ASSERT_EQ(t.size(), 20u);
  EXPECT_EQ(t.at(20).stringOr(""), "Felad.jel");
  const TableDesc d(rt::publics::get("ptarfej"));
  EXPECT_EQ(d.index(d.indexCount()).key, "PTFELJEL");
  EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(d.indexCount())));
  EXPECT_EQ(TableDesc(rt::publics::get("kpjc")).indexCount(), 2);
  // The next start finds the fields and converts nothing.
  table::workAreas().closeAll();
  int conversions = 0;
  engine_detail::setConvertStepHook([&conversions](int step) {
    if (step == 1) ++conversions;
  });
  ASSERT_TRUE(FILES_KP());
  EXPECT_EQ(conversions, 0);
}

TEST_F(FincatCatalogue, LinkRepairClearsOnlyReferencesReadingAsZero) {
  table("KSZAMBAN", {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'C', 10, 0}},
        {{Value("A"), Value(0), Value(1), Value("         0")},
         {Value("B"), Value(0), Value(1), Value("   abc    ")},
         {Value("C"), Value(0), Value(1), Value("")},
         {Value("D"), Value(0), Value(1), Value("        17")}});
  const Value d = describeKszamban();
  PBKAPCSJAV(d);
  table::workAreas().closeAll();
  const char* want[] = {"", "", "", "17"};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(std::string(rt::alltrim(field("KSZAMBAN", r, 4).stringOr("?"))), want[r - 1]) << r;
}

}  // namespace
}  // namespace vab::finance
