// The pending orders per article of both sides over small item tables: which items count, one
// row per article in first-seen order with its sums, stock and the other side, the quantity to
// order never below 0, the quantities as 11-character texts, the browse's window, title and
// headings, F5's item list and the F5 block given back, and the message when nothing is open.
#include <gtest/gtest.h>

#include <map>
#include <span>

#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/pending_orders.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

constexpr int F5 = -4;

struct Shown {
  Value window, title, help, rows, headings, flag;
  std::vector<std::string> progress;  // the progress window's calls before the browse
};

class PendingOrders : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    rt::registerFunction("AKTKESZC", [this](rt::Args a) {
      stockAsked.push_back({a[1].numberOr(-1), a[3].logicalOr(false)});
      return Value::number(of(stock, a[2]));
    }, 2, 3);
    rt::registerFunction("SUMSREND", [this](rt::Args a) { return Value::number(of(ownOrders, a[1])); }, 1, 1);
    rt::registerFunction("SUMREND", [this](rt::Args a) { return Value::number(of(customerOrders, a[1])); }, 1, 1);
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isString()) progress.push_back(a[1].asString() + (a[2].isString() ? " " + a[2].asString() : ""));
      else ++progressSteps;
      return Value(false);
    }, 0, 7);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      EXPECT_TRUE(a[1].isNil() && a[2].isNil()) << "the standard window and title";
      return Value();
    }, 0, 5);
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      shown.push_back({a[1], at(a[2], 1), at(a[2], 2), a[3], a[4], a[5], progress});
      if (inside) inside();
      return Value();
    }, 0, 11);
    for (const char* list : {"RENDTET_LST", "SRENDTET_LST"})
      rt::registerFunction(list, [this, list](rt::Args a) {
        itemLists.push_back(std::string(list) + "(" + std::to_string(a[1].asInt()) + "," + std::string(rt::rtrim(a[2].stringOr("?"))) +
                            "," + (a[3].logicalOr(false) ? ".T." : ".F.") + ")");
        return Value();
      }, 0, 4);
    seed("agtor", {{{"ASZAM", Value("A")}, {"ANEV", Value("Alma")}},
                   {{"ASZAM", Value("C")}, {"ANEV", Value("Citrom")}},
                   {{"ASZAM", Value("D")}, {"ANEV", Value("Dió")}}});
  }

  static Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
  static double of(const std::map<std::string, double>& m, const Value& code) {
    const auto it = m.find(std::string(rt::rtrim(code.stringOr(""))));
    return it == m.end() ? 0 : it->second;
  }
  static std::vector<std::vector<std::string>> texts(const Value& rows) {
    std::vector<std::vector<std::string>> out;
    for (const Value& r : rows.asArray()->items) {
      std::vector<std::string> cells;
      for (const Value& c : r.asArray()->items) cells.push_back(c.stringOr("?"));
      for (size_t i = 0; i < 2 && i < cells.size(); ++i) cells[i] = std::string(rt::rtrim(cells[i]));  // code and name as typed
      out.push_back(cells);
    }
    return out;
  }

  // Customer-order items: order, item, article, ordered, delivered (deleted when asked).
  void customerItems(const std::vector<std::tuple<int, int, const char*, double, double, bool>>& items) {
    for (const auto& [order, no, code, ordered, delivered, deleted] : items)
      seedTable("rendtet", std::vector<ItemFields>{{{"RTRENDSZAM", Value(order)}, {"RTTETSZ", Value(no)}, {"RTCIKKSZAM", Value(code)},
                                                    {"RTMENNY", Value::number(ordered, 2)}, {"RTSZME", Value::number(delivered, 2)}}},
                deleted);
  }

  std::map<std::string, double> stock, ownOrders, customerOrders;
  std::vector<std::pair<double, bool>> stockAsked;
  std::vector<std::string> progress, messages, itemLists;
  int progressSteps = 0;
  std::vector<Shown> shown;
  std::function<void()> inside;
};

