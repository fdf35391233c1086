// Order totals to the fillér: per-code nets and VAT, the header discount, a foreign customer, a
// rate with the document-currency amount, the list-price total by each item's VAT code, the
// weight, the footer texts, the stored header totals, and the cache of each task and table.
#include "sales/orders/order_totals.h"

#include <fstream>

#include "db/engine/engine.h"
#include "other_workstation.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "sales/orders/values/values_fixture.h"

namespace vab::testing {
namespace {

std::string two(double v) { return std::string(rt::alltrim(rt::str(v, 14, 2))); }

class OrderTotals : public OrderValuesTest {
 protected:
  // A call text's result, with what @nDev received ("-": nothing) and the list-price total.
  std::string eval(const std::string& text) {
    rt::PrivateScope scope;
    Value& dev = scope.declare("nDev", Value());
    Value& list = scope.declare("nListaArOssz", Value());
    const std::string r = two(rt::macroEval(text).numberOr(-1));
    lastDev = dev.isNumeric() ? two(dev.asNumber()) : "-";
    lastList = list.isNumeric() ? two(list.asNumber()) : "-";
    return r;
  }
  std::string lastDev, lastList;
};

TEST_F(OrderTotals, FiguresToTheFiller) {
  // The header discount of the ledger helpers: 10 % on order 2.
  rt::registerFunction("RF_ENG", [](rt::Args) {
    table::WorkArea* h = table::workAreas().currentArea();
    return Value::number(h && h->fieldGet(2).numberOr(0) == 2 ? 10.0 : 0.0);
  });
  header(1);
  item(1, 1, "A27", 2, 100, 10);
  item(1, 2, "A10", 1, 50);
  item(1, 3, "A27", 5, 100, 0, {}, true);  // deleted
  item(1, 4, "A27", 0, 100);               // quantity 0
  header(2);
  item(2, 1, "A27", 1, 1000.4);
  item(2, 2, "A10", 1, 99.7);
  header(3, 2);  // foreign customer
  item(3, 1, "A27", 1, 100);
  item(3, 2, "A10", 1, 100);
  header(4, 1, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.0, 5)}});
  item(4, 1, "A00", 1, 12.5);
  header(5);
  header(6);
  item(6, 1, "A27", 0, 100);
  header(7);
  item(7, 1, "A27", 1, 100, 100, {{"RTLISTAAR", Value(1000.0, 2)}});
  item(7, 2, "A10", 1, 10, 0, {{"RTLISTAAR", Value(10.0, 2)}});
  header(8);
  item(8, 1, "A27", 1, 900, 0, {{"RTLISTAAR", Value(1000.0, 2)}});
  item(8, 2, "A05", 3, 10, 0, {{"RTLISTAAR", Value(10.0, 2)}});
  header(9, 2);
  item(9, 1, "A27", 1, 900, 0, {{"RTLISTAAR", Value(1000.0, 2)}});
  struct Case {
    const char* kerekit;
    const char* call;
    const char* result;
    const char* dev;
    const char* list;
  } cases[] = {
      {nullptr, "RENDOSSZ(1, .T., NIL, .T.)", "230.00", "-", "0.00"},
      {nullptr, "RENDOSSZ(1, .F.)", "284.00", "-", "-"},
      {nullptr, "RENDOSSZ(1)", "284.00", "-", "-"},
      {nullptr, "RENDOSSZ(1, .T., '27')", "180.00", "-", "-"},
      {nullptr, "RENDOSSZ(1, .F., '27')", "49.00", "-", "-"},
      {nullptr, "RENDOSSZ(1, .T., '10')", "50.00", "-", "-"},
      {nullptr, "RENDOSSZ(1, .F., '10')", "5.00", "-", "-"},
      {nullptr, "RENDOSSZ(1, .F., '27 ')", "0.00", "-", "-"},  // exact comparison
      {nullptr, "RENDOSSZ(1, .T., ' 5')", "0.00", "-", "-"},
      // 1,000.4 and 99.7 less 10 %: code nets 900 and 90, the net total 990.09 unrounded.
      {"2", "RENDOSSZ(2, .T., NIL, .T.)", "990.09", "-", "0.00"},
      {"2", "RENDOSSZ(2, .T., '27')", "900.00", "-", "-"},
      {"2", "RENDOSSZ(2, .T., '10')", "90.00", "-", "-"},
      {"2", "RENDOSSZ(2, .F., '27')", "243.00", "-", "-"},
      {"2", "RENDOSSZ(2, .F.)", "1242.09", "-", "-"},
      {nullptr, "RENDOSSZ(2, .T.)", "990.10", "-", "-"},
      // A foreign customer: everything under " 0", no VAT.
      {nullptr, "RENDOSSZ(3, .F., NIL, .T.)", "200.00", "-", "0.00"},
      {nullptr, "RENDOSSZ(3, .T., ' 0')", "200.00", "-", "-"},
      {nullptr, "RENDOSSZ(3, .F., ' 0')", "0.00", "-", "-"},
      {nullptr, "RENDOSSZ(3, .T., '27')", "0.00", "-", "-"},
      // Rate 400, gross 12.5: 5,000 and 12.5 in the currency; from the cache unconverted.
      {nullptr, "RENDOSSZ(4, .F., NIL, .T., @nDev)", "5000.00", "12.50", "0.00"},
      {nullptr, "RENDOSSZ(4, .F., NIL, NIL, @nDev)", "12.50", "-", "-"},
      {nullptr, "RENDOSSZ(4, .T., ' 0', .T., @nDev)", "5000.00", "-", "0.00"},
      {nullptr, "RENDOSSZ(5, .F., NIL, .T.)", "0.00", "-", "0.00"},
      {nullptr, "RENDOSSZ(6, .F., NIL, .T.)", "0.00", "-", "0.00"},
      {nullptr, "RENDOSSZ(99, .F., NIL, .T.)", "0.00", "-", "-"},
      // A line at 100 % discount counts as 0 and adds no list price; the other 10 at "10": 11.
      {nullptr, "RENDOSSZ(7, .F., NIL, .T.)", "11.00", "-", "11.00"},
      // List 1000 at "27": 1270; 3 x 10 at " 5": 31.5 rounded per code to 32.
      {nullptr, "RENDOSSZ(8, .F., NIL, .T.)", "1175.00", "-", "1302.00"},
      {nullptr, "RENDOSSZ(9, .F., NIL, .T.)", "900.00", "-", "1000.00"},
  };
  for (const Case& c : cases) {
    setKerekit(c.kerekit);
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
    EXPECT_EQ(eval(c.call), c.result) << c.call;
    EXPECT_EQ(lastDev, c.dev) << c.call;
    EXPECT_EQ(lastList, c.list) << c.call;
  }
  // The codes in the order of their first item.
  eval("RENDOSSZ(8, .F., NIL, .T.)");
  EXPECT_EQ(sales::orders::totals_detail::cacheOfThisTask().codes, (std::vector<std::string>{"27", " 5"}));
}

