// The gross price and stock-limit tests on the current article row, over the article table's own
// layout (minimum stock with three decimals, so that a minimum below a hundredth can be stored).
#include <gtest/gtest.h>

#include "db/dict/catalogue.h"
#include "master/articles/article_values.h"
#include "master/articles/article_fixture.h"

namespace vab::testing {
namespace {

class ArticleValuesTest : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "AGTOR" || !fields.empty()) continue;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.name == "AMINKESZL" ? 3 : f.decimals});
    }
    ASSERT_FALSE(fields.empty());
    const std::string path = (dir_ / "ART.DBF").string();
    table::createTable(path, fields);
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "ART";
    spec.shared = false;
    ASSERT_GT(table::workAreas().use(spec), 0);
    rt::registerFunction("AKTKESZC", [this](rt::Args a) {
      asked.push_back({a[1].numberOr(-1), a[2].stringOr("?")});
      return Value::number(stock);
    });
  }

  table::WorkArea& article(const ArticleRow& r) {
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->append());
    w->fieldPut("ASZAM", Value("A-100"));
    for (const auto& [name, v] : r) w->fieldPut(name, v);
    return *w;
  }

  double stock = 0;
  std::vector<std::pair<double, std::string>> asked;
};

TEST_F(ArticleValuesTest, GrossPriceRoundsToTenthsAndKeepsTheSign) {
  struct Case {
    double net;
    const char* vat;
    int field;
    double gross;
  } cases[] = {
      {100, "27", 7, 127.00}, {99.99, "27", 7, 127.00}, {10.04, "27", 7, 12.80}, {-10, "27", 7, -12.70},
      {12.34, "AM", 7, 12.30}, {100, "5", 15, 105.00}, {0.05, "0", 16, 0.10},   {200, "18", 17, 236.00},
  };
  for (const auto& c : cases) {
    const char* priceField = c.field == 7 ? "AAR1" : c.field == 15 ? "AAR2" : c.field == 16 ? "AAR3" : "AAR4";
    article({{"AAFA", Value(c.vat)}, {priceField, Value::number(c.net)}});
    EXPECT_DOUBLE_EQ(articles::BRAR(c.field), c.gross) << c.net << " at " << c.vat;
    const Value byName = rt::callFunction("BRAR", {Value(c.field)});
    EXPECT_DOUBLE_EQ(byName.numberOr(0), c.gross);
  }
}

TEST_F(ArticleValuesTest, GrossPriceOfAnythingButANumberFieldOrPastTheEndIsZero) {
  article({{"AAFA", Value("27")}, {"AAR1", Value::number(100)}});
  EXPECT_EQ(articles::BRAR(1), 0);   // the code
  EXPECT_EQ(articles::BRAR(99), 0);  // no such field
  table::workAreas().currentArea()->goBottom();
  table::workAreas().currentArea()->skip();
  EXPECT_EQ(articles::BRAR(7), 0);  // end of file
}

TEST_F(ArticleValuesTest, StockLimitAgainstTheSiteStock) {
  struct Case {
    double minimum;
    const char* handling;
    double stock;
    bool above;
    const char* cls;
    bool asksStock;
  } cases[] = {
      {5, "0", 5, false, "1", true},      {5, "0", 5.001, true, "2", true},  {5, "", 4, false, "1", true},
      {0.009, "0", 0, true, "3", false},  {0.01, "0", 0, false, "1", true},  {5, "1", 0, true, "3", false},
      {5, "9", 0, true, "3", false},      {0, "0", -3, true, "3", false},
  };
  for (const auto& c : cases) {
    article({{"AMINKESZL", Value::number(c.minimum)}, {"AKESZLKEZ", Value(c.handling)}});
    stock = c.stock;
    asked.clear();
    EXPECT_EQ(articles::KSZELL(), c.above) << c.minimum << "/" << c.handling << "/" << c.stock;
    EXPECT_EQ(articles::KSZELLSEL(), c.cls) << c.minimum << "/" << c.handling << "/" << c.stock;
    EXPECT_EQ(!asked.empty(), c.asksStock);
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].first, 1);  // the current site: no RAKTKOD.TXT
      EXPECT_EQ(asked[0].second, "A-100         ");
    }
  }
}

TEST_F(ArticleValuesTest, EmptyTableAndNoStockServiceGiveNoWarning) {
  EXPECT_EQ(articles::BRAR(7), 0);
  EXPECT_TRUE(articles::KSZELL());
  EXPECT_EQ(articles::KSZELLSEL(), "3");
  rt::unregisterFunction("AKTKESZC");
  article({{"AMINKESZL", Value::number(5)}});
  EXPECT_TRUE(articles::KSZELL());
}

TEST(ArticleStockHandling, FieldValues) {
  EXPECT_FALSE(articles::stockHandlingOff(Value("0")));
  EXPECT_FALSE(articles::stockHandlingOff(Value(" ")));
  EXPECT_FALSE(articles::stockHandlingOff(Value("I")));
  EXPECT_TRUE(articles::stockHandlingOff(Value("1")));
  EXPECT_TRUE(articles::stockHandlingOff(Value("9")));
  EXPECT_TRUE(articles::stockHandlingOff(Value("N")));
  EXPECT_TRUE(articles::stockHandlingOff(Value::number(9)));
  EXPECT_FALSE(articles::stockHandlingOff(Value()));
}

}  // namespace
}  // namespace vab::testing
