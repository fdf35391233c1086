// The code look-up browse over one million records, under an NTX and a CDX order: opening the
// window (table, order and first screen) and paging with PgDn, Ctrl+PgDn and PgUp. Each step is
// timed from the key to the grid's new rows; the rows the grid read and the records the table
// engine read in that step are reported beside the times (a screenful each, whatever the size).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/browse/kodbrowse.h"
#include "smoke.h"

namespace {

using namespace vab;
using rt::Value;
using Clock = std::chrono::steady_clock;

const int kRecords = vab::bench::sized(1'000'000);

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

// One folder per format with T.DBF and its order T_X on N, made once.
struct Fixture {
  std::filesystem::path dir;
  rt::Task task{"bench"};
  rt::TaskScope scope{task};
  explicit Fixture(table::Engine engine) {
    gui::test::app();
    dir = std::filesystem::temp_directory_path() /
          ("vab_kodbrowse_bench_" + std::to_string(::getpid()) + (engine == table::Engine::FoxCdx ? "_cdx" : "_ntx"));
    std::filesystem::create_directories(dir);
    rt::setTaskDataDir(dir.string());
    table::setDefaultEngine(engine);
    const std::string file = (dir / "T.DBF").string();
    table::createTable(file, {{"N", 'N', 10, 0}, {"KOD", 'C', 10, 0}}, engine);
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    for (int i = 1; i <= kRecords; ++i) {
      a.append();
      a.fieldPut(1, Value(i));
      a.fieldPut(2, Value("K" + std::to_string(i)));
    }
    a.commit();
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / "T_X").string();
    ic.keyText = "N";
    a.createIndex(ic);
    table::workAreas().closeAll();
    // The window stack stands above this layer: a plain dialog in the calling thread.
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(30); });
    rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(800); });
    rt::registerFunction("ABLAKNYIT", [](rt::Args a) {
      auto w = gui::Window::createDialog(a[2].asArray()->items[0].stringOr(""), {0, 0}, {640, 400});
      return Value(rt::ObjectPtr(w));
    });
  }
  ~Fixture() {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    std::filesystem::remove_all(dir);
  }
};

std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
  for (auto& c : gui::test::controls(w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
  return nullptr;
}

void BM_KodBrowseMillion(benchmark::State& st) {
  const table::Engine engine = st.range(0) ? table::Engine::FoxCdx : table::Engine::DbfNtx;
  static std::unique_ptr<Fixture> fixtures[2];
  auto& f = fixtures[st.range(0)];
  if (!f) f = std::make_unique<Fixture>(engine);
  rt::setTaskDataDir(f->dir.string());
  table::setDefaultEngine(engine);
  static const char* const kSteps[] = {"open", "PgDn", "CtrlPgDn", "PgUp"};
  double ms[4] = {0, 0, 0, 0};
  double rows[4] = {0, 0, 0, 0};
  double records[4] = {0, 0, 0, 0};
  int visible = 0;
  for (auto _ : st) {
    std::atomic<const table::DbfFile*> file{nullptr};
    std::atomic<int64_t> startNs{0};
    std::atomic<uint64_t> readsAtOpen{0};
    auto t = gui::test::startThread([&] {
      table::OpenSpec spec;
      spec.file = (f->dir / "T.DBF").string();
      const int n = table::workAreas().use(spec, 0);
      file = &table::workAreas().area(n)->file();
      readsAtOpen = file.load()->recordReads();
      startNs = Clock::now().time_since_epoch().count();
      browse::KodBrowseCall c;
      c.aDataBase = arr({arr({Value("T.DBF")}), arr({}), arr({Value("Szám"), Value("Kód")}), arr({Value("T_X"), Value("N")})});
      c.aAblak = arr({Value(1), Value(1), Value(15), Value(60), Value(), Value(true), Value(1), Value(1)});
      c.title = Value("Nagy");
      c.nKodFNo = Value(1);
      browse::KODBROWSE(c);
      table::workAreas().closeAll();
    });
    auto w = gui::test::waitWindow(*t, "Nagy", 60000);
    if (!w) {
      st.SkipWithError("the browse window did not open");
      return;
    }
    std::shared_ptr<gui::BrowseControl> g;
    gui::test::pumpUntil([&] { return w->cargo.isObject() && (g = gridOf(*w)) && g->browse().rowsRead() > 0; }, 60000);
    const auto opened = Clock::now();
    ms[0] += std::chrono::duration<double, std::milli>(opened.time_since_epoch() - Clock::duration(startNs.load())).count();
    rows[0] += static_cast<double>(g->browse().rowsRead());
    records[0] += static_cast<double>(file.load()->recordReads() - readsAtOpen.load());
    visible = g->browse().rowCount();
    int i = 1;
    for (int key : {gui::key::PgDn, gui::key::ctrl(gui::key::PgDn), gui::key::PgUp}) {
      const long before = g->browse().rowsRead();
      const uint64_t engineBefore = file.load()->recordReads();
      const auto sent = Clock::now();
      gui::test::sendKey(*t, key);
      gui::test::pumpUntil([&] { return g->browse().rowsRead() != before; }, 60000);
      ms[i] += std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      gui::test::pump(5);
      rows[i] += static_cast<double>(g->browse().rowsRead() - before);
      records[i] += static_cast<double>(file.load()->recordReads() - engineBefore);
      ++i;
    }
    gui::test::sendKey(*t, gui::key::Esc);
    gui::test::waitThreadEnd(*t, 60000);
  }
  const double n = static_cast<double>(st.iterations());
  for (int i = 0; i < 4; ++i) {
    st.counters[std::string(kSteps[i]) + "_ms"] = ms[i] / n;
    st.counters[std::string(kSteps[i]) + "_rows"] = rows[i] / n;
    st.counters[std::string(kSteps[i]) + "_recs"] = records[i] / n;
  }
  st.counters["visible"] = visible;
}
BENCHMARK(BM_KodBrowseMillion)->ArgName("cdx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
