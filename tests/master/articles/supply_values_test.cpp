// The stock and last-supply values of an article row over a data directory with supply lines and
// headers: the later of two lines counts, a code that is a prefix of another takes only its own
// lines, a missing header is rate 0, the stock test by the stock-handling mark, and the caller's
// table, order and record stay.
#include "master/articles/supply_values.h"

#include <map>

#include "master/articles/turnover_fixture.h"

namespace vab::testing {

class SupplyValues : public TurnoverTest {
 protected:
  void SetUp() override {
    TurnoverTest::SetUp();
    rt::registerFunction("AKTKESZC", [this](rt::Args a) {
      return Value::number(stock[std::string(rt::rtrim(a[2].stringOr("")))]);
    }, 0, 3);
    seed("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AUBESZAR", Value(1.5, 2)}},
                   {{"ASZAM", Value("A-10")}, {"ANEV", Value("Alma nagy")}},
                   {{"ASZAM", Value("B-1")}, {"ANEV", Value("Bab")}, {"AUBESZAR", Value(2.0, 2)}},
                   {{"ASZAM", Value("C-1")}, {"ANEV", Value("Cékla")}},
                   {{"ASZAM", Value("N-1")}, {"ANEV", Value("Nincs szállítva")}}});
    seed("bszfej", {{{"BSZLSZAM", Value(1)}, {"BDEVSZORZ", Value(1.0, 5)}},
                    {{"BSZLSZAM", Value(2)}, {"BDEVSZORZ", Value(1.00032, 5)}},
                    {{"BSZLSZAM", Value(3)}, {"BDEVSZORZ", Value(2.5, 5)}},
                    {{"BSZLSZAM", Value(4)}, {"BDEVSZORZ", Value(0.0, 5)}}});
    // Document 9 has no header.
    seed("bsztet", {{{"BSZLSZM", Value(1)}, {"BCIKKSZAM", Value("A-1")}, {"BEMENNY", Value(2.0, 2)}, {"BEEGYSAR", Value(5.0, 2)}},
                    {{"BSZLSZM", Value(3)}, {"BCIKKSZAM", Value("A-10")}, {"BEMENNY", Value(7.0, 2)}, {"BEEGYSAR", Value(1.0, 2)}},
                    {{"BSZLSZM", Value(2)}, {"BCIKKSZAM", Value("A-1")}, {"BEMENNY", Value(3.0, 2)}, {"BEEGYSAR", Value(10.33, 2)}},
                    {{"BSZLSZM", Value(4)}, {"BCIKKSZAM", Value("B-1")}, {"BEMENNY", Value(1.0, 2)}, {"BEEGYSAR", Value(8.0, 2)}},
                    {{"BSZLSZM", Value(9)}, {"BCIKKSZAM", Value("C-1")}, {"BEMENNY", Value(4.0, 2)}, {"BEEGYSAR", Value(3.0, 2)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  }

  // Stands the article table on `code` (order 1) and answers field `n`... of the row by name.
  Value of(const char* function, const char* code) {
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_TRUE(wa->seek(Value(code), false)) << code;
    return rt::callFunction(function);
  }

  void seedPrice(const char* code, double price) {
    table::WorkArea* art = table::workAreas().currentArea();
    ASSERT_TRUE(art->seek(Value(code), false));
    ASSERT_TRUE(art->rlock());
    art->fieldPut(9, Value(price, 2));
    art->commit();
    art->unlockAll();
  }

  std::map<std::string, double> stock;
};

TEST_F(SupplyValues, TheLastSupplyLineOfTheArticleCounts) {
  struct Case {
    const char* code;
    double rate, quantity, value;
  } cases[] = {
      // The later line, not A-10's: 3 x 10.33 x 1.00032 = 30.9999168 -> 31.00 (the unit price
      // field has two decimals, so the rounding shows through the rate).
      {"A-1", 1.00032, 3, 31.00},
      {"A-10", 2.5, 7, 17.5},  // the rate of the line's document
      {"C-1", 0, 4, 0},        // the header is missing: rate 0
      {"N-1", 0, 0, 0},        // never supplied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_DOUBLE_EQ(of("BSZUTDEV", c.code).numberOr(-1), c.rate);
    EXPECT_DOUBLE_EQ(of("BSZUTME", c.code).numberOr(-1), c.quantity);
    EXPECT_DOUBLE_EQ(of("BSZUTERT", c.code).numberOr(-1), c.value);
  }
}

TEST_F(SupplyValues, TheCallersTableOrderAndRecordStay) {
  table::WorkArea* art = table::workAreas().currentArea();
  art->setOrder(2);
  art->goTo(3);
  const uint32_t rec = art->recNo();
  const int area = table::workAreas().current();
  for (const char* f : {"BSZUTDEV", "BSZUTME", "BSZUTERT", "BSZKESZLERT", "KESZLVAN"}) {
    rt::callFunction(f);
    EXPECT_EQ(table::workAreas().current(), area) << f;
    EXPECT_EQ(art->order(), 2) << f;
    EXPECT_EQ(art->recNo(), rec) << f;
  }
}

TEST_F(SupplyValues, StockValueAtTheLastRate) {
  stock = {{"A-1", 4}, {"A-10", 4}, {"B-1", 100}};
  // Rate 2.5 x stock 4 x last purchase price 1.5 (field 9), not rounded.
  EXPECT_DOUBLE_EQ(of("BSZKESZLERT", "A-10").numberOr(-1), 0);
  seedPrice("A-10", 1.5);
  EXPECT_DOUBLE_EQ(of("BSZKESZLERT", "A-10").numberOr(-1), 15);
  EXPECT_NEAR(of("BSZKESZLERT", "A-1").numberOr(-1), 1.00032 * 4 * 1.5, 1e-9);
  // The last supply's rate is 0: 0, whatever the stock.
  EXPECT_DOUBLE_EQ(of("BSZKESZLERT", "B-1").numberOr(-1), 0);
  EXPECT_DOUBLE_EQ(of("BSZKESZLERT", "N-1").numberOr(-1), 0);
}

TEST_F(SupplyValues, StockYesOrNoByTheStockHandlingMark) {
  struct Case {
    const char* mark;
    double qty;
    const char* want;
  } cases[] = {{"1", 5, "2"}, {"0", -2, "1"}, {"0", 0, "2"}, {" ", 5, "1"}, {"9", 5, "2"}};
  table::WorkArea* art = table::workAreas().currentArea();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mark) + "/" + std::to_string(c.qty));
    stock["A-1"] = c.qty;
    ASSERT_TRUE(art->seek(Value("A-1"), false));
    ASSERT_TRUE(art->rlock());
    art->fieldPut("AKESZLKEZ", Value(c.mark));
    art->commit();
    art->unlockAll();
    EXPECT_EQ(rt::callFunction("KESZLVAN").stringOr(""), c.want);
  }
}

}  // namespace vab::testing
