// Shared index reads beside writers: 100,000 stable records and four writer processes that move
// keys of their own records all over the order (pages split and merge beside the stable keys),
// with two reader processes seeking stable keys and walking short runs of them, without locks,
// for VAB_SHARE_SECONDS seconds (default 60) per format. "misses" counts seeks of a stable key
// that did not land on its record, "skips" stable keys a walk stepped over or met twice; both
// must stay 0. "seeks_per_s" is the readers' seek rate. The lone reader's rate (no writers) is
// the cost of the checks when nobody writes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "smoke.h"

namespace {

using namespace vab::table;
using vab::rt::Value;
using Clock = std::chrono::steady_clock;

const int kStable = vab::bench::sized(100'000, 1000);
constexpr int kWriters = 4;
constexpr int kMoversEach = 50;

std::string stableKey(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "S%07d", i * 10);
  return b;
}
// A mover's key lands between two stable keys.
std::string moverKey(std::mt19937& rng) {
  char b[16];
  std::snprintf(b, sizeof b, "S%07d", int(rng() % kStable) * 10 + 5);
  return b;
}

double seconds() {
  const char* s = std::getenv("VAB_SHARE_SECONDS");
  return s && *s ? std::atof(s) : vab::bench::smokeRun() ? 0.3 : 60.0;
}

struct Counts {
  long seeks = 0, misses = 0, skips = 0;
};

WorkArea& openIndexed(const std::string& base, Engine e, const std::string& alias) {
  int a = workAreas().use({base, alias, true, false, e});
  WorkArea& w = *workAreas().area(a);
  w.addIndexFile(base + w.indexExtension());
  w.setOrder(1);
  return w;
}

[[noreturn]] void writer(const std::string& base, Engine e, int n) {
  vab::rt::Task task("writer");
  vab::rt::TaskScope scope(task);
  WorkArea& w = openIndexed(base, e, "W");
  std::mt19937 gen{unsigned(n)};
  for (;;) {
    uint32_t r = uint32_t(kStable + n * kMoversEach + int(gen() % kMoversEach) + 1);
    w.goTo(r);
    if (!w.rlock()) continue;
    w.fieldPut(1, Value(moverKey(gen)));
    w.unlockAll();
  }
}

Counts reader(const std::string& base, Engine e, unsigned seed, double secs) {
  vab::rt::Task task("reader");
  vab::rt::TaskScope scope(task);
  WorkArea& w = openIndexed(base, e, "R");
  std::mt19937 rng(seed);
  Counts c;
  const auto stop = Clock::now() + std::chrono::duration<double>(secs);
  while (Clock::now() < stop) {
    for (int i = 0; i < 100; ++i) {
      int k = int(rng() % kStable) + 1;
      ++c.seeks;
      if (!w.seek(Value(stableKey(k))) || w.recNo() != uint32_t(k)) ++c.misses;
    }
    // A short walk: the stable keys follow one another (movers may stand between them).
    int k = int(rng() % (kStable - 40)) + 1;
    if (!w.seek(Value(stableKey(k)))) continue;
    int expect = k + 1;
    for (int step = 0; step < 60 && expect <= k + 30; ++step) {
      w.skip(1);
      if (w.eof()) break;
      uint32_t r = w.recNo();
      if (r > uint32_t(kStable)) continue;
      if (r != uint32_t(expect)) {
        ++c.skips;
        break;
      }
      ++expect;
    }
  }
  return c;
}

void BM_SharedIndexReads(benchmark::State& st) {
  const Engine e = st.range(0) ? Engine::FoxCdx : Engine::DbfNtx;
  const int writers = int(st.range(1));
  const int readers = writers ? 2 : 1;
  const auto dir = std::filesystem::temp_directory_path() / ("vab_index_share_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "T").string();
  vab::rt::Task task("bench");
  vab::rt::TaskScope scope(task);
  const double secs = writers ? seconds() : std::min(seconds(), 10.0);
  Counts total;
  for (auto _ : st) {
    createTable(base + ".DBF", {{"KOD", 'C', 10, 0}}, e);
    {
      int a = workAreas().use({base, "MK", false, false, e});
      WorkArea& w = *workAreas().area(a);
      for (int i = 1; i <= kStable; ++i) {
        w.append();
        w.fieldPut(1, Value(stableKey(i)));
      }
      std::mt19937 rng(1);
      for (int i = 0; i < kWriters * kMoversEach; ++i) {
        w.append();
        w.fieldPut(1, Value(moverKey(rng)));
      }
      WorkArea::IndexCreate ic;
      ic.bagPath = base;
      ic.tag = "KOD";
      ic.keyText = "KOD";
      w.createIndex(ic);
      workAreas().close(a);
    }
    pid_t ws[kWriters];
    for (int i = 0; i < writers; ++i)
      if ((ws[i] = ::fork()) == 0) writer(base, e, i);
    int pipes[2][2];
    pid_t rs[2];
    for (int i = 0; i < readers; ++i) {
      (void)!::pipe(pipes[i]);
      if ((rs[i] = ::fork()) == 0) {
        Counts c = reader(base, e, unsigned(100 + i), secs);
        (void)!::write(pipes[i][1], &c, sizeof c);
        ::_exit(0);
      }
    }
    for (int i = 0; i < readers; ++i) {
      Counts c;
      (void)!::read(pipes[i][0], &c, sizeof c);
      total.seeks += c.seeks;
      total.misses += c.misses;
      total.skips += c.skips;
      ::waitpid(rs[i], nullptr, 0);
      ::close(pipes[i][0]);
      ::close(pipes[i][1]);
    }
    for (int i = 0; i < writers; ++i) {
      ::kill(ws[i], SIGKILL);
      ::waitpid(ws[i], nullptr, 0);
    }
  }
  std::filesystem::remove_all(dir);
  st.counters["seeks"] = double(total.seeks);
  st.counters["misses"] = double(total.misses);
  st.counters["skips"] = double(total.skips);
  st.counters["seeks_per_s"] = double(total.seeks) / (secs * double(st.iterations()) * readers);
}
BENCHMARK(BM_SharedIndexReads)
    ->ArgsProduct({{0, 1}, {0, kWriters}})
    ->ArgNames({"cdx", "writers"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
