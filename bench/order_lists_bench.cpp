// The order lists of the stock side over 1,000,000 customer-order items of 100,000 orders, against
// the bare engine doing the same walk with the same seeks. Goal: within twice the bare walk; the
// figures of both must agree.
//
// KESRENDLST's selection: every item in order-number order, the open ones looked up in their
// header for the deadline, the overdue ones copied into its work table under the progress window
// (the browse stands in and returns at once; the work table is erased when it closes).
// RKESZLLIST: every article in number order, its stock, its customer-order and supplier-order
// items through the article index of each item table, each open item's header for the deadline,
// under the progress window (the period form and the array list stand in).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/order_intake/expected_turnover.h"
#include "sales/order_intake/overdue_items.h"

namespace {

using namespace vab;
using rt::Value;

const int kOrders = vab::bench::sized(100'000, 200), kItems = vab::bench::sized(1'000'000, 2'000), kArticles = vab::bench::sized(10'000, 100),
          kSupplierOrders = vab::bench::sized(10'000, 20), kSupplierItems = vab::bench::sized(100'000, 200);

std::string articleNumber(int i) { return "A" + rt::padl(std::to_string(i), 5, "0"); }
// The deadline of an order: a day between 30 days before and 29 after the day of the run; every
// fiftieth order has none.
Value deadline(int n) {
  if (n % 50 == 0) return Value(rt::Date());
  return Value(rt::Date::fromYmd(2025, 3, 14) + (n % 60 - 30));
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("order_lists") {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    openTables();
    rt::publics::set("Sz_MePic", Value("9999999.99"));
    bulkFill("agtor", kArticles, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value(articleNumber(n)));
      w.fieldPut(2, Value("Áru " + std::to_string(n)));
    });
    bulkFill("raktar", kArticles, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value(1));
      w.fieldPut(2, Value(articleNumber(n)));
      w.fieldPut(3, Value::number(n % 40, 3));
    });
    bulkFill("rendfej", kOrders, [](table::WorkArea& w, int n) {
      w.fieldPut(2, Value(n));
      w.fieldPut(6, Value(n % 300 + 1));
      w.fieldPut(8, deadline(n));
    });
    // Ten items an order; one in four delivered in full.
    bulkFill("rendtet", kItems, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value((n - 1) / 10 + 1));
      w.fieldPut(2, Value((n - 1) % 10 + 1));
      w.fieldPut(3, Value(articleNumber((n * 7) % kArticles + 1)));
      w.fieldPut(4, Value::number(1 + n % 7, 2));
      w.fieldPut(7, Value::number(n % 4 == 0 ? 1 + n % 7 : 0, 2));
    });
    bulkFill("srendfej", kSupplierOrders, [](table::WorkArea& w, int n) {
      w.fieldPut(2, Value(n));
      w.fieldPut(6, Value(n % 40 + 1));
      w.fieldPut(7, deadline(n * 7));
    });
    bulkFill("srendtet", kSupplierItems, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value((n - 1) / 10 + 1));
      w.fieldPut(2, Value((n - 1) % 10 + 1));
      w.fieldPut(3, Value(articleNumber((n * 13) % kArticles + 1)));
      w.fieldPut(4, Value::number(2 + n % 5, 2));
      w.fieldPut(6, Value::number(n % 3 == 0 ? 2 + n % 5 : 0, 2));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The windows the lists open, standing in: the browse and the array list count what they are
// given; the period form takes the end of April and "N".
struct StandIns {
  double listed = 0;
  std::vector<Value> fields;
  StandIns() {
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      listed = w ? w->lastRec() : 0;
      return Value::array();
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      listed = static_cast<double>(a[3].asArray()->items.size());
      return Value(false);
    });
    for (const char* f : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "GDATFORMSET"})
      rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields.push_back(a[8]);
      return Value();
    });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      Value end(rt::Date::fromYmd(2025, 4, 30)), answer("N");
      rt::evalBlock(fields.at(0), std::span<Value>(&end, 1));
      rt::evalBlock(fields.at(1), std::span<Value>(&answer, 1));
      fields.clear();
      return Value(3);
    });
  }
};

