// The generic maintenance over stand-ins for the browse and the hot-key table: the wide window of
// payment modes, the proposed site code, titles of language fields, deletion packed on close or
// kept by restoring, the variant's article table, a pack refused while the table is in use, and
// the work-in-progress window.
#include "ui/lookup/table_maint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "ui/lookup/lookup_stands.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"

namespace vab::lookup::table_maint_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

class TableMaint : public vab::testing::DataDirTest {
 protected:
  explicit TableMaint(std::string answer = "I") : DataDirTest("maint", std::move(answer), [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    vab::testing::standInHotKeys(stand, keys);
    stand("KODBROWSE", [this](rt::Args a) {
      window = a[2];
      help = a[3].asArray()->at(2).stringOr("");
      Value v;
      rt::findVar("nUjKod", v);
      newCode = v;
      for (int k : script) rt::evalBlock(keys[k]);
      return Value::array();
    });
    // The browse's delete and restore, as they act on the current record.
    stand("RTOROL", [](rt::Args) {
      table::WorkArea* wa = table::workAreas().currentArea();
      wa->rlock();
      wa->deleteRecord();
      wa->unlockAll();
      rt::assignVar("lTorolt", Value(true));
      return Value();
    });
    stand("RVISSZA", [](rt::Args) {
      table::workAreas().currentArea()->rlock();
      table::workAreas().currentArea()->recall();
      table::workAreas().currentArea()->unlockAll();
      return Value();
    });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
    stand("ABLAKNYIT", [this](rt::Args a) {
      window = a[1];
      return Value();
    });
  }
  void TearDown() override {
    switches_detail::reset();
    DataDirTest::TearDown();
  }
  Value codeTable(const std::string& name, std::vector<table::FieldDef> fields, std::vector<int> codes, int titles = 2) {
    table::createTable(root_ + "/" + name + ".DBF", fields);
    std::vector<Value> t;
    for (int i = 1; i <= titles; ++i) t.push_back(Value("Mező " + std::to_string(i)));
    const Value d = makeDescriptor(TableHead{name, name, false, {}}, Value::array(t), Value::array(t), {ix((name + "1").c_str(), "KOD")});
    rt::publics::set(name, d);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(1)));
    for (int c : codes) {
      table::workAreas().currentArea()->append();
      table::workAreas().currentArea()->fieldPut(1, Value(c));
      table::workAreas().currentArea()->unlockAll();
    }
    DB_IO(d, DBIO_CLOSE);
    return d;
  }
  // Records in the file: live ones, and those marked as deleted.
  std::pair<int, int> records(const std::string& name) {
    const int a = table::workAreas().use(openSpec(root_ + "/" + name + ".DBF", "COUNT"));
    table::WorkArea* wa = table::workAreas().area(a);
    const bool hidden = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = false;
    std::pair<int, int> n{0, 0};
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      (wa->deleted() ? n.second : n.first)++;
    }
    rt::currentTask().settings.deleted = hidden;
    table::workAreas().close(a);
    return n;
  }

  vab::testing::StandIns stand;
  std::map<int, Value> keys;
  std::vector<int> script;
  std::vector<std::string> boxes;
  Value window, newCode;
  std::string help;
};

const table::FieldDef kCode{"KOD", 'N', 3, 0}, kName{"NEV", 'C', 20, 0};

TEST_F(TableMaint, DeletedOnCloseUnlessRestored) {
  codeTable("SZFAJTA", {kCode, kName}, {1, 2, 3});
  script = {-8};  // F9 on the first record
  DBKARB(rt::publics::get("SZFAJTA"));
  EXPECT_EQ(records("SZFAJTA"), (std::pair<int, int>{2, 0}));
  script = {-8, -9};  // F9 then F10
  DBKARB(rt::publics::get("SZFAJTA"), Value(), Value(true));
  EXPECT_TRUE(help.ends_with(",F10:Visszaállít"));
  EXPECT_EQ(records("SZFAJTA"), (std::pair<int, int>{2, 0}));
  EXPECT_TRUE(keys[-8].isNil());  // the hot keys are given back
  EXPECT_TRUE(keys[-9].isNil());
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

TEST_F(TableMaint, WideWindowSiteCodeAndLanguageTitles) {
  rt::publics::set("R_Nyelv", Value(2));
  codeTable("TPHELY", {kCode, kName}, {1, 2, 7});
  DBKARB(rt::publics::get("TPHELY"));
  EXPECT_EQ(newCode.numberOr(0), 8);
  EXPECT_TRUE(help.ends_with(",F9:Del."));
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 45);
  // Payment modes with names in further languages open the wide window.
  const Value fizmod = codeTable("FIZMOD", {{"KOD", 'C', 2, 0}, kName, {"X", 'C', 1, 0}, {"Y", 'C', 1, 0}, {"NEVA", 'C', 20, 0},
                                            {"NEVN", 'C', 20, 0}},
                                 {}, 4);
  stand("NYELVGEN", [](rt::Args) { return Value("idegen nyelven"); });
  DBKARB(fizmod);
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 78);
  const auto& titles = fizmod.asArray()->at(2).asArray()->items;
  ASSERT_EQ(titles.size(), 6u);
  DBKARB(fizmod);
  EXPECT_EQ(fizmod.asArray()->at(2).asArray()->size(), 6u);
  EXPECT_EQ(languageTitle("NEVA"), "Angolul");
  EXPECT_EQ(languageTitle("NEVN"), "Németül");
  EXPECT_EQ(languageTitle("NEVR"), "Oroszul");
}

