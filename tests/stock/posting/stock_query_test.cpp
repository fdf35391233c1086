// Current stock queries: sums over a warehouse, an article or both, deleted records never counted,
// the caller's position kept, and the per-task cache of the article pickers.
#include <gtest/gtest.h>

#include "stock/posting/posting_fixture.h"
#include "stock/posting/stock_query.h"

namespace vab::testing {
namespace {

class StockQuery : public PostingTest {
 protected:
  void seedStock() {
    seed("raktar", {stock(1, "A-100", 10, 5, 12), stock(2, "A-100", 4), stock(1, "B-200", 2), stock(3, "B-200", 1)});
    seed("raktar", {stock(1, "A-100", 100)}, true);
    seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("C-300")}, {"RNYITOKE", Value::number(50)},
                     {"RNOVEKE", Value::number(7)}, {"RCSOKKE", Value::number(20)}}});
  }
  static double qty(int w, const char* article) {
    return rt::callFunction("AKTKESZ", {Value(w), Value(article), Value(true), Value(false)}).numberOr(-1);
  }
};

TEST_F(StockQuery, SumsOverWarehouseArticleOrBoth) {
  seedStock();
  // Deleted records never count, also while the task shows them.
  for (const bool hide : {true, false}) {
    rt::currentTask().settings.deleted = hide;
    const struct {
      int w;
      const char* article;
      double quantity;
    } cases[] = {{1, "A-100", 3}, {0, "A-100", 7}, {1, "", 5}, {3, "", 1}, {2, "B-200", 0}, {9, "A-100", 0}, {0, "X", 0}};
    for (const auto& c : cases) {
      EXPECT_EQ(qty(c.w, c.article), c.quantity) << c.w << "/" << c.article << " hide " << hide;
      EXPECT_EQ(stock::AKTKESZC(Value(c.w), Value(c.article), true), *c.article ? c.quantity : 0) << c.w << "/" << c.article;
    }
  }
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value("C-300"), false), 37);
  const Value both = rt::callFunction("AKTKESZ", {Value(1), Value("C-300"), Value(true), Value(true)});
  ASSERT_TRUE(both.isArray());
  EXPECT_EQ(both.asArray()->at(1).numberOr(-1), 0);
  EXPECT_EQ(both.asArray()->at(2).numberOr(-1), 37);
  EXPECT_EQ(rt::callFunction("AKTKESZ", {Value(1), Value("C-300"), Value(false), Value(true)}).numberOr(-1), 37);
  EXPECT_TRUE(rt::callFunction("AKTKESZ", {Value(1), Value("C-300"), Value(false), Value(false)}).isNil());
}

TEST_F(StockQuery, EmptyQueryOpensNothingAndThePositionIsKept) {
  seedStock();
  table::workAreas().closeAll();
  EXPECT_EQ(qty(0, ""), 0);
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value(""), true), 0);
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);
  // The stock table stands on its third record in order 1 or 3; the caller in the article table.
  for (const int order : {1, 3}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(order)));
    table::WorkArea* st = table::workAreas().currentArea();
    st->goTo(3);
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    const int caller = table::workAreas().current();
    for (const int w : {0, 1}) {
      EXPECT_EQ(qty(w, "A-100"), w ? 3 : 7);
      stock::AKTKESZCCE(Value(w), Value("B-200"), true);
      EXPECT_EQ(table::workAreas().current(), caller);
      EXPECT_EQ(st->order(), order);
      EXPECT_EQ(st->recNo(), 3u);
    }
  }
}

TEST_F(StockQuery, CacheAnswersBothColumnsAndSeesAPosting) {
  seedStock();
  EXPECT_EQ(stock::AKTKESZCCE(Value(1), Value("A-100"), true), 3);
  EXPECT_EQ(stock::AKTKESZCCE(Value(0), Value("A-100"), true), 7);
  EXPECT_EQ(stock::AKTKESZCCE(Value(2), Value("A-100"), true), 4);
  EXPECT_EQ(stock::AKTKESZCCE(Value(0), Value("B-200"), true), 3);
  EXPECT_EQ(stock::AKTKESZCCE(Value(0), Value("C-300"), false), 37);
  // Warehouse 0 asked first gives the same total.
  EXPECT_EQ(stock::AKTKESZCCE(Value(0), Value("A-100"), true), 7);
  EXPECT_TRUE(post(1, Value("A-100"), 2, 10, "+", "u"));
  EXPECT_EQ(stock::AKTKESZCCE(Value(0), Value("A-100"), true), 9);
  EXPECT_EQ(stock::AKTKESZCCE(Value(1), Value("A-100"), true), 5);
  EXPECT_EQ(rt::callFunction("AKTKESZCCE", {Value(1), Value("A-100"), Value(false)}).numberOr(-1), 20);
}

}  // namespace
}  // namespace vab::testing
