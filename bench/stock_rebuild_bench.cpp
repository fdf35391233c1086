// The stock rebuild (KESZLREG) over 1,000,000 document lines of four kinds (incoming-supply,
// invoice and delivery-note lines, and movements with an issue and a receipt each) on 10,000
// articles in 5 warehouses, against a bare engine loop doing the same walk: every stock record
// zeroed, then per line its header and its article sought and, per posting, one stock record
// sought and written. Goal: the rebuild within twice the bare loop. Both must leave the same
// stock. The number of lines is the first argument (--lines=N), 1,000,000 when not given.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "db/dict/create.h"
#include "db/keys/keys.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/maintenance/stock_rebuild.h"

namespace {

using namespace vab;
using rt::Value;

const int kArticles = vab::bench::sized(10'000, 100);
constexpr int kWarehouses = 5, kLinesPerDocument = 10;
int g_lines = vab::bench::sized(1'000'000, 2'000);

std::string article(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A-%05d", i);
  return buf;
}
std::string document(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "D%07d", i);
  return buf;
}

struct Data : bench::DataDir {
  int perKind = g_lines / 4;
  Data() : bench::DataDir("stock_rebuild") {
    const std::filesystem::path data = this->data();
    // The document tables an installation has, delivery notes too.
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG"}) {
        if (t.file != name || std::filesystem::exists(data / (t.file + ".DBF"))) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    // No windows and no questions: the progress window, its count line and the message box
    // (no revaluation, no report shown); a single-user installation.
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });

    const rt::Date day = rt::Date::fromYmd(2024, 6, 1);
    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", Value(article(i)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(i)));
      w.fieldPut("AELSZAR", Value::number(10 + i % 7, 2));
    });
    fill("raktar", kArticles * kWarehouses, [](table::WorkArea& w, int i) {
      w.fieldPut("RAKSZAM", Value((i - 1) / kArticles + 1));
      w.fieldPut("RASZAM", Value(article((i - 1) % kArticles + 1)));
      w.fieldPut("RNYITOKM", Value::number(1000, 3));
      w.fieldPut("RNYITOKE", Value::number(10000, 2));
    });
    const int heads = (perKind + kLinesPerDocument - 1) / kLinesPerDocument;
    fill("bszfej", heads, [day](table::WorkArea& w, int i) {
      w.fieldPut("BTELEPKOD", Value(i % kWarehouses + 1));
      w.fieldPut("BSZLSZAM", Value(i));
      w.fieldPut("BSZLDAT", Value(day));
    });
    fill("bsztet", perKind, [](table::WorkArea& w, int n) {
      w.fieldPut("BSZLSZM", Value((n - 1) / kLinesPerDocument + 1));
      w.fieldPut("BTETSZ", Value((n - 1) % kLinesPerDocument + 1));
      w.fieldPut("BCIKKSZAM", Value(article(n % kArticles + 1)));
      w.fieldPut("BEMENNY", Value::number(5 + n % 3, 3));
      w.fieldPut("BEEGYSAR", Value::number(8, 2));
      w.fieldPut("BEELSZAR", Value::number(10, 2));
      w.fieldPut("BTRAKTAR", Value(n % kWarehouses + 1));
    });
    for (const bool delivery : {false, true}) {
      fill(delivery ? "szallfej" : "szlafej", heads, [day](table::WorkArea& w, int i) {
        w.fieldPut("SZAMLSZAM", Value(document(i)));
        w.fieldPut("SZALLDAT", Value(day));
        w.fieldPut("KTELEPKOD", Value(i % kWarehouses + 1));
        w.fieldPut("LKESZ", Value(1));
      });
      fill(delivery ? "szalltet" : "szlatet", perKind, [](table::WorkArea& w, int n) {
        w.fieldPut("SZAMLSZM", Value(document((n - 1) / kLinesPerDocument + 1)));
        w.fieldPut("TETSZ", Value((n - 1) % kLinesPerDocument + 1));
        w.fieldPut("CIKKSZAM", Value(article((n * 7) % kArticles + 1)));
        w.fieldPut("ELMENNY", Value::number(1 + n % 4, 2));
        w.fieldPut("ELEGYSAR", Value::number(15, 2));
        w.fieldPut("CFAJTA", Value("1"));
        w.fieldPut("ELSZAMAR", Value::number(10, 2));
        w.fieldPut("STRAKTAR", Value(n % kWarehouses + 1));
      });
    }
    fill("forg", perKind, [day](table::WorkArea& w, int n) {
      w.fieldPut("FSZAM", Value(n));
      w.fieldPut("FMOZGAS", Value(1));
      w.fieldPut("FKIRAKTAR", Value(n % kWarehouses + 1));
      w.fieldPut("FBERAKTAR", Value((n + 1) % kWarehouses + 1));
      w.fieldPut("FDATUM", Value(day));
      w.fieldPut("FCIKK", Value(article((n * 13) % kArticles + 1)));
      w.fieldPut("FMENNY", Value::number(2, 3));
      w.fieldPut("FAR", Value::number(10, 2));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

table::WorkArea& open(const char* name) {
  if (!DBSELECT(rt::publics::get(name), Value(true), Value(1))) std::abort();
  return *table::workAreas().currentArea();
}

// The current quantity of the whole stock table, to compare the two runs.
double stockSum() {
  table::WorkArea& s = open("raktar");
  double sum = 0;
  for (s.goTop(); !s.eof(); s.skip(1))
    if (!s.deleted()) sum += s.fieldGet(3).numberOr(0) + s.fieldGet(6).numberOr(0) - s.fieldGet(8).numberOr(0);
  table::workAreas().closeAll();
  return sum;
}

// The same walk against the engine alone, tables held exclusively as the rebuild holds them.
void BM_BareWalk(benchmark::State& state) {
  data();
  for (auto _ : state) {
    table::WorkArea& stock = open("raktar");
    table::WorkArea& art = open("agtor");
    for (stock.goTop(); !stock.eof(); stock.skip(1))
      for (int f = 6; f <= 9; ++f) stock.fieldPut(f, Value::number(0));
    stock.commit();
    const auto post = [&stock](const Value& warehouse, const Value& code, double q, double price, bool in) {
      if (warehouse.numberOr(0) == 0) return;
      if (!stock.seek(db::RAKKULCS(warehouse, code), false)) return;
      const int qf = in ? 6 : 8;
      stock.fieldPut(qf, Value::number(stock.fieldGet(qf).numberOr(0) + q));
      stock.fieldPut(qf + 1, Value::number(stock.fieldGet(qf + 1).numberOr(0) + q * price));
    };
    {
      table::WorkArea& head = open("bszfej");
      table::WorkArea& lines = open("bsztet");
      for (lines.goTop(); !lines.eof(); lines.skip(1)) {
        if (lines.deleted() || lines.fieldGet(5).numberOr(0) < 0) continue;
        const Value code = lines.fieldGet(3);
        art.seek(code, false);
        head.seek(lines.fieldGet(1), false);
        post(lines.fieldGet(8), code, lines.fieldGet(4).numberOr(0), lines.fieldGet(6).numberOr(0), true);
      }
    }
    for (const bool delivery : {false, true}) {
      table::WorkArea& head = open(delivery ? "szallfej" : "szlafej");
      table::WorkArea& lines = open(delivery ? "szalltet" : "szlatet");
      for (lines.goTop(); !lines.eof(); lines.skip(1)) {
        if (lines.deleted() || lines.fieldGet(7).stringOr("") == "2" || lines.fieldGet(5).numberOr(0) < 0) continue;
        const Value code = lines.fieldGet(3);
        art.seek(code, false);
        head.seek(lines.fieldGet(1), false);
        if (delivery && head.fieldGet(13).numberOr(0) >= 8) continue;
        post(delivery ? head.fieldGet(23) : lines.fieldGet(12), code, lines.fieldGet(4).numberOr(0), lines.fieldGet(8).numberOr(0), false);
      }
    }
    {
      table::WorkArea& lines = open("forg");
      for (lines.goTop(); !lines.eof(); lines.skip(1)) {
        if (lines.deleted()) continue;
        const Value code = lines.fieldGet(6);
        art.seek(code, false);
        const double q = lines.fieldGet(7).numberOr(0), price = lines.fieldGet(8).numberOr(0);
        post(lines.fieldGet(3), code, q, price, false);
        post(lines.fieldGet(4), code, q, price, true);
      }
    }
    table::workAreas().closeAll();
  }
  state.counters["stock"] = stockSum();
}

void BM_KESZLREG(benchmark::State& state) {
  data();
  for (auto _ : state) {
    stock::KESZLREG(false);
    table::workAreas().closeAll();
  }
  state.counters["stock"] = stockSum();
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KESZLREG)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Our own argument first: the number of document lines.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::max(4, std::atoi(argv[i] + 8));
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  std::printf("lines: %d\n", g_lines);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
