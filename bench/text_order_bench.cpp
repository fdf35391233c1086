// Speed of text ordering comparisons: plain ASCII keys (the common case, byte order), keys with
// accented letters (code page order), and the same under the Hungarian collation weights.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/rt/value.h"

using namespace vab::rt;

namespace {

const std::string kAsciiA = "KOVACS ES TARSA KFT.      00012345";
const std::string kAsciiB = "KOVACS ES TARSA KFT.      00012346";
const std::string kAccentA = "Kovács és Társa Kft.     Őrbottyán";
const std::string kAccentB = "Kovács és Társa Kft.     Örkény   ";

void compareLoop(benchmark::State& st, const std::string& a, const std::string& b) {
  for (auto _ : st) benchmark::DoNotOptimize(compareTexts(a, b));
}

void BM_CompareAscii(benchmark::State& st) { compareLoop(st, kAsciiA, kAsciiB); }
BENCHMARK(BM_CompareAscii);

void BM_CompareAccented(benchmark::State& st) { compareLoop(st, kAccentA, kAccentB); }
BENCHMARK(BM_CompareAccented);

void BM_CompareUnderCollation(benchmark::State& st) {
  static std::array<uint8_t, 256> w = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t(c);
    return t;
  }();
  setTextCollation(w.data());
  compareLoop(st, st.range(0) ? kAccentA : kAsciiA, st.range(0) ? kAccentB : kAsciiB);
  setTextCollation(nullptr);
}
BENCHMARK(BM_CompareUnderCollation)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
