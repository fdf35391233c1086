// What the order report and order deletion tests share: a data directory with partners,
// articles, orders, offers and their items; the criteria window, the sort dialog and the browse
// standing in (the query and the work tables are the list generator's own), each noting what it
// was given; and the rows a browse showed, column by column, as the clerk would read them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::testing {

using rt::Value;

// One GENLEV call.
struct CriteriaSeen {
  Value table, window, fields, options;
  std::string title;
  std::vector<Value> layout;  // arguments 7 to 10
};

// One browse.
struct BrowseShown {
  std::string alias, title, help, sharedTitle, workFile;
  std::vector<std::string> headings;          // field number, computed heading, "L<shown field>" for a look-up
  std::vector<std::vector<std::string>> rows;  // each column's value as text, trimmed
  Value columns, totals, open;
  bool editable = true;
};

inline std::string shown(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

class ReportsTest : public ConversionTest {
 protected:
  // `tables`: optional catalogue tables the data directory keeps.
  // `standIns` false: the real criteria window, sort dialog and browse.
  void openReports(const char* prefix, const char* firmName = nullptr, const std::vector<std::string>& tables = {}, bool withStandIns = true) {
    makeDataDir(prefix);
    for (const std::string& t : tables) makeCatalogueTable(t, (data_ / (t + ".DBF")).string());
    if (firmName) {
      rt::publics::set("FelhNev", Value(firmName));
    }
    sales::variants_detail::reset();
    openDataDir();
    if (firmName) rt::publics::set("FelhNev", Value(firmName));
    sales::variants_detail::reset();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    if (withStandIns) standIns();
  }
  void TearDown() override {
    sales::variants_detail::reset();
    ConversionTest::TearDown();
  }

  // The orders and offers the report tests read.
  void seedOrders() {
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PRNEV", Value("Első")}}, {{"PSZAM", Value(2)}, {"PRNEV", Value("Második")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}}});
    const std::string note = "Első sor\r\nmásodik sor, amely hosszabb a negyven karakternél";
    seedTable("rendfej", std::vector<Row>{
        {{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(ymd(2025, 3, 20))}, {"RVRENDSZAM", Value("e123")},
         {"RMEGJ", Value(note)}, {"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(310)}, {"RRENDDAT", Value(ymd(2025, 3, 1))}},
        {{"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(2)}, {"RSZALLDAT", Value(ymd(2025, 3, 15))}, {"RVRENDSZAM", Value("123")}},
        {{"RRENDSZAM", Value(52)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(ymd(2025, 3, 12))}, {"RVRENDSZAM", Value("-x")}}});
    seedTable("rendtet", std::vector<Row>{
        {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(1)}, {"RTEGYSAR", Value::number(12.5)}},
        {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)}, {"RTEGYSAR", Value(100)},
         {"RTSZME", Value(4)}, {"RTSRFT", Value("77         1")}},
        {{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)}, {"RTEGYSAR", Value(3)},
         {"RTSZME", Value(10)}},
        {{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)}, {"RTEGYSAR", Value(3)},
         {"RTSZME", Value(12)}},
        {{"RTRENDSZAM", Value(52)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(2)}, {"RTEGYSAR", Value(7)}}});
    seedTable("rendfeja", std::vector<Row>{{{"RRENDSZAM", Value(70)}, {"RVEVOKOD", Value(2)}, {"RSZALLDAT", Value(ymd(2025, 4, 1))}}});
    seedTable("rendteta", std::vector<Row>{
        {{"RTRENDSZAM", Value(70)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(3)}, {"RTEGYSAR", Value(5)}}});
    table::workAreas().closeAll();
  }

  // GENLEV answers these values, one set per call, then an empty array (the window left).
  std::vector<Value> criteria;
  std::string criteriaText = " (válogatás)";
  std::vector<CriteriaSeen> asked;
  // SORTBEKER sets this order.
  Value sortOrder = Value::array({Value(""), Value(""), Value("")});
  std::vector<BrowseShown> browses;
  std::function<void(BrowseShown&)> during;
  std::vector<int> messages;  // MMG numbers
  int windowsClosed = 0;

  // A criteria row as GENLEV gives it: one value (the "to" side empty) or a range.
  static Value one(const Value& v) { return Value::array({v, lookup::emptyValue(v)}); }
  static Value from(const Value& a, const Value& b) { return Value::array({a, b}); }
  static Value none() { return Value::array({Value(), Value()}); }
  // Criteria rows, all unset but the given ones (1-based).
  static Value rows(size_t n, std::vector<std::pair<size_t, Value>> set) {
    std::vector<Value> r(n);
    for (auto& v : r) v = none();
    for (auto& [k, v] : set) r[k - 1] = v;
    return Value::array(std::move(r));
  }

  // The values of every column of the browsed row.
  static std::vector<std::string> rowValues(const Value& columns) {
    std::vector<std::string> out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (const Value& c : columns.asArray()->items) {
      const int back = table::workAreas().current();
      if (c.isNumeric()) out.push_back(shown(w->fieldGet(static_cast<int>(c.asInt()))));
      else if (c.asArray()->at(2).isBlock()) out.push_back(shown(c.asArray()->at(2).asBlock()->call(rt::Args())));
      else out.push_back(shown(lookup::KODKIF(c.asArray()->at(1), w->fieldGet(static_cast<int>(c.asArray()->at(2).asInt())), c.asArray()->at(3), Value(false))));
      table::workAreas().select(back);
    }
    return out;
  }

 private:
  void standIns() {
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      CriteriaSeen s;
      s.table = a[2];
      s.window = a[3];
      s.title = a[4].stringOr("");
      s.fields = a[5];
      s.options = a[6];
      for (size_t k = 7; k <= 10; ++k) s.layout.push_back(a[k]);
      asked.push_back(s);
      if (asked.size() > criteria.size()) return Value::array();
      a.ref(11) = Value(criteriaText);
      return criteria[asked.size() - 1];
    });
    rt::registerFunction("SORTBEKER", [this](rt::Args a) {
      a.ref(1) = sortOrder;
      return Value();
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++windowsClosed, Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) { return messages.push_back(static_cast<int>(a[1].numberOr(0))), Value(); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BrowseShown b;
      table::WorkArea* w = table::workAreas().currentArea();
      b.alias = w->alias();
      b.title = a[3].asArray()->at(1).stringOr("");
      b.help = a[3].asArray()->at(2).stringOr("");
      const Value shared = rt::publics::get(rt::lower(b.alias));
      b.sharedTitle = shared.asArray()->at(1).asArray()->at(2).stringOr("");
      b.columns = a[4];
      b.totals = a[5];
      b.open = a[12];
      for (const Value& c : a[4].asArray()->items) {
        if (c.isNumeric()) b.headings.push_back(std::to_string(c.asInt()));
        else if (c.asArray()->at(1).isString()) b.headings.push_back(c.asArray()->at(1).asString());
        else b.headings.push_back("L" + shown(c.asArray()->at(3).isArray() ? c.asArray()->at(3).asArray()->at(3) : c.asArray()->at(3)));
      }
      b.editable = false;
      for (const Value& e : a[14].isArray() ? a[14].asArray()->items : std::vector<Value>{}) b.editable = b.editable || e.logicalOr(true);
      const int browsed = table::workAreas().current();
      if (a[13].isNumeric()) {
        table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].asInt()));
        b.workFile = work->file().path();
        for (work->goTop(); !work->eof(); work->skip(1)) {
          w->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
          b.rows.push_back(rowValues(a[4]));
          table::workAreas().select(browsed);
        }
      } else {
        for (w->goTop(); !w->eof(); w->skip(1)) b.rows.push_back(rowValues(a[4]));
      }
      w->goTop();
      if (during) during(b);
      browses.push_back(b);
      return Value::array();
    });
  }
};

}  // namespace vab::testing
