// The query selection over 1,000,000 invoice lines of 100,000 invoices: a criterion on a line
// field selecting 1 % (every line tested, the matches copied into an indexed work table) against
// the bare walk over the same field, and a header date criterion selecting 1 % of the invoices
// through the header index (only their lines visited); and the screen list of the lines by
// invoice or by article (one key level, a subtotal row per group) against the bare walk in the
// same order.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "print/report/slist.h"
#include "ui/browse/browsedata.h"
#include "util/hungarian.h"
#include "smoke.h"

namespace {

using namespace vab;
using rt::Value;

const int kHeaders = vab::bench::sized(100'000);
constexpr int kLinesEach = 10;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value row(Value from, Value to = {}) { return arr({std::move(from), std::move(to), Value(), Value()}); }

struct Fixture {
  std::filesystem::path dir;
  int head = 0, item = 0;
  rt::Date first = rt::Date::fromYmd(2000, 1, 1);
  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("vab_query_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("VAB_WORK_DIR", (dir / "work").c_str(), 1);
    table::setDefaultEngine(table::Engine::DbfNtx);
    // The collation key is settled at start-up by the program's first call, as the program does.
    HUPPER("a");
    const std::string fej = (dir / "SZLAFEJ.DBF").string(), tet = (dir / "SZLATET.DBF").string();
    table::createTable(fej, {{"SZAMLSZAM", 'C', 10, 0}, {"TELJDAT", 'D', 8, 0}}, table::Engine::DbfNtx);
    table::createTable(tet, {{"SZAMLSZAM", 'C', 10, 0}, {"CIKK", 'C', 10, 0}, {"MENNY", 'N', 8, 0}}, table::Engine::DbfNtx);
    table::OpenSpec fs;
    fs.file = fej;
    fs.shared = false;
    head = table::workAreas().use(fs, 0);
    table::WorkArea& h = *table::workAreas().area(head);
    for (int i = 1; i <= kHeaders; ++i) {
      h.append();
      h.fieldPut(1, Value(rt::padl(std::to_string(i), 10, "0")));
      // A hundred invoices a day.
      h.fieldPut(2, Value(rt::addDays(first, i / 100)));
    }
    index(h, "SZF1", "SZAMLSZAM");
    index(h, "SZF2", "TELJDAT");
    h.setOrder(1);
    table::OpenSpec ts;
    ts.file = tet;
    ts.shared = false;
    item = table::workAreas().use(ts, 0);
    table::WorkArea& t = *table::workAreas().area(item);
    for (int i = 1; i <= kHeaders; ++i)
      for (int l = 1; l <= kLinesEach; ++l) {
        t.append();
        t.fieldPut(1, Value(rt::padl(std::to_string(i), 10, "0")));
        t.fieldPut(2, Value("C" + std::to_string((i * 7 + l) % 5000)));
        t.fieldPut(3, Value((i * kLinesEach + l) % 100));
      }
    t.commit();
    index(t, "SZT1", "SZAMLSZAM");
    index(t, "SZT2", "CIKK");
    t.setOrder(1);
    IndexSpec byNumber{"SZF1", "SZAMLSZAM", Value(), false, Value(), Value()};
    IndexSpec byDate{"SZF2", "TELJDAT", Value(), false, Value(), Value()};
    IndexSpec linesByNumber{"SZT1", "SZAMLSZAM", Value(), false, Value(), Value()};
    IndexSpec linesByArticle{"SZT2", "CIKK", Value(), false, Value(), Value()};
    rt::publics::set("SZLATET", makeDescriptor(TableHead{"SZLATET", "Számla tételek", false, Value()},
                                               Value::array({Value("Számla"), Value("Cikk"), Value("Menny.")}), Value(),
                                               {linesByNumber, linesByArticle}));
    rt::publics::set("SZLAFEJ", makeDescriptor(TableHead{"SZLAFEJ", "Számlák", false, Value()}, Value::array(), Value(),
                                               {byNumber, byDate}));
  }
  void index(table::WorkArea& w, const std::string& bag, const std::string& key) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / (bag + ".NTX")).string();
    ic.keyText = key;
    w.createIndex(ic);
  }
  // CIKK, MENNY, and the header's date through a look-up column.
  Value fields() { return arr({Value(2), Value(3), arr({rt::publics::get("SZLAFEJ"), Value(1), Value(2)})}); }
  // Runs a selection sorted by CIKK; the number of lines selected. The work table is dropped.
  size_t select(const Value& criteria) {
    table::workAreas().select(item);
    std::string name = "100000";
    QueryOptions o;
    o.silent = Value(true);
    const Value area = TEMPLSTGEN(arr({Value("1")}), criteria, name, fields(), o);
    const int a = static_cast<int>(area.asInt());
    const size_t n = table::workAreas().area(a)->lastRec();
    table::workAreas().close(a);
    const std::string work = rt::workDir();
    std::filesystem::remove(std::filesystem::path(work) / ("WD" + name + ".DBF"));
    std::filesystem::remove(std::filesystem::path(work) / ("WI" + name + ".NTX"));
    table::workAreas().select(item);
    return n;
  }
  // Last: the tables closed and the folder removed before the members go.
  vab::bench::Cleanup cleanup{[this] {
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir);
  }};
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Every line read and its quantity compared: the least any scan does.
void BM_BareWalkOverTheLines(benchmark::State& st) {
  Fixture& f = fixture();
  table::WorkArea& t = *table::workAreas().area(f.item);
  size_t hits = 0;
  for (auto _ : st) {
    hits = 0;
    t.setOrder(0);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.fieldGet(3).asNumber() == 7) ++hits;
    t.setOrder(1);
  }
  st.counters["selected"] = static_cast<double>(hits);
}
BENCHMARK(BM_BareWalkOverTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A line criterion selecting 1 %: every line tested, 10,000 copied and indexed.
void BM_SelectOnePercentOfTheLines(benchmark::State& st) {
  Fixture& f = fixture();
  size_t n = 0;
  for (auto _ : st) n = f.select(arr({row({}), row(Value(7)), row({})}));
  st.counters["selected"] = static_cast<double>(n);
}
BENCHMARK(BM_SelectOnePercentOfTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A header date range holding 1 % of the invoices: only their lines are visited.
void BM_SelectByHeaderDateFastPath(benchmark::State& st) {
  Fixture& f = fixture();
  size_t n = 0;
  const Value from(rt::addDays(f.first, 200)), to(rt::addDays(f.first, 209));
  for (auto _ : st) n = f.select(arr({row({}), row({}), row(from, to)}));
  st.counters["selected"] = static_cast<double>(n);
}
BENCHMARK(BM_SelectByHeaderDateFastPath)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every line read in invoice (1) or article (2) order with its key and quantity: what the screen
// list reads at least.
void BM_BareWalkInKeyOrder(benchmark::State& st) {
  Fixture& f = fixture();
  table::WorkArea& t = *table::workAreas().area(f.item);
  double sum = 0;
  size_t groups = 0;
  for (auto _ : st) {
    sum = 0;
    groups = 0;
    Value last;
    t.setOrder(static_cast<int>(st.range(0)));
    for (t.goTop(); !t.eof(); t.skip()) {
      const Value key = t.fieldGet(static_cast<int>(st.range(0)));
      if (!key.isString() || !last.isString() || key.asString() != last.asString()) ++groups;
      last = key;
      sum += t.fieldGet(3).numberOr(0);
    }
    t.setOrder(1);
  }
  st.counters["groups"] = static_cast<double>(groups);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareWalkInKeyOrder)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The screen list of the lines by invoice (1) or article (2), one key level with subtotals: the
// summing scan and its work table (100,001 or 5,001 rows) with their index. The windows round it (progress, the list's
// browse) stand aside, as the selections above run silent.
void BM_ScreenListOneLevel(benchmark::State& st) {
  Fixture& f = fixture();
  size_t rows = 0;
  rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
  rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  rt::registerFunction("KODBROWSE", [&rows](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    rows = w ? w->lastRec() : 0;
    return Value::array();
  });
  auto d = std::make_shared<browse::BrowseData>();
  (*d)[browse::BrowseData::aDataBase] = rt::publics::get("SZLATET");
  (*d)[browse::BrowseData::aFldSpecW] = arr({Value(1), Value(2), Value(3)});
  (*d)[browse::BrowseData::aSumSpecW] = arr({Value(3)});
  (*d)[browse::BrowseData::oBrowse] = Value(true);
  const Value data{rt::ObjectPtr(d)};
  table::WorkArea& t = *table::workAreas().area(f.item);
  for (auto _ : st) {
    table::workAreas().select(f.item);
    t.setOrder(static_cast<int>(st.range(0)));
    t.goTop();
    rt::PrivateScope scope;
    scope.declare("SLFajta", Value::number(1));  // subtotals, without the kind choice
    report::SLIST(data, arr({Value(2), Value(2), Value(22), Value(70)}), Value(), Value(), Value("Tételek"));
  }
  table::workAreas().area(f.item)->setOrder(1);
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ScreenListOneLevel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