StandIns& standIns() {
  static StandIns s;
  return s;
}

// A header's deadline by a seek, the header found last read again without one.
struct Heads {
  table::WorkArea& w;
  int field;
  double last = -1;
  bool found = false;
  rt::Date date(double number) {
    if (!(found && number == last)) {
      last = number;
      found = w.seek(Value::number(number), false);
    }
    if (!found) return rt::Date();
    const Value d = w.fieldGet(field);
    return d.isDate() ? d.asDate() : rt::Date();
  }
};

void BM_BareOverdueWalk(benchmark::State& state) {
  data();
  const rt::Date today = rt::clock::today();
  double selected = 0;
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("rendfej", 1);
    table::WorkArea& items = bench::openArea("rendtet", 1);
    Heads h{heads, 8};
    std::vector<uint32_t> recs;
    for (items.goTop(); !items.eof(); items.skip(1)) {
      if (items.deleted() || !(items.fieldGet(4).numberOr(0) - items.fieldGet(7).numberOr(0) > 0)) continue;
      if (h.date(items.fieldGet(1).numberOr(0)) < today) recs.push_back(items.recNo());
    }
    selected = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["selected"] = selected;
}

void BM_KESRENDLSTSelection(benchmark::State& state) {
  data();
  StandIns& s = standIns();
  for (auto _ : state) {
    sales::order_intake::KESRENDLST();
    table::workAreas().closeAll();
  }
  state.counters["selected"] = s.listed;
}

void BM_BareStockAgainstOrdersWalk(benchmark::State& state) {
  data();
  const rt::Date end = rt::Date::fromYmd(2025, 4, 30);
  double kept = 0;
  for (auto _ : state) {
    table::WorkArea& stock = bench::openArea("raktar", 2);
    table::WorkArea& heads = bench::openArea("rendfej", 1);
    table::WorkArea& sheads = bench::openArea("srendfej", 1);
    table::WorkArea& items = bench::openArea("rendtet", 3);
    table::WorkArea& sitems = bench::openArea("srendtet", 3);
    table::WorkArea& articles = bench::openArea("agtor", 1);
    Heads h{heads, 8}, sh{sheads, 7};
    kept = 0;
    auto due = [&](table::WorkArea& w, Heads& hd, const std::string& article, int delivered) {
      long long sum = 0;
      const Value key(rt::padr(article, 14));
      for (w.seek(key, false); !w.eof() && rt::rtrim(w.fieldGet(3).stringOr("")) == article; w.skip(1)) {
        const double open = w.fieldGet(4).numberOr(0) - w.fieldGet(delivered).numberOr(0);
        if (w.deleted() || !(open > 0) || end < hd.date(w.fieldGet(1).numberOr(0))) continue;
        sum += std::llround(open * 100);
      }
      return sum;
    };
    for (articles.goTop(); !articles.eof(); articles.skip(1)) {
      if (articles.deleted()) continue;
      const std::string article(rt::rtrim(articles.fieldGet(1).stringOr("")));
      double onHand = 0;
      for (stock.seek(Value(article), false); !stock.eof() && rt::rtrim(stock.fieldGet(2).stringOr("")) == article; stock.skip(1))
        onHand += stock.fieldGet(3).numberOr(0) + stock.fieldGet(6).numberOr(0) - stock.fieldGet(8).numberOr(0);
      const long long ordered = due(items, h, article, 7), supplied = due(sitems, sh, article, 6);
      benchmark::DoNotOptimize(std::llround(onHand * 100) - ordered + supplied);
      if (ordered + supplied > 0) ++kept;
    }
    table::workAreas().closeAll();
  }
  state.counters["articles"] = kept;
}

void BM_RKESZLLIST(benchmark::State& state) {
  data();
  StandIns& s = standIns();
  for (auto _ : state) {
    sales::order_intake::RKESZLLIST();
    table::workAreas().closeAll();
  }
  state.counters["articles"] = s.listed;
}

BENCHMARK(BM_BareOverdueWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KESRENDLSTSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareStockAgainstOrdersWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RKESZLLIST)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
