// The lot ledger: lots from their sources (posted, posted again, reversed, returned to the
// supplier), lot numbers per warehouse, and the free quantity of an article's lots.
#include "stock/lots/ledger/lot_fixture.h"

namespace vab::testing {
namespace {

class LedgerTest : public LotTest {};

TEST_F(LedgerTest, APostedSourceMakesOneLotThatAPostAgainOverwrites) {
  EXPECT_EQ(receive(1, 1, 10, 2, "A-100", 4711, Value(300)), 0);
  std::vector<Lot> l = lots();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_GT(l[0].number, 0);
  EXPECT_EQ(l[0].received, 10);
  EXPECT_EQ(l[0].price, 600);  // the rate multiplies the price
  EXPECT_EQ(l[0].source, 4711);
  EXPECT_EQ(l[0].design, "19980101");  // no date: 1 January 1998
  const double number = l[0].number;

  // Used meanwhile, then posted again: the number and the used quantity stay.
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  ASSERT_TRUE(w->rlock());
  w->fieldPut(5, Value(6));
  w->commit();
  w->unlockAll();
  struct Again {
    double quantity, price, unrecorded, received;
  };
  for (const Again& a : {Again{8, 3, 0, 8}, Again{4, 3, 2, 6}}) {
    SCOPED_TRACE(a.quantity);
    EXPECT_EQ(receive(1, 1, a.quantity, a.price, "A-100", 4711), a.unrecorded);
    l = lots();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].number, number);
    EXPECT_EQ(l[0].used, 6);
    EXPECT_EQ(l[0].received, a.received);  // never below what is used
    EXPECT_EQ(l[0].price, a.price);
  }
}

// A receipt posted from the row of a movement table that keeps no sale price: its field 12 is
// the entry date, which the lot never takes for a price.
TEST_F(LedgerTest, AMovementRowWithoutASalePriceMakesItsLot) {
  const rt::Date day = rt::Date::fromYmd(2025, 3, 14);
  appendRecord("forg", FieldValues{{"FSZAM", Value(7)},        {"FMOZGAS", Value(3)},          {"FBERAKTAR", Value(1)},
                                   {"FDATUM", Value(day)},     {"FCIKK", Value("A-100")},      {"FMENNY", Value::number(10, 2)},
                                   {"FAR", Value::number(600, 2)}, {"FROGZDAT", Value(day)}});
  ASSERT_EQ(table::workAreas().currentArea()->fieldDef(12).type, 'D');
  EXPECT_EQ(rt::callFunction("BSZHFELDE", {Value(1), Value(1), Value::number(10), Value(), Value(), Value::number(600), Value("A-100"),
                                           Value::number(7)})
                .numberOr(-1),
            0);
  const std::vector<Lot> l = lots();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].received, 10);
  EXPECT_EQ(l[0].price, 600);
  EXPECT_EQ(l[0].design, "20250314");
}

TEST_F(LedgerTest, OneSourceInTwoWarehousesAndAReversalOfOne) {
  receive(1, 1, 5, 10, "A-100", 900);
  receive(2, 1, 7, 10, "A-100", 900);
  ASSERT_EQ(lots().size(), 2u);
  EXPECT_NE(lots()[0].number, lots()[1].number);
  // Reversed in warehouse 2: only that warehouse's unused lot goes.
  EXPECT_EQ(receive(2, -1, 7, 10, "A-100", 900), 0);
  ASSERT_EQ(lots().size(), 1u);
  EXPECT_EQ(lots()[0].warehouse, 1);
  // A used lot stays when its source is reversed.
  addLot(50, 1, "B-200", 5, 2, 10, "20240101", 901, 0);
  receive(1, -1, 5, 10, "B-200", 901);
  EXPECT_EQ(lots().size(), 2u);
}

TEST_F(LedgerTest, ASupplierReturnLowersTheOpenLotsOldestFirstAndSaysWhatIsLeft) {
  addLot(1, 1, "A-100", 4, 0, 10, "20240101", 1);
  addLot(2, 1, "A-100", 5, 2, 10, "20240201", 2);
  addLot(3, 1, "A-100", 9, 9, 10, "20230101", 3);  // exhausted: nothing to return from
  EXPECT_EQ(receive(1, 1, -10, 10, "A-100", 99), 3);
  std::vector<double> received;
  for (const Lot& l : lots()) received.push_back(l.received);
  EXPECT_EQ(received, (std::vector<double>{0, 2, 9}));
}

