// The invoice and delivery-note turnover lists: deduction lines, the date range and the site
// order of one article, the line's own warehouse, invoiced delivery notes, the no-data message,
// and the list opened from inside the invoice line editor.
#include <filesystem>

#include "platform/rt/numbers.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/sales_turnover.h"

namespace vab::testing {
namespace {

class SalesTurnover : public MovementTest {
 protected:
  void extraTables() override {
    for (const char* t : {"SZALLFEJ", "SZALLTET"}) {
      std::filesystem::remove(data_ / (std::string(t) + ".DBF"));
      makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
    }
  }
  static FieldValues head(const char* number, int day, int site, double rate = 0, int state = 0) {
    return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 5, day))},
            {"SZAMLDAT", Value(rt::Date::fromYmd(2024, 5, day))}, {"VEVOKOD", Value(7)}, {"KTELEPKOD", Value(site)},
            {"DEVSZORZ", Value::number(rate, 5)}, {"LKESZ", Value(state)}};
  }
  static FieldValues line(const char* number, const char* article, double qty, double price, double booking, int store = 0,
                          const char* type = "1") {
    return {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)}, {"ELSZAMAR", Value::number(booking, 2)}, {"STRAKTAR", Value(store)},
            {"CFAJTA", Value(type)}};
  }
  void SetUp() override {
    MovementTest::SetUp();
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}}});
    seed("szlafej", {head("S0", 1, 1), head("S1", 2, 2), head("S2", 10, 1, 2)});
    seed("szlatet", {line("S0", "A-100", 9, 10, 5), line("S1", "A-100", 3, 100, 60, 1), line("S1", "A-100", 1, -50, 60),
                     line("S2", "A-100", 2, 10, 5), line("S1", "B-200", 4, 1, 1, 0, "2")});
    seed("szallfej", {head("D1", 2, 1, 0, 7), head("D2", 3, 1, 0, 8)});
    seed("szalltet", {line("D1", "A-100", 1, 10, 5), line("D2", "A-100", 6, 10, 5)});
    // The net line value times the rate, as the price arithmetic hands it over.
    rt::registerFunction("SZFTSZAM", [](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      return Value(rt::str(w->fieldGet("ELMENNY").numberOr(0) * w->fieldGet("ELEGYSAR").numberOr(0) * a[2].numberOr(0), 12, 2));
    });
  }
  // Document number and the values of the given columns, per row the line browse shows.
  struct Shown {
    std::string doc;
    std::vector<double> values;
    bool operator==(const Shown&) const = default;
  };
  static std::vector<Shown> shown(const Value& area, const Value& columns, std::vector<int> which) {
    std::vector<Shown> r;
    auto& areas = table::workAreas();
    table::WorkArea* lines = areas.currentArea();
    table::WorkArea* work = areas.area(static_cast<int>(area.numberOr(0)));
    for (work->goTop(); !work->eof(); work->skip(1)) {
      lines->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      Shown s{std::string(rt::rtrim(lines->fieldGet(1).stringOr(""))), {}};
      for (int c : which) s.values.push_back(rt::evalBlock(columns.asArray()->at(c).asArray()->at(2)).numberOr(0));
      r.push_back(s);
    }
    return r;
  }
  static std::vector<std::string> docs(const BrowseSeen& b) {
    std::vector<std::string> r;
    for (const auto& row : b.rows) r.push_back(std::string(rt::rtrim(row[0].stringOr(""))));
    return r;
  }
};

TEST_F(SalesTurnover, OneArticleByRangeAndSiteWithADeductionLine) {
  std::vector<Shown> rows;
  std::vector<double> totals;
  std::vector<size_t> footers;
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    // Quantity, booking value, sales value, booking unit price.
    rows = shown(a[13], a[4], {5, 6, 7, 8});
    for (const char* v : {"nOsszMenny", "nOsszErtE", "nOsszErt"}) totals.push_back(util::varValue(v).numberOr(0));
    for (const Value& f : util::varValue("aTetSumBlock").asArray()->items) footers.push_back(static_cast<size_t>(f.asArray()->at(1).numberOr(0)));
    return Value();
  });
  const Value range = Value::array({Value(rt::Date::fromYmd(2024, 5, 2)), Value(rt::Date::fromYmd(2024, 5, 10))});
  stock::SZLFEJTET_LST(Value(0), Value("A-100"), range);
  // S0 lies a day before the range; the last day counts. Site 1 (S2) comes before site 2 (S1).
  EXPECT_EQ(rows, (std::vector<Shown>{{"S2", {2, 10, 40, 5}}, {"S1", {3, 180, 300, 60}}, {"S1", {0, 0, -50, 0}}}));
  EXPECT_EQ(totals, (std::vector<double>{5, 190, 290}));
  EXPECT_EQ(footers, (std::vector<size_t>{5, 6, 7}));
  EXPECT_EQ(TableDesc(rt::publics::get("szlatet")).title(), "Számla tételek") << "the title is put back";
  // A range that is no array of dates sets no limit.
  for (const Value& none : {Value(true), Value::array({Value("2024.05.02")})}) {
    stock::SZLFEJTET_LST(Value(0), Value("A-100"), none);
    EXPECT_EQ(rows.size(), 4u);
  }
}

