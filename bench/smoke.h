// A smoke run of a benchmark program (VAB_BENCH_SMOKE=1, as the test suite runs each of them):
// every data size is cut to a few records, so that a bench that no longer runs fails the suite
// in seconds rather than being found broken the next time somebody measures.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace vab::bench {

inline bool smokeRun() {
  static const bool on = [] {
    const char* v = std::getenv("VAB_BENCH_SMOKE");
    return v && *v && *v != '0';
  }();
  return on;
}

// n records, or at most `smoke` of them in a smoke run.
template <class T>
T sized(T n, T smoke = 200) {
  return smokeRun() ? std::min(n, smoke) : n;
}

}  // namespace vab::bench
