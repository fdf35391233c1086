// The supply's deletion guard (every lot of the supply, whichever item) and the manual lot fill
// of an item row (links, used quantities, the settlement price; the free quantity read again
// under the lock).
#include "stock/lots/guards.h"
#include "stock/lots/views/lot_view_fixture.h"

namespace vab::testing {
namespace {

using stock::lots::BSZSTORNOOK;
using stock::lots::KSZHFELD;

class LotGuards : public LotViewTest {};

TEST_F(LotGuards, ASupplyWithALotDrawnOnStays) {
  // Supply 12: item 1 has no lot (deleted with its item), item 2 untouched, item 3 drawn on.
  // Supply 13 is drawn on too; supplies 120 and 1 are neighbours in the key order.
  lots({{1, 1, "A-100", 5, 0, 100, 0, "20240101", 12, 2},
        {2, 2, "A-100", 5, 2, 100, 0, "20240101", 12, 3},
        {3, 1, "B-200", 5, 1, 100, 0, "20240101", 13, 1},
        {4, 1, "B-200", 5, 1, 100, 0, "20240101", 120, 1},
        {5, 1, "B-200", 5, 0, 100, 0, "20240101", 7, 1},
        {6, 1, "B-200", 5, 0, 100, 0, "20240101", 7, 2},
        {7, 1, "B-200", 0, 3, 100, 0, "20240101", 8, 1}});
  struct Case {
    const char* name;
    Value supply, credit;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"a used lot of item 3 while item 1 has none", Value(12), Value(), false},
      {"the same supply named by text", Value("        12"), Value(), false},
      {"a credit note always may", Value(12), Value(true), true},
      {"no lot used", Value(7), Value(false), true},
      {"no lot at all", Value(99), Value(), true},
      {"nothing received, nothing counts", Value(8), Value(), true},
      {"only the supply's own lots", Value(1), Value(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value(1), c.supply}));
    const int here = table::workAreas().current();
    EXPECT_EQ(BSZSTORNOOK(c.credit), c.allowed);
    EXPECT_EQ(table::workAreas().current(), here);
    if (c.allowed) EXPECT_TRUE(boxes.empty());
    else EXPECT_EQ(boxes, (std::vector<std::string>{"Már történt felhasználás a szállítmányból,|nem törölhető !"}));
  }
}

class LotFill : public LotViewTest {
 protected:
  void SetUp() override {
    LotViewTest::SetUp();
    freeQuantityStandIn();
    seedTable("szlatet", std::vector<FieldValues>{{{"SZAMLSZM", Value("2400000007")}, {"TETSZ", Value(3)}, {"CIKKSZAM", Value("A-100")},
                                                   {"ELMENNY", Value::number(6, 2)}, {"ELSZAMAR", Value::number(1, 2)}}});
  }
  // Fills the invoice's one line with `quantity` from warehouse 1; answers its settlement price.
  double fill(double quantity) {
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value("2400000007")}));
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    const int here = table::workAreas().current();
    KSZHFELD(Value(1), Value::number(quantity, 2));
    EXPECT_EQ(table::workAreas().current(), here);
    return w->fieldGet(8).numberOr(-1);
  }
};

TEST_F(LotFill, SixOverFourAndFive) {
  lots({{1, 1, "A-100", 4, 0, 100, 0, "20240101"}, {2, 1, "A-100", 5, 0, 130, 0, "20240102"}, {3, 2, "A-100", 9, 0, 1}});
  EXPECT_EQ(fill(6), 110);  // (4 x 100 + 2 x 130) / 6
  using L = std::tuple<std::string, int, int, double, std::string>;
  EXPECT_EQ(linkRows(), (std::vector<L>{{"2400000007", 3, 1, 4, ""}, {"2400000007", 3, 2, 2, ""}}));
  EXPECT_EQ(usedOfLots(), (std::map<int, double>{{1, 4}, {2, 2}, {3, 0}}));
}

TEST_F(LotFill, WhatTheLotsDoNotCoverLeavesThePriceAndZeroWritesNothing) {
  lots({{1, 1, "A-100", 4, 0, 100, 0, "20240101"}, {2, 1, "A-100", 5, 3, 130, 0, "20240102"}});
  EXPECT_EQ(fill(0), 1);
  EXPECT_EQ(fill(-2), 1);
  EXPECT_TRUE(linkRows().empty());
  EXPECT_EQ(fill(10), 1);
  EXPECT_EQ(linkRows().size(), 2u);
  EXPECT_EQ(usedOfLots(), (std::map<int, double>{{1, 4}, {2, 5}}));
}

// Another station drew 3 from the oldest lot after the free quantities were counted: what the
// lot holds now is taken, the next lot makes up the rest, and no link of 0 is written.
TEST_F(LotFill, TheFreeQuantityIsReadAgainUnderTheLock) {
  lots({{1, 1, "A-100", 4, 0, 100, 0, "20240101"}, {2, 1, "A-100", 5, 0, 130, 0, "20240102"}, {3, 1, "A-100", 5, 0, 160, 0, "20240103"}});
  staleFree = [](std::vector<Value>&) {
    Value save;
    EXPECT_TRUE(DBSET(rt::publics::get("beszall"), save, Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(1), false));
    EXPECT_TRUE(DB_IO(rt::publics::get("beszall"), DBIO_RLOCK));
    w->fieldPut(5, Value::number(3, 3));
    DB_IO(rt::publics::get("beszall"), DBIO_COMMIT);
    DB_IO(rt::publics::get("beszall"), DBIO_UNLOCK);
    DBREST(save);
  };
  EXPECT_EQ(fill(6), 125);  // (1 x 100 + 5 x 130) / 6
  using L = std::tuple<std::string, int, int, double, std::string>;
  EXPECT_EQ(linkRows(), (std::vector<L>{{"2400000007", 3, 1, 1, ""}, {"2400000007", 3, 2, 5, ""}}));
  EXPECT_EQ(usedOfLots(), (std::map<int, double>{{1, 4}, {2, 5}, {3, 0}}));
}

TEST_F(LotFill, WithoutTheLedgerItSaysSo) {
  rt::unregisterFunction("SZABADARU");
  lots({{1, 1, "A-100", 4, 0, 100}});
  EXPECT_EQ(fill(2), 1);
  EXPECT_TRUE(linkRows().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("SZABADARU"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
