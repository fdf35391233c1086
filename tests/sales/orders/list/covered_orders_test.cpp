// The customer-order items a supplier-order item covers: found by the link index where the
// installation has it, else by a walk over the link field (never a seek on another order);
// deleted items left out; the title of the list its own and the usual one after; F4 views.
#include <gtest/gtest.h>

#include "sales/orders/list/order_list_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class CoveredOrders : public OrderListTest {
 protected:
  void open(const char* firmName) {
    openWith("ordcovered", {}, firmName);
    seedTable("srendtet", std::vector<Row>{{{"STRENDSZAM", Value(123)}, {"STTETSZ", Value(1)}}, {{"STRENDSZAM", Value(123)}, {"STTETSZ", Value(2)}}});
    const Value key("       123 1");
    seedTable("rendtet", std::vector<Row>{
                             {{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(1)}, {"RTMENNY", Value(3)}, {"RTSZME", Value(1)}, {"RTSRFT", key}},
                             {{"RTRENDSZAM", Value(53)}, {"RTTETSZ", Value(1)}, {"RTMENNY", Value(9)}, {"RTSRFT", Value("       124 1")}},
                             {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTMENNY", Value(5)}, {"RTSZME", Value(2)}, {"RTSRFT", key}}});
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(52)}, {"RTTETSZ", Value(2)}, {"RTMENNY", Value(7)}, {"RTSRFT", key}}}, true);
    table::workAreas().closeAll();
  }
  // Stands on supplier-order item `rec` and lists what it covers.
  void list(uint32_t rec) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    here = table::workAreas().current();
    sales::orders::VEVORTLST();
  }
  int here = 0;
  std::vector<double> limited;
  NamedStandIn limit_{"SETLIMITED", [this](rt::Args a) {
                        for (const Value& r : a[1].asArray()->items) limited.push_back(r.numberOr(0));
                        return Value();
                      }};
  // Per listed row: order number, customer's short name, ordered and delivered quantity.
  std::vector<std::string> rows;
  double ordered = 0, delivered = 0;
  void row(const BrowseSeen& s) {
    table::WorkArea* w = table::workAreas().currentArea();
    const Value customer = arg(s, 4).asArray()->at(3).asArray()->at(2).asBlock()->call(rt::Args());
    rows.push_back(trimmed(w->fieldGet(1)) + " " + trimmed(customer));
    ordered += w->fieldGet(4).numberOr(0);
    delivered += w->fieldGet(7).numberOr(0);
  }
};

TEST_F(CoveredOrders, WithoutTheLinkIndexTheLinkFieldIsWalked) {
  open(nullptr);
  const std::string usual = TableDesc(rt::publics::get("rendtet")).title();
  std::string sharedMeanwhile;
  during = [&](BrowseSeen& s) {
    sharedMeanwhile = rt::publics::get("rendtet").asArray()->at(1).asArray()->at(2).stringOr("");
    arg(s, 3).asArray()->at(4).asBlock()->call(rt::Args());
    for (double r : limited) {
      table::workAreas().currentArea()->goTo(static_cast<uint32_t>(r));
      row(s);
    }
    runOn(3, s.keys.at(kF4));
    runOn(1, arg(s, 12));
  };
  list(1);
  ASSERT_EQ(seen.size(), 1u);
  const BrowseSeen& s = seen[0];
  EXPECT_EQ(s.alias, "RENDTET");
  EXPECT_EQ(s.order, 0);  // record order: no seek on the item key of another order
  EXPECT_EQ(s.title, "123/1 száll.rendeléshez kapcsolódó vevői rendelések");
  EXPECT_EQ(s.help, "Kilép:Esc,F4:Megnéz");
  EXPECT_EQ(limited, (std::vector<double>{1, 3}));
  EXPECT_EQ(rows, (std::vector<std::string>{"51 Második", "50 Első"}));
  EXPECT_EQ(ordered, 8);
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(arg(s, 5).asArray()->size(), 2u);
  EXPECT_EQ(arg(s, 5).asArray()->at(1).asInt(), 4);
  EXPECT_EQ(arg(s, 5).asArray()->at(2).asInt(), 7);
  EXPECT_EQ(forms, (std::vector<std::string>{"50/4/-", "51/4/-"}));
  EXPECT_EQ(TableDesc(rt::publics::get("rendtet")).title(), usual);
  EXPECT_EQ(usual, "Rendelés tétel");
  EXPECT_EQ(sharedMeanwhile, usual);
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_TRUE(lookup::common::keyOf(kF4).isNil());
}

TEST_F(CoveredOrders, WithTheLinkIndexTheRangeOfTheKey) {
  open("TIMEP Kft");
  during = [&](BrowseSeen& s) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(s.startRec);
    for (; !w->eof() && !arg(s, 11).asBlock()->call(rt::Args()).logicalOr(true); w->skip(1)) row(s);
    w->goTo(s.startRec);
    w->skip(-1);
    EXPECT_TRUE(arg(s, 10).asBlock()->call(rt::Args()).logicalOr(false));  // nothing before the first
  };
  list(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].order, 4);
  EXPECT_EQ(rows, (std::vector<std::string>{"51 Második", "50 Első"}));
  EXPECT_EQ(ordered, 8);
  EXPECT_EQ(delivered, 3);
  EXPECT_TRUE(limited.empty());
  EXPECT_EQ(table::workAreas().current(), here);
}

TEST_F(CoveredOrders, AnItemThatCoversNothingSaysSo) {
  for (const char* firmName : {static_cast<const char*>(nullptr), "TIMEP Kft"}) {
    SCOPED_TRACE(firmName ? firmName : "no link index");
    boxes.clear();
    seen.clear();
    open(firmName);
    list(2);
    EXPECT_EQ(boxes, std::vector<std::string>{"A tételhez nem tartoznak vevői megrendelések !"});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(table::workAreas().current(), here);
    closeDataDir();
  }
}

}  // namespace
}  // namespace vab::testing
