// The cash voucher lists over 1,000,000 items of 250,000 vouchers (four items each): the uncoded
// item check (PENZTKONTELL: every item walked in voucher order, each voucher's header sought
// once, each item's account sought in the chart) and the crediting list with the legal-title
// criterion (PTJOVAIR: every header walked, each voucher's items sought and walked for the
// title), each against a bare engine walk with the same seeks. Goal: each within three times its
// bare walk. The number of items is the first argument (--items=N), 1,000,000 when not given.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::finance::cash {
void PENZTKONTELL();
void PTJOVAIR();
}  // namespace vab::finance::cash

namespace {

using namespace vab;
using rt::Value;

constexpr int kItemsPerVoucher = 4;
int g_items = 1'000'000;
int vouchers() { return std::max(1, g_items / kItemsPerVoucher); }

const char* kWanted = "  7";  // the legal title of the crediting criterion
std::string title(int item) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", item % 10);
  return buf;
}
// One item in 20 has an account the chart does not know.
std::string account(int item) { return item % 20 == 0 ? "999" : "311"; }
rt::Date day(int v) { return rt::Date::fromYmd(2024, 1 + v % 12, 1 + v % 28); }

struct Data : bench::DataDir {
  double listed = 0;
  Data() : bench::DataDir("cash") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"PTARFEJ", "PTARTET", "FOKSZ"}) {
        if (t.file != name || t.variant.size() || std::filesystem::exists(data / (t.file + ".DBF"))) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    rt::callFunction("FILES_KP");  // the finance tables' descriptors, as the start-up makes them
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    // No windows and no questions: the criteria window answers the legal title alone, the
    // browse counts its rows and leaves at once.
    for (const char* n : {"ABLAKZAR", "MMG", "SETKEY_R"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("GENLEV", [](rt::Args) {
      return Value::array({Value::array({Value(rt::Date()), Value(rt::Date())}), Value::array({Value(0), Value(0)}),
                           Value::array({Value(""), Value("")}), Value::array({Value(""), Value("")}),
                           Value::array({Value(kWanted), Value(kWanted)})});
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      listed = w ? static_cast<double>(w->lastRec()) : -1;
      return Value();
    });
    fill("foksz", 3, [](table::WorkArea& w, int i) {
      w.fieldPut("FOKSZAM", Value(i == 1 ? "311" : i == 2 ? "381" : "466"));
      w.fieldPut("FOKNEV", Value("Számla " + std::to_string(i)));
      w.fieldPut("FOKKARTON", Value(true));
    });
    bulkFill("ptarfej", vouchers(), [](table::WorkArea& w, int v) {
      w.fieldPut("PTSZAM", Value(v));
      w.fieldPut("PTKIBE", Value(v % 2 ? "B" : "K"));
      w.fieldPut("PTDATUM", Value(day(v)));
      w.fieldPut("PTPARKOD", Value(v % 500 + 1));
      w.fieldPut("PTOSSZEG", Value::number(400, 2));
      w.fieldPut("PTPENZTKOD", Value(1));
    });
    // Items come in voucher by voucher, each with its running number.
    bulkFill("ptartet", vouchers() * kItemsPerVoucher, [](table::WorkArea& w, int i) {
      const int v = (i - 1) / kItemsPerVoucher + 1;
      w.fieldPut("PTTSOR", Value(v));
      w.fieldPut("PTTTETEL", Value((i - 1) % kItemsPerVoucher + 1));
      w.fieldPut("PTTKPJOG", Value(title(i * 7 + v)));
      w.fieldPut("PTTFOKSZ", Value(account(i)));
      w.fieldPut("PTTSZOVEG", Value("Tétel " + std::to_string(i)));
      w.fieldPut("PTTOSSZEG", Value::number(100, 2));
    });
    table::workAreas().closeAll();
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

// The engine alone: the items in voucher order, each voucher's header sought once, each item's
// account sought in the chart; the chosen record numbers kept.
void BM_BareUncodedWalk(benchmark::State& state) {
  data();
  double found = 0;
  for (auto _ : state) {
    table::WorkArea& items = open("ptartet", 1);
    table::WorkArea& heads = open("ptarfej", 1);
    table::WorkArea& chart = open("foksz", 2);
    std::vector<uint32_t> recs;
    double last = -1;
    bool after = false;
    for (items.goTop(); !items.eof(); items.skip(1)) {
      if (items.deleted()) continue;
      const Value number = items.fieldGet(1);
      if (number.numberOr(0) != last) {
        last = number.numberOr(0);
        after = heads.seek(number, false) && heads.fieldGet(3).isDate() && heads.fieldGet(2).isString();
      }
      if (!after) continue;
      const bool known = chart.seek(Value(rt::padr(std::string(rt::rtrim(items.fieldGet(4).stringOr(""))), 9)), false) &&
                         chart.fieldGet(3).logicalOr(false);
      if (!known) recs.push_back(items.recNo());
    }
    found = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["items"] = found;
}

void BM_PENZTKONTELL(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    finance::cash::PENZTKONTELL();
    table::workAreas().closeAll();
  }
  state.counters["items"] = d.listed;
}

// The engine alone: every live header walked, its items sought and walked for the title.
void BM_BareTitleWalk(benchmark::State& state) {
  data();
  double found = 0;
  for (auto _ : state) {
    table::WorkArea& heads = open("ptarfej", 1);
    table::WorkArea& items = open("ptartet", 1);
    std::vector<uint32_t> recs;
    for (heads.goTop(); !heads.eof(); heads.skip(1)) {
      if (heads.deleted()) continue;
      const Value number = heads.fieldGet(1);
      if (!items.seek(number, false)) continue;
      for (; !items.eof() && items.fieldGet(1).numberOr(0) == number.numberOr(-1); items.skip(1))
        if (!items.deleted() && rt::rtrim(items.fieldGet(3).stringOr("")) == rt::rtrim(kWanted)) {
          recs.push_back(heads.recNo());
          break;
        }
    }
    found = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = found;
}

void BM_PTJOVAIR(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    finance::cash::PTJOVAIR();
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = d.listed;
}

BENCHMARK(BM_BareUncodedWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PENZTKONTELL)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareTitleWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PTJOVAIR)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--items=", 8) == 0) g_items = std::max(kItemsPerVoucher, std::atoi(argv[i] + 8));
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  std::printf("items: %d, vouchers: %d\n", g_items, vouchers());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
