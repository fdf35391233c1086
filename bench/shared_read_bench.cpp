// Shared record reads beside a writer: one process rewrites a few records (a text, a number and
// a memo that all carry the same version) as fast as it can while four reader processes read
// them at random, 10 million reads in all (and the same reads with no writer, for the cost). Each read checks that text, number and memo belong to
// one write; the counter "mixed" must stay 0. The time per read is the figure to compare.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "smoke.h"

namespace {

using namespace vab::table;
using vab::rt::Value;

constexpr uint32_t kRecords = 8;
constexpr int kReaders = 4;
const long kReadsEach = vab::bench::sized(2'500'000L, 2000L);

std::string text(uint32_t r, long v) { return "R" + std::to_string(r) + " V" + std::to_string(v); }
std::string memo(uint32_t r, long v) { return text(r, v) + " " + std::string(size_t(200 + v % 300), 'm'); }

std::unique_ptr<DbfFile> openShared(const std::string& p, Engine e) {
  bool shared = false;
  return DbfFile::open(p, e, false, false, &shared);
}

[[noreturn]] void writer(const std::string& p, Engine e) {
  auto f = openShared(p, e);
  std::vector<uint8_t> rec(size_t(f->recordLen()));
  std::mt19937 rng(7);
  for (long v = 1;; ++v) {
    uint32_t r = rng() % kRecords + 1;
    f->readRecord(r, rec.data());
    f->putField(rec.data(), 0, Value(text(r, v)));
    f->putField(rec.data(), 1, Value(double(v), 0));
    f->putField(rec.data(), 2, Value(memo(r, v)));
    f->writeRecord(r, rec.data());
  }
}

// Returns the reads whose fields do not belong to one write.
long reader(const std::string& p, Engine e, unsigned seed) {
  auto f = openShared(p, e);
  std::vector<uint8_t> rec(size_t(f->recordLen()));
  std::mt19937 rng(seed);
  long mixed = 0;
  for (long i = 0; i < kReadsEach; ++i) {
    uint32_t r = rng() % kRecords + 1;
    f->readRecord(r, rec.data());
    long v = long(f->getField(rec.data(), 1).asNumber());
    std::string t = f->getField(rec.data(), 0).asString();
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t != text(r, v) || f->getField(rec.data(), 2).asString() != memo(r, v)) ++mixed;
  }
  return mixed;
}

void BM_SharedReadBesideWriter(benchmark::State& st) {
  const Engine e = st.range(0) ? Engine::FoxCdx : Engine::DbfNtx;
  const auto dir = std::filesystem::temp_directory_path() / ("vab_shared_read_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string p = (dir / "T.DBF").string();
  vab::rt::Task task("bench");
  vab::rt::TaskScope scope(task);
  long mixed = 0;
  double seconds = 0;
  for (auto _ : st) {
    createTable(p, {{"NEV", 'C', 30, 0}, {"ERTEK", 'N', 12, 0}, {"MEGJ", 'M', 10, 0}}, e);
    {
      auto f = openShared(p, e);
      std::vector<uint8_t> rec(size_t(f->recordLen()));
      for (uint32_t r = 1; r <= kRecords; ++r) {
        f->blankRecord(rec.data());
        f->putField(rec.data(), 0, Value(text(r, 0)));
        f->putField(rec.data(), 1, Value(0.0, 0));
        f->putField(rec.data(), 2, Value(memo(r, 0)));
        f->appendRecord(rec.data());
        f->unlockAll();
      }
    }
    pid_t w = st.range(1) ? ::fork() : -1;
    if (w == 0) writer(p, e);
    int pipes[kReaders][2];
    pid_t readers[kReaders];
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReaders; ++i) {
      (void)!::pipe(pipes[i]);
      readers[i] = ::fork();
      if (readers[i] == 0) {
        long m = reader(p, e, unsigned(100 + i));
        (void)!::write(pipes[i][1], &m, sizeof m);
        ::_exit(0);
      }
    }
    for (int i = 0; i < kReaders; ++i) {
      long m = 0;
      (void)!::read(pipes[i][0], &m, sizeof m);
      mixed += m;
      ::waitpid(readers[i], nullptr, 0);
      ::close(pipes[i][0]);
      ::close(pipes[i][1]);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (w > 0) {
      ::kill(w, SIGKILL);
      ::waitpid(w, nullptr, 0);
    }
  }
  std::filesystem::remove_all(dir);
  const double reads = double(kReaders) * double(kReadsEach) * double(st.iterations());
  st.counters["reads"] = reads;
  st.counters["mixed"] = double(mixed);
  st.counters["ns_per_read"] = seconds * 1e9 / (reads / kReaders);
}
BENCHMARK(BM_SharedReadBesideWriter)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"cdx", "writer"})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
