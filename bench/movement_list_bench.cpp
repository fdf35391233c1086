// The other-movement list of one warehouse and one article (FORGCR_LST) over 1,000,000 movements
// (10 issuing warehouses, 100 articles: 100,000 movements in the warehouse's index range, 1,000
// of them the article's), against the bare engine walking the same index range, testing the
// same conditions and adding the same totals. Goal: the list within twice the bare walk; the
// totals of both must agree. Then a 100-line local transfer posted into that table
// (postTransferLines: numbering, two stock postings a line, one voucher). Goal: under 5 ms a line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "db/dict/create.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/movements/movement_transfer.h"
#include "stock/movements/turnover_lists.h"
#include "util/byname.h"

namespace {

using namespace vab;
using rt::Value;

const int kMovements = vab::bench::sized(1'000'000, 2'000);
constexpr int kWarehouses = 10, kArticles = 100, kTransferLines = 100;

std::string article(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%04d", i);
  return buf;
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("movement_list") {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    openTables();
    fill("mozgas", 1, [](table::WorkArea& w, int) {
      w.fieldPut(1, Value(1));
      w.fieldPut(3, Value("˝"));
    });
    fill("tphely", kWarehouses, [](table::WorkArea& w, int i) { w.fieldPut(1, Value(i + 1)); });
    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(article(i)));
      w.fieldPut("AELSZAR", Value::number(10 + i % 7, 2));
    });
    fill("raktar", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(1));
      w.fieldPut(2, Value(article(i)));
      w.fieldPut(3, Value::number(1e6, 3));
      w.fieldPut(4, Value::number(1e7, 2));
    });
    fill("forg", kMovements, [](table::WorkArea& w, int n) {
      // The movement number is six digits wide: numbers repeat past 900,000, leaving room for
      // the transfers' numbers after the highest.
      w.fieldPut(1, Value((n - 1) % 900'000 + 1));
      w.fieldPut(2, Value(1));
      w.fieldPut(3, Value(n % kWarehouses + 1));
      w.fieldPut(4, Value((n + 1) % kWarehouses + 1));
      w.fieldPut(5, Value(rt::Date::fromYmd(2024, 1 + n % 12, 1 + n % 28)));
      w.fieldPut(6, Value(article(n / kWarehouses % kArticles + 1)));
      w.fieldPut(7, Value::number(1 + n % 9, 2));
      w.fieldPut(8, Value::number(10.25 + n % 5, 2));
    });
    // The movement counter loaded from the table, as the start-up loads it.
    KULCSTOLT(rt::publics::get("forg"), Value(1));
  }
};

Data& data() {
  static Data d;
  return d;
}

const Value kWarehouse = Value(3);
const Value kArticle = Value(rt::padr(article(42), 14));

// The same walk and the same totals, written against the engine alone.
void BM_BareIndexRange(benchmark::State& state) {
  data();
  if (!DBSELECT(rt::publics::get("forg"), Value(false), Value(3))) std::abort();
  table::WorkArea& wa = *table::workAreas().currentArea();
  const std::string want(rt::rtrim(kArticle.asString()));
  double qty = 0, value = 0;
  int rows = 0;
  for (auto _ : state) {
    qty = value = 0;
    rows = 0;
    std::vector<uint32_t> kept;
    for (wa.seek(kWarehouse, false); !wa.eof() && wa.fieldGet(3).numberOr(0) == kWarehouse.asNumber(); wa.skip(1)) {
      if (wa.deleted() || rt::rtrim(wa.fieldGet(6).stringOr("")) != want) continue;
      kept.push_back(wa.recNo());
    }
    for (uint32_t r : kept) {
      wa.goTo(r);
      qty += wa.fieldGet(7).numberOr(0);
      value += rt::roundHalfAway(wa.fieldGet(7).numberOr(0) * wa.fieldGet(8).numberOr(0), 2);
      ++rows;
    }
    benchmark::DoNotOptimize(value);
  }
  state.counters["rows"] = rows;
  state.counters["qty"] = qty;
  state.counters["value"] = value;
  table::workAreas().closeAll();
}

void BM_FORGCR_LST(benchmark::State& state) {
  data();
  double qty = 0, value = 0;
  int rows = 0;
  // The browse window reads the totals the list worked out and counts its rows.
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    qty = util::varValue("nOMenny").numberOr(0);
    value = util::varValue("nOElszar").numberOr(0);
    rows = static_cast<int>(table::workAreas().area(static_cast<int>(a[13].numberOr(0)))->lastRec());
    return Value();
  });
  for (auto _ : state) stock::FORGCR_LST(kWarehouse, kArticle, Value(), Value("-"));
  state.counters["rows"] = rows;
  state.counters["qty"] = qty;
  state.counters["value"] = value;
  table::workAreas().closeAll();
}

// A local transfer from warehouse 1 to 2 of 100 lines, each line a movement record numbered
// after the last of the 1,000,000 and posted out of 1 and into 2.
void BM_TransferOf100Lines(benchmark::State& state) {
  data();
  const std::string work = (std::filesystem::path(rt::workDir()) / ("WDBENCH" + std::to_string(::getpid()))).string();
  table::createTable(work + ".DBF", {{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}, {"ARCIKK", 'C', 14, 0}, {"ARMENNY", 'N', 10, 2}});
  const int area = table::workAreas().use({work + ".DBF", "WDBENCH", false, false, {}});
  table::WorkArea& w = *table::workAreas().area(area);
  for (int i = 1; i <= kTransferLines; ++i) {
    w.append();
    w.fieldPut(2, Value(i));
    w.fieldPut(3, Value(article(i)));
    w.fieldPut(4, Value::number(1 + i % 3, 2));
  }
  w.commit();
  std::vector<Value> head(15);
  head[2] = Value(1);
  head[3] = Value(2);
  head[4] = Value(rt::clock::today());
  const Value aGet = Value::array(head);
  size_t lines = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string voucher = stock::postTransferLines(aGet, Value("H"), Value(), Value("-"), Value(1), Value(), area);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (voucher.empty()) std::abort();
    lines += kTransferLines;
  }
  state.counters["ms_per_line"] = lines ? seconds * 1000 / static_cast<double>(lines) : 0;
  table::workAreas().closeAll();
  std::filesystem::remove(work + ".DBF");
}

BENCHMARK(BM_BareIndexRange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FORGCR_LST)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TransferOf100Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
