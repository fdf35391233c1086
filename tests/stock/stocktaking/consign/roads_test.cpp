// The consignment view reached from the screens that bind it: F5 of the article master browse,
// of the stock browse and of the stock selection opens the article's lots; F7 of the
// cost-of-sales totals opens the movement list; the production-number choice dates and names
// its lots.
#include "master/articles/article_select.h"
#include "stock/forms/stock_browse.h"
#include "stock/forms/stock_selection.h"
#include "stock/lots/cost_of_sales/report.h"
#include "stock/lots/production_numbers.h"
#include "stock/stocktaking/consignment/consignment.h"

#include <fstream>

#include "consign_fixture.h"
#include "stock/lots/cos/report_fixture.h"
#include "stock/lots/prodnum/lots_fixture.h"

namespace vab::testing {
namespace {

class ConsignRoads : public ConsignTest {
 protected:
  void SetUp() override {
    ConsignTest::SetUp();
    seed("raktar", {stock(1, "A-100", 6), stock(2, "A-100", 2)});
    seed("bszfej", {{{"BSZLSZAM", Value(1234567)}, {"BSZLAZON", Value("SZL-7")}, {"BSZLDAT", Value(day(2024, 2, 3))}}});
    lots({{1, 1, "A-100", 5, 0, 100, 0, "20240101", 1234567, 1}, {2, 2, "A-100", 2, 0, 120, 0, "20240102", 1234567, 2},
          {3, 1, "B-200", 1, 0, 50, 0, "20240101", 1234567, 3}});
  }
  // F5 pressed in the first browse on the record of `descName` whose field `f` is the article
  // (and whose warehouse is 1, for the stock table).
  void pressF5On(const char* descName, int f, int order = 1) {
    hooks.push_back([descName, f, order](size_t) {
      const Value f5 = key(-4);
      ASSERT_TRUE(f5.isBlock());
      ASSERT_TRUE(DBSELECT(rt::publics::get(descName), Value(false), Value(order)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1))
        if (rt::rtrim(w->fieldGet(f).stringOr("")) == "A-100" && (f == 1 || w->fieldGet(1).numberOr(0) == 1)) break;
      ASSERT_FALSE(w->eof());
      rt::evalBlock(f5);
    });
  }
  std::vector<int> lotsShown() const {
    std::vector<int> r;
    EXPECT_EQ(drawn.size(), 2u);
    if (drawn.size() < 2) return r;
    for (const auto& row : drawn[1].rows) r.push_back(static_cast<int>(row.back().numberOr(0)));
    return r;
  }
};

TEST_F(ConsignRoads, F5OfTheArticleMasterBrowseOpensTheArticlesLots) {
  pressF5On("agtor", 1);
  rt::callFunction("AGTOR_LST", {Value(4)});
  EXPECT_EQ(drawn.at(1).title, "A-100 Csavar beszállításai");
  EXPECT_EQ(lotsShown(), (std::vector<int>{1, 2}));
}

TEST_F(ConsignRoads, F5OfTheArticleSelectionOpensTheArticlesLots) {
  int asked = 0;
  rt::registerFunction("AGTOR_LEV2", [&asked](rt::Args) {
    const Value criteria = ++asked == 1 ? Value::array({Value(1)}) : Value::array({});
    return Value::array({criteria, Value::array({Value(1)}), Value("Árutörzs leválogatás"), Value("")});
  });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(""); });
  // The selection: the first article record.
  const std::string work = (data_ / "WSEL.DBF").string();
  rt::registerFunction("TEMPLSTGEN", [work](rt::Args) {
    table::createTable(work, {{"RECNO", 'N', 10, 0}});
    table::OpenSpec spec;
    spec.file = work;
    spec.alias = "WSEL";
    const int area = table::workAreas().use(spec);
    table::workAreas().area(area)->append();
    table::workAreas().area(area)->fieldPut(1, Value(1));
    return Value(area);
  });
  rt::registerFunction("WORKDEL", [work](rt::Args a) {
    if (a[2].numberOr(0) > 0) table::workAreas().close(static_cast<int>(a[2].numberOr(0)));
    std::filesystem::remove(work);
    return Value();
  });
  pressF5On("agtor", 1);
  articles::AGTOR_LEV(Value(1));
  EXPECT_EQ(drawn.at(1).title, "A-100 Csavar beszállításai");
  EXPECT_EQ(lotsShown(), (std::vector<int>{1, 2}));
}

