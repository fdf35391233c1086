// The last-supply value of every article (10,000 articles, 1,000,000 supply lines in 100,000
// documents) against the bare engine doing the same reads: per article one seek to the last line
// of its code in the article-code order and one seek of that line's document header. Goal: the
// value routine within twice the bare reads. Both sum the values they find; the sums must agree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/create.h"
#include "master/articles/supply_values.h"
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

const int kArticles = vab::bench::sized(10'000, 100), kDocuments = vab::bench::sized(100'000, 200);
constexpr int kLinesPerDocument = 10;

std::string code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%06d", i);
  return buf;
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("supply_values") {
    openTables();
    fill("agtor", kArticles, [](table::WorkArea& w, int i) { w.fieldPut(1, Value(code(i))); });
    fill("bszfej", kDocuments, [](table::WorkArea& w, int i) {
      w.fieldPut(2, Value(i));
      w.fieldPut(7, Value(1.0 + (i % 7) / 100.0, 5));
    });
    // Each document has ten lines of ten articles; every article gets lines in 100 documents.
    fill("bsztet", kDocuments * kLinesPerDocument, [](table::WorkArea& w, int n) {
      const int doc = (n - 1) / kLinesPerDocument + 1;
      w.fieldPut(1, Value(doc));
      w.fieldPut(3, Value(code(static_cast<int>((int64_t{n} * 7919) % kArticles) + 1)));
      w.fieldPut(4, Value(1.0 + n % 5, 2));
      w.fieldPut(5, Value(10.0 + n % 13, 2));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

table::WorkArea& open(const char* name, int order) {
  if (!DBSELECT(rt::publics::get(name), Value(false), Value(order))) std::abort();
  return *table::workAreas().currentArea();
}

void BM_BareSeeks(benchmark::State& state) {
  data();
  table::WorkArea& heads = open("bszfej", 1);
  table::WorkArea& lines = open("bsztet", 2);
  table::WorkArea& art = open("agtor", 1);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (art.goTop(); !art.eof(); art.skip()) {
      if (!lines.seek(art.fieldGet(1), false, true)) continue;
      const double rate = heads.seek(lines.fieldGet(1), false) ? heads.fieldGet(7).numberOr(0) : 0;
      sum += rt::roundHalfAway(lines.fieldGet(4).numberOr(0) * lines.fieldGet(5).numberOr(0) * rate, 2);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

void BM_BSZUTERT(benchmark::State& state) {
  data();
  table::WorkArea& art = open("agtor", 1);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (art.goTop(); !art.eof(); art.skip()) sum += articles::BSZUTERT();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

BENCHMARK(BM_BareSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSZUTERT)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
