// The stock key of the article form: the per-site list and the foreign master's figures.
#include <gtest/gtest.h>

#include <map>

#include "master/articles/article_fixture.h"
#include "master/articles/stock_sites.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

class StockSitesTest : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    rt::publics::set("aGet", Value::array({Value(rt::padr("A-100", 14))}));
    rt::registerFunction("AKTKESZ", [this](rt::Args a) {
      const int site = static_cast<int>(a[1].numberOr(-1));
      stockAsked.push_back(site);
      EXPECT_EQ(a[2].stringOr(""), rt::padr("A-100", 14));
      return Value::number(stock.contains(site) ? stock[site] : 0);
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      ++pickers;
      title = a[2].asArray()->at(1).stringOr("");
      headings = {a[4].asArray()->at(1).stringOr(""), a[4].asArray()->at(2).stringOr("")};
      rows.clear();
      for (const auto& r : a[3].asArray()->items) rows.push_back({r.asArray()->at(1).stringOr(""), r.asArray()->at(2).stringOr("")});
      lastArg = a[5];
      return Value(1);
    });
    seed("tphely", {{{"TPSZAM", Value(5)}, {"TPNEV", Value("Központi raktár")}},
                    {{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}},
                    {{"TPSZAM", Value(4)}, {"TPNEV", Value("Nagykőrösi telephely és bemutatóterem")}}});
    seed("tphely", {{{"TPSZAM", Value(3)}, {"TPNEV", Value("Bezárt")}}}, /*deleted=*/true);
  }

  std::map<int, double> stock;
  std::vector<int> stockAsked;
  int pickers = 0;
  std::string title;
  std::pair<std::string, std::string> headings;
  std::vector<std::pair<std::string, std::string>> rows;
  Value lastArg;
};

TEST_F(StockSitesTest, SitesWithStockAfterTheTotal) {
  stock = {{0, 12.5}, {5, 10}, {2, 0}, {3, 7}, {4, 2.5}};  // site 1 of the new data directory: none
  seed("agtor", {{{"ASZAM", Value("X-1")}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
  const int caller = table::workAreas().current();
  rt::currentTask().settings.deleted = false;  // a deleted site is skipped all the same

  articles::KMUTAT(2);

  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(title, "Készletek helye");
  EXPECT_EQ(headings, std::make_pair(std::string("Készlet adatok"), std::string("Mennyiség")));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Összes készlet      ", "      12.50"},
      {"Nagykőrösi telephely", "       2.50"},  // in site-number order
      {"Központi raktár     ", "      10.00"},
  };
  EXPECT_EQ(rows, want);
  EXPECT_TRUE(lastArg.logicalOr(false));
  EXPECT_EQ(table::workAreas().current(), caller);
}

TEST_F(StockSitesTest, NoStockAnywhereIsOneRowAndANewRecordNothing) {
  articles::KMUTAT(1);
  EXPECT_EQ(pickers, 0);
  EXPECT_TRUE(stockAsked.empty());
  articles::KMUTAT(4);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("Nincs készlet az áruból"), std::string("       0.00")));
  EXPECT_EQ(stockAsked, std::vector<int>{0});
}

TEST_F(StockSitesTest, WithoutTheStockServiceTheKeySaysSo) {
  rt::unregisterFunction("AKTKESZ");
  articles::KMUTAT(2);
  EXPECT_EQ(pickers, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos);
}

TEST_F(StockSitesTest, ForeignMasterWhenTheInstallationHasIt) {
  rt::registerFunction("LAARTST", [](rt::Args) { return Value(true); });
  // Without the file the site list stands.
  stock = {{0, 0}};
  articles::KMUTAT(2);
  EXPECT_EQ(title, "Készletek helye");

  table::createTable((data_ / "AARTST.DBF").string(), {{"ARTIKEL", 'C', 30, 0},
                                                       {"BESTAND_LA", 'N', 10, 2},
                                                       {"BESTAND_AU", 'N', 10, 2},
                                                       {"BESTAND_BE", 'N', 10, 2},
                                                       {"VERPACKUNG", 'N', 6, 0}});
  {
    table::OpenSpec spec;
    spec.file = (data_ / "AARTST.DBF").string();
    spec.shared = false;
    ASSERT_GT(table::workAreas().use(spec), 0);
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->append());
    w->fieldPut("ARTIKEL", Value("A-100"));
    w->fieldPut("BESTAND_LA", Value::number(3.5));
    w->fieldPut("BESTAND_AU", Value::number(2));
    w->fieldPut("BESTAND_BE", Value::number(10));
    w->fieldPut("VERPACKUNG", Value::number(12));
    table::workAreas().closeAll();
  }
  stockAsked.clear();
  articles::KMUTAT(2);
  EXPECT_EQ(title, "Külföldi cikktörzs");
  EXPECT_EQ(headings.first, "Cikktörzs adatok");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Aktuális készlet    ", "      3.50"},
      {"Vevői megrendelés   ", "      2.00"},
      {"Száll.megrendelés   ", "     10.00"},
      {"Csomagolási egység  ", "      12"},
  };
  EXPECT_EQ(rows, want);
  EXPECT_TRUE(stockAsked.empty());

  rt::publics::set("aGet", Value::array({Value(rt::padr("Z-9", 14))}));
  articles::KMUTAT(2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("Cikkszám nem található !"), std::string("       0.00")));
}

}  // namespace
}  // namespace vab::testing
