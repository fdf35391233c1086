// The column filter of a table browse over one million records under an index: every record is
// tested in natural order and the matches are sorted by the index key. Peak memory (the
// process's maximum resident size) is reported beside the time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "smoke.h"

namespace {

using namespace vab;
using rt::Value;

const int kRecords = vab::bench::sized(1'000'000, 20'000);

struct Fixture {
  std::filesystem::path dir;
  int area = 0;
  std::shared_ptr<browse::BrowseData> state;
  std::shared_ptr<gui::BrowseControl> grid;
  Value column;
  Fixture() {
    gui::test::app();
    dir = std::filesystem::temp_directory_path() / ("vab_browse_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "T.DBF").string();
    table::createTable(file, {{"N", 'N', 10, 0}, {"KOD", 'C', 10, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    area = table::workAreas().use(spec, 0);
    table::WorkArea& a = *table::workAreas().area(area);
    std::mt19937 rng(20261217);
    for (int i = 1; i <= kRecords; ++i) {
      a.append();
      a.fieldPut(1, Value(i));
      a.fieldPut(2, Value("K" + std::to_string(rng() % 1000000)));
    }
    a.commit();
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / "T_KOD").string();
    ic.keyText = "KOD";
    a.createIndex(ic);
    a.goTop();
    state = std::make_shared<browse::BrowseData>();
    state->Create(Value(), Value(area), Value(), Value::array({Value(2)}), Value());
    auto col = browse::newColumn(false);
    col->column()->dataBlock = rt::CodeBlock::fromFunction([this](rt::Args) { return table::workAreas().area(area)->fieldGet(2); });
    col->xFldSpec = Value(2);
    grid = std::make_shared<gui::BrowseControl>();
    col->adopt(grid->browse().addColumn(*col->column()), grid->browse());
    (*state)[browse::BrowseData::oBrowse] = Value(rt::ObjectPtr(grid));
    column = Value(rt::ObjectPtr(col));
    // The dialog answers "contains 77": about 2 % of the records.
    rt::registerFunction("AGETINP", [](rt::Args) {
      Value* g = rt::varRef("aGet");
      g->asArray()->items[1] = Value("77");
      return Value(3);
    });
    rt::registerFunction("GETKBROWSDATA", [this](rt::Args) { return Value(rt::ObjectPtr(state)); });
    rt::registerFunction("CADATGEN", [](rt::Args a) {
      if (a.count() >= 2) a.ref(2) = Value("C");
      return Value("K0        ");
    });
  }
  // Last: the tables closed and the folder removed before the members go.
  vab::bench::Cleanup cleanup{[this] {
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir);
  }};
};

void BM_ColumnFilterMillionIndexed(benchmark::State& st) {
  static Fixture f;
  size_t listed = 0;
  for (auto _ : st) {
    browse::OSZLOPSZURBE(f.column);
    listed = (*f.state)[browse::BrowseData::cWBFileNev].asArray()->size();
    browse::OSZLOPSZURKI(f.column);
  }
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  st.counters["listed"] = static_cast<double>(listed);
  st.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ColumnFilterMillionIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
