// Settlement-price correction: the supply lines by the answer, closed periods left alone and
// counted, and a movement's stock posting moved to the new price.
#include "sales/helpers/price_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "stock/posting/stock_update.h"

namespace vab::sales::price_correction_test {

using rt::Value;
using Posting = rt::Seam<bool(stock::StockMove&, const stock::PostingContext&)>::Scope;

class PriceCorrection : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    supply = makeTable("BSZTET", "bsztet", {{"BSZAM", 'C', 8, 0}, {"BX", 'C', 1, 0}, {"BCIKKSZAM", 'C', 6, 0},
                                             {"BEMENNY", 'N', 8, 2}, {"BY", 'C', 1, 0}, {"BEELSZAR", 'N', 10, 2}},
                       {"BSZAM", "BCIKKSZAM"},
                       {{Value("B1"), Value(), Value("A"), Value(10), Value(), Value(100)},
                        {Value("B1"), Value(), Value("A"), Value(-2), Value(), Value(0)},
                        {Value("B2"), Value(), Value("A"), Value(5), Value(), Value(0)},
                        {Value("B2"), Value(), Value("A"), Value(-1), Value(), Value(0)},
                        {Value("B3"), Value(), Value("C"), Value(-1), Value(), Value(0)}});
    moves = makeTable("FORG", "forg", {{"FSZAM", 'N', 6, 0}, {"FMOZGAS", 'N', 2, 0}, {"FKIRAKTAR", 'N', 3, 0},
                                        {"FBERAKTAR", 'N', 3, 0}, {"FDATUM", 'D', 8, 0}, {"FCIKK", 'C', 6, 0},
                                        {"FMENNY", 'N', 10, 2}, {"FAR", 'N', 12, 2}},
                      {"FSZAM", "FCIKK"},
                      {{Value(1), Value(1), Value(1), Value(2), date(2019, 3, 1), Value("A"), Value(4), Value(90)},
                       {Value(2), Value(1), Value(1), Value(0), date(2019, 5, 1), Value("A"), Value(3), Value(90)}});
    makeTable("NAPLO", "naplo", {{"KEZD", 'D', 8, 0}, {"VEG", 'D', 8, 0}}, {}, {{Value(), date(2019, 3, 31)}});
  }
  std::vector<double> column(const Value& desc, int field) {
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    std::vector<double> out;
    for (w.goTop(); !w.eof(); w.skip(1)) out.push_back(w.fieldGet(field).numberOr(-1));
    return out;
  }

  Value supply, moves;
  std::string answer = "N";
  std::vector<std::string> said;
};

TEST_F(PriceCorrection, SupplyLinesByTheAnswer) {
  ELSZARJAV1(Value("A"), Value(120), Value(true));
  EXPECT_EQ(column(supply, 6), (std::vector<double>{100, 120, 0, 0, 0}));
  answer = "I";
  rt::callFunction("ELSZARJAV1", {Value("A"), Value(130), Value(true)});
  EXPECT_EQ(column(supply, 6), (std::vector<double>{130, 130, 130, 130, 0}));
  EXPECT_EQ(column(moves, 8), (std::vector<double>{90, 90}));  // supplies only
}

TEST_F(PriceCorrection, MovementsMoveTheirStockValueOutsideClosedPeriods) {
  std::vector<std::string> postings;
  const Posting posting(stock::stockPosting(), [&](stock::StockMove& m, const stock::PostingContext&) {
    postings.push_back(std::to_string(m.warehouse.asInt()) + (m.in ? "+" : "-") + (m.ordinary ? "u" : "m") + " " +
                       std::to_string(static_cast<int>(m.quantity)) + "x" + std::to_string(static_cast<int>(m.price)));
    return true;
  });
  ELSZARJAV1(Value("A"), Value(110));
  EXPECT_EQ(column(moves, 8), (std::vector<double>{90, 110}));
  EXPECT_EQ(postings, (std::vector<std::string>{"1+m 3x90", "1-u 3x110"}));
  EXPECT_NE(std::find(said.begin(), said.end(), "1 tétel lezárt időszakba esik, nem módosult."), said.end());
}

TEST_F(PriceCorrection, WithoutStockPostingMovementsStay) {
  rt::unregisterFunction("KESZALL");  // an edition without stock posting
  ELSZARJAV1(Value("A"), Value(110));
  EXPECT_EQ(column(moves, 8), (std::vector<double>{90, 90}));
  bool told = false;
  for (const auto& s : said) told = told || s.find("nem érhető el") != std::string::npos;
  EXPECT_TRUE(told);
}

// A movement whose new posting fails (its stock record held at another station) is re-posted
// not at all: every posting made for it is taken back, it keeps its price, and the clerk is told
// which movement it is. A failure at any of the four postings of a transfer leaves the stock
// value where it was.
TEST_F(PriceCorrection, AMovementThatCannotBePostedAgainKeepsItsPriceAndStockValue) {
  ASSERT_TRUE(DBSELECT(moves, Value(false), Value(1)));
  ASSERT_TRUE(DB_IO(moves, DBIO_APPEND));
  table::WorkArea& m = *table::workAreas().currentArea();
  for (const auto& [f, v] : std::vector<std::pair<int, Value>>{{1, Value(3)}, {2, Value(1)}, {3, Value(1)}, {4, Value(2)},
                                                                {5, date(2019, 6, 1)}, {6, Value("A")}, {7, Value(5)}, {8, Value(90)}})
    m.fieldPut(f, v);
  DB_IO(moves, DBIO_COMMIT);
  DB_IO(moves, DBIO_UNLOCK);
  table::workAreas().closeAll();
  for (int failing = 1; failing <= 6; ++failing) {
    int calls = 0;
    std::map<int, double> value;  // stock value moved per warehouse by the postings that went through
    const Posting posting(stock::stockPosting(), [&](stock::StockMove& m, const stock::PostingContext&) {
      // Movement 2 posts twice, movement 3 four times; call `failing` is refused.
      if (++calls == failing) return false;
      const double signedQty = (m.in ? 1 : -1) * m.quantity;
      value[static_cast<int>(m.warehouse.numberOr(0))] += signedQty * m.price;
      return true;
    });
    said.clear();
    ELSZARJAV1(Value("A"), Value(110));
    const std::vector<double> prices = column(moves, 8);
    table::workAreas().closeAll();
    const bool secondFails = failing <= 2, thirdFails = failing >= 3 && failing <= 6;
    EXPECT_EQ(prices, (std::vector<double>{90, secondFails ? 90.0 : 110.0, thirdFails ? 90.0 : 110.0})) << failing;
    // Each movement moves the value by its quantity times the price step, or not at all.
    const double moved = (secondFails ? 0 : 3 * 20) + (thirdFails ? 0 : 5 * 20);
    EXPECT_DOUBLE_EQ(value[1], -moved) << failing;
    EXPECT_DOUBLE_EQ(value[2], thirdFails ? 0 : 5 * 20) << failing;
    const std::string named = std::string("A mozgás készletkönyvelése nem sikerült, ára és készletértéke változatlan:|") + (secondFails ? "2" : "3");
    EXPECT_NE(std::find(said.begin(), said.end(), named), said.end()) << failing;
    // Put the prices back for the next case.
    ASSERT_TRUE(DBSELECT(moves, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip(1)) {
      DB_IO(moves, DBIO_RLOCK);
      w.fieldPut(8, Value(90));
    }
    DB_IO(moves, DBIO_COMMIT);
    DB_IO(moves, DBIO_UNLOCK);
    table::workAreas().closeAll();
  }
}

}  // namespace vab::sales::price_correction_test
