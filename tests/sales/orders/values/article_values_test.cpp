// The article's values on order items: the unit and the VAT code of the typed article and of the
// current item, the zero rate of a currency order, the VAT code at the completion date (also
// that of another header while stepping in view mode), a variant article table, and the
// purchase-price pick into the item form.
#include "sales/orders/article_values.h"

#include "platform/rt/task.h"
#include "sales/orders/values/values_fixture.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

class ArticleValues : public OrderValuesTest {
 protected:
  void SetUp() override {
    OrderValuesTest::SetUp();
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A25")}, {"AAFA", Value("25")}, {"AMEE", Value("l")}}});
    // The VAT rules as they judge at dTeljDat: "25" was 20 in 2007.
    rt::registerFunction("AFAELL2006", [](rt::Args a) {
      const Value d = util::varValue("dTeljDat");
      if (d.isDate() && !rt::isEmpty(d) && d.asDate().year() == 2007 && a[1].stringOr("") == "25") return Value("20");
      return a[1];
    });
  }
  Value& form(rt::PrivateScope& scope, const char* article) {
    return scope.declare("aGet", Value::array({Value(1), Value(1), Value(article), Value(), Value(), Value()}));
  }
};

TEST_F(ArticleValues, TypedArticle) {
  rt::PrivateScope scope;
  Value& date = scope.declare("dTeljDat", Value(rt::Date::fromYmd(2025, 3, 10)));
  const struct {
    const char* article;
    std::vector<Value> args;
    const char* result;
  } cases[] = {
      {"", {Value(6)}, "  "},
      {"", {Value(3)}, "  "},
      {"", {Value(6), Value("EUR")}, " 0"},
      {"A27", {Value(6), Value("EUR")}, " 0"},
      {"A27", {Value(3), Value("EUR")}, "db "},
      {"A27", {Value(6)}, "27"},
      {"A27", {Value(6), Value(false)}, "27"},
      {"A10", {Value(3)}, "kg "},
      {"A25", {Value(6)}, "25"},
  };
  for (const auto& c : cases) {
    form(scope, c.article);
    EXPECT_EQ(rt::callFunction("RTAGKIF", c.args).stringOr("?"), c.result) << c.article << " " << c.args.size();
  }
  date = Value(rt::Date::fromYmd(2007, 6, 1));
  form(scope, "A25");
  EXPECT_EQ(sales::orders::RTAGKIF(Value(6)).stringOr("?"), "20");
}

TEST_F(ArticleValues, CurrentItem) {
  rt::PrivateScope scope;
  scope.declare("dTeljDat", Value(rt::Date::fromYmd(2025, 3, 10)));
  item(1, 1, "A27", 1, 10);
  item(1, 2, "", 1, 10);
  table::WorkArea* w = onItems(1);
  EXPECT_EQ(sales::orders::RAGKIF(Value(3)).stringOr("?"), "db ");
  EXPECT_EQ(sales::orders::RAGKIF(Value(6)).stringOr("?"), "27");
  EXPECT_EQ(sales::orders::RAGKIF(Value(3), Value("EUR")).stringOr("?"), " 0");
  EXPECT_EQ(table::workAreas().currentArea(), w);
  w->skip(1);
  EXPECT_EQ(sales::orders::RAGKIF(Value(3)).stringOr("?"), "     ");
}

// The VAT column in view mode while stepping to another header judges at that header's date.
TEST_F(ArticleValues, VatColumnAtTheHeadersDate) {
  header(1, 1, {{"RSZALLDAT", Value(rt::Date::fromYmd(2007, 5, 2))}});
  item(1, 1, "A25", 1, 10);
  rt::registerFunction("AFADAT", [](rt::Args a) { return a[1]; });
  onHeader(1);
  const Value headerArea(table::workAreas().current());
  rt::PrivateScope scope;
  Value& date = scope.declare("dTeljDat", Value(rt::Date::fromYmd(2025, 3, 10)));
  onItems(1);
  EXPECT_EQ(sales::orders::RMAGKIF(Value(6), Value(4), headerArea).stringOr("?"), "25");
  EXPECT_EQ(sales::orders::RMAGKIF(Value(6), Value(2), headerArea).stringOr("?"), "25");
  {
    VAB_PROC("SZLAMOVE");
    EXPECT_EQ(sales::orders::RMAGKIF(Value(6), Value(2), headerArea).stringOr("?"), "25");  // only in view mode
    EXPECT_EQ(sales::orders::RMAGKIF(Value(6), Value(4), headerArea).stringOr("?"), "20");
  }
  EXPECT_EQ(date.asDate(), rt::Date::fromYmd(2007, 5, 2));
}

