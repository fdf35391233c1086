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
