// The item row values and the running totals of the order item form: the row's figures, the
// stored totals plus the change typed into the current row, the clearing, view mode, a rate with
// a foreign or a domestic customer, a refill for another order, each task's own cache, and the
// recomputation of chosen layout entries.
#include "sales/orders/item_values.h"

#include "platform/gui/testdriver.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/task.h"
#include "sales/orders/values/values_fixture.h"

namespace vab::testing {
namespace {

std::string two(const Value& v) { return v.isNumeric() ? std::string(rt::alltrim(rt::str(v.asNumber(), 14, 2))) : "?"; }

class ItemValues : public OrderValuesTest {
 protected:
  void SetUp() override {
    OrderValuesTest::SetUp();
    header(1);
    item(1, 1, "A27", 1, 1000);
    header(4, 2, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.0, 5)}});
    item(4, 1, "A27", 1, 10);
    header(5, 1, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.0, 5)}});
    item(5, 1, "A27", 1, 10);
    sales::orders::TESZAM(Value(0));  // as at the start of a run
  }
  // The item form's values: order, item, article, quantity, price, discount.
  void row(int order, int n, const char* article, double qty, double price, double discount = 0) {
    aGet_ = Value::array({Value(order), Value(n), Value(article), Value(qty, 2), Value(price, 2), Value(discount, 1)});
    *rt::varRef("aGet") = aGet_;
  }
  // The six columns in the layout's order: net, running net, VAT, running VAT, gross, running gross.
  std::vector<std::string> columns(int nJel, int order, const Value& rate = {}) {
    std::vector<std::string> out;
    for (const char* k : {"N", "SN", "A", "SA", "B", "SB"})
      out.push_back(two(sales::orders::TESZAM(Value(nJel), Value(order), Value(k), rate)));
    return out;
  }
  using Six = std::vector<std::string>;
  Value aGet_;
};

TEST_F(ItemValues, RunningTotalsFollowTheTyping) {
  rt::PrivateScope scope;
  scope.declare("aGet");
  scope.declare("lBelfoldi", Value(true));
  onItems(1);
  for (int nJel : {1, 2}) {
    EXPECT_TRUE(sales::orders::TESZAM(Value(0)).logicalOr(false));
    // A new row becomes current empty: its starting values are 0, the totals the stored ones.
    row(1, 2, "A27", 0, 0);
    EXPECT_EQ(columns(nJel, 1), (Six{"0.00", "1000.00", "0.00", "270.00", "0.00", "1270.00"})) << nJel;
    // 2 x 100 less 10 % at "27": 180, 48.6 to 49, 229; the totals grow by exactly that.
    row(1, 2, "A27", 2, 100, 10);
    EXPECT_EQ(columns(nJel, 1), (Six{"180.00", "1180.00", "49.00", "319.00", "229.00", "1499.00"})) << nJel;
  }
  // The stored row, unchanged since it became current: the running totals are the stored ones.
  row(1, 1, "A27", 1, 1000);
  EXPECT_EQ(columns(2, 1), (Six{"1000.00", "1000.00", "270.00", "270.00", "1270.00", "1270.00"}));
  // View mode: the stored totals, whatever the row shows.
  EXPECT_TRUE(sales::orders::TESZAM(Value(0)).logicalOr(false));
  row(1, 1, "A27", 5, 100);
  EXPECT_EQ(columns(4, 1), (Six{"500.00", "1000.00", "135.00", "270.00", "635.00", "1270.00"}));
  EXPECT_EQ(two(sales::orders::TESZAM(Value(1), Value(1), Value("X"))), "0.00");
  EXPECT_EQ(two(sales::orders::TESZAM(Value(1), Value(1), Value("sn"))), "0.00");
}

// Clearing forgets the totals: the next running total sums the items again; without it a row
// that stays current keeps the totals it had.
TEST_F(ItemValues, ClearingSumsTheOrderAgain) {
  rt::PrivateScope scope;
  scope.declare("aGet");
  scope.declare("lBelfoldi", Value(true));
  onItems(1);
  row(1, 2, "A27", 0, 0);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(2), Value(1), Value("SN"))), "1000.00");
  item(1, 3, "A10", 1, 100);
  onItems(1);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(2), Value(1), Value("SN"))), "1000.00");
  EXPECT_TRUE(sales::orders::TESZAM(Value(0)).logicalOr(false));
  EXPECT_EQ(two(sales::orders::TESZAM(Value(2), Value(1), Value("SN"))), "1100.00");
}