TEST_F(SalesTurnover, TheLinesWarehouseAndInvoicedDeliveryNotes) {
  // Site 1: the S1 line stored in warehouse 1 counts though its invoice belongs to site 2, and S2's
  // lines (warehouse 0) do not; the type "2" line never.
  stock::SZLFEJTET_LST(Value(1), Value(""));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(docs(browses[0]), (std::vector<std::string>{"S1"}));
  EXPECT_EQ(browses[0].sums.asArray()->size(), 2u);
  // All sites: every line, the type "2" line too; the dates play no part.
  stock::SZLFEJTET_LST(Value(0), Value(""), Value::array({Value(rt::Date::fromYmd(2024, 5, 2)), Value(rt::Date::fromYmd(2024, 5, 2))}));
  EXPECT_EQ(docs(browses[1]).size(), 5u);
  // A delivery note in state 8 is invoiced: never listed.
  stock::SZALFT_LST(Value(0), Value(""));
  stock::SZALFT_LST(Value(1), Value(""));
  EXPECT_EQ(docs(browses[2]), (std::vector<std::string>{"D1"}));
  EXPECT_EQ(docs(browses[3]), (std::vector<std::string>{"D1"}));
  EXPECT_EQ(browses[3].title, "Központ  értékesítése");
}

TEST_F(SalesTurnover, NoSaleInEnglish) {
  rt::publics::set("R_Nyelv", 3);
  stock::SZALFT_LST(Value(0), Value("C-300"));
  stock::SZLFEJTET_LST(Value(2), Value("B-200"));
  rt::publics::set("R_Nyelv", 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{"There was no sale", "There was no sale"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"No data !", "No data !"}));
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(TableDesc(rt::publics::get("szalltet")).title(), "Szállító tétel adatok");
}

TEST_F(SalesTurnover, FromInsideTheLineEditorEnterOpensNothing) {
  std::vector<Value> opened;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    opened.push_back(Value::array({a[1], a[2], a[4]}));
    return Value();
  });
  stock::SZALFT_LST(Value(0), Value(""));
  ASSERT_EQ(browses.size(), 1u);
  ASSERT_TRUE(browses[0].enter.isBlock());
  table::workAreas().currentArea()->goTo(1);
  rt::evalBlock(browses[0].enter);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].asArray()->at(3).logicalOr(false)) << "a delivery note is opened as one";
  const std::string outside = browses[0].help;
  {
    VAB_PROC("SZTETKARB");
    stock::SZLFEJTET_LST(Value(0), Value(""));
  }
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_TRUE(browses[1].enter.isNil());
  EXPECT_EQ(outside.find(browses[1].help), 0u);
  EXPECT_LT(browses[1].help.size(), outside.size()) << "no view action in the key help";
}

TEST_F(SalesTurnover, ValuesOfALine) {
  seed("szlatet", {line("S9", "C-300", 4, 0, 2.5)});
  const struct {
    uint32_t record;
    double qty, value, unit;
  } cases[] = {{2, 3, 180, 60}, {3, 0, 0, 0}, {6, 4, 10, 2.5}};
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  for (const auto& c : cases) {
    table::workAreas().currentArea()->goTo(c.record);
    EXPECT_DOUBLE_EQ(stock::TETMENNY(), c.qty) << c.record;
    EXPECT_DOUBLE_EQ(stock::SZLAERTE(), c.value) << c.record;
    EXPECT_DOUBLE_EQ(stock::SZLAERTEAR(), c.unit) << c.record;
  }
}

}  // namespace
}  // namespace vab::testing
