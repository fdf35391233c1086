// What the settlement-price tests share: a data directory whose stock table and document lines
// carry the three settlement prices, rows written by field name, workbooks of several sheets.
#pragma once

#include <xlsxwriter.h>

#include <string>
#include <variant>
#include <vector>

#include "db/keys/keys.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {

// A cell of a test workbook: empty, a number or a text.
using Cell = std::variant<std::monostate, double, std::string>;
using SheetRows = std::vector<std::vector<Cell>>;

inline void writeWorkbook(const std::string& path, const std::vector<SheetRows>& sheets) {
  lxw_workbook* wb = workbook_new(path.c_str());
  ASSERT_NE(wb, nullptr);
  for (const SheetRows& rows : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (const double* d = std::get_if<double>(&rows[r][c])) worksheet_write_number(ws, row, col, *d, nullptr);
        else if (const std::string* s = std::get_if<std::string>(&rows[r][c])) worksheet_write_string(ws, row, col, s->c_str(), nullptr);
      }
  }
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

class SettlementTest : public StockFormTest {
 protected:
  void extraTables() override {
    const auto remake = [this](const char* file, std::vector<table::FieldDef> extra) {
      std::filesystem::remove(data_ / (std::string(file) + ".DBF"));
      ::vab::testing::makeCatalogueTable(file, (data_ / (std::string(file) + ".DBF")).string(), extra);
    };
    remake("RAKTAR", {{"RELSZAR1", 'N', 12, 2}, {"RELSZDAT1", 'D', 8, 0}, {"RELSZAR2", 'N', 12, 2}, {"RELSZDAT2", 'D', 8, 0},
                      {"RELSZAR3", 'N', 12, 2}, {"RELSZDAT3", 'D', 8, 0}, {"RNYITOKE2", 'N', 14, 2}, {"RNOVEKE2", 'N', 14, 2},
                      {"RCSOKKE2", 'N', 14, 2}, {"RNYITOKE3", 'N', 14, 2}, {"RNOVEKE3", 'N', 14, 2}, {"RCSOKKE3", 'N', 14, 2}});
    remake("SZLATET", {{"ELSZAMAR2", 'N', 10, 2}, {"ELSZAMAR3", 'N', 10, 2}});
    remake("SZALLFEJ", {});
    remake("SZALLTET", {{"ELSZAMAR2", 'N', 10, 2}, {"ELSZAMAR3", 'N', 10, 2}});
    remake("BSZTET", {{"BEELSZAR2", 'N', 10, 2}, {"BEELSZAR3", 'N', 10, 2}});
    remake("FORG", {{"FAR2", 'N', 12, 2}, {"FAR3", 'N', 12, 2}});
    remake("NAPLO", {});
  }
  void SetUp() override {
    StockFormTest::SetUp();
    for (const char* n : {"MUKJELZ", "ABLAKCENTER"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  }
  static rt::Date day(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }
  // The named fields of the stock record of a warehouse and article.
  static std::vector<Value> stockFields(int warehouse, const std::string& article, const std::vector<const char*>& names) {
    std::vector<Value> r;
    const Value raktar = rt::publics::get("raktar");
    EXPECT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    if (!wa->seek(db::RAKKULCS(Value(warehouse), Value(rt::padr(article, 14))), false)) {
      ADD_FAILURE() << "no stock record " << warehouse << "/" << article;
      return r;
    }
    for (const char* n : names) r.push_back(wa->fieldGet(n));
    return r;
  }
};

}  // namespace vab::testing