TEST_F(ItemValues, AnOrderWithARate) {
  rt::PrivateScope scope;
  scope.declare("aGet");
  Value& domestic = scope.declare("lBelfoldi", Value(false));
  const Value rate(400.0, 5);
  // A foreign customer: no VAT; the gross is the net at the rate; the running gross the stored
  // net in forints plus the change of the converted net.
  onItems(4);
  row(4, 2, "A27", 0, 0);
  columns(1, 4, rate);
  row(4, 2, "A27", 1, 2.5);
  EXPECT_EQ(columns(1, 4, rate), (Six{"2.50", "12.50", "0.00", "0.00", "1000.00", "5000.00"}));
  // A domestic customer: the running gross in the currency plus the change, times the rate.
  EXPECT_TRUE(sales::orders::TESZAM(Value(0)).logicalOr(false));
  domestic = Value(true);
  onItems(5);
  row(5, 2, "A27", 0, 0);
  columns(1, 5, rate);
  row(5, 2, "A27", 1, 10);
  EXPECT_EQ(columns(1, 5, rate), (Six{"10.00", "20.00", "3.00", "6.00", "5200.00", "10400.00"}));
}

// A refill of the form for a record of another order takes the starting values and the totals
// again at once; outside a refill the order number alone changes nothing.
TEST_F(ItemValues, ARefillForAnotherOrder) {
  rt::PrivateScope scope;
  scope.declare("aGet");
  scope.declare("lBelfoldi", Value(true));
  header(2);
  item(2, 1, "A10", 1, 100);
  onItems(1);
  row(1, 1, "A27", 1, 1000);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(4), Value(1), Value("SB"))), "1270.00");
  onItems(2);
  row(2, 1, "A10", 1, 100);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(4), Value(2), Value("SB"))), "1270.00");
  {
    VAB_PROC("GETUPDATE");
    EXPECT_EQ(two(sales::orders::TESZAM(Value(4), Value(1), Value("SB"))), "1270.00");  // the cached order is now 2
    EXPECT_EQ(two(sales::orders::TESZAM(Value(4), Value(2), Value("SB"))), "110.00");
  }
}

// Two item windows in two function threads keep their own rows and totals.
TEST_F(ItemValues, EachTaskKeepsItsOwnCache) {
  rt::PrivateScope scope;
  scope.declare("aGet");
  scope.declare("lBelfoldi", Value(true));
  header(2);
  item(2, 1, "A10", 1, 100);
  onItems(1);
  row(1, 2, "A27", 0, 0);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(1), Value(1), Value("SB"))), "1270.00");
  std::string other;
  auto t = gui::test::startThread([&] {
    rt::PrivateScope own;
    own.declare("aGet", Value::array({Value(2), Value(2), Value("A10"), Value(0.0, 2), Value(0.0, 2), Value(0.0, 1)}));
    own.declare("lBelfoldi", Value(true));
    DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1));
    other = two(sales::orders::TESZAM(Value(1), Value(2), Value("SB")));
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(other, "110.00");
  row(1, 2, "A27", 1, 100);
  EXPECT_EQ(two(sales::orders::TESZAM(Value(1), Value(1), Value("SB"))), "1397.00");
}

// Only the chosen layout entries are evaluated into aGet; plain fields are skipped; the
// registered name reaches the order routine with the column blocks' five arguments.
TEST_F(ItemValues, ChosenLayoutEntries) {
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(20)));
  scope.declare("lBelfoldi", Value(true));
  std::vector<Value> layout;
  for (int i = 1; i <= 8; ++i) {
    if (i < 6) {
      layout.push_back(Value::array({Value(i), Value(), Value(), Value(), Value()}));
      continue;
    }
    const Value spec = Value::array({Value("h"), Value(), Value("C"), Value(10 + i), Value("")});
    const Value blk(rt::macroBlock("{|| 'e" + std::to_string(i) + "'}"));
    layout.push_back(Value::array({spec, Value(), Value(), Value(), blk}));
  }
  scope.declare("TBFldVez", Value::array(std::move(layout)));
  EXPECT_TRUE(rt::callFunction("RKSTETSZAM", {Value(6), Value(7)}).logicalOr(false));
  const rt::Array& g = *aGet.asArray();
  EXPECT_EQ(g.at(16).stringOr("-"), "e6");
  EXPECT_EQ(g.at(17).stringOr("-"), "e7");
  EXPECT_TRUE(g.at(18).isNil());
  EXPECT_TRUE(sales::orders::RKSTETSZAM());
  EXPECT_EQ(g.at(18).stringOr("-"), "e8");
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(g.at(static_cast<size_t>(i)).isNil());

  onItems(1);
  aGet = Value::array({Value(1), Value(2), Value("A27"), Value(2.0, 2), Value(100.0, 2), Value(10.0, 1)});
  scope.declare("nJel", Value(1));
  scope.declare("nDevSzorz", Value(0));
  scope.declare("cPic", Value("999,999.99"));
  EXPECT_EQ(two(rt::macroEval("TESzam(nJel,FieldGet(1),'B' ,nDevSzorz,cPic)")), "229.00");
}

}  // namespace
}  // namespace vab::testing