TEST_F(PendingOrders, CustomerSideSumsTheOpenItemsPerArticle) {
  // Entered out of order: the list follows the first index (order number).
  customerItems({{3, 2, "D", 1250, 0, false},
                 {1, 1, "A", 10, 4, false},
                 {1, 2, "B", 5, 5, false},      // delivered in full
                 {2, 1, "A", 3, 0, false},
                 {2, 2, "C", 2, 3, false},      // over-delivered: its quantities count nowhere
                 {3, 1, "", 1, 0, false},       // no article code: a row of its own
                 {3, 3, "A", 100, 0, true},     // deleted
                 {4, 1, "C", 6, 1, false}});
  stock = {{"A", 2}, {"C", 10}};
  ownOrders = {{"A", 3}, {"D", 0.5}};
  customerOrders = {{"A", 99}};  // the other side's sums are not this side's
  const Value before = lookup::common::block([] { return Value(); }, "{||caller}");
  rt::callFunction("SETKEY_R", {Value(F5), before});
  inside = [this] {
    // F5 on the second row: the item list of its article; the key stays bound meanwhile.
    const Value f5 = rt::callFunction("SETKEY_R", {Value(F5)});
    ASSERT_TRUE(f5.isBlock());
    std::vector<Value> args{at(shown.back().rows, 2), Value(), Value(2)};
    f5.asBlock()->call(rt::Args(std::span<Value>(args)));
    EXPECT_TRUE(rt::valuesEqual(rt::callFunction("SETKEY_R", {Value(F5)}), f5, true));
  };
  rt::callFunction("RENDARU");
  ASSERT_EQ(shown.size(), 1u);
  const Shown& s = shown[0];
  EXPECT_EQ(texts(s.rows), (std::vector<std::vector<std::string>>{
                               {"A", "Alma", "      13.00", "       4.00", "       9.00", "       2.00", "       3.00", "       4.00"},
                               {"D", "Dió", "   1,250.00", "       0.00", "   1,250.00", "       0.00", "       0.50", "   1,249.50"},
                               {"", "", "       1.00", "       0.00", "       1.00", "       0.00", "       0.00", "       1.00"},
                               {"C", "Citrom", "       6.00", "       1.00", "       5.00", "      10.00", "       0.00", "       0.00"}}));
  EXPECT_EQ(itemLists, std::vector<std::string>{"RENDTET_LST(0,D,.T.)"});
  for (const auto& [warehouse, quantity] : stockAsked) EXPECT_TRUE(warehouse == 0 && quantity) << "all warehouses, quantity";
  EXPECT_EQ(stockAsked.size(), 4u) << "once per article";
  // The window, title, key help and headings; the progress window closed before the browse.
  ASSERT_EQ(s.window.asArray()->size(), 8u);
  EXPECT_EQ(at(s.window, 1).asInt(), 0);
  EXPECT_EQ(at(s.window, 2).asInt(), 20);
  EXPECT_EQ(at(s.window, 3).asInt(), 23);
  EXPECT_EQ(at(s.window, 4).asInt(), 60);
  EXPECT_TRUE(at(s.window, 6).logicalOr(false));
  EXPECT_EQ(at(s.window, 7).asInt(), 3);
  EXPECT_EQ(at(s.window, 8).asInt(), 1);
  EXPECT_EQ(s.title.stringOr(""), "Függő rendelések listája");
  EXPECT_TRUE(s.help.stringOr("").ends_with(",F5:Tételes lista")) << s.help.stringOr("");
  EXPECT_EQ(texts(Value::array({s.headings})).front(),
            (std::vector<std::string>{"Árukód", "Megnvevezés", "Rendelt", "Szállított", "Hiányzó", "Készlet", "Saját rend.", "Rendelendő"}));
  EXPECT_FALSE(s.flag.logicalOr(true));
  EXPECT_EQ(s.progress, (std::vector<std::string>{"E Függő rendelések feldolgozása", "U"}));
  EXPECT_GE(progressSteps, 7) << "a step per record read";
  EXPECT_TRUE(messages.empty());
  // After the browse F5 is the caller's again.
  EXPECT_TRUE(rt::valuesEqual(rt::callFunction("SETKEY_R", {Value(F5)}), before, true));
  rt::callFunction("SETKEY_R", {Value(F5), Value()});
}

TEST_F(PendingOrders, SupplierSideUsesItsOwnFieldsAndTheCustomerOrders) {
  seed("srendtet", {{{"STRENDSZAM", Value(1)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A")}, {"STMENNY", Value::number(8, 2)},
                     {"STSZMENNY", Value::number(2, 2)}, {"STHET", Value(9)}},
                    {{"STRENDSZAM", Value(1)}, {"STTETSZ", Value(2)}, {"STCIKKSZAM", Value("C")}, {"STMENNY", Value::number(4, 2)},
                     {"STSZMENNY", Value::number(4, 2)}}});
  stock = {{"A", 1}};
  customerOrders = {{"A", 12}};
  inside = [this] {
    std::vector<Value> args{at(shown.back().rows, 1), Value(), Value(1)};
    rt::callFunction("SETKEY_R", {Value(F5)}).asBlock()->call(rt::Args(std::span<Value>(args)));
  };
  rt::callFunction("SRENDARU");
  ASSERT_EQ(shown.size(), 1u);
  // Field 7 (the week) is no delivered quantity; 7 columns, no quantity to order.
  EXPECT_EQ(texts(shown[0].rows), (std::vector<std::vector<std::string>>{
                                      {"A", "Alma", "       8.00", "       2.00", "       6.00", "       1.00", "      12.00"}}));
  EXPECT_EQ(shown[0].title.stringOr(""), "Függő saját rendelések listája");
  EXPECT_EQ(at(shown[0].headings, 7).stringOr(""), "Vevői rend.");
  EXPECT_EQ(shown[0].headings.asArray()->size(), 7u);
  EXPECT_EQ(shown[0].progress, (std::vector<std::string>{"E Függő saját rendelések feldolgozása", "U"}));
  EXPECT_EQ(itemLists, std::vector<std::string>{"SRENDTET_LST(0,A,.T.)"});
}

TEST_F(PendingOrders, NothingOpenShowsOnlyTheMessage) {
  struct Case {
    const char* fn;
    const char* message;
    const char* progress;
  } cases[] = {{"RENDARU", "Nincs függő rendelés !", "E Függő rendelések feldolgozása"},
               {"SRENDARU", "Nincs függő saját rendelés !", "E Függő saját rendelések feldolgozása"}};
  // Only delivered, over-delivered and deleted customer items; no supplier items at all.
  customerItems({{1, 1, "A", 5, 5, false}, {1, 2, "C", 1, 2, false}, {2, 1, "D", 9, 0, true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    messages.clear();
    progress.clear();
    rt::callFunction(c.fn);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(progress, (std::vector<std::string>{c.progress, "U"}));
  }
}

}  // namespace
}  // namespace vab::testing
