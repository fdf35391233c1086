// Sharing: several processes and several tasks append to and update one table (and its index)
// under record locks; a writer killed mid-run leaves a table that opens with every committed
// record intact.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

std::string tagOf(int who, int seq) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "w%02ds%04d", who, seq);
  return buf;
}

constexpr int kAppends = 30;

// One worker: its own task and work area. Appends kAppends records (TAG, WHO, SEQ, a memo) and
// after each bumps the HITS counter of record 1 under its record lock. Returns false on any
// fault.
bool worker(const std::string& table, const std::string& index, int who, Engine engine = Engine::DbfNtx) {
  try {
    rt::Task task("worker");
    rt::TaskScope scope(task);
    OpenSpec s;
    s.file = table;
    s.engine = engine;
    if (workAreas().use(s) == 0) return false;
    WorkArea& a = *workAreas().currentArea();
    if (!index.empty()) a.addIndexFile(index);
    for (int i = 1; i <= kAppends; ++i) {
      bool ok = false;
      for (int t = 0; t < 5000 && !(ok = a.append()); ++t) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!ok) return false;
      a.fieldPut("TAG", Value(tagOf(who, i)));
      a.fieldPut("WHO", Value(who));
      a.fieldPut("SEQ", Value(i));
      a.fieldPut("MEGJ", Value("ő" + tagOf(who, i)));
      a.unlockAll();
      a.goTo(1);
      for (int t = 0; !a.rlock(); ++t) {
        if (t > 20000) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      a.fieldPut("HITS", Value(a.fieldGet("HITS").asNumber() + 1, 0));
      a.unlockAll();
    }
    workAreas().closeAll();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "worker %d: %s\n", who, e.what());
    return false;
  }
}

class LockShared : public TableTest {
 protected:
  std::string makeCounterTable(bool withIndex, Engine e = Engine::DbfNtx) {
    createTable(path("CNT"), {{"TAG", 'C', 10, 0}, {"WHO", 'N', 3, 0}, {"SEQ", 'N', 5, 0}, {"HITS", 'N', 8, 0},
                              {"MEGJ", 'M', 10, 0}},
                e);
    WorkArea& a = open("CNT", true, e);
    add(a, {Value("counter"), Value(0), Value(0), Value(0)});
    std::string index;
    if (withIndex) {
      WorkArea::IndexCreate c;
      c.bagPath = path("CNTTAG");
      c.keyText = "TAG";
      c.tag = "TAG";
      a.createIndex(c);
      index = path(e == Engine::DbfNtx ? "CNTTAG.NTX" : "CNTTAG.CDX");
    }
    workAreas().closeAll();
    return index;
  }

  // Every worker's records are there exactly once, the counter counted every update, and the
  // index holds every record once.
  void verify(int workers, const std::string& index, Engine e = Engine::DbfNtx) {
    WorkArea& a = open("CNT", true, e);
    ASSERT_EQ(a.lastRec(), static_cast<uint32_t>(1 + workers * kAppends));
    a.goTo(1);
    EXPECT_EQ(a.fieldGet("HITS").asInt(), workers * kAppends);
    std::vector<int> seen(static_cast<size_t>(workers * kAppends), 0);
    for (a.goTo(2); !a.eof(); a.skip()) {
      int who = static_cast<int>(a.fieldGet("WHO").asInt());
      int seq = static_cast<int>(a.fieldGet("SEQ").asInt());
      ASSERT_TRUE(who >= 0 && who < workers && seq >= 1 && seq <= kAppends) << a.recNo();
      EXPECT_EQ(rtrim(a.fieldGet("TAG").asString()), tagOf(who, seq));
      EXPECT_EQ(a.fieldGet("MEGJ").asString(), "ő" + tagOf(who, seq));
      ++seen[static_cast<size_t>(who * kAppends + seq - 1)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), workers * kAppends);
    if (index.empty()) return;
    a.addIndexFile(index);
    uint32_t walked = 0;
    for (a.goTop(); !a.eof(); a.skip()) ++walked;
    EXPECT_EQ(walked, a.lastRec());
    for (int w = 0; w < workers; ++w)
      for (int i = 1; i <= kAppends; ++i) EXPECT_TRUE(a.seek(Value(tagOf(w, i)))) << tagOf(w, i);
  }
};

