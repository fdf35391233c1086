// The head office's merge of a branch's invoices at size: `--headers` invoice headers (100,000)
// with ten lines each (1,000,000) received from branch 03 and merged into central tables that
// already hold as many of another branch, through the whole merge (every received table checked
// whole, the central tables locked, the journal with its copy of the received tables, then the
// record merge and the document merge), against the engine's bare seek and append of the same
// records into tables of the same size. Goal: within three times the bare seek and append.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "exchange/branch/import_documents.h"
#include "exchange/branch/import_frame.h"
#include "platform/rt/memvar.h"
#include "platform/rt/settings_scope.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;
namespace fs = std::filesystem;

int g_headers = 100000;
constexpr int kLines = 10;

std::string number(int branch, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d%08d", branch, i);
  return b;
}

std::vector<table::FieldDef> fieldsOf(const char* file) {
  std::vector<table::FieldDef> f;
  for (const auto& c : db::Catalogue::builtin().table(file)->fields) f.push_back({c.name, c.type, c.width, c.decimals});
  return f;
}

// The branch's tables in a folder, written in one pass.
void receivedTables(const fs::path& folder) {
  fs::create_directories(folder);
  for (const char* file : {"SZLAFEJ", "SZLATET"}) {
    const std::string path = (folder / (std::string(file) + ".DBF")).string();
    table::createTable(path, fieldsOf(file));
    table::OpenSpec os;
    os.file = path;
    os.alias = "FILLR";
    os.shared = false;
    const int a = table::workAreas().use(os);
    table::WorkArea& w = *table::workAreas().area(a);
    const bool lines = std::string(file) == "SZLATET";
    for (int i = 1; i <= g_headers; ++i) {
      for (int l = 1; l <= (lines ? kLines : 1); ++l) {
        w.append();
        w.fieldPut(1, Value(number(3, i)));
        if (lines) {
          w.fieldPut(2, Value(l));
          w.fieldPut(3, Value("A-" + std::to_string(l)));
        } else {
          w.fieldPut("VEVOKOD", Value(i % 9000 + 1));
          w.fieldPut("KTELEPKOD", Value(3));
        }
      }
    }
    w.commit();
    table::workAreas().close(a);
  }
}

// A data directory whose central tables hold `g_headers` invoices of branch 01 with their lines.
struct Scene {
  bench::DataDir dir{"branch_import"};
  fs::path received;
  Scene() {
    bench::DataDir::openTables();
    bench::DataDir::bulkFill("szlafej", g_headers, [](table::WorkArea& w, int i) { w.fieldPut(1, Value(number(1, i))); });
    bench::DataDir::bulkFill("szlatet", g_headers * kLines, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(number(1, (i - 1) / kLines + 1)));
      w.fieldPut(2, Value((i - 1) % kLines + 1));
    });
    received = dir.data() / "RECV";
    receivedTables(received);
  }
};

void BM_BareSeekAndAppend(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scene s;
    rt::ShowDeletedScope show(true);
    for (const char* file : {"szlafej", "szlatet"}) {
      table::WorkArea& c = bench::openArea(file, 1);
      const int carea = c.number();
      table::OpenSpec os;
      os.file = (s.received / (rt::upper(file) + ".DBF")).string();
      os.alias = "IMPORT";
      os.shared = false;
      os.readOnly = true;
      const int r = table::workAreas().use(os);
      table::WorkArea& rec = *table::workAreas().area(r);
      table::WorkArea& cen = *table::workAreas().area(carea);
      const int n = std::min(cen.fieldCount(), rec.fieldCount());
      state.ResumeTiming();
      for (rec.goTop(); !rec.eof(); rec.skip(1)) {
        cen.seek(rec.fieldGet(1), false);
        cen.append();
        for (int p = 1; p <= n; ++p) cen.fieldPut(p, rec.fieldGet(p));
        cen.unlockAll();
      }
      cen.commit();
      state.PauseTiming();
      table::workAreas().close(r);
    }
    table::workAreas().closeAll();
    state.ResumeTiming();
  }
}

void BM_BranchMerge(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scene s;
    branch::ImportFrame frame;
    frame.cFogadDir = s.received.string() + "/";
    frame.cAzon = "03";
    frame.nKirTelep = frame.nTelepkod = 3;
    rt::ShowDeletedScope show(true);
    rt::PrivateScope p;
    p.declare("nTelepkod", Value(3));
    state.ResumeTiming();
    branch::Refusal why;
    if (!branch::runSections(frame, branch::documentSections(), &why)) {
      state.SkipWithError(why.text().c_str());
    }
    state.PauseTiming();
    table::workAreas().closeAll();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_BareSeekAndAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BranchMerge)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--headers=", &g_headers, 100}}, [] {
    std::printf("%d received invoice headers with %d lines each, into tables of the same size\n", g_headers, kLines);
  });
}
