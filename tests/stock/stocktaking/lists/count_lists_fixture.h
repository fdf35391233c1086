// What the count list and count import tests share: a data directory with the base count table,
// three articles with prices, and one count (code 40315) whose lines table and frozen stock copy
// are made and filled by field name; the only count there, so the count choice takes it without
// asking. The stock descriptors are put back after each test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/rt/numbers.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/stocktaking/selection.h"

namespace vab::testing {

struct LstLine {
  const char* article;
  double quantity;
  bool deleted = false;
};

class LstCountTest : public StockFormTest {
 protected:
  void extraTables() override { makeCatalogueTable("LELTAR", (data_ / "LELTAR.DBF").string()); }

  void SetUp() override {
    StockFormTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"ACSOP", Value("VAS")},
                    {"AAR1", Value::number(30, 2)}, {"AUBESZAR", Value::number(20, 2)}, {"AELSZAR", Value::number(22, 2)}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"AMEE", Value("db")}, {"ACSOP", Value("VAS")},
                    {"AAR1", Value::number(15, 2)}, {"AUBESZAR", Value::number(10, 2)}, {"AELSZAR", Value::number(11, 2)}},
                   {{"ASZAM", Value("C-300")}, {"ANEV", Value("Alátét")}, {"AMEE", Value("kg")}, {"ACSOP", Value("KIS")},
                    {"AAR1", Value::number(5, 2)}, {"AUBESZAR", Value::number(2, 2)}, {"AELSZAR", Value::number(3, 2)}}});
  }

  void TearDown() override {
    stock::count::LELTARRESET();
    StockFormTest::TearDown();
  }

  // The count's files: lines LEL40315 (the base table's layout), the frozen stock RAK40315 (the
  // stock layout, with the settlement and sale price fields when asked) and the warehouse file.
  void makeCount(int warehouse = 1, bool prices = false) {
    // A count made again starts without the files (indexes too) of the one before.
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().find("40315") != std::string::npos) std::filesystem::remove(e.path());
    makeCatalogueTable("LELTAR", (data_ / "LEL40315.DBF").string());
    std::vector<table::FieldDef> extra;
    if (prices) extra = {{"RBESZERZAR", 'N', 12, 2}, {"RELADAR", 'N', 12, 2}};
    makeCatalogueTable("RAKTAR", (data_ / "RAK40315.DBF").string(), extra);
    std::ofstream((data_ / "LRK40315.TXT").string(), std::ios::binary) << warehouse << "\r\n";
  }

  // Count lines appended in order (serials 1, 2, ...).
  static void lines(const std::vector<LstLine>& rows) {
    stock::count::selectCount("40315", true);
    int n = 0;
    for (const LstLine& l : rows) {
      appendRecord("leltar", FieldValues{{"LSORSZAM", Value(++n)}, {"LCIKKSZAM", Value(l.article)}, {"LMENNY", Value::number(l.quantity, 3)}},
                   l.deleted);
    }
    DB_IO(rt::publics::get("leltar"), DBIO_CLOSE);
    stock::count::LELTARRESET();
  }
  // Frozen stock records: warehouse, article, opening quantity and value, and the two prices.
  static void frozen(int warehouse, const char* article, double quantity, double value, double buy = -1, double sale = -1,
                     bool deleted = false) {
    stock::count::selectCount("40315", true);
    FieldValues f = {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value::number(quantity, 3)},
                     {"RNYITOKE", Value::number(value, 2)}};
    if (buy >= 0) f.push_back({"RBESZERZAR", Value::number(buy, 2)});
    if (sale >= 0) f.push_back({"RELADAR", Value::number(sale, 2)});
    appendRecord("raktar", f, deleted);
    DB_IO(rt::publics::get("raktar"), DBIO_CLOSE);
    stock::count::LELTARRESET();
  }

  // The count's lines in record order as "article quantity" ("*" before a deleted one).
  std::vector<std::string> countRows() const {
    std::vector<std::string> r;
    table::OpenSpec spec;
    spec.file = (data_ / "LEL40315.DBF").string();
    spec.alias = "LSTCHECK";
    const int here = table::workAreas().current();
    const int area = table::workAreas().use(spec, 0);
    if (area == 0) return {"(cannot open)"};
    table::WorkArea* w = table::workAreas().area(area);
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (w->goTop(); !w->eof(); w->skip(1))
      r.push_back(std::string(w->deleted() ? "*" : "") + std::string(rt::rtrim(w->fieldGet(2).stringOr(""))) + " " +
                  rt::fixedText(w->fieldGet(3).numberOr(0), 3) + "#" + std::to_string(w->fieldGet(1).asInt()));
    hide = was;
    table::workAreas().close(area);
    table::workAreas().select(here);
    return r;
  }
  uint32_t countRecords() const { return static_cast<uint32_t>(countRows().size()); }

  // The file name the count-lines descriptor names for this task now (LELTAR when none chosen).
  static std::string linesFileNow() { return TableDesc(rt::publics::get("leltar")).file(); }
};

}  // namespace vab::testing