// The caller's work area comes back on its record and order; the walk fills empty list prices
// only when asked, and only those.
TEST_F(OrderTotals, CallerPlaceAndListPriceFilling) {
  header(1);
  item(1, 1, "A27", 1, 900);
  item(1, 2, "A10", 2, 100, 0, {{"RTLISTAAR", Value(150.0, 2)}});
  table::WorkArea* items = onItems(1);
  items->setOrder(2);
  items->goTo(2);
  rt::PrivateScope scope;
  Value& list = scope.declare("nListaArOssz", Value());
  sales::orders::OrderTotalsCall call;
  call.number = Value(1);
  call.force = true;
  EXPECT_EQ(two(sales::orders::RENDOSSZ(call)), "1363.00");
  EXPECT_EQ(two(list.numberOr(-1)), "330.00");  // the empty one stays empty
  EXPECT_EQ(table::workAreas().currentArea(), items);
  EXPECT_EQ(items->recNo(), 2u);
  EXPECT_EQ(items->order(), 2);
  call.fillListPrices = true;
  EXPECT_EQ(two(sales::orders::RENDOSSZ(call)), "1363.00");
  EXPECT_EQ(two(list.numberOr(-1)), "1600.00");  // 1000 at "27" and 300 at "10"
  items->goTo(1);
  EXPECT_EQ(two(items->fieldGet("RTLISTAAR").numberOr(0)), "1000.00");
  items->goTo(2);
  EXPECT_EQ(two(items->fieldGet("RTLISTAAR").numberOr(0)), "150.00");
}