class LockProcesses : public LockShared, public ::testing::WithParamInterface<Engine> {};

TEST_P(LockProcesses, ProcessesAndTasksAppendAndUpdateUnderLocks) {
  Engine e = GetParam();
  std::string index = makeCounterTable(true, e);
  const int processes = 3, threadsEach = 2;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::atomic<bool> ok{true};
      std::vector<std::thread> ts;
      for (int t = 0; t < threadsEach; ++t)
        ts.emplace_back([&, t] { ok = worker(path("CNT"), index, p * threadsEach + t, e) && ok; });
      for (auto& t : ts) t.join();
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  verify(processes * threadsEach, index, e);
}

INSTANTIATE_TEST_SUITE_P(Engines, LockProcesses, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

TEST_F(LockShared, TasksOfOneProcessExcludeEachOther) {
  makeCounterTable(false);
  const int workers = 4;
  std::atomic<int> ok{0};
  std::vector<std::thread> ts;
  for (int w = 0; w < workers; ++w) ts.emplace_back([&, w] { ok += worker(path("CNT"), "", w) ? 1 : 0; });
  for (auto& t : ts) t.join();
  EXPECT_EQ(ok.load(), workers);
  verify(workers, "");
}

TEST_F(LockShared, ReaderSeesRecordsAnotherHandleAppended) {
  makeCounterTable(false);
  WorkArea& reader = open("CNT", true, std::nullopt, "R");
  WorkArea& writer = open("CNT", true, std::nullopt, "W");
  reader.goBottom();
  EXPECT_EQ(reader.recNo(), 1u);
  add(writer, {Value("new")});
  reader.skip();  // moving past the known end re-reads the count
  EXPECT_FALSE(reader.eof());
  EXPECT_EQ(rtrim(reader.fieldGet("TAG").asString()), "new");
  add(writer, {Value("newer")});
  reader.goBottom();
  EXPECT_EQ(reader.recNo(), 3u);
  EXPECT_EQ(reader.lastRec(), 3u);
}

TEST_F(LockShared, KilledWriterLeavesCommittedRecordsIntact) {
  std::string index = makeCounterTable(true);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    rt::Task task("writer");
    rt::TaskScope scope(task);
    try {
      OpenSpec s;
      s.file = path("CNT");
      workAreas().use(s);
      WorkArea& a = *workAreas().currentArea();
      a.addIndexFile(index);
      for (int i = 1;; ++i) {
        if (!a.append()) continue;
        a.fieldPut("TAG", Value(tagOf(0, i % 10000)));
        a.fieldPut("SEQ", Value(i % 10000));
        a.fieldPut("MEGJ", Value("memo " + std::to_string(i)));
        a.unlockAll();  // the record is written: report it committed
        if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(2);
      }
    } catch (...) {
      ::_exit(3);
    }
  }
  ::close(fds[1]);
  int committed = 0, got = 0;
  while (committed < 150 && ::read(fds[0], &got, sizeof got) == sizeof got) committed = got;
  ::kill(pid, SIGKILL);
  while (::read(fds[0], &got, sizeof got) == sizeof got) committed = got;  // reports sent before the kill
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(committed, 150);

  WorkArea& a = open("CNT", false);
  ASSERT_GE(a.lastRec(), static_cast<uint32_t>(1 + committed));
  for (int i = 1; i <= committed; ++i) {
    a.goTo(static_cast<uint32_t>(i + 1));
    ASSERT_EQ(a.fieldGet("SEQ").asInt(), i);
    ASSERT_EQ(rtrim(a.fieldGet("TAG").asString()), tagOf(0, i));
    ASSERT_EQ(a.fieldGet("MEGJ").asString(), "memo " + std::to_string(i));
  }
  // Reindexing gives an index that holds every record once.
  a.addIndexFile(index);
  a.reindex();
  uint32_t walked = 0;
  for (a.goTop(); !a.eof(); a.skip()) ++walked;
  EXPECT_EQ(walked, a.lastRec());
  for (int i = 1; i <= committed; i += 7) EXPECT_TRUE(a.seek(Value(tagOf(0, i))));
}

}  // namespace
