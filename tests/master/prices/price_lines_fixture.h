// A data directory with the headers and articles the line arithmetic reads: invoices, delivery
// notes, orders and offers in forints, "HUF" and EUR, one invoice with a header discount, and an
// article at 27 %. Lines are added one at a time and stay current.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class PriceLinesTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("prices");
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    openDataDir();
    prices::SETKEREKIT();
    prices::detail::forgetOrderFlags();
    rt::publics::set("Sz_ArLen", Value(11));
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}},
                                           {{"ASZAM", Value("N-0")}, {"ANEV", Value("Nulla")}, {"AAFA", Value(" 0")}}});
    seedTable("szlafej", std::vector<Fields>{{{"SZAMLSZAM", Value("D1")}},
                                             {{"SZAMLSZAM", Value("H1")}, {"DEVNEM", Value("HUF")}},
                                             {{"SZAMLSZAM", Value("E1")}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(310.5, 5)}},
                                             {{"SZAMLSZAM", Value("D5")}, {"SZFENG", Value(5.0, 1)}}});
    seedTable("szallfej", std::vector<Fields>{{{"SZAMLSZAM", Value("S1")}, {"DEVNEM", Value("EUR")}}});
    seedTable("rendfej", std::vector<Fields>{{{"RRENDSZAM", Value(1)}},
                                             {{"RRENDSZAM", Value(2)}, {"RDEVIZA", Value("EUR")}},
                                             {{"RRENDSZAM", Value(3)}, {"RDEVIZA", Value("HUF")}}});
    seedTable("rendfeja", std::vector<Fields>{{{"RRENDSZAM", Value(1)}, {"RDEVIZA", Value("EUR")}}});
  }
  void TearDown() override {
    std::filesystem::remove(data_ / "SZEKEREK.TXT");
    prices::SETKEREKIT();
    prices::detail::forgetOrderFlags();
    closeDataDir();
  }

  // A line appended to a dictionary table (descriptor name) or to an open work table (alias),
  // left current; `deleted` marks it deleted.
  void addLine(const char* table, const Fields& fields, bool deleted = false) {
    const Value desc = rt::publics::get(table);
    if (TableDesc::isDescriptor(desc)) {
      ASSERT_TRUE(DBSELECT(desc));
    } else {
      ASSERT_TRUE(table::workAreas().select(table)) << table;
    }
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->append());
    for (const auto& [name, v] : fields) {
      ASSERT_GT(w->fieldPos(name), 0) << table << "." << name;
      w->fieldPut(name, v);
    }
    if (deleted) w->deleteRecord();
    w->commit();
  }

  // A work table of invoice-line layout without a VAT code field, with the unit weight and the
  // weight flag (and the second discount) at its end, opened under `alias`.
  void openWorkLines(const char* alias) {
    const std::string path = (dir_ / (std::string(alias) + ".DBF")).string();
    table::createTable(path, {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0},
                              {"ELMENNY", 'N', 9, 2}, {"ELEGYSAR", 'N', 10, 2}, {"ARENGEDM", 'N', 4, 1},
                              {"SZEGYSULY", 'N', 10, 3}, {"SZSULYSZ", 'C', 1, 0}, {"ARENGEDM1", 'N', 4, 1}});
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = alias;
    ASSERT_GT(table::workAreas().use(spec), 0);
  }

  void setDomesticUnitDecimals(const char* text) {
    if (text) std::ofstream(data_ / "SZEKEREK.TXT", std::ios::binary) << text;
    else std::filesystem::remove(data_ / "SZEKEREK.TXT");
    prices::SETKEREKIT();
  }

  // A result to the fillér: texts as they stand, numbers with two decimals.
  static std::string shown(const Value& v) {
    if (v.isString()) return "\"" + v.asString() + "\"";
    if (v.isNumeric()) return rt::fixedText(v.asNumber(), 2);
    if (v.isLogical()) return v.logicalOr(false) ? ".T." : ".F.";
    return "?";
  }
};

}  // namespace vab::testing
