// The stored totals of every order header (ZAERTTOLT) over 100,000 headers of 42 fields and
// 1,000,000 items (ten per order, three VAT codes, one order in seven for a foreign customer,
// one in five at a rate), against the bare engine doing the same seeks and writes: per order the
// header, its customer and its first item, per item its article through the relation, the same
// arithmetic, then the header locked, its two total fields written and unlocked. Goal: the pass
// within twice the bare walk; the sums of both must agree. Then RENDOSSZ of one 20-item order
// among them, forced to sum again each time (goal: under 1 ms a call).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/orders/order_totals.h"

namespace {

using namespace vab;
using rt::Value;

const int kOrders = vab::bench::sized(100'000, 200);
constexpr int kItemsPerOrder = 10;
const int kBigOrder = kOrders + 1;
constexpr int kBigItems = 20;

const char* const kArticles[] = {"A-27", "A-05", "A-18"};

// A catalogue table made before the start-up opens its descriptors, with further fields.
void makeTable(const std::filesystem::path& dir, const std::string& file, const std::vector<table::FieldDef>& extra) {
  for (const auto& t : db::Catalogue::builtin().tables()) {
    if (t.file != file) continue;
    std::vector<table::FieldDef> fields;
    for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    fields.insert(fields.end(), extra.begin(), extra.end());
    table::createTable((dir / (file + ".DBF")).string(), fields);
    return;
  }
  std::fprintf(stderr, "no catalogue table %s\n", file.c_str());
  std::abort();
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("order_totals") {
    // The header of the installations that store the totals: fields 41 and 42.
    std::vector<table::FieldDef> extra;
    for (int n = 22; n <= 40; ++n) extra.push_back({"RX" + std::to_string(n), 'C', 1, 0});
    extra.push_back({"ROSSZERTEK", 'N', 14, 2});
    extra.push_back({"RLISTAOSSZ", 'N', 14, 2});
    for (const auto& e : std::filesystem::directory_iterator(data())) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("RFEJ_", 0) == 0 || n.rfind("RTET_", 0) == 0) std::filesystem::remove(e.path());
    }
    makeTable(data(), "RENDFEJ", extra);
    makeTable(data(), "RENDTET", {{"RTLISTAAR", 'N', 12, 2}});
    openTables();
    prices::SETKEREKIT();
    fill("partner", 2, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(i));
      w.fieldPut("PORSZ", Value(i == 1 ? "H" : "D"));
    });
    fill("agtor", 3, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(kArticles[i - 1]));
      w.fieldPut("AAFA", Value(i == 1 ? "27" : i == 2 ? " 5" : "18"));
      w.fieldPut("AAR1", Value(100.0 * i, 2));
    });
    bulkFill("rendfej", kBigOrder, [](table::WorkArea& w, int i) {
      w.fieldPut(2, Value(i));
      w.fieldPut(6, Value(i % 7 == 0 ? 2 : 1));
      if (i % 5 == 0) {
        w.fieldPut(15, Value("EUR"));
        w.fieldPut(16, Value(390.12345, 5));
      }
    });
    bulkFill("rendtet", kOrders * kItemsPerOrder + kBigItems, [](table::WorkArea& w, int n) {
      const bool big = n > kOrders * kItemsPerOrder;
      const int order = big ? kBigOrder : (n - 1) / kItemsPerOrder + 1;
      w.fieldPut(1, Value(order));
      w.fieldPut(2, Value(big ? n - kOrders * kItemsPerOrder : (n - 1) % kItemsPerOrder + 1));
      w.fieldPut(3, Value(kArticles[n % 3]));
      w.fieldPut(4, Value(1.0 + n % 5, 2));
      w.fieldPut(5, Value(10.05 + n % 13, 2));
      w.fieldPut(6, Value(static_cast<double>(n % 3) * 5, 1));
      w.fieldPut("RTLISTAAR", Value(12.0 + n % 7, 2));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

// The sum of the stored totals, and the headers' fields cleared again.
double storedSum(bool clear) {
  table::WorkArea& heads = bench::openArea("rendfej", 1);
  double sum = 0;
  for (heads.goTop(); !heads.eof(); heads.skip()) {
    sum = rt::money::add(sum, rt::money::add(heads.fieldGet(41).numberOr(0), heads.fieldGet(42).numberOr(0)));
    if (clear && heads.rlock()) {
      heads.fieldPut(41, Value::number(0));
      heads.fieldPut(42, Value::number(0));
      heads.commit();
      heads.unlockAll();
    }
  }
  return sum;
}

void BM_ZAERTTOLT(benchmark::State& state) {
  data();
  double sum = 0;
  for (auto _ : state) {
    if (!sales::orders::ZAERTTOLT()) std::abort();
    state.PauseTiming();
    sum = storedSum(true);
    state.ResumeTiming();
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

// The same reads, arithmetic and writes, written against the engine alone.
void BM_BareWalk(benchmark::State& state) {
  data();
  table::WorkArea& art = bench::openArea("agtor", 1);
  table::WorkArea& partners = bench::openArea("partner", 1);
  table::WorkArea& items = bench::openArea("rendtet", 1);
  table::WorkArea& heads = bench::openArea("rendfej", 1);
  items.addRelation(art.number(), "RTCIKKSZAM");
  const int aafa = art.fieldPos("AAFA");
  const int list = items.fieldPos("RTLISTAAR");
  const int country = partners.fieldPos("PORSZ");
  double sum = 0;
  for (auto _ : state) {
    for (heads.goTop(); !heads.eof(); heads.skip()) {
      if (heads.deleted()) continue;
      const Value number = heads.fieldGet(2);
      heads.seek(number, false);
      const double rate = heads.fieldGet(16).numberOr(0);
      partners.seek(heads.fieldGet(6), false);
      const std::string c = partners.eof() ? std::string() : partners.fieldGet(country).stringOr("");
      const bool domestic = c.rfind("H ", 0) == 0 || c.rfind("HU", 0) == 0;
      const bool domesticCurrency = std::string(rt::alltrim(heads.fieldGet(15).stringOr(""))).empty();
      const int places = domesticCurrency ? 1 : 2;
      std::vector<std::string> codes;
      std::vector<double> nets, lists;
      for (items.seek(number, false); !items.eof() && items.fieldGet(1).asNumber() == number.asNumber(); items.skip()) {
        const double qty = items.fieldGet(4).numberOr(0);
        if (qty == 0 || items.deleted()) continue;
        const std::string code = domestic ? art.fieldGet(aafa).stringOr("") : " 0";
        size_t k = 0;
        while (k < codes.size() && codes[k] != code) ++k;
        if (k == codes.size()) {
          codes.push_back(code);
          nets.push_back(0);
          lists.push_back(0);
        }
        const double discount = items.fieldGet(6).numberOr(0);
        const double unit = rt::roundHalfAway(rt::money::percentOff(items.fieldGet(5).numberOr(0), discount), places);
        nets[k] = rt::money::add(nets[k], rt::roundHalfAway(rt::money::times(qty, unit), places));
        if (discount < 100)
          lists[k] = rt::money::add(lists[k], rt::roundHalfAway(rt::money::times(qty, items.fieldGet(list).numberOr(0)), 0));
      }
      double total = rt::money::sum(nets), listTotal = 0;
      for (size_t k = 0; k < codes.size(); ++k) {
        const double percent = rt::val(codes[k]).value;
        total = rt::money::add(total, rt::roundHalfAway(rt::money::percentOf(nets[k], percent), 0));
        listTotal = rt::money::add(listTotal, rt::money::add(lists[k], rt::roundHalfAway(rt::money::percentOf(lists[k], percent), 0)));
      }
      if (rate != 0) total = rt::roundHalfAway(rt::money::times(total, rate), 2);
      total = rt::roundHalfAway(total, 1);
      // The header's lock and its release as the pass takes them.
      if (total == 0 || !DB_IO(Value(heads.number()), DBIO_RLOCK)) continue;
      heads.fieldPut(41, Value::number(total));
      heads.fieldPut(42, Value::number(listTotal));
      DB_IO(Value(heads.number()), DBIO_UNLOCK);
    }
    state.PauseTiming();
    sum = storedSum(true);
    state.ResumeTiming();
  }
  items.clearRelations();
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

// One order of 20 items among the others, summed again on every call.
void BM_RENDOSSZ20(benchmark::State& state) {
  data();
  bench::openArea("rendfej", 1).seek(Value(kBigOrder), false);
  bench::openArea("rendtet", 1).seek(Value(kBigOrder), false);
  double total = 0;
  for (auto _ : state) {
    sales::orders::OrderTotalsCall call;
    call.number = Value(kBigOrder);
    call.force = true;
    total = sales::orders::RENDOSSZ(call);
    benchmark::DoNotOptimize(total);
  }
  state.counters["total"] = total;
  table::workAreas().closeAll();
}

BENCHMARK(BM_ZAERTTOLT)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RENDOSSZ20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