TEST_F(ConsignRoads, F5OfTheStockBrowseOpensTheLotsOfItsWarehouse) {
  pressF5On("raktar", 2);
  stock::RAKT_LST(Value(0), Value("A-100"), Value(4));
  EXPECT_EQ(lotsShown(), (std::vector<int>{1})) << "the stock record's warehouse only";
  EXPECT_EQ(cell(drawn.at(1), 0, 2).stringOr(""), rt::padr("SZL-7", 15));
}

TEST_F(ConsignRoads, F5OfTheStockSelectionOpensTheArticlesLots) {
  int asked = 0;
  rt::registerFunction("GENLEV", [&asked](rt::Args) {
    return ++asked == 1 ? Value::array({Value::array({Value(1), Value(1)})}) : Value::array();
  });
  for (const char* n : {"SORTBEKER", "MMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(""); });
  rt::registerFunction("LEKMMG", [](rt::Args) { return Value(false); });
  rt::registerFunction("TEMPLSTGEN", [](rt::Args) { return Value(table::workAreas().current()); });
  pressF5On("raktar", 2);
  stock::RAKT_LEV(Value(1));
  EXPECT_EQ(lotsShown(), (std::vector<int>{1, 2}));
}

class ConsignProductionRoad : public LotsTest {};

TEST_F(ConsignProductionRoad, TheProductionNumberChoiceDatesAndNamesItsLots) {
  seed("bszfej", {{{"BSZLSZAM", Value(1234567)}, {"BSZLAZON", Value("SZL-7")}, {"BSZLDAT", Value(day(2024, 2, 3))}}});
  seed("beszall", {lotRow(100, 1, "ITV1", 4, 2, "P-100", "20240101", 1234567, 1), lotRow(101, 1, "ITV1", 3, 0, "P-101", "20240102", 22222222)});
  std::vector<std::pair<rt::Date, std::string>> offered;
  inBrowse = [&offered] {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && offered.size() < 10; w->skip(1)) offered.emplace_back(w->fieldGet(5).asDate(), w->fieldGet(6).stringOr(""));
    return Value::array({});
  };
  // More than the lots hold: Esc may leave, and is answered so.
  answers = {"I"};
  Value choice = Value::array({});
  stock::lots::TERMSZAMGY(Value("ITV1"), Value(1), Value(50), choice);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].first, day(2024, 2, 3));
  EXPECT_EQ(offered[0].second, rt::padr("SZL-7", 15));
  EXPECT_TRUE(offered[1].first.empty());
  EXPECT_EQ(offered[1].second, rt::padr("Ért.sz.jóváírás", 15));
}

// The cost-of-sales report with lot tracking switched on after its data directory was made.
class ConsignCostRoad : public CostReportTest {
 protected:
  void SetUp() override {
    CostReportTest::SetUp();
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    rt::callFunction("FILES");
    rt::publics::set("lEgzaktAr", Value(true));
    rt::registerFunction("KONSZLIST", [](rt::Args a) { stock::consign::KONSZLIST(a[1]); return Value(); });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      listed = a[3].isArray() ? a[3].asArray()->size() : 0;
      listTitle = a[2].isArray() ? a[2].asArray()->at(1).stringOr("") : "";
      return Value();
    });
    seed("agtor", {article("A-100", "Alma", "G1")});
    seed("szlafej", {header("H1", ymd(2024, 3, 1))});
    seed("szlatet", {line("H1", 1, "A-100", 2, 150, 100)});
    seedTable("beszall", std::vector<Fields>{{{"BSZSORSZ", Value(1)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A-100")},
                                               {"BSZMENNY", Value::number(5, 3)}, {"BSZBESZAR", Value::number(100, 2)},
                                               {"BSZDESIGN", Value("20240101")}, {"BSZBSZLA", Value(125)}}});
    seedTable("kgykszl", std::vector<Fields>{{{"KKSZLA", Value("H1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(1)},
                                               {"KMENNY", Value::number(2, 3)}}});
    form({{"dDattol", Value(ymd(2024, 1, 1))}, {"dDatig", Value(ymd(2024, 6, 30))}});
  }
  size_t listed = 0;
  std::string listTitle;
};

TEST_F(ConsignCostRoad, F7OfTheTotalsOpensTheMovementListOfTheArticle) {
  inBrowse = [&] { press(-6, "A-100"); };
  run();
  EXPECT_EQ(listTitle, "Alma  tárolóhelyi forglama") << "site 1 has no name in this data directory";
  EXPECT_EQ(listed, 1u) << "the lot row with its one issue";
}

}  // namespace
}  // namespace vab::testing
