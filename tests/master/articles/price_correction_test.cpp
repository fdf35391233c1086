// The mass price correction over an article list: the arithmetic, the prompt's answers, a list
// that is a work table, and an article another workstation holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "master/articles/article_fixture.h"
#include "master/articles/price_correction.h"
#include "other_workstation.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

struct Answer {
  const char* op;
  double percent;
  int key;
};

class PriceCorrection : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    for (const char* n : {"ABLAKNYIT", "SAYGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      progress.push_back(a[1].isString() ? a[1].asString() : "#");
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      if (a[4].numberOr(0) == 1) {
        opValid = a[7];
        opGet = a[8];
      }
      return a[8];
    });
    // Each prompt takes the next answer into its fields, checks the operation's VALID as the
    // reader would, and ends with the answer's key.
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      ++prompts;
      const auto& gets = a[1].asArray()->items;
      EXPECT_EQ(gets.size(), 2u);
      const Answer ans = script.empty() ? Answer{"*", 0, 27} : script.front();
      if (!script.empty()) script.pop_front();
      std::vector<Value> op{Value(ans.op)}, pct{Value::number(ans.percent, 2)};
      rt::evalBlock(gets[0], std::span<Value>(op));
      rt::evalBlock(gets[1], std::span<Value>(pct));
      return Value(ans.key);
    });
    seed("agtor", {{{"ASZAM", Value("A")}, {"AAR1", Value::number(1000, 2)}, {"AAR2", Value::number(99.99, 2)}, {"AELSZAR", Value::number(500, 2)}},
                   {{"ASZAM", Value("B")}, {"AAR1", Value::number(100, 2)}, {"AELSZAR", Value::number(80, 2)}},
                   {{"ASZAM", Value("C")}, {"AAR3", Value::number(100, 2)}, {"AAR4", Value::number(1100, 2)}}});
  }

  // Sale prices I-IV and the settlement price of each article in record order.
  std::vector<std::vector<double>> prices() {
    table::WorkArea* wa = onArticle("A");
    std::vector<std::vector<double>> out;
    const uint32_t keep = wa->recNo();
    for (uint32_t r = 1; r <= 3; ++r) {
      wa->goTo(r);
      out.push_back({wa->fieldGet("AAR1").numberOr(-1), wa->fieldGet("AAR2").numberOr(-1), wa->fieldGet("AAR3").numberOr(-1),
                     wa->fieldGet("AAR4").numberOr(-1), wa->fieldGet("AELSZAR").numberOr(-1)});
    }
    wa->goTo(keep);
    return out;
  }

  // Runs the correction over the article table as the list shows it.
  void overTable(std::deque<Answer> answers) {
    script = std::move(answers);
    table::WorkArea* wa = onArticle("B");
    ASSERT_NE(wa, nullptr);
    articles::ARKORR(Value(table::workAreas().current()));
  }

  std::deque<Answer> script;
  std::vector<std::string> progress;
  int prompts = 0, closed = 0;
  Value opValid, opGet;
};

TEST_F(PriceCorrection, TheArithmeticRoundsToOneDecimal) {
  struct Case {
    double price, percent;
    bool multiply;
    double want;
  } cases[] = {{1000, 10, true, 1100}, {99.99, 10, true, 110.0}, {1100, 10, false, 1000}, {100, 10, false, 90.9},
               {0, 25, true, 0},       {0, 25, false, 0},         {-10, 10, true, -11},   {80, 0.01, true, 80.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(articles::correctedPrice(c.price, c.percent, c.multiply), c.want) << c.price << (c.multiply ? "*" : "/") << c.percent;
}

TEST_F(PriceCorrection, MultiplyThenDivideTheSalePricesOnly) {
  // A coefficient of 0 brings the prompt back; a wrong operation never leaves its field.
  overTable({{"*", 0, 3}, {"*", 10, 3}});
  // The caller's area and record are as they were.
  EXPECT_EQ(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))), "B");
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(closed, 1);
  using P = std::vector<std::vector<double>>;
  EXPECT_EQ(prices(), (P{{1100, 110.0, 0, 0, 500}, {110, 0, 0, 0, 80}, {0, 0, 110, 1210, 0}}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "E");
  EXPECT_EQ(progress.back(), "U");
  EXPECT_TRUE(boxes.empty());

  overTable({{"/", 10, 3}});
  EXPECT_EQ(prices(), (P{{1000, 100, 0, 0, 500}, {100, 0, 0, 0, 80}, {0, 0, 100, 1100, 0}}));
  overTable({{"/", 10, 3}});
  EXPECT_EQ(prices()[1][0], 90.9);
}

TEST_F(PriceCorrection, EscOrAnotherEndingChangesNothing) {
  const auto before = prices();
  overTable({{"*", 10, 27}});
  EXPECT_EQ(prices(), before);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(progress.empty());
  // The operation's VALID: only "*" and "/".
  ASSERT_TRUE(opValid.isBlock());
  for (const auto& [op, ok] : std::vector<std::pair<const char*, bool>>{{"*", true}, {"/", true}, {"+", false}, {"", false}, {"x", false}}) {
    std::vector<Value> v{Value(op)};
    rt::evalBlock(opGet, std::span<Value>(v));
    EXPECT_EQ(rt::evalBlock(opValid).logicalOr(!ok), ok) << op;
  }
}

TEST_F(PriceCorrection, OnlyTheArticlesOfTheWorkTable) {
  const std::string path = (data_ / "WLIST.DBF").string();
  table::createTable(path, {{"RECNO", 'N', 10, 0}});
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = "WLIST";
  const int list = table::workAreas().use(spec);
  ASSERT_GT(list, 0);
  table::WorkArea* rows = table::workAreas().area(list);
  for (int r : {3, 1, 9}) {  // 9: a row whose article is not there is passed over
    ASSERT_TRUE(rows->append());
    rows->fieldPut(1, Value(r));
  }
  rows->commit();
  rows->unlockAll();
  rows->goTo(2);
  table::WorkArea* wa = onArticle("B");
  const int caller = table::workAreas().current();
  script = {{"*", 10, 3}};
  articles::ARKORR(Value(list));
  using P = std::vector<std::vector<double>>;
  EXPECT_EQ(table::workAreas().current(), caller);
  EXPECT_EQ(std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))), "B");
  EXPECT_EQ(rows->recNo(), 2u);
  EXPECT_EQ(prices(), (P{{1100, 110.0, 0, 0, 500}, {100, 0, 0, 0, 80}, {0, 0, 110, 1210, 0}}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PriceCorrection, AnArticleHeldByAnotherWorkstationIsSkippedAndCounted) {
  OtherWorkstation other(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  overTable({{"*", 10, 3}});
  other.release();
  using P = std::vector<std::vector<double>>;
  EXPECT_EQ(prices(), (P{{1100, 110.0, 0, 0, 500}, {100, 0, 0, 0, 80}, {0, 0, 110, 1210, 0}}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "1 áru ára nem módosult: más munkahely használja.");
  // Every lock of the run is given back.
  table::WorkArea* wa = onArticle("A");
  for (uint32_t r = 1; r <= 3; ++r) EXPECT_FALSE(wa->isLocked(r)) << r;
}

}  // namespace
}  // namespace vab::testing