TEST_F(TableMaint, VariantArticleTableDeletesWithoutQuestionAndPacksNothing) {
  stand("LKIBAV", [](rt::Args) { return Value(true); });
  stand("RTOROL", [](rt::Args) -> Value { ADD_FAILURE() << "asked"; return Value(); });
  codeTable("AGTOR", {kCode, kName}, {1, 2});
  script = {-8};
  DBKARB(rt::publics::get("AGTOR"));
  EXPECT_EQ(records("AGTOR"), (std::pair<int, int>{1, 1}));
  script = {-9};
  DBKARB(rt::publics::get("AGTOR"));
  EXPECT_EQ(records("AGTOR"), (std::pair<int, int>{2, 0}));
}

TEST_F(TableMaint, WorkWindowWidth) {
  MUKJELZ();
  EXPECT_EQ(window.asArray()->at(2).numberOr(0), 18);
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 58);
  MUKJELZ(Value(std::string(60, 'x')), Value(2));
  EXPECT_EQ(window.asArray()->at(2).numberOr(0), 8);
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 68);
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 16);
}

class TableMaintInUse : public TableMaint {
 protected:
  TableMaintInUse() : TableMaint("N") {}
};

TEST_F(TableMaintInUse, PackWaitsWhileTheTableIsInUse) {
  codeTable("SZFAJTA", {kCode, kName}, {1, 2, 3});
  const int other = table::workAreas().use(openSpec(root_ + "/SZFAJTA.DBF", "OTHER"));
  script = {-8};
  DBKARB(rt::publics::get("SZFAJTA"));
  table::workAreas().close(other);
  EXPECT_EQ(records("SZFAJTA"), (std::pair<int, int>{2, 1}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("rejtve"), std::string::npos);
}

TEST_F(TableMaintInUse, DeleteWithoutQuestionNeedsTheRecordLock) {
  const Value d = codeTable("SZFAJTA", {kCode, kName}, {1, 2});
  const int other = table::workAreas().use(openSpec(root_ + "/SZFAJTA.DBF", "OTHER"));
  table::workAreas().area(other)->goTo(1);
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
  table::workAreas().currentArea()->goTo(1);
  rt::PrivateScope scope;
  scope.declare("lTorolt", Value(false));
  RTOROL1(d);
  EXPECT_FALSE(table::workAreas().currentArea()->deleted());
  Value torolt;
  rt::findVar("lTorolt", torolt);
  EXPECT_FALSE(torolt.logicalOr(true));
  table::workAreas().close(other);
  RTOROL1(d);
  EXPECT_TRUE(table::workAreas().currentArea()->deleted());
  rt::findVar("lTorolt", torolt);
  EXPECT_TRUE(torolt.logicalOr(false));
}

TEST_F(TableMaint, ChartOfAccountsKeptElsewhereHasNoDelete) {
  rt::publics::set("foksz", makeDescriptor(TableHead{"FOKSZ", "Számlatükör", false, {}},
                                           Value::array({Value("Szám"), Value("Név"), Value("Karton"), Value("X")}),
                                           Value::array({Value("Szám"), Value("Név"), Value("Karton"), Value("X")}),
                                           {ix("FOKSZ1", "FSZAM"), ix("FOKSZ2", "FNEV")}));
  // Here: names, numbers and deletion.
  table::createTable(root_ + "/FOKSZ.DBF", {{"FSZAM", 'C', 9, 0}, {"FNEV", 'C', 30, 0}, {"FKARTON", 'L', 1, 0}, {"FX", 'C', 1, 0}});
  FOKSZKARB();
  EXPECT_TRUE(help.ends_with(",F9:Töröl"));
  EXPECT_TRUE(keys[-8].isNil());  // given back on leaving
  bool deleteBound = false;
  stand("KODBROWSE", [&](rt::Args a) {
    help = a[3].asArray()->at(2).stringOr("");
    deleteBound = !keys[-8].isNil();
    return Value::array();
  });
  FOKSZKARB();
  EXPECT_TRUE(deleteBound);
  // Kept in another directory of the path list: back and change only, no F9 at all.
  table::workAreas().closeAll();
  std::filesystem::create_directories(root_ + "/kozos");
  std::filesystem::rename(root_ + "/FOKSZ.DBF", root_ + "/kozos/FOKSZ.DBF");
  FOKSZKARB();
  EXPECT_EQ(help, WMG("KM"));
  EXPECT_FALSE(deleteBound);
}

}  // namespace vab::lookup::table_maint_test
