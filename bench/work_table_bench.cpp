// WORKGEN over one million records (every tenth selected, one text key, its index kept while
// the work table fills) against a bare walk of the engine that makes the same test and the same
// appends into a table of the same layout. Goal: WORKGEN within twice the bare walk. Each run
// checks that the last REKSZAM reads 1000000 (record numbers beyond six digits fit).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "smoke.h"

namespace {

using namespace vab;
using rt::Value;

const uint32_t kRecords = vab::bench::sized<uint32_t>(1'000'000);

struct Source {
  std::filesystem::path dir;
  Source() {
    dir = std::filesystem::temp_directory_path() / ("vab_work_table_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::setTaskDataDir(dir.string() + "/");
    const std::string path = (dir / "FORRAS.DBF").string();
    table::createTable(path, {{"KOD", 'C', 10, 0}, {"AR", 'N', 10, 2}});
    const int a = table::workAreas().use({path, "FORRAS", false, false, std::nullopt});
    table::WorkArea& w = *table::workAreas().area(a);
    char key[16];
    for (uint32_t i = 1; i <= kRecords; ++i) {
      std::snprintf(key, sizeof key, "K%09u", (i * 7919u) % kRecords);
      w.append();
      w.fieldPut(1, Value(std::string(key)));
      w.fieldPut(2, Value(i * 0.5, 2));
    }
    w.commit();
    table::workAreas().close(a);
  }
  std::string file(const std::string& n) const { return (dir / n).string(); }
  // Last: the tables closed and the folder removed before the members go.
  vab::bench::Cleanup cleanup{[this] {
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir);
  }};
};

Source& source() {
  static Source s;
  return s;
}

int openSource() {
  return table::workAreas().use({source().file("FORRAS.DBF"), "FORRAS", false, false, std::nullopt});
}

double lastRekszam(table::WorkArea& w) {
  w.setOrder(0);
  w.goBottom();
  return w.fieldGet(1).numberOr(0);
}

void BM_BareWalk(benchmark::State& state) {
  source();
  for (auto _ : state) {
    const int src = openSource();
    table::WorkArea& s = *table::workAreas().area(src);
    const std::string path = source().file("WDBARE.DBF");
    table::createTable(path, {{"REKSZAM", 'N', 10, 0}, {"W", 'C', 10, 0}}, table::Engine::DbfNtx);
    const int wa = table::workAreas().use({path, "", false, false, table::Engine::DbfNtx});
    table::WorkArea& w = *table::workAreas().area(wa);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = source().file("WIBARE.NTX");
    ic.keyText = "W";
    w.createIndex(ic);
    table::workAreas().select(src);
    for (s.goTop(); !s.eof(); s.skip()) {
      if (s.recNo() % 10 != 0) continue;
      w.append();
      w.fieldPut(1, Value(static_cast<double>(s.recNo()), 0));
      w.fieldPut(2, s.fieldGet(1));
    }
    w.commit();
    if (lastRekszam(w) != kRecords) state.SkipWithError("the last REKSZAM is not 1000000");
    table::workAreas().close(wa);
    table::workAreas().close(src);
    std::filesystem::remove(path);
    std::filesystem::remove(source().file("WIBARE.NTX"));
  }
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Workgen(benchmark::State& state) {
  source();
  const Value whileBlock(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }));
  const Value forBlock(rt::CodeBlock::fromFunction(
      [](rt::Args) { return Value(table::workAreas().currentArea()->recNo() % 10 == 0); }));
  const Value key(rt::CodeBlock::fromFunction([](rt::Args) { return table::workAreas().currentArea()->fieldGet(1); }));
  for (auto _ : state) {
    const int src = openSource();
    table::workAreas().area(src)->goTop();
    Value name("120000");
    const Value area = WORKGEN(name, whileBlock, forBlock, key, {}, {}, Value(true));
    if (!area.isNumeric()) {
      state.SkipWithError("no work table");
      break;
    }
    table::WorkArea& w = *table::workAreas().area(static_cast<int>(area.asInt()));
    if (lastRekszam(w) != kRecords) state.SkipWithError("the last REKSZAM is not 1000000");
    WORKDEL(name, area);
    table::workAreas().close(src);
  }
  state.SetLabel("goal: within 2x BM_BareWalk");
}
BENCHMARK(BM_Workgen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
