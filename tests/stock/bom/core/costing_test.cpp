// Numbers from a bill: the rolled-up material cost, the one-level cost at settlement prices,
// the producible quantity with its zero-quantity messages, and the job that refreshes the rows'
// material values (only under their locks, only on a table with the value field).
#include "stock/bom/costing.h"
#include "stock/bom/core/bom_core_fixture.h"
#include "stock/bom/rows.h"
#include "station_process.h"

namespace vab::testing {
namespace {

namespace bom = stock::bom;

class BomCosting : public BomCoreTest {
 protected:
  double producible(const char* product, double multiplier = 1, bool quiet = false, int warehouse = 2) {
    Value result = Value::array({Value(0), Value(0)});
    bom::KESZM(Value(true), Value(warehouse), Value(product), result, Value::number(multiplier), quiet ? Value(true) : Value());
    return result.asArray()->at(1).numberOr(0);
  }
};

TEST_F(BomCosting, MaterialCostOverAllLevels) {
  article("P", 0);
  article("A", 10, 0, 4);
  article("S", 0, 0, 50);
  article("B", 1.5, 0, 2);
  bom({{"P", "A", 2}, {"P", "S", 3}, {"S", "B", 4}, {"P", "N", 0}, {"P", "M", -1}});
  bom({{"P", "A", 100}}, true);
  EXPECT_DOUBLE_EQ(bom::BEEPAR(Value("S")), 6.00);
  EXPECT_DOUBLE_EQ(bom::BEEPAR(Value("P")), 38.00);
  EXPECT_DOUBLE_EQ(bom::BEEPEGYSAR(Value("S")), 6.00);
  EXPECT_DOUBLE_EQ(bom::BEEPEGYSAR(Value("A")), 10.00);
  EXPECT_DOUBLE_EQ(bom::BEEPAR(Value("A")), 0);
  // One level at settlement prices: the sub-assembly at its own, rows of 0 and below left out.
  EXPECT_DOUBLE_EQ(bom::AKTANYKTG(Value("P")), 2 * 4 + 3 * 50);
}

TEST_F(BomCosting, ProducibleQuantity) {
  article("P", 0);
  bom({{"P", "A", 2}, {"P", "S", 3}, {"S", "B", 4}, {"Z", "X", 0}, {"Z", "Y", 0}, {"N", "C", 1}, {"N", "A", 1}});
  seed("raktar", {opening(2, "A", 45, 0), opening(2, "B", 100, 0), opening(2, "C", -4, 0), opening(1, "Q", 5, 0),
                  opening(3, "Q", 10, 0)});
  EXPECT_DOUBLE_EQ(producible("P"), 8) << "min(INT(45/2), INT(100/12))";
  EXPECT_DOUBLE_EQ(producible("N"), 45) << "the negative candidate of C is replaced by the next";
  EXPECT_DOUBLE_EQ(producible("Q", 2), 7.5) << "no rows: all warehouses' stock over the multiplier";
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(producible("Z"), -9);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Z beépülés jegyzéke szerinti X anyag 0 mennyiséggel épül be !",
                                             "Z beépülés jegyzéke szerinti Y anyag 0 mennyiséggel épül be !"}));
  boxes.clear();
  EXPECT_DOUBLE_EQ(producible("Z", 1, true), -9);
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(producible("P", 1, false, 4), 0) << "nothing in the warehouse";
  // Not an array: a one-element result.
  Value notArray = Value(5);
  const Value r = bom::KESZM(Value(true), Value(2), Value("P"), notArray, Value(1));
  ASSERT_TRUE(r.isArray());
  EXPECT_DOUBLE_EQ(r.asArray()->at(1).numberOr(0), 8);
  // By name, as the lists call it, with 3 / 0.1 making 30 whole units.
  bom({{"T", "C2", 0.1}});
  seed("raktar", {opening(2, "C2", 3, 0)});
  EXPECT_DOUBLE_EQ(producible("T"), 30);
  Value ae = Value::array({Value(0), Value(0)});
  rt::callFunction("KESZM", {Value(true), Value(2), Value("P"), ae, Value(1)});
  EXPECT_DOUBLE_EQ(ae.asArray()->at(1).numberOr(0), 8);
}

TEST_F(BomCosting, MaterialValuesRefreshedForTheValuedProducts) {
  article("A", 0, 0, 2);
  article("B", 0, 0, 5);
  article("S", 0, 0, 100);
  bom({{"12 X", "A", 1}, {"58 Q", "A", 3}, {"59 P", "A", 2}, {"59 P", "S", 1}, {"59 R", "B", 4}, {"S", "B", 2}});
  // Every row holds an old value.
  const auto stale = [] {
    ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(0)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      ASSERT_TRUE(wa->rlock());
      wa->fieldPut(5, Value::number(99));
      wa->commit();
      wa->unlockAll();
    }
  };
  stale();
  bom::BEEPARBEALL();
  EXPECT_DOUBLE_EQ(valueOf("12 X", "A"), 0);
  EXPECT_DOUBLE_EQ(valueOf("58 Q", "A"), 6);
  EXPECT_DOUBLE_EQ(valueOf("59 P", "A"), 4);
  EXPECT_DOUBLE_EQ(valueOf("59 P", "S"), 10) << "the sub-assembly with its tree";
  EXPECT_DOUBLE_EQ(valueOf("S", "B"), 10) << "valued as part of 59 P";
  EXPECT_DOUBLE_EQ(valueOf("59 R", "B"), 20);
  EXPECT_TRUE(boxes.empty());

  // A row another station holds keeps its value and is counted.
  stale();
  const uint32_t held = recordOf("59 R", "B");
  const auto locked = dir_ / "locked", done = dir_ / "done";
  const pid_t peer = elsewhere([&] {
    if (!DBSELECT(rt::publics::get("beepul"), Value(false), Value(0))) return 1;
    table::workAreas().currentArea()->goTo(held);
    if (!table::workAreas().currentArea()->rlock()) return 2;
    touch(locked);
    return waitFor(done) ? 0 : 3;
  });
  ASSERT_TRUE(waitFor(locked));
  bom::BEEPARBEALL();
  touch(done);
  EXPECT_EQ(reap(peer), 0);
  EXPECT_DOUBLE_EQ(valueOf("59 R", "B"), 99);
  EXPECT_DOUBLE_EQ(valueOf("S", "B"), 10);
  EXPECT_DOUBLE_EQ(valueOf("12 X", "A"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("2 sor", 0), 0u) << boxes[0];  // cleared and refilled: two refusals
}

class BomCostingThreeFields : public BomCosting {
 protected:
  void SetUp() override {
    bomFields = 3;
    BomCosting::SetUp();
  }
};

TEST_F(BomCostingThreeFields, TheJobNeedsTheValueField) {
  bom({{"59 P", "A", 2}});
  const auto before = std::filesystem::last_write_time(data_ / "BEEPUL.DBF");
  bom::BEEPARBEALL();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("A beépülési jegyzékben nincs anyagérték mező !", 0), 0u);
  EXPECT_EQ(std::filesystem::last_write_time(data_ / "BEEPUL.DBF"), before);
  EXPECT_TRUE(rt::isEntryPoint("BEEPARBEALL"));
}

}  // namespace
}  // namespace vab::testing
