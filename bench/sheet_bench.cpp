// Writing cells into a spreadsheet's first sheet in place: one value per row of a long sheet, as
// the web-shop price list is updated. The time per row must stay flat as the rows grow (the
// complexity figure reads O(N)).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/office/xlsx_sheet.h"

namespace {

using namespace vab::office;

void BM_UpdateEveryRow(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vab_sheet_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "list.xlsx").string();
  std::vector<std::vector<SheetCell>> list;
  for (std::uint32_t r = 0; r < rows; ++r) list.push_back({SheetCell::str("A" + std::to_string(r)), SheetCell::num(r)});
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells;
  for (std::uint32_t r = 0; r < rows; ++r) cells[{r, 1}] = SheetCell::num(r * 1.27);
  for (auto _ : state) {
    state.PauseTiming();
    writeSheetWorkbook(path, "Lista", list);
    state.ResumeTiming();
    if (!updateFirstSheet(path, cells).empty()) state.SkipWithError("update failed");
  }
  state.SetComplexityN(rows);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UpdateEveryRow)->RangeMultiplier(2)->Range(8 << 10, 32 << 10)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
