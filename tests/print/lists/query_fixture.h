// A small base table for the query tests: names, numbers, dates and a logical field, with the
// helpers that build criteria rows and run the test blocks over the table.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/util_test_support.h"

namespace vab::test {

using rt::Value;

inline Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
inline Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
// A criteria row as the criteria window fills it.
inline Value row(Value from, Value to = {}, Value exact = {}, Value other = {}) {
  return arr({std::move(from), std::move(to), std::move(exact), std::move(other)});
}

struct BaseRecord {
  std::string nev;
  double szam;
  Value datum;
  bool aktiv;
};

class QueryTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    access_detail::resetForTests();
    table::setDefaultEngine(table::Engine::DbfNtx);
    rt::publics::set("R_Nyelv", Value(1));
  }
  void TearDown() override {
    table::workAreas().closeAll();
    access_detail::resetForTests();
    engine_detail::resetForTests();
    UtilTest::TearDown();
  }
  // TESZT: NEV C40, SZAM N8.2, DATUM D, AKTIV L, MEGJ M; opened exclusively and selected.
  int makeBase(const std::vector<BaseRecord>& recs, const std::string& name = "TESZT") {
    const std::string file = (dir_ / (name + ".DBF")).string();
    table::createTable(file, {{"NEV", 'C', 40, 0}, {"SZAM", 'N', 8, 2}, {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    const int area = table::workAreas().use(spec, 0);
    table::WorkArea& a = *table::workAreas().area(area);
    for (const auto& r : recs) {
      EXPECT_TRUE(a.append());
      a.fieldPut(1, Value(r.nev));
      a.fieldPut(2, Value::number(r.szam));
      a.fieldPut(3, r.datum);
      a.fieldPut(4, Value(r.aktiv));
    }
    a.commit();
    a.goTop();
    return area;
  }
  // The names of the base records for which every test block holds, in record order.
  std::vector<std::string> selected(const Value& tests, const Value& values) {
    std::vector<std::string> out;
    table::WorkArea& a = table::workAreas().need("test");
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip()) {
      bool ok = true;
      for (size_t i = 1; i <= tests.asArray()->size() && ok; ++i) {
        Value v = rt::evalBlock(values.asArray()->at(static_cast<int64_t>(i)));
        ok = rt::evalBlock(tests.asArray()->at(static_cast<int64_t>(i)), std::span<Value>(&v, 1)).logicalOr(false);
      }
      if (ok) out.push_back(std::string(rt::rtrim(a.fieldGet(1).stringOr(""))));
    }
    return out;
  }
};

}  // namespace vab::test

namespace vab::test {

// Invoice headers SZLAFEJ (SZAMLSZAM C10, TELJDAT D, OSSZEG N10.2, VEVO C10) indexed by number and
// by date, and their lines SZLATET (SZAMLSZAM C10, CIKK C10, MENNY N8.2) indexed by number, both
// open; the header's descriptor in the PUBLIC SZLAFEJ as the look-up columns know it.
class InvoiceQueryTest : public QueryTest {
 protected:
  struct Header {
    std::string szam;
    Value datum;
    double osszeg;
    bool deleted = false;
  };
  void makeInvoices(const std::vector<Header>& heads, int linesEach) {
    const std::string fej = (dir_ / "SZLAFEJ.DBF").string(), tet = (dir_ / "SZLATET.DBF").string();
    table::createTable(fej, {{"SZAMLSZAM", 'C', 10, 0}, {"TELJDAT", 'D', 8, 0}, {"OSSZEG", 'N', 10, 2}, {"VEVO", 'C', 10, 0}},
                       table::Engine::DbfNtx);
    table::createTable(tet, {{"SZAMLSZAM", 'C', 10, 0}, {"CIKK", 'C', 10, 0}, {"MENNY", 'N', 8, 2}}, table::Engine::DbfNtx);
    table::OpenSpec fs;
    fs.file = fej;
    fs.shared = false;
    headArea = table::workAreas().use(fs, 0);
    table::WorkArea& h = *table::workAreas().area(headArea);
    for (const auto& r : heads) {
      EXPECT_TRUE(h.append());
      h.fieldPut(1, Value(r.szam));
      h.fieldPut(2, r.datum);
      h.fieldPut(3, Value::number(r.osszeg));
      h.fieldPut(4, Value("V" + r.szam));
      if (r.deleted) h.deleteRecord();
    }
    index(h, "SZF1", "SZAMLSZAM");
    index(h, "SZF2", "TELJDAT");
    index(h, "SZF3", "VEVO");
    h.setOrder(1);
    table::OpenSpec ts;
    ts.file = tet;
    ts.shared = false;
    itemArea = table::workAreas().use(ts, 0);
    table::WorkArea& t = *table::workAreas().area(itemArea);
    for (int l = 1; l <= linesEach; ++l)
      for (const auto& r : heads) {
        EXPECT_TRUE(t.append());
        t.fieldPut(1, Value(r.szam));
        t.fieldPut(2, Value("C" + std::to_string(l)));
        t.fieldPut(3, Value(l));
      }
    index(t, "SZT1", "SZAMLSZAM");
    index(t, "SZT2", "CIKK");
    t.setOrder(1);
    t.goTop();
    IndexSpec byNumber{"SZF1", "SZAMLSZAM", Value(), false, Value(), Value()};
    IndexSpec byDate{"SZF2", "TELJDAT", Value(), false, Value(), Value()};
    IndexSpec byCustomer{"SZF3", "VEVO", Value(), false, Value(), Value()};
    rt::publics::set("SZLAFEJ", makeDescriptor(TableHead{"SZLAFEJ", "Számlák", false, Value()}, Value::array(), Value(),
                                               {byNumber, byDate, byCustomer}));
  }
  // The six invoices of the range, selection and pipeline tests (S004 deleted, S003 and S006 of
  // one day), linesEach lines each; the lines' table is selected.
  void makeSampleInvoices(int linesEach) {
    makeInvoices({{"S001", date(2024, 1, 10), 100},
                  {"S002", date(2024, 3, 5), 200},
                  {"S003", date(2024, 2, 1), 300},
                  {"S004", date(2024, 2, 20), 400, true},
                  {"S005", date(2024, 4, 1), 500},
                  {"S006", date(2024, 2, 1), 600}},
                 linesEach);
    table::workAreas().select(itemArea);
  }
  void index(table::WorkArea& w, const std::string& bag, const std::string& key) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir_ / (bag + ".NTX")).string();
    ic.keyText = key;
    w.createIndex(ic);
  }
  // The look-up column of header field `field` shown in the item list.
  Value headerColumn(int field) { return arr({rt::publics::get("SZLAFEJ"), Value(1), Value(field)}); }
  // CIKK, the header's date, amount and customer.
  Value itemFields() { return arr({Value(2), headerColumn(2), headerColumn(3), headerColumn(4)}); }
  static std::vector<std::string> texts(const Value& a) {
    std::vector<std::string> out;
    for (const auto& v : a.asArray()->items) out.push_back(std::string(rt::rtrim(v.stringOr("?"))));
    return out;
  }
  int headArea = 0, itemArea = 0;
};

}  // namespace vab::test
