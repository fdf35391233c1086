// The allocation of sales to lots: sales oldest first, returns newest first onto a placeholder
// for what no sale covers, chosen lots, and the give-back of an item's own links.
#include "stock/lots/ledger/lot_fixture.h"

namespace vab::testing {
namespace {

struct OpenLot {
  double received, used, price;
  const char* design;
};

struct SaleCase {
  const char* name;
  std::vector<OpenLot> lots;
  double quantity;
  std::vector<double> linked;  // the links written, in order
  std::vector<double> usedAfter;
  double uncovered, value;
};

class AllocationTest : public LotTest {};

TEST_F(AllocationTest, SalesTakeTheOpenLotsOldestFirst) {
  const std::vector<SaleCase> cases{
      {"two lots", {{4, 0, 100, "20240101"}, {8, 0, 120, "20240201"}}, 10, {4, 6}, {4, 6}, 0, 4 * 100 + 6 * 120},
      {"short", {{3, 0, 100, "20240101"}, {2, 0, 120, "20240201"}}, 10, {3, 2}, {3, 2}, 5, 300 + 240 + 5 * 120},
      {"no lots", {}, 10, {}, {}, 10, 0},
      // An exhausted lot gets no link of 0; the newer date goes last whatever the record order.
      {"exhausted and out of order", {{5, 5, 90, "20230101"}, {6, 0, 120, "20240301"}, {3, 1, 100, "20240101"}}, 4, {2, 2},
       {5, 2, 3}, 0, 2 * 100 + 2 * 120},
  };
  for (const SaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    double n = 0;
    for (const OpenLot& l : c.lots) addLot(++n, 1, "A-100", l.received, l.used, l.price, l.design);
    addLot(++n, 2, "A-100", 50, 0, 1, "20200101");  // another warehouse's lot is never drawn on
    const Allocated a = allocate(1, 1, "A-100", c.quantity, Value(1234));
    EXPECT_EQ(linkQuantities(), c.linked);
    std::vector<double> used;
    for (const Lot& l : lots())
      if (l.warehouse == 1) used.push_back(l.used);
    EXPECT_EQ(used, c.usedAfter);
    EXPECT_DOUBLE_EQ(a.uncovered, c.uncovered);
    EXPECT_DOUBLE_EQ(a.value, c.value);
    EXPECT_EQ(lots().back().used, 0);
  }
}

TEST_F(AllocationTest, AMovementLinkHoldsItsNumberAsEightCharacters) {
  addLot(7, 1, "A-100", 5, 0, 10, "20240101");
  allocate(1, 1, "A-100", 2, Value(1234));
  ASSERT_EQ(links().size(), 1u);
  EXPECT_EQ(links()[0].document, "    1234  ");  // ten-character document field
  EXPECT_EQ(links()[0].item, 0);
  EXPECT_EQ(links()[0].lot, 7);
  EXPECT_EQ(links()[0].kind, "");
}

TEST_F(AllocationTest, ReturnsGiveBackNewestFirstAndOpenAPlaceholderForTheRest) {
  struct ReturnCase {
    const char* name;
    std::vector<OpenLot> lots;
    double quantity;
    std::vector<double> linked;
    std::vector<double> usedAfter;  // the lots given, then any placeholder
    double value;
  };
  const std::vector<ReturnCase> cases{
      {"two used lots", {{10, 4, 100, "20240101"}, {5, 3, 120, "20240201"}}, 5, {-3, -2}, {2, 0}, 3 * 120 + 2 * 100},
      // The newer lot is exhausted: it opens as it is given back, and the older is not met twice.
      {"exhausted newest", {{10, 4, 100, "20240101"}, {3, 3, 120, "20240201"}}, 8, {-4, -3, -1}, {0, 0, 0}, 4 * 100 + 3 * 120},
      {"none used", {{10, 0, 100, "20240101"}}, 5, {-5}, {0, 0}, 0},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    double n = 0;
    for (const OpenLot& l : c.lots) addLot(++n, 1, "A-100", l.received, l.used, l.price, l.design);
    const Allocated a = allocate(1, 1, "A-100", -c.quantity, Value(77));
    EXPECT_EQ(linkQuantities(), c.linked);
    std::vector<double> used;
    for (const Lot& l : lots()) used.push_back(l.used);
    EXPECT_EQ(used, c.usedAfter);
    EXPECT_DOUBLE_EQ(a.value, c.value);
    EXPECT_DOUBLE_EQ(a.uncovered, 0);
  }
  // The placeholder of "none used": source 22222222, the whole return received, its own number.
  TearDown();
  SetUp();
  addLot(1, 1, "A-100", 10, 0, 100, "20240101");
  allocate(1, 1, "A-100", -5, Value(77));
  const std::vector<Lot> after = lots();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].source, 22222222);
  EXPECT_EQ(after[1].received, 5);
  EXPECT_GT(after[1].number, 0);
  EXPECT_EQ(links()[0].lot, after[1].number);
}

