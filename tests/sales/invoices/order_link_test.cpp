// The link of a new document to the customer's orders: the open-order scan, the order-number
// check and the customer-limited picker, over seeded order tables.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/order_link.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

Row order(int number, int customer, rt::Date date, int done, const char* ref = "", int payer = 0, const char* mode = "",
          const char* currency = "", int agent = 0) {
  return {{"RRENDSZAM", Value(number)}, {"RVEVOKOD", Value(customer)}, {"RRENDDAT", Value(date)},
          {"RKESZ", Value(done)}, {"RVRENDSZAM", Value(ref)}, {"RFIZETOKOD", Value(payer)},
          {"RFIZETMOD", Value(mode)}, {"RDEVIZA", Value(currency)}, {"RUGYNOK", Value(agent)},
          {"RSZALLDAT", Value(date + 10)}};
}
Row line(int number, int item, const char* article, double ordered, double delivered) {
  return {{"RTRENDSZAM", Value(number)}, {"RTTETSZ", Value(item)}, {"RTCIKKSZAM", Value(article)},
          {"RTMENNY", Value::number(ordered, 2)}, {"RTSZME", Value::number(delivered, 2)},
          {"RTEGYSAR", Value::number(150, 2)}, {"RTARENGEDM", Value::number(5, 1)}};
}

class OrderLink : public SalesTest {
 protected:
  void SetUp() override {
    openData("orderlink");
    const rt::Date t = rt::clock::today();
    seedTable("rendfej", std::vector<Row>{order(100, 5, t, 1), order(101, 5, t, 0), order(200, 7, t, 0, "REF-200", 8, "AT", "EUR", 3),
                                          order(201, 7, t, 0), order(300, 9, t - 31, 0, "R31", 11, "KP"),
                                          order(301, 9, t - 32, 0, "R32", 12, "AT"), order(400, 13, t, 0)});
    seedTable("rendtet", std::vector<Row>{line(101, 1, "A1", 5, 0), line(200, 1, "A1", 5, 2), line(200, 2, "B2", 4, 4),
                                          line(201, 1, "A1", 3, 3), line(300, 1, "B2", 6, 1), line(301, 1, "A1", 2, 0),
                                          line(400, 1, "A1", 2.3, 2.29)});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar hatlapfejű M8x40 horganyzott")}},
                                        {{"ASZAM", Value("B2")}, {"ANEV", Value("Anya")}}});
    rt::registerFunction("ABLAKSAYS", [this](rt::Args a) {
      notices.push_back(a[4].stringOr(""));
      return Value(1);
    });
    rt::registerFunction("AKTKESZ", [](rt::Args) { return Value::number(12.5, 2); });
    rt::registerFunction("OSSZREND", [this](rt::Args) { return Value(merged); });
    rt::registerFunction("CIKKSOR", [this](rt::Args) { return Value(articleFirst); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      browseArgs = std::vector<Value>(a.span().begin(), a.span().end());
      return browseChoice;
    });
    aGet = headerValues();
    scope.declare("DB_File", rt::publics::get("szlafej"));  // the header editor's table
    table::workAreas().select(table::workAreas().freeArea());
    back = table::workAreas().current();
  }
  Value& at(int n) { return aGet.asArray()->items[static_cast<size_t>(n - 1)]; }
  static sales::DocState& st() { return sales::docState(); }

  rt::PrivateScope scope;
  Value aGet, browseChoice = Value::array();
  std::vector<std::string> notices;
  std::vector<Value> browseArgs;
  bool merged = false, articleFirst = false;
  int back = 0;
};

TEST_F(OrderLink, ScanListsOpenOrdersOnlyWhenTheFirstOrderIsOpen) {
  struct Case {
    int customer;
    std::vector<int> listed;
    const char* notice;
  } cases[] = {{5, {}, "Nincs rendelése"}, {7, {200}, "Van rendelése  "},
               {13, {400}, "Van rendelése  "}};  // 0.01 open: 2.3 - 2.29 in doubles is 0.00999999999999979
  for (const auto& c : cases) {
    at(5) = Value(c.customer);
    sales::openOrderScan(aGet);
    ASSERT_TRUE(st().aVevoRendek.isArray());
    std::vector<int> got;
    for (const Value& e : st().aVevoRendek.asArray()->items) got.push_back(static_cast<int>(e.asArray()->at(1).numberOr(0)));
    EXPECT_EQ(got, c.listed) << c.customer;
    EXPECT_EQ(notices.back(), c.notice);
    EXPECT_EQ(table::workAreas().current(), back);
  }
  EXPECT_EQ(st().aVevoRendek.asArray()->at(1).asArray()->at(3).numberOr(0), 0.01);
  at(5) = Value(7);
  sales::openOrderScan(aGet);
  EXPECT_EQ(st().aVevoRendek.asArray()->at(1).asArray()->at(3).numberOr(0), 3);
}

