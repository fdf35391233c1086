// The material balance (RFORGLIST, per article in quantity) over 1,000,000 document lines of four
// kinds (incoming-supply, invoice and delivery-note lines, other movements) on 10,000 articles in
// 2 warehouses, against a bare engine walk of the same index ranges: per stock record, for the
// opening stock and again for the movement totals, each line table sought by the article and
// walked over its lines with each line's header sought. Goal: the balance within three times the
// bare walk. The number of lines is the first argument (--lines=N), 1,000,000 when not given.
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
#include "db/keys/keys.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/movement_prints/balance.h"

namespace {

using namespace vab;
using rt::Value;

const int kArticles = vab::bench::sized(10'000, 100);
constexpr int kWarehouses = 2, kLinesPerDocument = 10;
int g_lines = 1'000'000;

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
rt::Date day(int d) { return rt::Date::fromYmd(2024, 6, d); }

struct Data : bench::DataDir {
  int perKind = g_lines / 4;
  long long rows = 0;
  Data() : bench::DataDir("balance") {
    const std::filesystem::path data = this->data();
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG", "MOZGAS"}) {
        if (t.file != name || std::filesystem::exists(data / (t.file + ".DBF"))) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    rt::publics::set("lSzallVan", Value(true));
    // No windows and no questions: the criteria of the whole month, both questions "N", the
    // browse left at once.
    for (const char* n : {"MOZIZ", "KIVDBIR", "ABLAKZAR", "FIELDSEL"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("GENLEV", [](rt::Args) {
      return Value::array({Value::array({Value(day(10)), Value(day(20))}), Value::array({Value(""), Value("")}),
                           Value::array({Value(""), Value("")}), Value::array({Value(0), Value(0)})});
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args) {
      rows = table::workAreas().currentArea()->lastRec();
      return Value();
    });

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
    fill("bszfej", heads, [](table::WorkArea& w, int i) {
      w.fieldPut("BTELEPKOD", Value(i % kWarehouses + 1));
      w.fieldPut("BSZLSZAM", Value(i));
      w.fieldPut("BSZLDAT", Value(day(1 + i % 28)));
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
      fill(delivery ? "szallfej" : "szlafej", heads, [](table::WorkArea& w, int i) {
        w.fieldPut("SZAMLSZAM", Value(document(i)));
        w.fieldPut("SZALLDAT", Value(day(1 + i % 28)));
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
    fill("forg", perKind, [](table::WorkArea& w, int n) {
      w.fieldPut("FSZAM", Value(n));
      w.fieldPut("FMOZGAS", Value(1));
      w.fieldPut("FKIRAKTAR", Value(n % kWarehouses + 1));
      w.fieldPut("FBERAKTAR", Value((n + 1) % kWarehouses + 1));
      w.fieldPut("FDATUM", Value(day(1 + n % 28)));
      w.fieldPut("FCIKK", Value(article((n * 13) % kArticles + 1)));
      w.fieldPut("FMENNY", Value::number(2, 3));
      w.fieldPut("FAR", Value::number(10, 2));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The engine alone over the same ranges: per stock record, twice (opening, totals), each line
// table sought by the article and walked, each line's header sought and read.
void BM_BareWalk(benchmark::State& state) {
  data();
  double sum = 0;
  for (auto _ : state) {
    table::WorkArea& art = bench::openArea("agtor", 1);
    table::WorkArea& stock = bench::openArea("raktar", 2);
    struct Source {
      table::WorkArea* lines;
      table::WorkArea* heads;
      int articleField, headDate, headWarehouse;
    };
    std::vector<Source> sources{{&bench::openArea("forg", 2), nullptr, 6, 0, 0},
                                {&bench::openArea("szlatet", 2), &bench::openArea("szlafej", 1), 3, 2, 23},
                                {&bench::openArea("szalltet", 2), &bench::openArea("szallfej", 1), 3, 2, 23},
                                {&bench::openArea("bsztet", 2), &bench::openArea("bszfej", 1), 3, 4, 1}};
    for (art.goTop(); !art.eof(); art.skip(1)) {
      const Value code = art.fieldGet(1);
      const std::string want(rt::rtrim(code.stringOr("")));
      if (!stock.seek(code, false)) continue;
      for (; !stock.eof() && rt::rtrim(stock.fieldGet(2).stringOr("")) == want; stock.skip(1)) {
        const double w = stock.fieldGet(1).numberOr(0);
        for (int pass = 0; pass < 2; ++pass)
          for (Source& s : sources) {
            if (!s.lines->seek(code, false)) continue;
            for (; !s.lines->eof() && rt::rtrim(s.lines->fieldGet(s.articleField).stringOr("")) == want; s.lines->skip(1)) {
              if (!s.heads) {
                if (s.lines->fieldGet(3).numberOr(0) == w || s.lines->fieldGet(4).numberOr(0) == w) sum += s.lines->fieldGet(7).numberOr(0);
                continue;
              }
              if (!s.heads->seek(s.lines->fieldGet(1), false)) continue;
              const Value d = s.heads->fieldGet(s.headDate);
              if (d.isDate() && s.heads->fieldGet(s.headWarehouse).numberOr(0) == w) sum += s.lines->fieldGet(4).numberOr(0);
            }
          }
      }
    }
    table::workAreas().closeAll();
  }
  state.counters["sum"] = sum;
}

void BM_RFORGLIST(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    stock::RFORGLIST(true, false);
    table::workAreas().closeAll();
  }
  state.counters["rows"] = static_cast<double>(d.rows);
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RFORGLIST)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--lines=", &g_lines, 4}}, [&] {
    std::printf("lines: %d\n", g_lines);
  });
}
