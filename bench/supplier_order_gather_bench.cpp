// The gathering of the supplier orders (REND_SREND) over 1,000,000 customer-order items, 500
// suppliers, against the bare engine doing the same walk. Goal: within twice the bare walk; the
// figures of both must agree.
//
// The items: one in four open for ordering (a supplier, nothing ordered yet, not delivered in
// full); of the rest a third each already ordered, delivered in full or without a supplier. The
// gathering walks every item in order-number order under its progress window and keeps each open
// item's order, item number, article and quantity under its supplier.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/conversions/supplier_orders.h"

namespace {

using namespace vab;
using rt::Value;

const int kItems = vab::bench::sized(1'000'000, 2'000);
constexpr int kSuppliers = 500, kArticles = 2'000;

std::string articleNumber(int i) { return "A" + rt::padl(std::to_string(i), 5, "0"); }

struct Data : bench::DataDir {
  Data() : bench::DataDir("supplier_order_gather") {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    openTables();
    // Ten items an order; the kind of an item by its number.
    fill("rendtet", kItems, [](table::WorkArea& w, int n) {
      const int kind = n % 12;  // 0-2 open, 3-5 ordered, 6-8 delivered, 9-11 without supplier
      w.fieldPut(1, Value((n - 1) / 10 + 1));
      w.fieldPut(2, Value((n - 1) % 10 + 1));
      w.fieldPut(3, Value(articleNumber(n % kArticles + 1)));
      w.fieldPut(4, Value::number(1 + n % 7, 2));
      w.fieldPut(7, Value::number(kind >= 6 && kind <= 8 ? 1 + n % 7 : 0, 2));
      if (kind < 9) w.fieldPut(9, Value((n * 7) % kSuppliers + 1));
      if (kind >= 3 && kind <= 5) w.fieldPut(10, Value("  25000001 1"));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

struct Gathered {
  double suppliers = 0, items = 0, quantity = 0;
  void report(benchmark::State& state) const {
    state.counters["suppliers"] = suppliers;
    state.counters["items"] = items;
    state.counters["quantity"] = quantity;
  }
};

// The item table in order-number order with the deleted items hidden, as the run sees it; the
// setting and the tables are put back at the end.
struct ItemTable {
  table::WorkArea& w;
  bool hidden;
  ItemTable() : w(open()), hidden(rt::currentTask().settings.deleted) { rt::currentTask().settings.deleted = true; }
  static table::WorkArea& open() {
    data();
    if (!DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1))) std::abort();
    return *table::workAreas().currentArea();
  }
  // Last: the tables closed and the folder removed before the members go.
  vab::bench::Cleanup cleanup{[this] {
    rt::currentTask().settings.deleted = hidden;
    table::workAreas().closeAll();
  }};
};

// The same walk against the engine alone: every item in order-number order with the deleted ones
// hidden, the same fields read and tested, the open ones counted and summed by supplier.
void BM_BareItemWalk(benchmark::State& state) {
  ItemTable itemTable;
  table::WorkArea& w = itemTable.w;
  Gathered got;
  for (auto _ : state) {
    std::unordered_map<double, std::pair<double, double>> by;
    double items = 0, quantity = 0;
    for (w.goTop(); !w.eof(); w.skip(1)) {
      if (!rt::isEmpty(w.fieldGet(10))) continue;
      const Value code = w.fieldGet(9);
      if (rt::isEmpty(code)) continue;
      const double ordered = w.fieldGet(4).numberOr(0);
      if (!(w.fieldGet(7).numberOr(0) < ordered)) continue;
      benchmark::DoNotOptimize(w.fieldGet(1));
      benchmark::DoNotOptimize(w.fieldGet(2));
      benchmark::DoNotOptimize(w.fieldGet(3));
      auto& s = by[code.numberOr(0)];
      s.first += 1;
      s.second += ordered;
      items += 1;
      quantity += ordered;
    }
    got = {static_cast<double>(by.size()), items, quantity};
  }
  got.report(state);
}

// The gathering of REND_SREND, with its progress window.
void BM_REND_SRENDGathering(benchmark::State& state) {
  ItemTable itemTable;
  table::WorkArea& w = itemTable.w;
  Gathered got;
  for (auto _ : state) {
    const Value suppliers = sales::supplier_orders_detail::gather(&w, 0, false, true);
    got = {static_cast<double>(suppliers.asArray()->items.size()), 0, 0};
    for (const Value& s : suppliers.asArray()->items) {
      got.items += s.asArray()->items[1].numberOr(0);
      got.quantity += s.asArray()->items[2].numberOr(0);
    }
  }
  got.report(state);
}

BENCHMARK(BM_BareItemWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_REND_SRENDGathering)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
