// The relative position of a work area read from its index pages: the ends, records across the
// order, jumps to a percentage, hidden records at the landing place, record order; the work
// area's cargo; PCOUNT() inside compiled blocks.
#include <cmath>

#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class PositionTest : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  static constexpr int kCount = 3000;
  // KOD runs backwards through the records, so index order and record order differ.
  WorkArea& makeTable() {
    createTable(path("POS.DBF"), {{"KOD", 'N', 5, 0}}, GetParam());
    WorkArea& a = open("POS.DBF", false, GetParam());
    for (int i = 1; i <= kCount; ++i) add(a, {Value(kCount + 1 - i)});
    WorkArea::IndexCreate ic;
    ic.bagPath = path("POS1");
    ic.keyText = "KOD";
    a.createIndex(ic);
    return a;
  }
  static int kod(WorkArea& a) { return static_cast<int>(a.fieldGet(1).asInt()); }
  // Where KOD k stands in the order, in percent.
  static double place(int k) { return 100.0 * (k - 1) / (kCount - 1); }
};

TEST_P(PositionTest, ReadFromTheIndexPages) {
  WorkArea& a = makeTable();
  a.goTop();
  EXPECT_EQ(a.position(), 0);
  a.goBottom();
  EXPECT_EQ(a.position(), 100);
  a.skip(1);
  EXPECT_EQ(a.position(), 100);  // end of file
  double last = -1;
  for (int k = 1; k <= kCount; k += 97) {
    ASSERT_TRUE(a.seek(Value(k)));
    const double p = a.position();
    EXPECT_NEAR(p, place(k), 6) << k;
    EXPECT_GE(p, last) << k;
    last = p;
  }
  for (double pct : {0.0, 10.0, 25.0, 50.0, 75.0, 99.0, 100.0}) {
    a.goPosition(pct);
    ASSERT_FALSE(a.eof()) << pct;
    EXPECT_NEAR(place(kod(a)), pct, 6) << pct;
    // The position read back is where the jump went.
    EXPECT_NEAR(a.position(), pct, 6) << pct;
  }
  a.goPosition(0);
  EXPECT_EQ(kod(a), 1);
  a.goPosition(100);
  EXPECT_EQ(kod(a), kCount);
}

TEST_P(PositionTest, HiddenRecordsAndRecordOrder) {
  WorkArea& a = makeTable();
  a.goPosition(50);
  const int landed = kod(a);
  // The record landed on is deleted: the jump goes on to the next visible one.
  ASSERT_TRUE(a.rlock());
  a.deleteRecord();
  a.unlockAll();
  a.goPosition(50);
  EXPECT_EQ(kod(a), landed + 1);
  // In record order the percentage is of the record numbers.
  a.setOrder(0);
  a.goPosition(50);
  EXPECT_NEAR(double(a.recNo()), kCount / 2.0, 1);
  a.goTo(kCount);
  EXPECT_EQ(a.position(), 100);
  a.goTo(1);
  EXPECT_EQ(a.position(), 0);
}

TEST_P(PositionTest, EmptyTable) {
  createTable(path("EMPTY.DBF"), {{"KOD", 'N', 5, 0}}, GetParam());
  WorkArea& a = open("EMPTY.DBF", false, GetParam());
  WorkArea::IndexCreate ic;
  ic.bagPath = path("EMPTY1");
  ic.keyText = "KOD";
  a.createIndex(ic);
  a.goPosition(40);
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PositionTest, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return info.param == Engine::DbfNtx ? "Ntx" : "Cdx"; });

using CargoTest = TableTest;

TEST_F(CargoTest, CargoStaysWithTheArea) {
  createTable(path("A.DBF"), {{"KOD", 'N', 5, 0}});
  createTable(path("B.DBF"), {{"KOD", 'N', 5, 0}});
  WorkArea& a = open("A.DBF");
  WorkArea& b = open("B.DBF");
  workAreas().select(a.number());
  EXPECT_TRUE(rt::macroEval("DBCARGO({'x'})").isNil());
  workAreas().select(b.number());
  EXPECT_TRUE(rt::macroEval("DBCARGO()").isNil());
  EXPECT_EQ(rt::macroEval("A->(DBCARGO())[1]").asString(), "x");
  workAreas().select(a.number());
  EXPECT_TRUE(rt::macroEval("DBCARGO(NIL)").isArray());  // cleared, the old value returned
  EXPECT_TRUE(a.cargo.isNil());
}

TEST(BlockArgCount, PcountInsideBlocks) {
  rt::BlockPtr b = rt::macroBlock("{|a, b| PCOUNT()}");
  EXPECT_EQ((*b)().asNumber(), 0);
  EXPECT_EQ((*b)(Value(1)).asNumber(), 1);
  EXPECT_EQ((*b)(Value(1), Value(2), Value(3)).asNumber(), 3);
  // An inner block's count does not leak into the outer one.
  rt::BlockPtr outer = rt::macroBlock("{|x| Eval({|p, q| PCOUNT()}, 1, 2) * 10 + PCOUNT()}");
  EXPECT_EQ((*outer)(Value(7)).asNumber(), 21);
}

}  // namespace
