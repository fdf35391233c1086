// The stock-taking sheet: its columns by installation, the title put back, and one printed row
// per price level of an article's lots.
#include "sales/helpers/stocktaking_sheet.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"

namespace vab::sales::stocktaking_sheet_test {

using rt::Value;

class StocktakingSheet : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    variants_detail::reset();
    rt::registerFunction("LISTAZ", [this](rt::Args a) {
      columns = a[4];
      title = TableDesc(a[1]).title();
      eleventh = a[11];
      return Value();
    });
    // The column chooser: the clerk keeps the set offered.
    rt::registerFunction("FIELDSEL", [](rt::Args a) { return a[3]; });
    rt::registerFunction("GRKESZL", [this](rt::Args a) {
      ++loads;
      const std::string article = a[2].stringOr("");
      if (article == "B") return Value::array({Value::array({Value(10), Value(15), Value(2)}),
                                                Value::array({Value(12), Value(18), Value(5)})});
      return Value::array();
    });
  }
  void articles(bool withPlace) {
    std::vector<table::FieldDef> f{{"ACIKK", 'C', 5, 0}, {"ANEV", 'C', 10, 0}, {"AME", 'C', 3, 0}};
    for (int i = 4; i <= 8; ++i) f.push_back({"F" + std::to_string(i), 'C', 2, 0});
    if (withPlace) f.push_back({"ARAKPOS", 'C', 6, 0});
    makeTable("AGTOR", "agtor", f, {"ACIKK"});
  }
  std::vector<std::string> headings() {
    std::vector<std::string> out;
    for (const Value& c : columns.asArray()->items)
      out.push_back(c.isArray() ? c.asArray()->at(1).stringOr("") : std::to_string(c.asInt()));
    return out;
  }

  Value columns, eleventh;
  std::string title;
  int loads = 0;
};

TEST_F(StocktakingSheet, ColumnsByInstallation) {
  articles(false);
  TableDesc(rt::publics::get("agtor")).head().at(2) = Value("Áruk\xC2\xA0" "2024");
  LELTARIV(Value(1), Value(9));
  EXPECT_EQ(headings(), (std::vector<std::string>{"1", "2", "3", "9", "Fellelt;menny.", "Hiány", "Többlet"}));
  EXPECT_EQ(title, "Leltárfelvételi ív\xC2\xA0" "2024");
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), "Áruk\xC2\xA0" "2024");
  EXPECT_TRUE(eleventh.isNil());
  const Value dots = rt::evalBlock(columns.asArray()->at(5).asArray()->at(2));
  EXPECT_EQ(dots.stringOr(""), " ........");

  table::workAreas().closeAll();
  articles(true);
  rt::publics::set("FelhNev", Value("FEMIR Kft."));
  variants_detail::reset();
  LELTARIV(Value(1), Value(9));
  EXPECT_EQ(headings(), (std::vector<std::string>{"1", "2", "8", "3", "Készlet", "Beszerz.;egys.ár.", "Br.Elad.;egys.ár.",
                                                  "Fellelt;menny.", "Hiány", "Többlet", "9"}));
  EXPECT_EQ(eleventh.asArray()->size(), 4u);
}

TEST_F(StocktakingSheet, OneRowPerPriceLevel) {
  const Value list = makeTable("LISTA", "lista", {{"CIKK", 'C', 5, 0}}, {}, {{Value("A")}, {Value("B")}, {Value("C")}});
  ASSERT_TRUE(DBSELECT(list, Value(false), Value(0)));
  table::WorkArea& w = *table::workAreas().currentArea();
  std::vector<std::vector<double>> printed;
  // The printer's walk: a row per record, the sheet stepping back while an article has more.
  for (w.goTop(); !w.eof(); w.skip(1)) {
    const Value row = GRKESZLDB(Value(1), w.fieldGet(1).stringOr("").substr(0, 1), Value(w.number()));
    std::vector<double> r;
    for (const Value& v : row.asArray()->items) r.push_back(v.numberOr(-1));
    printed.push_back(r);
  }
  EXPECT_EQ(printed, (std::vector<std::vector<double>>{{0, 0, 0}, {12, 18, 5}, {10, 15, 2}, {0, 0, 0}}));
  EXPECT_EQ(loads, 3);
}

}  // namespace vab::sales::stocktaking_sheet_test
