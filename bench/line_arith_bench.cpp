// The stored-line arithmetic over 1,000,000 invoice lines of 100,000 invoices (one in five in
// EUR) against the bare engine doing the same reads: per line one seek of its invoice header for
// the currency, then the net value rounded as the line's decimals ask. Goal: NETAR, and
// BRUTTOSZAM with kind 0 and 1, each within three times the bare walk. The net sums must agree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/create.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;

const int kInvoices = vab::bench::sized(100'000, 200);
constexpr int kLinesPerInvoice = 10;

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "I%07d", i);
  return buf;
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("line_arith") {
    openTables();
    prices::SETKEREKIT();
    fill("szlafej", kInvoices, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(number(i)));
      if (i % 5 == 0) w.fieldPut("DEVNEM", Value("EUR"));
    });
    fill("szlatet", kInvoices * kLinesPerInvoice, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value(number((n - 1) / kLinesPerInvoice + 1)));
      w.fieldPut(3, Value("A-1"));
      w.fieldPut(4, Value(1.0 + n % 5, 2));
      w.fieldPut(5, Value(10.05 + n % 13, 2));
      w.fieldPut(6, Value(static_cast<double>(n % 3) * 5, 1));
      w.fieldPut("SZTAFA", Value(n % 4 == 0 ? " 5" : "27"));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

void BM_BareWalk(benchmark::State& state) {
  data();
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  const int currency = heads.fieldPos("DEVNEM");
  table::WorkArea& lines = bench::openArea("szlatet", 0);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      const bool domestic = !heads.seek(lines.fieldGet(1), false) || heads.fieldGet(currency).stringOr("").find_first_not_of(' ') == std::string::npos;
      const double unit = rt::roundHalfAway(lines.fieldGet(5).numberOr(0) * (100 - lines.fieldGet(6).numberOr(0)) / 100, domestic ? 1 : 2);
      sum += rt::roundHalfAway(lines.fieldGet(4).numberOr(0) * unit, domestic ? 1 : 2);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

template <class Fn>
void walk(benchmark::State& state, Fn fn) {
  data();
  bench::openArea("szlafej", 1);
  table::WorkArea& lines = bench::openArea("szlatet", 0);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (lines.goTop(); !lines.eof(); lines.skip()) sum += fn();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

void BM_NETAR(benchmark::State& state) { walk(state, [] { return prices::NETAR(); }); }
void BM_BRUTTOSZAM0(benchmark::State& state) { walk(state, [] { return rt::val(prices::BRUTTOSZAM(0, false)).value; }); }
void BM_BRUTTOSZAM1(benchmark::State& state) { walk(state, [] { return rt::val(prices::BRUTTOSZAM(1, false)).value; }); }

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NETAR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BRUTTOSZAM0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BRUTTOSZAM1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
