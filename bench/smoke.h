// A smoke run of a benchmark program (VAB_BENCH_SMOKE=1, as the test suite runs each of them):
// every data size is cut to a few records, so that a bench that no longer runs fails the suite
// in seconds rather than being found broken the next time somebody measures.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/rt/task.h"
#include "platform/table/table.h"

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

namespace detail {

// The clean-ups still to run when the thread's own state goes (at the program's end, before the
// statics): the table engine of the thread goes right after them.
struct ThreadEnd {
  std::vector<std::function<void()>*> items;
  ~ThreadEnd() {
    while (!items.empty()) {
      std::function<void()>* f = items.back();
      items.pop_back();
      (*f)();
    }
    over() = true;
  }
  static bool& over() {
    static bool o = false;
    return o;
  }
};

inline ThreadEnd& threadEnd() {
  thread_local ThreadEnd t;
  return t;
}

}  // namespace detail

// A fixture's clean-up (closing its tables, removing its folder) run once: when the fixture goes,
// or, for a static fixture, when the thread's state goes at the program's end, before the table
// engine it closes is gone. Declare it as the fixture's last member.
class Cleanup {
 public:
  explicit Cleanup(std::function<void()> f) : f_(std::move(f)) {
    // Made first, so that they go after the clean-up.
    table::workAreas();
    rt::currentTask();
    run_ = [this] { runOnce(); };
    detail::threadEnd().items.push_back(&run_);
  }
  Cleanup(const Cleanup&) = delete;
  Cleanup& operator=(const Cleanup&) = delete;
  ~Cleanup() {
    if (!detail::ThreadEnd::over()) {
      auto& items = detail::threadEnd().items;
      items.erase(std::remove(items.begin(), items.end(), &run_), items.end());
    }
    runOnce();
  }

 private:
  void runOnce() {
    if (!f_) return;
    std::function<void()> f = std::move(f_);
    f_ = nullptr;
    f();
  }
  std::function<void()> f_, run_;
};

}  // namespace vab::bench
