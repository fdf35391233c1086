// The supplier-order item lists over 1,000,000 supplier-order items of 100,000 orders, against
// the bare engine doing the same walk with the same header look-ups, and the same lists at
// 10,000 items. Goals: the items of one site within twice the bare walk; one article's 1,000
// items, and the totals walk of a 50-item order, each within 1.5 times the same at 10,000 items.
//
// SRENDTET_LST of one site: every item in article order, its header looked up for the site, the
// site's items into the work table (the browse stands in and returns at once; the work table is
// erased when it closes). SRENDTET_LST of one article: the article's items from the article
// index, their totals, the browse standing in. The totals of one order: the item form's own
// totals routine (RENDOSSZ of the supplier-order module) summing the order's items again, its
// tables open and the item table current as in the item form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench_data.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/article_items.h"
#include "purchase/supplier_orders/totals.h"

namespace {

using namespace vab;
using rt::Value;

constexpr int kArticles = 10'000;
const char* const kOneArticle = "X00001";

std::string articleNumber(int i) { return "A" + rt::padl(std::to_string(i), 5, "0"); }

// `items` supplier-order items: the first 50 are order 1, the rest ten to an order; every
// (items / 1000)-th item is of the one article, so that it has 1,000 items at any size.
struct Data : bench::DataDir {
  int items, orders;
  explicit Data(int n) : bench::DataDir("supplier_orders_" + std::to_string(n)), items(n), orders(2 + (n - 50) / 10) {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    openTables();
    rt::publics::set("Sz_MePic", Value("9999999.99"));
    bulkFill("agtor", kArticles, [](table::WorkArea& w, int k) {
      w.fieldPut(1, Value(k == 1 ? std::string(kOneArticle) : articleNumber(k)));
      w.fieldPut(2, Value("Áru " + std::to_string(k)));
    });
    bulkFill("srendfej", orders, [](table::WorkArea& w, int k) {
      w.fieldPut(1, Value(k % 3 + 1));
      w.fieldPut(2, Value(k));
      w.fieldPut(6, Value(k % 40 + 1));
      w.fieldPut(7, Value(rt::Date::fromYmd(2025, 3, 1) + k % 60));
    });
    const int every = n / 1000;
    bulkFill("srendtet", n, [every](table::WorkArea& w, int k) {
      w.fieldPut(1, Value(k <= 50 ? 1 : (k - 51) / 10 + 2));
      w.fieldPut(2, Value(k <= 50 ? k : (k - 51) % 10 + 1));
      w.fieldPut(3, Value(k % every == 0 ? std::string(kOneArticle) : articleNumber((k * 13) % kArticles + 1)));
      w.fieldPut(4, Value::number(2 + k % 5, 2));
      w.fieldPut(5, Value::number(100 + k % 17, 2));
      w.fieldPut(6, Value::number(k % 3 == 0 ? 2 + k % 5 : 0, 2));
    });
    table::workAreas().closeAll();
  }
};

// The data directories, dropped before the program's statics go.
std::unique_ptr<Data> big, small;

// The data directory of one size, current for the task.
Data& use(int n) {
  std::unique_ptr<Data>& d = n >= 1'000'000 ? big : small;
  if (!d) d = std::make_unique<Data>(n);
  table::workAreas().closeAll();
  rt::setTaskDataDir(d->data().string());
  rt::setDefaultDataDir(d->data().string());
  rt::callFunction("FILESTPH");
  rt::callFunction("FILES");
  rt::publics::set("Sz_MePic", Value("9999999.99"));
  return *d;
}

// The browses and the no-data box, standing in: they count the rows they are given.
struct StandIns {
  double listed = 0;
  StandIns() {
    const auto count = [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      listed = w ? w->lastRec() : 0;
      return Value();
    };
    rt::registerFunction("KODBROWSE", count);
    rt::registerFunction("TETBROWSE", count);
    rt::registerFunction("NINCSADAT", [this](rt::Args) {
      listed = 0;
      return Value();
    });
    for (const char* f : {"MOZIZ", "ABLAKNYIT", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
  }
};

StandIns& standIns() {
  static StandIns s;
  return s;
}

table::WorkArea& openArea(const char* name, int order) {
  if (!DBSELECT(rt::publics::get(name), Value(false), Value(order))) std::abort();
  return *table::workAreas().currentArea();
}

void BM_BareSiteWalk(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  double selected = 0;
  for (auto _ : state) {
    table::WorkArea& heads = openArea("srendfej", 1);
    table::WorkArea& items = openArea("srendtet", 3);
    std::vector<uint32_t> recs;
    for (items.goTop(); !items.eof(); items.skip(1)) {
      if (items.deleted()) continue;
      if (!heads.seek(Value::number(items.fieldGet(1).numberOr(0)), false)) continue;
      if (heads.fieldGet(1).numberOr(0) == 1) recs.push_back(items.recNo());
    }
    selected = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["selected"] = selected;
}

void BM_SRENDTET_LST_Site(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  StandIns& s = standIns();
  for (auto _ : state) {
    purchase::supplier_orders::SRENDTET_LST(Value(1), Value(""), Value());
    table::workAreas().closeAll();
  }
  state.counters["selected"] = s.listed;
}

void BM_SRENDTET_LST_OneArticle(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  StandIns& s = standIns();
  for (auto _ : state) {
    purchase::supplier_orders::SRENDTET_LST(Value(0), Value(kOneArticle), Value());
    table::workAreas().closeAll();
  }
  state.counters["selected"] = s.listed;
}

// The totals of order 1 (50 items), summed afresh at every call: the order's net and gross.
void BM_RENDOSSZ(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  openArea("srendtet", 1);
  purchase::supplier_orders::ItemTotals totals;
  double gross = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(totals.RENDOSSZ(Value(1), true, Value(), true));
    gross = totals.RENDOSSZ(Value(1), false, Value(), false);
  }
  table::workAreas().closeAll();
  state.counters["gross"] = gross;
}

BENCHMARK(BM_BareSiteWalk)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SRENDTET_LST_Site)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SRENDTET_LST_OneArticle)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RENDOSSZ)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  big.reset();
  small.reset();
  return 0;
}