TEST_F(LedgerTest, ASupplierReturnInThousandthsIsRecordedWhole) {
  addLot(1, 1, "A-100", 0.3, 0.1, 10, "20240101", 1);
  addLot(2, 1, "A-100", 1, 0, 10, "20240201", 2);
  EXPECT_EQ(receive(1, 1, -0.2, 10, "A-100", 99), 0);
  std::vector<double> received;
  for (const Lot& l : lots()) received.push_back(l.received);
  EXPECT_EQ(received, (std::vector<double>{0.1, 1}));
  // 0.201 from what now has 0 and 1 free: the second lot gives it all.
  EXPECT_EQ(receive(1, 1, -0.201, 10, "A-100", 99), 0);
  EXPECT_EQ(lots()[1].received, 0.799);
  // The free quantity in thousandths, reserved to the last thousandth.
  std::vector<Value> args{Value(1), Value("A-100"), Value::number(0.7), Value(), Value(true)};
  EXPECT_EQ(rt::callFunction("SZABADARU", rt::Args(std::span<Value>(args))).numberOr(-1), 0.7);
  EXPECT_EQ(args[2].numberOr(-1), 0);
}

TEST_F(LedgerTest, OpeningStockAccumulatesInOneLotPerWarehouseAndArticle) {
  receive(1, 1, 3, 10, "A-100", 11111111);
  receive(1, 1, 4, 10, "A-100", 11111111);
  receive(2, 1, 1, 10, "A-100", 11111111);
  // A movement whose number begins with 111 is not the opening lot.
  receive(1, 1, 2, 10, "A-100", 11100000);
  std::vector<std::pair<int, double>> got;
  for (const Lot& l : lots()) got.emplace_back(l.warehouse, l.received);
  EXPECT_EQ(got, (std::vector<std::pair<int, double>>{{1, 7}, {2, 1}, {1, 2}}));
}

TEST_F(LedgerTest, LotNumbersPerWarehouseInTheNumberingVariant) {
  struct NumberCase {
    const char* firm;
    int warehouse;
    double number;
  };
  for (const NumberCase& c : {NumberCase{"RKL Kft.", 2, 20000001}, NumberCase{"RKL Kft.", 7, 1},
                              NumberCase{"Demo Kft.", 2, 1}}) {
    SCOPED_TRACE(std::string(c.firm) + " " + std::to_string(c.warehouse));
    Fresh();
    rt::publics::set("FelhNev", Value(c.firm));
    rt::publics::set("nTphKod", Value(1));
    const double n = rt::callFunction("BESZALLAZ", {Value(c.warehouse)}).numberOr(0);
    EXPECT_EQ(n, c.number);
    EXPECT_NE(rt::callFunction("BESZALLAZ", {Value(c.warehouse)}).numberOr(0), n);
  }
}

TEST_F(LedgerTest, FreeQuantityAndReservation) {
  auto free = [](bool reserve, double need, std::vector<double>& listed) {
    std::vector<Value> args{Value(1), Value("A-100"), Value::number(need), Value(), Value(reserve)};
    const double r = rt::callFunction("SZABADARU", rt::Args(std::span<Value>(args))).numberOr(-1);
    listed.clear();
    for (const Value& e : args[3].asArray()->items) listed.push_back(e.asArray()->items[2].numberOr(-1));
    return r;
  };
  std::vector<double> listed;
  EXPECT_EQ(free(false, 0, listed), 0);
  EXPECT_TRUE(listed.empty());
  addLot(1, 1, "A-100", 3, 0, 10, "20240101");
  addLot(2, 1, "A-100", 6, 2, 10, "20240201");
  addLot(3, 1, "A-100", 2, 2, 10, "20240301");
  EXPECT_EQ(free(false, 0, listed), 7);
  EXPECT_EQ(listed, (std::vector<double>{3, 4}));
  EXPECT_EQ(free(true, 5, listed), 5);
  EXPECT_EQ(listed, (std::vector<double>{3, 2}));
  EXPECT_EQ(lots()[0].used, 0);  // reserving writes nothing
}

}  // namespace
}  // namespace vab::testing