TEST_F(AllocationTest, GiveBackTakesOnlyTheItemsOwnKindThroughItsWholeKey) {
  addLot(1, 1, "A-100", 10, 6, 100, "20240101");
  addLot(2, 1, "A-100", 10, 5, 120, "20240201");
  // One number and item held by a movement and a delivery note, their links interleaved.
  addLink("SZ1", 0, 1, 2);
  addLink("SZ1", 0, 1, 4, "I");
  addLink("SZ1", 0, 2, 3);
  addLink("SZ1", 0, 2, 2, "I");
  addLink("SZ1", 1, 1, 0.5);
  const Allocated a = allocate(1, -1, "A-100", 5, Value("SZ1"), Value());
  EXPECT_DOUBLE_EQ(a.value, 2 * 100 + 3 * 120);
  // Item data names a movement (item 0): its unmarked links go, the delivery note's stay.
  std::vector<std::string> left;
  for (const Link& l : links()) left.push_back(l.document.substr(0, 3) + "/" + std::to_string(l.item) + "/" + l.kind);
  EXPECT_EQ(left, (std::vector<std::string>{"SZ1/0/I", "SZ1/0/I", "SZ1/1/"}));
  EXPECT_EQ(lots()[0].used, 4);
  EXPECT_EQ(lots()[1].used, 2);
}

TEST_F(AllocationTest, AGivenBackReturnRaisesTheLotsAgain) {
  addLot(1, 1, "A-100", 10, 0, 100, "20240101");
  addLink("SZ9", 0, 1, -2);
  const Allocated a = allocate(1, 0, "A-100", -2, Value("SZ9"));
  EXPECT_TRUE(links().empty());
  EXPECT_EQ(lots()[0].used, 2);
  EXPECT_DOUBLE_EQ(a.value, -200);
}

TEST_F(AllocationTest, ChosenLotsTakeTheirQuantitiesAndAMissingOneCountsUncovered) {
  addLot(11, 1, "A-100", 5, 0, 100, "20240101");
  addLot(12, 1, "A-100", 5, 4, 120, "20240201");
  const Value chosen = Value::array({Value::array({Value(3), Value(""), Value(11)}), Value::array({Value(2), Value(""), Value(99)}),
                                     Value::array({Value(2), Value(""), Value(12)})});
  const Allocated a = allocate(1, 1, "A-100", 7, Value(5), chosen);
  EXPECT_EQ(linkQuantities(), (std::vector<double>{3, 1}));  // lot 12 had only 1 free
  EXPECT_DOUBLE_EQ(a.uncovered, 3);
  EXPECT_DOUBLE_EQ(a.value, 300 + 120);
  EXPECT_EQ(lots()[0].used, 3);
  EXPECT_EQ(lots()[1].used, 5);
}

// Quantities in thousandths are decided on their decimals: 0.3 received less 0.1 used leaves
// 0.2 free, all of it, with no hair left over for the next lot or as uncovered.
TEST_F(AllocationTest, QuantitiesInThousandthsAreTakenAndGivenBackWhole) {
  addLot(1, 1, "A-100", 0.3, 0.1, 100, "20240101");
  addLot(2, 1, "A-100", 5, 0, 120, "20240201");
  const Allocated sale = allocate(1, 1, "A-100", 0.2, Value(1));
  EXPECT_EQ(linkQuantities(), (std::vector<double>{0.2}));  // no link of 0 on the second lot
  EXPECT_EQ(sale.uncovered, 0);
  EXPECT_EQ(sale.value, 20);
  EXPECT_EQ(lots()[0].used, 0.3);
  EXPECT_EQ(lots()[1].used, 0);
  // The first lot is exhausted now: 0.301 more comes from the newer one.
  const Allocated more = allocate(1, 1, "A-100", 0.301, Value(2));
  EXPECT_EQ(linkQuantities(), (std::vector<double>{0.2, 0.301}));
  EXPECT_EQ(more.value, 36.12);
  // A return of 0.7 where 0.301 and 0.3 are used: 0.301 and 0.3 back, 0.099 onto a placeholder.
  const Allocated back = allocate(1, 1, "A-100", -0.7, Value(3));
  EXPECT_EQ(linkQuantities(), (std::vector<double>{0.2, 0.301, -0.301, -0.3, -0.099}));
  EXPECT_EQ(back.uncovered, 0);
  EXPECT_EQ(back.value, 66.12);
  ASSERT_EQ(lots().size(), 3u);
  EXPECT_EQ(lots()[2].received, 0.099);
}

TEST_F(AllocationTest, KovLandsAfterEveryKeyThatBeginsWithTheText) {
  EXPECT_EQ(rt::callFunction("KOV", {Value("  1A-100")}).stringOr(""), "  1A-101");
  EXPECT_EQ(rt::callFunction("KOV", {Value("AB ")}).stringOr(""), "AB!");
}

}  // namespace
}  // namespace vab::testing