// An order and an offer of the same number keep apart: the item table the caller stands in
// decides, and the cache knows which kind it holds.
TEST_F(OrderTotals, OrderAndOfferOfOneNumber) {
  header(1);
  item(1, 1, "A27", 1, 100);
  header(1, 1, {}, "rendfeja");
  item(1, 1, "A27", 3, 100, 0, {}, false, "rendteta");
  onItems(1, "rendteta");
  EXPECT_EQ(eval("RENDOSSZ(1, .T., NIL, .T.)"), "300.00");
  onItems(1);
  EXPECT_EQ(eval("RENDOSSZ(1, .T.)"), "100.00");
  onItems(1, "rendteta");
  EXPECT_EQ(eval("RENDOSSZ(1, .T.)"), "300.00");
}

// Two item windows in two function threads: each keeps its own figures.
TEST_F(OrderTotals, EachTaskKeepsItsOwnTotals) {
  header(1);
  item(1, 1, "A27", 1, 100);
  header(2);
  item(2, 1, "A27", 2, 500);
  onItems(1);
  EXPECT_EQ(eval("RENDOSSZ(1, .T., NIL, .T.)"), "100.00");
  std::string other, otherFooter;
  auto t = gui::test::startThread([&] {
    DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1));
    table::workAreas().currentArea()->seek(Value(2), false);
    other = two(rt::macroEval("RENDOSSZ(2, .T., NIL, .T.)").numberOr(-1));
    otherFooter = sales::orders::RTETSUMSTR(Value(1));
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(other, "1000.00");
  EXPECT_EQ(otherFooter, "     1000.00");
  // This task's cache still holds order 1: answered without a walk.
  EXPECT_EQ(eval("RENDOSSZ(1, .F.)"), "127.00");
  EXPECT_EQ(sales::orders::RTETSUMSTR(Value(1)), "      100.00");
  EXPECT_EQ(sales::orders::RTETSUMSTR(Value(3)), "      127.00");
}

// The footer texts: net, VAT (or the net at a rate), gross, and the weight.
TEST_F(OrderTotals, FooterTexts) {
  header(2);
  item(2, 1, "A27", 3, 100);
  item(2, 2, "A27", 3, 100);
  header(3);
  item(3, 1, "A27", 2, 100, 10);
  header(4, 1, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.0, 5)}});
  item(4, 1, "A27", 1, 12.5);
  rt::PrivateScope scope;
  scope.declare("OsszTomeg", Value(0));
  struct Case {
    int order;
    std::vector<Value> columns;  // {column, rate}
    std::vector<std::string> texts;
  } cases[] = {
      // 2 x 100 less 10 % at "27": 180, 49, 229.
      {3, {Value(1), Value(2), Value(3)}, {"      180.00", "       49.00", "      229.00"}},
      // Two lines of 3 at 1.5 kg.
      {2, {Value(1), Value(4)}, {"      600.00", "Össz.tömeg:        9.00"}},
      // The currency order: its net in the currency, the VAT cell at the rate, the gross as kept.
      {4, {Value(1), Value(3)}, {"       12.50", "       15.50"}},
  };
  for (const Case& c : cases) {
    onItems(c.order);
    for (size_t i = 0; i < c.columns.size(); ++i)
      EXPECT_EQ(sales::orders::RTETSUMSTR(c.columns[i]), c.texts[i]) << c.order << " column " << i;
  }
  onItems(4);
  sales::orders::RTETSUMSTR(Value(1));
  EXPECT_EQ(sales::orders::RTETSUMSTR(Value(2), Value(400)), "     5000.00");
  // Through the column's picture.
  const auto column = fakeObj({{"Picture", Value("999,999.9")}});
  onItems(3);
  EXPECT_EQ(sales::orders::RTETSUMSTR(Value(1), Value(), val(column)), "    180.0");
}