TEST_F(OrderLink, ArrowsAndPgDnLeaveTheOrderFieldAlone) {
  at(5) = Value(7);
  sales::openOrderScan(aGet);
  st().aRendTet = Value::array({Value("kept")});
  for (int key : {3, 5, 24}) {
    lastKey(key);
    at(22) = Value(200);
    EXPECT_TRUE(sales::RENDELL(aGet));
    EXPECT_EQ(st().aRendTet.asArray()->size(), 1u) << key;
    EXPECT_TRUE(rt::isEmpty(at(6))) << key;
  }
}

TEST_F(OrderLink, AListedOrderFillsTheHeaderAndCollectsItsOpenLines) {
  for (bool codeFirst : {false, true}) {
    articleFirst = codeFirst;
    lastKey(13);
    at(5) = Value(7);
    at(4) = Value(rt::clock::today());
    at(23) = Value(1);
    sales::openOrderScan(aGet);
    at(22) = Value(200);
    EXPECT_TRUE(sales::RENDELL(aGet));
    EXPECT_EQ(rt::rtrim(at(7).stringOr("")), "REF-200");
    EXPECT_EQ(at(6).numberOr(0), 8);
    EXPECT_EQ(at(10).stringOr(""), "AT");
    EXPECT_TRUE(at(4).asDate().empty());
    EXPECT_EQ(at(19).stringOr(""), "EUR");
    EXPECT_EQ(at(26).numberOr(0), 3);  // SZUGYNOK
    ASSERT_EQ(st().aRendTet.asArray()->size(), 1u);
    ASSERT_EQ(st().aRendTetRec.asArray()->size(), 1u);
    const rt::Array& e = *st().aRendTet.asArray()->at(1).asArray();
    const std::string text = "Csavar hatlapfejű M8";
    EXPECT_EQ(rt::rtrim(e.at(1).stringOr("")), codeFirst ? "A1" : text);
    EXPECT_EQ(rt::rtrim(e.at(7).stringOr("")), codeFirst ? text : "A1");
    EXPECT_EQ(e.at(3).stringOr(""), "      3.00");
    EXPECT_EQ(e.at(4).stringOr(""), "     12.50");
    EXPECT_EQ(e.at(8).numberOr(0), 1);
    EXPECT_EQ(st().nCikkSzPos, codeFirst ? 1 : 7);
    EXPECT_EQ(table::workAreas().current(), back);
  }
}

TEST_F(OrderLink, AnUnlistedNumberGoesToThePickerAndKeepsWhatWasTypedWithoutAChoice) {
  lastKey(13);
  at(5) = Value(7);
  sales::openOrderScan(aGet);
  at(22) = Value(999);
  EXPECT_TRUE(sales::RENDELL(aGet));
  ASSERT_FALSE(browseArgs.empty());
  EXPECT_EQ(at(22).numberOr(0), 999);
  EXPECT_TRUE(rt::isEmpty(at(6)));
  // The picker shows only the customer's orders.
  const Value before = browseArgs[9], after = browseArgs[10];
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  std::vector<int> shown;
  for (; !w->eof(); w->skip())
    if (!rt::evalBlock(before).logicalOr(true) && !rt::evalBlock(after).logicalOr(true))
      shown.push_back(static_cast<int>(w->fieldGet(2).numberOr(0)));
  EXPECT_EQ(shown, (std::vector<int>{200, 201}));

  browseChoice = Value::array({Value(201)});
  at(22) = Value(999);
  table::workAreas().select(back);
  EXPECT_TRUE(sales::RENDELL(aGet));
  EXPECT_EQ(at(22).numberOr(0), 201);
  EXPECT_TRUE(st().aRendTet.asArray()->items.empty());  // 201 is delivered in full
}

TEST_F(OrderLink, MergedModeTakesRecentOrdersAndLeavesACreditNoteHeaderAlone) {
  merged = true;
  at(5) = Value(9);
  at(23) = Value(1);
  sales::openOrderScan(aGet);
  EXPECT_EQ(rt::rtrim(at(7).stringOr("")), "R31");
  EXPECT_EQ(at(6).numberOr(0), 11);
  EXPECT_EQ(at(10).stringOr(""), "KP");
  ASSERT_EQ(st().aRendTet.asArray()->size(), 1u);
  const rt::Array& e = *st().aRendTet.asArray()->at(1).asArray();
  EXPECT_EQ(e.at(1).numberOr(0), 300);
  EXPECT_EQ(rt::rtrim(e.at(2).stringOr("")), "B2");
  EXPECT_EQ(e.at(5).stringOr(""), "      5.00");
  EXPECT_EQ(st().nCikkSzPos, 2);
  EXPECT_TRUE(notices.empty());

  aGet = headerValues();
  at(5) = Value(9);
  at(7) = Value("Jóváírás");
  st().aRendTet = Value::array();
  sales::openOrderScan(aGet);
  EXPECT_EQ(at(7).stringOr(""), "Jóváírás");
  EXPECT_EQ(at(6).numberOr(0), 0);
  EXPECT_EQ(st().aRendTet.asArray()->size(), 1u);
}

}  // namespace
}  // namespace vab::testing
