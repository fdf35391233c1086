// Pending order quantities of an article read backwards in the article order, and the stock
// window with and without the pending columns.
#include "sales/helpers/pending_orders.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"

namespace vab::sales::pending_orders_test {

using rt::Value;

class PendingOrders : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::clock::setFixedLocal(2025, 3, 10, 9);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      titles.push_back(a[2].asArray()->at(1).stringOr(""));
      heads = a[4];
      rows = a[3];
      return Value();
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    rt::publics::set("FelhNev", Value(""));
    variants_detail::reset();
    HelpersTest::TearDown();
  }
  // Items {order, article, quantity} in this record order, headers {order, days before today};
  // a header that is left out makes its items orphans.
  void orders(const char* items, const char* headers, int dateField, const std::vector<std::tuple<int, const char*, double>>& lines,
              const std::vector<std::pair<int, int>>& heads) {
    makeTable(rt::upper(items), items,
              {{"TSZAM", 'N', 10, 0}, {"TTETSZ", 'N', 2, 0}, {"TCIKK", 'C', 14, 0}, {"TMENNY", 'N', 10, 2}},
              {"TSZAM", "Str(TSZAM,10)+Str(TTETSZ,2)", "TCIKK"}, {});
    std::vector<std::vector<Value>> r;
    for (const auto& [order, art, q] : lines) r.push_back({Value(order), Value(1), Value(art), Value::number(q)});
    append(rt::publics::get(items), r);
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 8; ++i) f.push_back({"H" + std::to_string(i), i == dateField ? 'D' : 'N', i == dateField ? 8 : 10, 0});
    makeTable(rt::upper(headers), headers, f, {"H2"}, {});
    std::vector<std::vector<Value>> h;
    for (const auto& [order, daysBack] : heads) {
      std::vector<Value> row(8);
      row[1] = Value(order);
      row[static_cast<size_t>(dateField - 1)] = Value(rt::clock::today() - daysBack);
      h.push_back(row);
    }
    append(rt::publics::get(headers), h);
  }
  void stock(double quantity, double value) {
    rt::registerFunction("AKTKESZ", [quantity, value](rt::Args) { return Value::array({Value::number(quantity), Value::number(value)}); });
  }

  std::vector<std::string> boxes, titles;
  Value heads, rows;
};

TEST_F(PendingOrders, RecentOrdersCountAndAnOldOneEndsTheWalk) {
  // Record order is the article order's tie-break: the walk starts at the last ALMA item.
  orders("rendtet", "rendfej", 8,
         {{1, "ALMA", 100},   // never read: the 21-day order after it ends the walk
          {2, "ALMA", 1},     // 21 days: ends the walk
          {3, "ALMA", 2},     // 6 days: nothing, walk goes on
          {4, "ALMA", 4},     // no header: nothing
          {5, "ALMA", 8},     // 5 days: counts
          {6, "ALMAFA", 16},  // another article beginning alike
          {7, "ALMA", 32},    // today
          {8, "KORTE", 64}},
         {{1, 0}, {2, 21}, {3, 6}, {5, 5}, {6, 0}, {7, 0}, {8, 0}});
  // The caller's table and record stay as they were.
  const Value other = makeTable("MASIK", "masik", {{"X", 'N', 3, 0}}, {"X"}, {{Value(1)}, {Value(2)}});
  ASSERT_TRUE(DBSELECT(other));
  table::workAreas().currentArea()->goBottom();
  const int area = table::workAreas().current();
  EXPECT_EQ(FUGGOREND(Value("ALMA")), 40);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  EXPECT_EQ(rt::callFunction("FUGGOREND", {Value("KORTE         ")}).numberOr(-1), 64);
  EXPECT_EQ(FUGGOREND(Value("NINCS")), 0);
  EXPECT_EQ(FUGGOREND(Value("")), 0);
}

TEST_F(PendingOrders, SupplierOrdersDateTheirItemsByHeaderFieldSeven) {
  orders("srendtet", "srendfej", 7, {{1, "ALMA", 3}, {2, "ALMA", 5}}, {{1, 20}, {2, 1}});
  EXPECT_EQ(FUGGOSREND(Value("ALMA")), 5);
}

TEST_F(PendingOrders, StockWindowByQuantityAndSwitch) {
  orders("rendtet", "rendfej", 8, {{1, "ALMA", 7}}, {{1, 0}});
  orders("srendtet", "srendfej", 7, {{1, "ALMA", 3}}, {{1, 0}});
  struct Case {
    double quantity, value;
    bool fofado;
    std::vector<std::string> row;  // empty: the message
  } cases[] = {
      {0, 500, true, {}},
      {12.5, 1000, false, {"         12.50", "      1,000.00"}},
      {-2, -100, true, {"         -2.00", "       -100.00", "          7.00", "         -9.00", "          3.00"}},
  };
  for (const auto& c : cases) {
    rt::publics::set("FelhNev", Value(c.fofado ? "FOFA KFT" : "TESZT KFT"));
    variants_detail::reset();
    stock(c.quantity, c.value);
    boxes.clear();
    titles.clear();
    KMUTATTPH(Value(1), Value("ALMA          "));
    if (c.row.empty()) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Nincs készlet az adott áruból !"});
      EXPECT_TRUE(titles.empty());
      continue;
    }
    ASSERT_EQ(titles, std::vector<std::string>{"ALMA készlete"});
    const auto& r = rows.asArray()->at(1).asArray()->items;
    ASSERT_EQ(r.size(), c.row.size());
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].stringOr(""), c.row[i]) << i;
    ASSERT_EQ(heads.asArray()->size(), c.row.size());
    if (c.fofado) {
      EXPECT_EQ(heads.asArray()->at(4).stringOr(""), "Szabad készl.");
    }
  }
}

}  // namespace vab::sales::pending_orders_test
