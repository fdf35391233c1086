// A data directory that keeps lots (BESZALL, KGYKSZL and the marker), articles with a type field,
// lots written by field name, and a browse stand-in that acts as the clerk: it records the rows
// shown and types values into the cells through the browse's own cell checks.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/rt/files.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/lots/disposition_tables.h"

namespace vab::testing {

class LotsTest : public StockFormTest {
 protected:
  void SetUp() override {
    workDir_ = std::filesystem::temp_directory_path() / ("vab-lotswork-" + std::to_string(::getpid()) + "-" + std::to_string(++made_));
    std::filesystem::remove_all(workDir_);
    std::filesystem::create_directories(workDir_);
    ::setenv("VAB_WORK_DIR", workDir_.string().c_str(), 1);
    StockFormTest::SetUp();
    rt::publics::set("lFemir", Value(false));
    seed("agtor", {{{"ASZAM", Value("ITV1")}, {"ACSOP", Value("ITV ")}, {"AMEE", Value("m")}, {"ATIPUS", Value("SZ")}},
                   {{"ASZAM", Value("PLAIN")}, {"ACSOP", Value("EGYEB")}},
                   {{"ASZAM", Value("NOTYPE")}, {"ACSOP", Value("ITV ")}}});
    rt::registerFunction("GETVAR", [this](rt::Args) { return typed; });
  }
  void TearDown() override {
    stock::lots::disposition_tables_detail::forget();
    StockFormTest::TearDown();
    ::unsetenv("VAB_WORK_DIR");
    std::filesystem::remove_all(workDir_);
  }
  void extraTables() override {
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ATIPUS", 'C', 10, 0}});
    std::ofstream(data_ / "EGZAKTAR.TXT") << "1";
  }
  static FieldValues lotRow(double number, int warehouse, const char* article, double received, double used,
                            const char* dispo = "", const char* design = "20240101", double supply = 0, int item = 0) {
    return {{"BSZSORSZ", Value::number(number)},   {"BSZRAKTAR", Value(warehouse)}, {"BSZCIKK", Value(article)},
            {"BSZMENNY", Value(received, 3)}, {"BSZKMENNY", Value(used, 3)}, {"BSZDISPO", Value(dispo)},
            {"BSZDESIGN", Value(design)}, {"BSZBSZLA", Value::number(supply)},   {"BSZBSZTET", Value(item)}};
  }
  // The lot table's rows as they stand: one text per live lot, "number/article/received/used/...".
  struct Lot {
    double number, warehouse, received, used, supply, item, price;
    std::string article, dispo, design;
  };
  std::vector<Lot> lots() {
    std::vector<Lot> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      out.push_back({w->fieldGet(1).numberOr(0), w->fieldGet(2).numberOr(0), w->fieldGet(4).numberOr(0),
                     w->fieldGet(5).numberOr(0), w->fieldGet(6).numberOr(0), w->fieldGet(7).numberOr(0),
                     w->fieldGet(10).numberOr(0), std::string(rt::rtrim(w->fieldGet(3).stringOr(""))),
                     std::string(rt::rtrim(w->fieldGet(9).stringOr(""))), std::string(rt::rtrim(w->fieldGet(11).stringOr("")))});
    }
    return out;
  }
  // Files left in the work directory.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir())) names.push_back(e.path().filename().string());
    return names;
  }

  // Types `v` into column `col` (1-based among the browse's columns) of record `rec` of the
  // current table, through that column's cell check; true when the check took it.
  bool type(const Value& edits, int col, uint32_t rec, const Value& v) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    const Value mark = edits.asArray()->at(static_cast<size_t>(col));
    const Value check = mark.isArray() ? mark.asArray()->at(1) : mark;
    typed = v;
    bool ok = true;
    if (check.isBlock()) ok = rt::evalBlock(check).logicalOr(false);
    if (ok) {
      w->rlock();
      w->fieldPut(static_cast<int>(browseColumns.asArray()->at(static_cast<size_t>(col)).numberOr(0)), v);
      w->commit();
    }
    return ok;
  }
  Value browseColumns;
  Value typed;
  std::filesystem::path workDir_;
  static inline int made_ = 0;
};

}  // namespace vab::testing
