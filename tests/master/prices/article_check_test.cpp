// The article check list: its price, promotion, stock and barcode columns, and the run from the
// criteria through the query's work table to the browse.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "master/prices/article_check.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

class ArticleCheckTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("rakarlist");
    makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string());
    makeCatalogueTable("EAN", (data_ / "EAN.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 15, 12);
    rt::publics::set("lVanEan", Value(true));
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"AAR1", Value::number(1000, 2)}},
                                        {{"ASZAM", Value("A-10")}, {"ANEV", Value("Áfás")}, {"AAFA", Value("5")}, {"AAR1", Value::number(99.99, 2)}},
                                        {{"ASZAM", Value("B-1")}, {"ANEV", Value("Mentes")}, {"AAFA", Value("AM")}, {"AAR1", Value::number(50, 2)}}});
    seedTable("specar", std::vector<Row>{
                            {{"SPARCIKK", Value("A-1")}, {"SPARKEZD", Value(d(3, 1))}, {"SPARVEG", Value(d(3, 31))}, {"SPARAR1", Value::number(80, 2)}},
                            {{"SPARCIKK", Value("A-10")}, {"SPARKEZD", Value(d(3, 1))}, {"SPARVEG", Value(d(3, 14))}, {"SPARAR1", Value::number(9, 2)}}});
    // Three barcodes of A-1, the one added last not last in the index; one of A-10 (a longer
    // code that begins with A-1).
    seedTable("ean", std::vector<Row>{{{"ARUKOD", Value("A-1")}, {"EANKOD", Value::number(5990000000003, 0)}},
                                      {{"ARUKOD", Value("A-10")}, {"EANKOD", Value::number(5990000000010, 0)}},
                                      {{"ARUKOD", Value("A-1")}, {"EANKOD", Value::number(5990000000009, 0)}},
                                      {{"ARUKOD", Value("A-1")}, {"EANKOD", Value::number(5990000000001, 0)}}});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // The article `code` current, then `fn` read on it.
  template <class Fn>
  std::string onArticle(const char* code, Fn fn) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    EXPECT_TRUE(table::workAreas().currentArea()->seek(Value(code), false)) << code;
    return fn();
  }
};

TEST_F(ArticleCheckTest, PriceAndPromotionColumns) {
  const struct {
    const char* code;
    const char* consumer;
    const char* promoGross;
    const char* promoNet;
  } cases[] = {
      {"A-1", "  1,270.0", "    102.0", "     80.0"},
      {"A-10", "    105.0", "      0.0", "      0.0"},  // the promotion ended yesterday
      {"B-1", "     50.0", "      0.0", "      0.0"},  // a VAT code that is no number: 0 %
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onArticle(c.code, [] { return prices::BRAR2(Value(7)); }), c.consumer) << c.code;
    EXPECT_EQ(onArticle(c.code, [] { return prices::AKCBRAR(Value(true)); }), c.promoGross) << c.code;
    EXPECT_EQ(onArticle(c.code, [] { return prices::AKCBRAR(Value(false)); }), c.promoNet) << c.code;
  }
}

TEST_F(ArticleCheckTest, TheBarcodeAddedLast) {
  EXPECT_EQ(prices::RVONALKOD(Value("A-1")), " 5990000000001");
  EXPECT_EQ(prices::RVONALKOD(Value("B-1")), "             0");
  rt::publics::set("lVanEan", Value(false));
  EXPECT_EQ(prices::RVONALKOD(Value("A-1")), "             0");
}

TEST_F(ArticleCheckTest, TheRunFromCriteriaToBrowse) {
  int browses = 0, workDels = 0;
  std::vector<std::string> boxes, shown;
  std::map<int, Value> keys;
  std::string title, help;
  Value criteria = Value::array({Value::array({Value("A-1")})});
  rt::registerFunction("GENLEV", [&](rt::Args) { return criteria; });
  for (const char* n : {"SORTBEKER", "ABLAKZAR", "SAVSETK", "RESTSETK", "AKTKESZC"})
    rt::registerFunction(n, [](rt::Args) { return Value::number(12.5, 3); });
  rt::registerFunction("SETKEY_R", [&](rt::Args a) { return keys[static_cast<int>(a[1].numberOr(0))] = a[2], Value(); });
  rt::registerFunction("MMG", [&](rt::Args a) { return boxes.push_back("MMG " + rt::str(a[1].numberOr(0), 1, 0)), Value(); });
  rt::registerFunction("WORKDEL", [&](rt::Args) { return ++workDels, Value(); });
  // The query stands in with the article table itself as its result (none: no work table).
  int rows = 1;
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args) {
    return rows ? Value(table::workAreas().areaOf("AGTOR")) : Value();
  });
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    ++browses;
    title = a[3].asArray()->at(1).stringOr("");
    help = a[3].asArray()->at(2).stringOr("");
    table::WorkArea& w = *table::workAreas().currentArea();
    w.seek(Value("A-1"), false);
    shown.clear();
    for (const Value& c : a[4].asArray()->items)
      shown.push_back(c.isArray() ? std::string(rt::alltrim(rt::evalBlock(c.asArray()->at(2)).stringOr("?"))) : "field " + rt::str(c.numberOr(0), 1, 0));
    EXPECT_EQ(a[5].asArray()->at(1).numberOr(0), 6);
    return Value();
  });
  rt::publics::set("lHun", Value(true));
  const std::string titleBefore = TableDesc(rt::publics::get("agtor")).title();
  prices::RAKARLIST();
  ASSERT_EQ(browses, 1);
  EXPECT_TRUE(title.starts_with("Cikktörzs ellenőrzés"));
  EXPECT_NE(help.find(",F3:Készlet adatok,F4:Forgalom adatok,F5:Ean kódok"), std::string::npos);
  EXPECT_EQ(shown, (std::vector<std::string>{"field 1", "field 2", "1,270.0", "field 7", "102.0", "80.0", "12.500", "5990000000001"}));
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), titleBefore);  // put back after the browse
  EXPECT_EQ(workDels, 1);

  // Nothing matches: the no-data notice and no browse; given up: nothing at all.
  rows = 0;
  prices::RAKARLIST();
  EXPECT_EQ(boxes, std::vector<std::string>{"MMG 2"});
  criteria = Value::array();
  prices::RAKARLIST();
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(workDels, 2);
}

}  // namespace
}  // namespace vab::testing
