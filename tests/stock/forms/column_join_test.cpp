// Joining a listed table's columns with look-up columns of another table.
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "stock/forms/column_join.h"
#include "util/byname.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {
namespace {

using ColumnJoin = StockFormTest;

TEST_F(ColumnJoin, ArticleColumnsAsLookUpsThroughTheLinkField) {
  const Value agtor = rt::publics::get("agtor");
  const Value lineColumn = Value::array({Value("Tétel"), Value(), Value("N")});
  const Value first = Value::array({Value(1), lineColumn});
  const Value second = Value::array({Value(2), Value(8)});
  rt::PrivateScope scope;
  scope.declare("mFoArray", Value("caller's"));
  const Value r = rt::callFunction("TOMBSUM2", {first, second, Value("agtor"), Value(3)});
  const auto& items = r.asArray()->items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].numberOr(0), 1);
  for (size_t i = 2; i < 4; ++i) {
    const auto& look = items[i].asArray()->items;
    ASSERT_EQ(look.size(), 3u);
    EXPECT_EQ(look[0].asArray(), agtor.asArray()) << "the article table's own descriptor";
    EXPECT_EQ(look[1].numberOr(0), 3);
    EXPECT_EQ(look[2].numberOr(0), i == 2 ? 2 : 8);
  }
  lineColumn.asArray()->at(1) = Value("Megnevezés");
  EXPECT_EQ(items[1].asArray()->at(1).stringOr(""), "Megnevezés") << "the first list's elements themselves";
  EXPECT_EQ(first.asArray()->size(), 2u) << "the arguments are not changed";
  EXPECT_EQ(second.asArray()->size(), 2u);
  EXPECT_EQ(util::varValue("mFoArray").stringOr(""), "caller's") << "the caller's variable is back";

  const struct {
    Value a, b;
    size_t n;
  } cases[] = {{Value::array(), Value::array(), 0}, {first, Value::array(), 2}, {Value::array(), second, 2}};
  for (const auto& c : cases) EXPECT_EQ(stock::TOMBSUM2(c.a, c.b, Value("agtor"), Value(3)).asArray()->size(), c.n);
}

}  // namespace
}  // namespace vab::testing
