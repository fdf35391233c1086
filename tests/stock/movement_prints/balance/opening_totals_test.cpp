// The opening stock and the movement totals computed from the documents: the warehouse's side of
// a transfer, the lines the stock rebuild leaves out, a return at its lot value, and the fold
// followed by the rebuild, which must agree with the opening stock computed afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "balance_fixture.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "stock/maintenance/stock_fold.h"
#include "stock/posting/stock_query.h"
#include "util/hungarian.h"

namespace vab::testing {
namespace {

class OpeningTotals : public BalanceTest {
 protected:
  // The row of a balance: key, opening, supplies, increase, decrease (or kinds), sales,
  // delivery notes, [returns,] closing.
  static std::vector<double> totals(const char* article, int warehouse, bool perKind, bool value, int columns = 8) {
    openSources();
    Value row = Value::array(std::vector<Value>(static_cast<size_t>(columns), Value::number(7)));
    row.asArray()->items[0] = Value(article);
    stock::MFORG(Value(article), Value(warehouse), day(3, 1), day(3, 10), row, perKind, value);
    std::vector<double> r;
    for (size_t i = 2; i < row.asArray()->size(); ++i) r.push_back(row.asArray()->items[i].numberOr(-99));
    return r;
  }
};

TEST_F(OpeningTotals, ATransferCountsFromEachWarehousesSide) {
  seed("raktar", {opened(1, "A-100", 0, 0), opened(2, "A-100", 0, 0)});
  seed("forg", {move(1, 1, 1, 2, "A-100", 5, 100, day(3, 1))});
  const struct {
    int warehouse;
    rt::Date at;
    double quantity, value;
  } openings[] = {{1, day(3, 2), -5, -500}, {2, day(3, 2), 5, 500}, {1, day(3, 1), 0, 0}, {2, day(3, 1), 0, 0}, {3, day(3, 2), 0, 0}};
  for (const auto& c : openings) {
    const Opening o = opening("A-100", c.warehouse, c.at);
    EXPECT_EQ(o.quantity, c.quantity) << c.warehouse << " " << c.at.dtos();
    EXPECT_EQ(o.value, c.value) << c.warehouse << " " << c.at.dtos();
  }
  // Supplies, increase, decrease, sales, delivery notes; the closing column is the caller's.
  EXPECT_EQ(totals("A-100", 1, false, false), (std::vector<double>{0, 0, -5, 0, 0, 0}));
  EXPECT_EQ(totals("A-100", 2, false, false), (std::vector<double>{0, 5, 0, 0, 0, 0}));
  EXPECT_EQ(totals("A-100", 1, false, true), (std::vector<double>{0, 0, -500, 0, 0, 0}));
  // Per kind (kinds 1 and 2 laid out): kind 1 holds both sides' signed amounts.
  EXPECT_EQ(totals("A-100", 1, true, false), (std::vector<double>{0, -5, 0, 0, 0, 0}));
  EXPECT_EQ(totals("A-100", 2, true, true), (std::vector<double>{0, 500, 0, 0, 0, 0}));
  // No stock record in warehouse 3: every movement column 0.
  EXPECT_EQ(totals("A-100", 3, false, false), (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

// The lines the rebuild leaves out stay out of both: before the record's opening date, a
// sales line of negative price or of kind "2", a line without header, a delivery note from state
// 8 on; a supply of negative price moves the value only.
TEST_F(OpeningTotals, CountsTheLinesTheRebuildCounts) {
  seed("raktar", {opened(1, "A-100", 10, 100, day(3, 1))});
  seed("bszfej", {supplyHead(1, 1, day(2, 20)), supplyHead(2, 1, day(3, 2)), supplyHead(3, 1, day(3, 2))});
  seed("bsztet", {supply(1, 1, "A-100", 100, 8, 10), supply(2, 1, "A-100", 5, 8, 10), supply(3, 1, "A-100", 1, -1, 30)});
  seed("szlafej", {head("SZ1", day(3, 3), 1)});
  seed("szlatet", {line("SZ1", 1, "A-100", 3, 150), line("SZ1", 2, "A-100", 100, -5), line("SZ1", 3, "A-100", 100, 150, 10, 1, "2"),
                   line("SZX", 1, "A-100", 100, 150, 10, 0)});
  seed("szallfej", {head("L7", day(3, 4), 1, 7), head("L8", day(3, 4), 1, 8), head("L9", day(3, 4), 1, 9)});
  seed("szalltet", {line("L7", 1, "A-100", 1, 150), line("L8", 1, "A-100", 50, 150), line("L9", 1, "A-100", 50, 150)});
  seed("forg", {move(1, 1, 1, 0, "A-100", 40, 10, day(2, 27))});
  const Opening o = opening("A-100", 1, day(3, 10));
  EXPECT_EQ(o.quantity, 10 + 5 - 3 - 1);
  EXPECT_EQ(o.value, 100 + 50 + 30 - 30 - 10);
  EXPECT_EQ(totals("A-100", 1, false, false), (std::vector<double>{5, 0, 0, 3, 1, 0}));
  // The same lines with the rebuild: the stock it makes is the opening stock computed above.
  table::workAreas().closeAll();
  answers = {"N", "N"};
  rt::callFunction("KESZLREG", {Value(true)});
  table::workAreas().closeAll();
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value("A-100"), true), 11);
}

// Lot tracking switched on: the lot and lot-link tables are described.
class LotOpening : public OpeningTotals {
 protected:
  void extraTables() override {
    OpeningTotals::extraTables();
    std::ofstream(data_ / "EGZAKTAR.TXT") << "";
  }
};

// A return of 2 covered by a lot bought at 150: its value is the lot's, and where returns have a
// column of their own it shows there, negative.
TEST_F(LotOpening, AReturnCountsAtItsLotValue) {
  seed("raktar", {opened(1, "A-100", 0, 0)});
  seed("szlafej", {head("SZ1", day(3, 3), 1)});
  seed("szlatet", {line("SZ1", 1, "A-100", -2, 150, 10)});
  seed("beszall", {{{"BSZSORSZ", Value(7)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A-100")}, {"BSZBESZAR", Value::number(150)}}});
  seed("kgykszl", {{{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(7)}, {"KMENNY", Value::number(2)}, {"KSZALL", Value(" ")}},
                   {{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(8)}, {"KMENNY", Value::number(5)}, {"KSZALL", Value(" ")}},
                   {{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(7)}, {"KMENNY", Value::number(9)}, {"KSZALL", Value("I")}}});
  // Lot 8 is missing (0); the delivery-note link is another line's.
  EXPECT_EQ(stock::ERTEKSZAM(Value("SZ1"), Value(1), " "), 300);
  const Opening settled = opening("A-100", 1, day(3, 10));
  EXPECT_EQ(settled.quantity, 2);
  EXPECT_EQ(settled.value, 20);
  const Opening lots = opening("A-100", 1, day(3, 10), true);
  EXPECT_EQ(lots.value, 300);
  rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); });
  EXPECT_EQ(totals("A-100", 1, false, false, 9), (std::vector<double>{0, 0, 0, 0, 0, -2, 0}));
  EXPECT_EQ(totals("A-100", 1, false, true, 9), (std::vector<double>{0, 0, 0, 0, 0, -300, 0}));
}

// The fold puts the stock at the day after its date into the opening figures; the opening stock
// computed afterwards, from the new opening date on, is the stock the rebuild gives.
TEST_F(OpeningTotals, FoldThenOpeningStockIsTheRebuiltStock) {
  seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(10)}}});
  seed("raktar", {opened(1, "A-100", 10, 100), opened(2, "A-100", 0, 0)});
  seed("bszfej", {supplyHead(1, 1, day(3, 1)), supplyHead(2, 1, day(3, 6))});
  seed("bsztet", {supply(1, 1, "A-100", 20, 8, 10), supply(2, 1, "A-100", 7, 8, 10)});
  seed("szlafej", {head("SZ1", day(3, 2), 1), head("SZ2", day(3, 7), 1)});
  seed("szlatet", {line("SZ1", 1, "A-100", 3, 150), line("SZ2", 1, "A-100", 2, 150)});
  seed("szallfej", {head("L1", day(3, 3), 1, 1), head("L2", day(3, 3), 1, 8)});
  seed("szalltet", {line("L1", 1, "A-100", 1, 150), line("L2", 1, "A-100", 9, 150)});
  seed("forg", {move(1, 1, 1, 2, "A-100", 4, 10, day(3, 4)), move(2, 1, 1, 2, "A-100", 1, 10, day(3, 8))});
  table::workAreas().closeAll();
  ASSERT_TRUE(stock::KESZLHALM(day(3, 4)));
  table::workAreas().closeAll();
  // Folded: 10 + 20 - 3 - 1 - 4 in 1, 4 in 2, from 5 March on.
  EXPECT_EQ(opening("A-100", 1, day(3, 5)).quantity, 22);
  EXPECT_EQ(opening("A-100", 2, day(3, 5)).quantity, 4);
  const double later1 = opening("A-100", 1, day(12, 31)).quantity, later2 = opening("A-100", 2, day(12, 31)).quantity;
  EXPECT_EQ(later1, 22 + 7 - 2 - 1);
  EXPECT_EQ(later2, 5);
  table::workAreas().closeAll();
  answers = {"N", "N"};
  rt::callFunction("KESZLREG", {Value(true)});
  table::workAreas().closeAll();
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value("A-100"), true), later1);
  EXPECT_EQ(stock::AKTKESZC(Value(2), Value("A-100"), true), later2);
}

TEST_F(OpeningTotals, ArticleNameAndGroupLeaveTheArticleRecord) {
  seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("csavar")}, {"ACSOP", Value("VAS")}},
                 {{"ASZAM", Value("A-1000")}, {"ANEV", Value("anya")}, {"ACSOP", Value("KIS")}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goTo(1);
  const int area = wa->number();
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  EXPECT_EQ(rt::rtrim(stock::AMNEV(Value("A-1000"))), rt::rtrim(HUPPER("anya")));
  EXPECT_NE(rt::rtrim(stock::AMNEV(Value("A-100"))), rt::rtrim(HUPPER("anya")));
  EXPECT_EQ(std::string(rt::rtrim(stock::AMCSOP(Value("A-100")).stringOr(""))), "VAS");
  EXPECT_EQ(std::string(rt::rtrim(stock::AMCSOP(Value("X")).stringOr("?"))), "");
  EXPECT_EQ(table::workAreas().area(area)->recNo(), 1u);
  EXPECT_NE(table::workAreas().current(), area);
}

}  // namespace
}  // namespace vab::testing
