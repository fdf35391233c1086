// The amount linked to a payment voucher (SZAMVISZ) over 1,000,000 payment links of 100,000 cash
// vouchers (ten each, scattered over the table), against the bare engine's seek of the voucher in
// the link table's voucher order and its walk over the voucher's links. Goal: SZAMVISZ per
// voucher within twice the bare seek and walk. The number of links is the first argument
// (--links=N), 1,000,000 when not given.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;

constexpr int kLinksPerVoucher = 10;
int g_links = 1'000'000;

int vouchers() { return std::max(1, g_links / kLinksPerVoucher); }

IndexSpec ix(const char* name, const char* key) {
  IndexSpec s;
  s.name = name;
  s.key = key;
  return s;
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("finance") {
    const std::filesystem::path data = this->data();
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "KSZAMBAN") continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      table::createTable((data / "KSZAMBAN.DBF").string(), fields);
    }
    openTables();
    rt::publics::set("kszamban", makeDescriptor({"KSZAMBAN", "Kiszámla - Bank", false, {}}, {}, {},
                                                {ix("KSB_SSZ", "KSZAMSZAM"), ix("KSB_BSZ", "KBIZBANK"), ix("KSB_PSZ", "KPENZTSZ")}));
    const int n = vouchers();
    bulkFill("kszamban", g_links, [n](table::WorkArea& w, int i) {
      char invoice[16];
      std::snprintf(invoice, sizeof invoice, "S%07d", i);
      w.fieldPut(1, Value(invoice));
      // Link i belongs to a voucher far from its neighbour's, as links come in over the years.
      w.fieldPut(4, Value(static_cast<int>((static_cast<long long>(i) * 7919) % n) + 1));
      w.fieldPut(3, Value::number(100 + i % 997 + (i % 100) / 100.0, 2));
      if (i % 50 == 0) w.deleteRecord();
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The engine alone: the voucher sought in the voucher order, its links walked and summed.
void BM_BareSeekAndWalk(benchmark::State& state) {
  data();
  const int n = vouchers();
  double total = 0;
  for (auto _ : state) {
    if (!DBSELECT(rt::publics::get("kszamban"), Value(false), Value(3))) std::abort();
    table::WorkArea& w = *table::workAreas().currentArea();
    total = 0;
    for (int v = 1; v <= n; ++v) {
      const Value key(v);
      int64_t units = 0;
      if (!w.seek(key, false)) continue;
      for (; !w.eof() && w.fieldGet(4).numberOr(0) == v; w.skip(1))
        if (!w.deleted()) units += rt::money::units(w.fieldGet(3).numberOr(0), 2);
      total += rt::money::value(units, 2);
    }
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = n;
  state.counters["per_voucher"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["total"] = total;
}

// SZAMVISZ per voucher, as a cash list's column asks it, from another current table.
void BM_SZAMVISZ(benchmark::State& state) {
  data();
  const int n = vouchers();
  double total = 0;
  for (auto _ : state) {
    if (!DBSELECT(rt::publics::get("partner"), Value(false), Value(1))) std::abort();
    total = 0;
    for (int v = 1; v <= n; ++v) total += finance::SZAMVISZ(Value(v), "+", "P");
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = n;
  state.counters["per_voucher"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["total"] = total;
}

BENCHMARK(BM_BareSeekAndWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SZAMVISZ)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--links=", &g_links, kLinksPerVoucher}}, [&] {
    std::printf("links: %d, vouchers: %d\n", g_links, vouchers());
  });
}
