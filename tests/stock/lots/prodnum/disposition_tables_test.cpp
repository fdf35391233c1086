// The disposition work tables: the choice table keeps the lot number as the lot table does, each
// table and copy has index files of its own in the work directory, and a task's files go when
// they are dropped or, at the latest, when the task ends.
#include "stock/lots/disposition_tables.h"

#include <filesystem>

#include "lots_fixture.h"

namespace vab::testing {
namespace {

namespace lots_ns = stock::lots;

class DispositionTablesTest : public LotsTest {};

TEST_F(DispositionTablesTest, TheChoiceTableKeepsTheLotNumberAsTheLotTableDoes) {
  struct Case {
    table::FieldDef lot;
  } cases[] = {{{"BSZSORSZ", 'N', 10, 0}}, {{"BSZSORSZ", 'C', 12, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lot.type);
    const std::vector<table::FieldDef> lotFields{c.lot, {"BSZMENNY", 'N', 12, 3}, {"BSZDISPO", 'C', 15, 0},
                                                 {"BSZTELADAR", 'N', 12, 2}, {"BSZDESIGN", 'C', 10, 0}};
    const lots_ns::WorkTable t = lots_ns::createChoiceTable(lotFields, "Diszpozíció választás ( 7.500 m )");
    ASSERT_TRUE(t);
    table::WorkArea* w = table::workAreas().area(t.area);
    const table::FieldDef lot = w->fieldDef(6);
    EXPECT_EQ(lot.name, "DPBSORSZ");
    EXPECT_EQ(lot.type, c.lot.type);
    EXPECT_EQ(lot.len, c.lot.len);
    EXPECT_EQ(w->fieldDef(2).len, 12);
    EXPECT_EQ(w->fieldDef(2).dec, 3);
    // A lot number of ten digits, or a text one, comes back whole.
    w->append();
    const Value number = c.lot.type == 'N' ? Value::number(2024100001.0) : Value("24A00001    ");
    w->fieldPut(6, number);
    w->fieldPut(1, Value("b"));
    w->append();
    w->fieldPut(1, Value("A"));
    w->commit();
    w->goTop();
    EXPECT_EQ(rt::rtrim(w->fieldGet(1).stringOr("")), "A");  // by the disposition code
    w->skip(1);
    EXPECT_TRUE(rt::valuesEqual(w->fieldGet(6), number, true));
    const auto files = lots_ns::workTableFiles(t.alias);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(std::filesystem::path(files[2]).filename().string().starts_with("WE"));
    EXPECT_EQ(TableDesc(t.descriptor).indexCount(), 2);
    EXPECT_TRUE(lots_ns::dropWorkTable(t.alias));
    for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_EQ(table::workAreas().areaOf(t.alias), 0);
  }
  EXPECT_FALSE(lots_ns::dropWorkTable("BESZALL"));  // only what the task made here
}

TEST_F(DispositionTablesTest, ALinkCopyIsOnePerLineTableAndGoesWithTheTask) {
  const Value kgykszl = rt::publics::get("kgykszl");
  ASSERT_TRUE(DBSELECT(kgykszl, Value(false), Value(1)));
  const auto structure = table::workAreas().currentArea()->structure();
  std::vector<std::string> files;
  {
    rt::Task other("line entry");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    const lots_ns::WorkTable a = lots_ns::openLinkCopy("WXK", kgykszl, structure);
    const lots_ns::WorkTable again = lots_ns::openLinkCopy("WXK", kgykszl, structure);
    const lots_ns::WorkTable b = lots_ns::openLinkCopy("WXL", kgykszl, structure);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(again.alias, a.alias);
    EXPECT_NE(b.alias, a.alias);
    EXPECT_TRUE(a.alias.starts_with("KGYKSZLK"));
    EXPECT_EQ(TableDesc(a.descriptor).index(1).key, "KKSZTET");
    EXPECT_EQ(TableDesc(kgykszl).index(1).key, "KKSZLA+Str(KKSZTET,3)");
    files = lots_ns::workTableFiles(a.alias);
    ASSERT_EQ(files.size(), 2u);
    table::workAreas().closeAll();
  }
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

}  // namespace
}  // namespace vab::testing
