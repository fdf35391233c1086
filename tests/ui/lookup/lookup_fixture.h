// Code tables for the look-up tests: PARTNER (text codes, three orders) and RAKTAR (numeric
// codes, a five-character name), with their descriptors in PUBLICs, and SZLA, a business table
// holding partner codes, open in area 1.
#pragma once

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::testing {

class LookupTest : public DataDirTest {
 protected:
  LookupTest() : DataDirTest("lookup", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    using rt::Value;
    table::setDefaultEngine(table::Engine::DbfNtx);
    table::createTable(root_ + "/PARTNER.DBF",
                       {{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 20, 0}, {"PDAT", 'D', 8, 0}, {"PSZAM", 'N', 5, 0}});
    table::createTable(root_ + "/RAKTAR.DBF", {{"RKOD", 'N', 3, 0}, {"RNEV", 'C', 5, 0}});
    table::createTable(root_ + "/SZLA.DBF", {{"SZSZAM", 'C', 8, 0}, {"SZPKOD", 'C', 6, 0}, {"SZRKOD", 'N', 3, 0}});
    partner = makeDescriptor({"PARTNER", "Partnerek", false, {}},
                             Value::array({Value("Partner kód"), Value("Partner neve"), Value("Dátum"), Value("Szám")}),
                             Value::array({Value("Partner kód"), Value("Név"), Value("Dátum"), Value("Szám")}),
                             {ix("PART1", "PKOD"), ix("PART2", "UPPER(PNEV)"), ix("PART3", "PSZAM")});
    raktar = makeDescriptor({"RAKTAR", "Raktárak", false, {}}, Value::array({Value("Raktár kód"), Value("Neve")}),
                            Value::array({Value("Raktár kód"), Value("Neve")}), {ix("RAKT1", "RKOD")});
    szla = makeDescriptor({"SZLA", "Számlák", false, {}},
                          Value::array({Value("Számlaszám"), Value("Partner kód"), Value("Raktár kód")}),
                          Value::array({Value("Szám"), Value("Partner kód"), Value("Raktár kód")}),
                          {ix("SZLA1", "SZSZAM")});
    rt::publics::set("partner", partner);
    rt::publics::set("raktar", raktar);
    rt::publics::set("szla", szla);
    fill(partner, {{Value("A1"), Value("Alfa Kft."), Value(rt::Date::fromYmd(2019, 5, 12)), Value(7)},
                   {Value("B22"), Value("Béta Bt."), Value(rt::Date::fromYmd(2020, 1, 2)), Value(3)},
                   {Value("C333"), Value("Gamma Zrt."), Value(rt::Date()), Value(5)}});
    fill(raktar, {{Value(1), Value("Fő")}, {Value(12), Value("Külső")}});
    fill(szla, {{Value("S1"), Value("B22"), Value(12)}, {Value("S2"), Value("ZZ"), Value(9)}});
    ASSERT_TRUE(DBSELECT(szla, Value(false), Value(1)));
    szlaArea = table::workAreas().current();
  }

  // Opens the table, appends the rows, closes it again.
  void fill(const rt::Value& desc, const std::vector<std::vector<rt::Value>>& rows) {
    ASSERT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (const auto& row : rows) {
      ASSERT_TRUE(w.append());
      for (size_t i = 0; i < row.size(); ++i) w.fieldPut(static_cast<int>(i) + 1, row[i]);
      w.unlockAll();
    }
    w.commit();
    table::workAreas().close(w.number());
  }

  table::WorkArea* areaOf(const char* alias) {
    return table::workAreas().area(table::workAreas().areaOf(alias));
  }

  rt::Value partner, raktar, szla;
  int szlaArea = 0;
};

}  // namespace vab::testing