// The stored totals of every header: only those missing one, a zero total never written.
TEST_F(OrderTotals, StoredHeaderTotals) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  header(2, 1, {{"ROSSZERTEK", Value(5.0, 2)}, {"RLISTAOSSZ", Value(6.0, 2)}});
  item(2, 1, "A27", 1, 1000);
  header(3);
  item(3, 1, "A27", 0, 1000);
  header(4, 1, {{"ROSSZERTEK", Value(5.0, 2)}});
  item(4, 1, "A10", 2, 100, 0, {{"RTLISTAAR", Value(120.0, 2)}});
  header(5, 1, {{"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.0, 5)}});
  item(5, 1, "A27", 1, 12.5);
  appendRecord("rendfej", Fields{{"RRENDSZAM", Value(6)}, {"RVEVOKOD", Value(1)}}, true);
  item(6, 1, "A27", 1, 1000);
  EXPECT_TRUE(rt::isEntryPoint("ZAERTTOLT"));
  EXPECT_TRUE(rt::callFunction("ZAERTTOLT").logicalOr(false));
  const struct {
    int order;
    double total, list;
  } expected[] = {{1, 1270, 1270}, {2, 5, 6}, {3, 0, 0}, {4, 220, 264}, {5, 6200, 1270}, {6, 0, 0}};
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  for (const auto& e : expected) {
    h->goTo(static_cast<uint32_t>(e.order));  // record n holds order n, the deleted one too
    ASSERT_EQ(h->fieldGet(2).numberOr(0), e.order);
    EXPECT_EQ(two(h->fieldGet(41).numberOr(-1)), two(e.total)) << e.order;
    EXPECT_EQ(two(h->fieldGet(42).numberOr(-1)), two(e.list)) << e.order;
  }
  // The empty list prices were filled from the article.
  onItems(1);
  EXPECT_EQ(two(table::workAreas().currentArea()->fieldGet("RTLISTAAR").numberOr(0)), "1000.00");
}

class OrderTotalsShortHeader : public OrderTotals {
 protected:
  int headerFields() const override { return 40; }
};

TEST_F(OrderTotalsShortHeader, StoredTotalsNeedTheFields) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  EXPECT_FALSE(rt::callFunction("ZAERTTOLT").logicalOr(true));
  onItems(1);
  EXPECT_EQ(two(table::workAreas().currentArea()->fieldGet("RTLISTAAR").numberOr(0)), "0.00");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A header another workstation holds keeps its old values; the pass goes on with the others.
TEST_F(OrderTotals, StoredTotalsPassAHeldHeader) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  header(2);
  item(2, 1, "A27", 2, 1000);
  DB_CLOSEALL();
  {
    OtherWorkstation other(data_ / "RENDFEJ.DBF", OtherWorkstation::Holds::Record, 1);
    ASSERT_TRUE(other.took());
    EXPECT_TRUE(sales::orders::ZAERTTOLT());
  }
  EXPECT_EQ(questions.size(), 1u);
  table::WorkArea* h = onHeader(1);
  EXPECT_EQ(two(h->fieldGet(41).numberOr(-1)), "0.00");
  h = onHeader(2);
  EXPECT_EQ(two(h->fieldGet(41).numberOr(-1)), "2540.00");
  EXPECT_EQ(two(h->fieldGet(42).numberOr(-1)), "2540.00");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The item form's two companions: the current item's net as text, the header discount typed.
TEST_F(OrderTotals, ItemFormCompanions) {
  header(1);
  item(1, 1, "A27", 3, 100, 10);
  onItems(1);
  EXPECT_EQ(rt::callFunction("RTARSZAM", {Value()}).stringOr("?"), "     270.00");
  rt::PrivateScope scope;
  EXPECT_TRUE(rt::callFunction("RTSZFENG").isNil());
  Value& header = scope.declare("aFejGet", Value::array({Value(1), Value(0), Value(12.5, 2)}));
  Value& pos = scope.declare("nFejEngPos", Value(3));
  EXPECT_EQ(two(rt::callFunction("RTSZFENG").numberOr(-1)), "12.50");
  pos = Value(2);
  EXPECT_TRUE(rt::callFunction("RTSZFENG").isNil());  // empty
  pos = Value(9);
  EXPECT_TRUE(rt::callFunction("RTSZFENG").isNil());  // outside the header values
  (void)header;
}

}  // namespace
}  // namespace vab::testing