// The purchase-price pick: two values fill fields 10 and 9 in that order, more only field 9;
// leaving with PgDn or without an article opens no list.
TEST_F(ArticleValues, PurchasePricePick) {
  std::vector<std::pair<int, Value>> set;
  int lists = 0;
  Value answer;
  rt::registerFunction("GETSET", [&](rt::Args a) {
    set.emplace_back(static_cast<int>(a[1].numberOr(0)), a[2]);
    return Value();
  });
  rt::registerFunction("BSZAR_LIST", [&](rt::Args a) {
    ++lists;
    EXPECT_EQ(a[2].stringOr(""), "A27");
    return answer;
  });
  item(1, 1, "A27", 1, 10);
  rt::PrivateScope scope;
  const struct {
    const char* article;
    int lastKey;
    Value answer;
    int lists;
    std::vector<int> fields;
  } cases[] = {
      {"A27", 13, Value::array({Value(7), Value(120.0, 2)}), 1, {10, 9}},
      {"A27", 13, Value::array({Value(7), Value(120.0, 2), Value(3)}), 1, {9}},
      {"A27", 13, Value::array({Value(7)}), 1, {}},
      {"A27", 27, Value(), 1, {}},
      {"A27", 3, Value::array({Value(7), Value(1)}), 0, {}},
      {"", 13, Value::array({Value(7), Value(1)}), 0, {}},
  };
  for (const auto& c : cases) {
    form(scope, c.article);
    form::SETGETLASTKEY(Value(c.lastKey));
    set.clear();
    lists = 0;
    answer = c.answer;
    onItems(1);
    const int area = table::workAreas().current();
    EXPECT_TRUE(sales::orders::BESZALLELL());
    EXPECT_EQ(lists, c.lists) << c.article << c.lastKey;
    std::vector<int> fields;
    for (const auto& s : set) fields.push_back(s.first);
    EXPECT_EQ(fields, c.fields) << c.article << c.lastKey;
    EXPECT_EQ(table::workAreas().current(), area);
  }
  form::SETGETLASTKEY(Value(0));
}

class ArticleValuesVariant : public OrderValuesTest {
 protected:
  // An article table whose VAT code is its seventh field.
  void makeArticles() override {
    table::createTable((data_ / "AGTOR.DBF").string(),
                       {{"ASZAM", 'C', 14, 0}, {"ANEV", 'C', 40, 0}, {"AMEE", 'C', 3, 0}, {"AFOKSZ", 'C', 9, 0},
                        {"AITJ", 'C', 10, 0}, {"ACSOP", 'C', 4, 0}, {"AAFA", 'C', 2, 0}, {"AAR1", 'N', 12, 2},
                        {"ATOMEG", 'N', 10, 3}});
  }
};

TEST_F(ArticleValuesVariant, VatCodeFoundByName) {
  int adjusted = 0;
  rt::registerFunction("AFAELL2006", [&](rt::Args a) { return ++adjusted, a[1]; });
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value(1), Value(1), Value("A27"), Value(), Value(), Value()}));
  EXPECT_EQ(rt::callFunction("RTAGKIF", {Value(6)}).stringOr("?"), "27");
  EXPECT_EQ(adjusted, 1);
  item(1, 1, "A10", 1, 10);
  onItems(1);
  EXPECT_EQ(sales::orders::RMAGKIF(Value(6)).stringOr("?"), "10");
  EXPECT_EQ(adjusted, 2);
}

}  // namespace
}  // namespace vab::testing
