// The quick cash sale's data directory: the invoice tests' tables with a few more articles
// (prices II to IV, no stock keeping, a VAT code without digits), stock of the sale's site, and a
// work table of the sale's layout made current and related to the articles as the sale does.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "platform/table/table.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {

struct WorkLine {
  const char* article;
  double qty, price, discount;
};

class CashSaleTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    rt::publics::set("nTphKod", Value(1));
    // The access layer's own retry question: no retry.
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("123")}, {"AAFA", Value("27")}, {"AAR1", Value(1000.0, 2)},
                                            {"AELSZAR", Value(600.0, 2)}, {"AMEE", Value("db")}},
                                           {{"ASZAM", Value("P4")}, {"AAFA", Value("27")}, {"AAR1", Value(1000.0, 2)},
                                            {"AAR2", Value(900.0, 2)}, {"AAR4", Value(800.5, 2)}},
                                           {{"ASZAM", Value("K1")}, {"AAFA", Value("27")}, {"AKESZLKEZ", Value("N")},
                                            {"AAR1", Value(50.0, 2)}},
                                           {{"ASZAM", Value("AM")}, {"AAFA", Value("AM")}, {"AAR1", Value(100.0, 2)}},
                                           {{"ASZAM", Value("KI")}, {"AAFA", Value("27")}, {"AKESZLKEZ", Value("I")}}});
    seedTable("raktar", std::vector<Fields>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("123")}, {"RNYITOKM", Value(10.0, 3)}},
                                            {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A27")}, {"RNYITOKM", Value(100.0, 3)}},
                                            {{"RAKSZAM", Value(1)}, {"RASZAM", Value("KI")}, {"RNYITOKM", Value(5.0, 3)}}});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    InvoiceTest::TearDown();
  }

  // The sale's work table with the lines (serial numbers 1, 2, ...), current and related to the
  // articles through SZCIKK; `fourFields` leaves the discount out.
  int workTable(const std::vector<WorkLine>& lines, bool fourFields = false) {
    auto& areas = table::workAreas();
    std::vector<table::FieldDef> f{{"SZSRSZ0", 'N', 3, 0}, {"SZSRSZ", 'N', 3, 0}, {"SZCIKK", 'C', 14, 0}, {"SZMENNY", 'N', 9, 2}};
    if (!fourFields) {
      f.push_back({"SZEGYSAR", 'N', 10, 2});
      f.push_back({"SZKEDV", 'N', 4, 1});
    }
    const std::string path = (dir_ / ("WXTEST" + std::to_string(++works_) + ".DBF")).string();
    table::createTable(path, f);
    Value art;
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &art));
    const int area = areas.use({path, "WXTEST" + std::to_string(works_), false, false, {}});
    table::WorkArea* w = areas.area(area);
    putLines(*w, lines, !fourFields);
    w->commit();
    areas.select(area);
    w->addRelation(static_cast<int>(art.numberOr(0)), "SZCIKK");
    w->goTop();
    return area;
  }

  // Appends the lines to a sale's work table, numbered from 1 (price and discount only where the
  // table has them).
  static void putLines(table::WorkArea& w, const std::vector<WorkLine>& lines, bool prices = true) {
    int n = 0;
    for (const WorkLine& l : lines) {
      w.append();
      w.fieldPut(1, Value(0));
      w.fieldPut(2, Value(++n));
      w.fieldPut(3, Value(l.article));
      w.fieldPut(4, Value(l.qty, 2));
      if (prices) {
        w.fieldPut(5, Value(l.price, 2));
        w.fieldPut(6, Value(l.discount, 1));
      }
    }
  }

  // Current stock of an article at warehouse 1.
  double stockOf(const char* article) {
    return stockAtFirstWarehouse(article);
  }

  void marker(const char* name, const char* text) {
    if (text) std::ofstream(data_ / name, std::ios::binary) << text;
    else std::filesystem::remove(data_ / name);
  }

 private:
  int works_ = 0;
};

}  // namespace vab::testing
