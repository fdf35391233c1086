// Sharing: several processes and several tasks append to and update one table (and its index)
// under record locks; a writer killed mid-run leaves a table that opens with every committed
// record intact.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/rt/error.h"
#include "backend_fixture.h"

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
// after each bumps the HITS counter of record 1 under its record lock. With `fileLock` each
// append is made under a file lock, held a moment longer so that others meet it, and released
// by the unlock after the record. Returns false on any fault.
bool worker(const std::string& table, const std::string& index, int who, Engine engine = Engine::DbfNtx,
            bool fileLock = false) {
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
      for (int t = 0; t < 5000 && !(ok = (!fileLock || a.flock()) && a.append()); ++t)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!ok) return false;
      if (fileLock) std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

// Each case on each engine, with the table in files and on a database server (processes are
// stations, each with its own sessions).
class LockProcesses : public LockShared, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    LockShared::SetUp();
    if (GetParam().server) {
      db_ = std::make_unique<vab::testing::TestDatabase>();
      ASSERT_TRUE(db_->ok()) << db_->error();
      location_ = db_->location();
    }
  }
  void TearDown() override {
    LockShared::TearDown();
    db_.reset();
  }
  Engine engine() const { return GetParam().engine; }
  std::unique_ptr<vab::testing::TestDatabase> db_;
};

TEST_P(LockProcesses, ProcessesAndTasksAppendAndUpdateUnderLocks) {
  Engine e = engine();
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

// A walk in index order over a shared table reads every step of the order and every record
// afresh: an entry another handle inserted just ahead of the walk and records it rewrote, ahead
// of the walk and behind it, are all met as they are now.
TEST_P(LockProcesses, SharedWalkInIndexOrderSeesAnotherHandlesWrites) {
  const std::string index = makeCounterTable(true, engine());
  WorkArea& w = open("CNT", true, engine(), "W");
  w.addIndexFile(index);
  for (const char* t : {"b", "d", "f", "h"}) add(w, {Value(t), Value(1)});  // records 2 to 5
  WorkArea& r = open("CNT", true, engine(), "R");
  r.addIndexFile(index);
  r.setOrder(1);
  auto at = [&] { return rtrim(r.fieldGet("TAG").asString()) + std::to_string(r.fieldGet("WHO").asInt()); };
  auto rewrite = [&](uint32_t recno, int who) {
    w.goTo(recno);
    ASSERT_TRUE(w.rlock());
    w.fieldPut("WHO", Value(who));
    w.unlockAll();
  };
  r.goTop();
  EXPECT_EQ(at(), "b1");
  add(w, {Value("c"), Value(2)});  // right after the reader's entry, in the same page
  rewrite(4, 7);                    // "f", ahead of the reader
  r.skip();
  EXPECT_EQ(at(), "c2");
  r.skip();
  EXPECT_EQ(at(), "counter0");
  r.skip();
  EXPECT_EQ(at(), "d1");
  rewrite(3, 9);  // "d", the reader's own record
  r.skip();
  EXPECT_EQ(at(), "f7");
  r.skip(-1);
  EXPECT_EQ(at(), "d9");
  r.skip(2);
  EXPECT_EQ(at(), "h1");
  r.skip();
  EXPECT_TRUE(r.eof());
}

INSTANTIATE_TEST_SUITE_P(Engines, LockProcesses, allBackends(), backendName);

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

// FLOCK asked again by the handle that holds it, or RLOCK under it, keeps the file lock: it is
// not let go for a moment in between, so another handle that keeps trying meanwhile never gets it
// (two stations that each take the lock to draw a number and again to store it would otherwise
// draw the same one).
TEST_F(LockShared, FileLockAskedAgainByItsHolderIsNeverLetGo) {
  // The holder asks for the file lock again, or locks a record under it.
  const std::pair<const char*, bool (*)(WorkArea&)> asks[] = {{"FLOCK", [](WorkArea& w) { return w.flock(); }},
                                                             {"RLOCK", [](WorkArea& w) { return w.rlock(); }}};
  makeCounterTable(false);
  WorkArea& a = open("CNT", true);
  for (const auto& [what, ask] : asks) {
    SCOPED_TRACE(what);
    a.goTo(1);
    ASSERT_TRUE(a.flock());
    std::atomic<bool> trying{false}, stop{false};
    std::atomic<int> taken{0};
    std::thread other([&] {
      rt::Task task("other");
      rt::TaskScope scope(task);
      OpenSpec s;
      s.file = path("CNT");
      if (workAreas().use(s) == 0) return;
      WorkArea& b = *workAreas().currentArea();
      while (!stop) {
        trying = true;
        if (b.flock()) {
          ++taken;
          b.unlockAll();
        }
      }
      workAreas().closeAll();
    });
    while (!trying) std::this_thread::yield();
    int asked = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
         std::chrono::steady_clock::now() < until; ++asked)
      if (!ask(a)) break;
    stop = true;
    other.join();
    EXPECT_GT(asked, 0);
    EXPECT_EQ(taken.load(), 0) << "another handle got the lock " << taken.load() << " times over " << asked << " asks";
    EXPECT_TRUE(a.file().fileLocked());
    a.unlockAll();
  }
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

// An unlock after an append releases the header lock with the record locks, and only the hold
// the unlock took itself: a header lock held around it stays.
TEST_F(LockShared, UnlockAfterAppendReleasesHeaderAndRecordLocks) {
  std::string index = makeCounterTable(true);
  WorkArea& a = open("CNT", true, std::nullopt, "A");
  WorkArea& b = open("CNT", true, std::nullopt, "B");
  a.addIndexFile(index);
  b.addIndexFile(index);
  setIndexLockTries(3);
  add(a, {Value("first")});
  EXPECT_FALSE(a.file().headerLocked());
  b.goTo(2);
  EXPECT_TRUE(b.rlock());
  b.unlockAll();
  add(b, {Value("second")});
  ASSERT_TRUE(a.file().lockHeader());
  ASSERT_TRUE(a.append());
  a.fieldPut("TAG", Value("third"));
  a.unlockAll();
  EXPECT_TRUE(a.file().headerLocked());
  EXPECT_THROW(add(b, {Value("blocked")}), rt::RuntimeError);
  a.file().unlockHeader();
  b.unlockAll();
  add(b, {Value("fourth")});
  setIndexLockTries(20000);
  a.setOrder(1);
  std::vector<std::string> tags;
  for (a.goTop(); !a.eof(); a.skip()) tags.push_back(rtrim(a.fieldGet("TAG").asString()));
  EXPECT_EQ(tags, (std::vector<std::string>{"counter", "first", "fourth", "second", "third"}));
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
  // Past the committed ones, a record the kill caught between its append and its fill is there
  // deleted and blank, never live without its values.
  rt::currentTask().settings.deleted = false;
  uint32_t live = 0;
  for (uint32_t r = 1; r <= a.lastRec(); ++r) {
    a.goTo(r);
    if (!a.deleted()) {
      ++live;
      EXPECT_TRUE(r == 1 || a.fieldGet("SEQ").asInt() > 0) << r;
    } else {
      EXPECT_GT(r, static_cast<uint32_t>(1 + committed));
      EXPECT_EQ(rtrim(a.fieldGet("TAG").asString()), "") << r;
    }
  }
  // Reindexing gives an index that holds every record once.
  a.addIndexFile(index);
  a.reindex();
  uint32_t walked = 0;
  for (a.goTop(); !a.eof(); a.skip()) ++walked;
  EXPECT_EQ(walked, a.lastRec());
  rt::currentTask().settings.deleted = true;
  walked = 0;
  for (a.goTop(); !a.eof(); a.skip()) ++walked;
  EXPECT_EQ(walked, live);
  for (int i = 1; i <= committed; i += 7) EXPECT_TRUE(a.seek(Value(tagOf(0, i))));
}

}  // namespace

// ---- a reader beside a writer ----------------------------------------------------------------

namespace {

// Runs `work` in a child process with its own task; the child exits 0 when work returns true.
pid_t forkWorker(const std::function<bool()>& work) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int rc = 1;
  try {
    rt::Task task("child");
    rt::TaskScope scope(task);
    rc = work() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child: %s\n", e.what());
  }
  ::_exit(rc);
}

bool running(pid_t pid, int& status) { return ::waitpid(pid, &status, WNOHANG) == 0; }

using Clock = std::chrono::steady_clock;

class ReaderBesideWriter : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  Engine engine() const { return GetParam(); }
  std::string bag(const char* name) const { return engine() == Engine::DbfNtx ? path(name) : path("RW"); }

  void openWithIndexes(WorkArea& a) {
    a.addIndexFile(bag("RWKOD"));
    if (engine() == Engine::DbfNtx) a.addIndexFile(bag("RWNEV"));
  }

  static std::string name(int k) { return "N" + std::to_string((k * 7919) % 100003) + std::string(40, 'x') + std::to_string(k); }

  // The table with its two orders (by KOD and by NEV) and records KOD = 0..n-1.
  void makeIndexed(int n) {
    createTable(path("RW"), {{"KOD", 'N', 8, 0}, {"NEV", 'C', 60, 0}}, engine());
    WorkArea& a = open("RW", false, engine());
    for (const char* tag : {"RWKOD", "RWNEV"}) {
      WorkArea::IndexCreate c;
      c.bagPath = engine() == Engine::DbfNtx ? path(tag) : "";
      c.tag = tag;
      c.keyText = std::string(tag) == "RWKOD" ? "KOD" : "NEV";
      a.createIndex(c);
    }
    for (int k = 0; k < n; ++k) add(a, {Value(k), Value(name(k))});
    workAreas().closeAll();
  }
};

// A writer holds the header lock half-way through rewriting the pages (here: every page torn):
// a reader that meets them waits for the lock and reads the finished file.
TEST_P(ReaderBesideWriter, ReaderWaitsOutAWriterHalfWayThroughItsPages) {
  makeIndexed(300);
  const bool ntx = engine() == Engine::DbfNtx;
  const std::string idx = ntx ? path("RWKOD.NTX") : path("RW.CDX");
  std::string good;
  {
    std::ifstream in(idx, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 4096u);
  // The update counter moves with every write, so the reader drops what it cached.
  auto withCounter = [&](std::string bytes, unsigned bump) {
    size_t at = ntx ? 2 : 8;
    bytes[at] = static_cast<char>(static_cast<uint8_t>(bytes[at]) + bump);
    return bytes;
  };
  auto put = [&](const std::string& bytes) {
    std::fstream out(idx, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  std::atomic<int> stage{0};
  std::string fault;
  bool found = false;
  uint32_t recno = 0;
  std::thread reader([&] {
    rt::Task task("reader");
    rt::TaskScope scope(task);
    try {
      OpenSpec s;
      s.file = path("RW");
      s.engine = engine();
      ASSERT_NE(workAreas().use(s), 0);
      WorkArea& r = *workAreas().currentArea();
      openWithIndexes(r);
      r.setOrder(1);
      r.goTop();
      stage = 1;
      while (stage < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      found = r.seek(Value(150), false);
      recno = r.recNo();
    } catch (const rt::RuntimeError& e) {
      fault = e.what();
    }
    workAreas().closeAll();
    stage = 3;
  });
  while (stage < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  WorkArea& w = open("RW", true, engine(), "WRITER");
  ASSERT_TRUE(w.file().lockHeader());
  std::string torn = withCounter(good, 1);
  std::fill(torn.begin() + (ntx ? 1024 : 1024), torn.end(), '\xFF');
  put(torn);
  stage = 2;
  // The reader meets the torn pages; without waiting for the lock it would be done at once.
  for (int i = 0; i < 500 && stage < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  put(withCounter(good, 2));
  w.file().unlockHeader();
  reader.join();
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(found);
  EXPECT_EQ(recno, 151u);
}

// One process appends with two orders (pages split and move all the time), another seeks,
// skips both ways and goes to the bottom without locks: the reader never reports damage.
TEST_P(ReaderBesideWriter, ReaderNeverReportsAWritersHalfWrittenPage) {
  makeIndexed(1);
  const int rounds = 6, perRound = 4000;
  int next = 1;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const int from = next;
    next += perRound;
    pid_t pid = forkWorker([&] {
      WorkArea& w = open("RW", true, engine());
      openWithIndexes(w);
      auto stop = Clock::now() + std::chrono::seconds(4);
      for (int i = 0; i < perRound && Clock::now() < stop; ++i) {
        int k = from + (i * 7) % perRound;  // keys land all over the tree
        if (!w.append()) return false;
        w.fieldPut("KOD", Value(k));
        w.fieldPut("NEV", Value(name(k)));
        w.unlockAll();
      }
      return true;
    });
    ASSERT_GT(pid, 0);
    WorkArea& r = open("RW", true, engine(), "READER");
    openWithIndexes(r);
    int status = 0, reads = 0;
    std::vector<std::string> faults;
    std::mt19937 rng(static_cast<unsigned>(round));
    bool more = true;
    while (more) {
      more = running(pid, status);  // one last pass after the writer is done
      try {
        for (int i = 0; i < 20; ++i, ++reads) {
          r.setOrder(1 + (i & 1));
          int k = static_cast<int>(rng() % static_cast<unsigned>(next));
          if (i & 1) r.seek(Value(name(k)), true);
          else r.seek(Value(k), true);
          r.skip(1);
          r.skip(-1);
          if (i % 5 == 0) r.goBottom();
        }
      } catch (const rt::RuntimeError& e) {
        faults.push_back(e.what());
        if (faults.size() > 5) break;
      }
    }
    if (more) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << reads << " reads, first: " << faults.front();
    // ...and the files are sound: every record once in each order.
    r.setOrder(1);
    uint32_t n = 0;
    for (r.goTop(); !r.eof(); r.skip()) ++n;
    EXPECT_EQ(n, r.lastRec());
    workAreas().closeAll();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReaderBesideWriter, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

// While one process appends to a shared compound index, another adds a tag to it and replaces a
// tag again and again: the file stays sound, the appender follows the replaced tag to its new
// pages and keeps the added one up to date.
TEST_F(LockShared, TagsAddedAndReplacedOnASharedCompoundIndexBesideAnAppender) {
  createTable(path("TG"), {{"KOD", 'N', 8, 0}, {"NEV", 'C', 12, 0}}, Engine::FoxCdx);
  auto makeTag = [&](WorkArea& a, const char* tag, const char* key) {
    WorkArea::IndexCreate c;
    c.tag = tag;
    c.keyText = key;
    a.createIndex(c);
  };
  {
    WorkArea& a = open("TG", true, Engine::FoxCdx);
    makeTag(a, "KOD", "KOD");
    makeTag(a, "NEV", "NEV");
    add(a, {Value(0), Value("N0")});
    workAreas().closeAll();
  }
  const int rounds = 3, perRound = 1500;
  int next = 1;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const int from = next;
    next += perRound;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = forkWorker([&] {
      WorkArea& w = open("TG", true, Engine::FoxCdx);
      w.addIndexFile(path("TG.CDX"));
      if (::write(ready[1], "r", 1) != 1) return false;  // the tags it knows are read
      auto stop = Clock::now() + std::chrono::seconds(4);
      for (int k = from; k < from + perRound && Clock::now() < stop; ++k) {
        if (!w.append()) return false;
        w.fieldPut("KOD", Value(k));
        w.fieldPut("NEV", Value("N" + std::to_string(k)));
        w.unlockAll();
      }
      return true;
    });
    ASSERT_GT(pid, 0);
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    WorkArea& a = open("TG", true, Engine::FoxCdx, "MAKER");
    a.addIndexFile(path("TG.CDX"));
    int status = 0, made = 0;
    const std::string fresh = "U" + std::to_string(round);
    while (running(pid, status) && made < 40) {
      // A new tag first (the appender keeps it up to date from its next write), then the same
      // tag replaced over and over.
      makeTag(a, made == 0 ? fresh.c_str() : "NEV", made == 0 ? "KOD" : "NEV");
      ++made;
    }
    if (made == 0) makeTag(a, fresh.c_str(), "KOD");
    makeTag(a, "NEV", "NEV");  // once more, maybe after the appender is done
    if (running(pid, status)) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    workAreas().closeAll();
    // A fresh look: each tag holds every record once, in order.
    auto f = IndexFile::open(path("TG.CDX"), IndexFormat::Cdx, {true, false});
    WorkArea& check = open("TG", false, Engine::FoxCdx);
    std::vector<std::string> tags{"KOD", "NEV"};
    for (int r = 0; r <= round; ++r) tags.push_back("U" + std::to_string(r));
    for (const std::string& tag : tags) {
      Order* o = f->findOrder(tag);
      ASSERT_NE(o, nullptr) << tag;
      VerifyResult v = o->verify();
      EXPECT_TRUE(v.ordered) << tag;
      EXPECT_EQ(v.keys, check.lastRec()) << tag;
    }
    check.addIndexFile(path("TG.CDX"));
    ASSERT_TRUE(check.setOrder("NEV"));
    for (uint32_t r = 1; r <= check.lastRec(); r += 97) {  // the appender may have stopped early
      check.goTo(r);
      Value nev = check.fieldGet("NEV");
      EXPECT_TRUE(check.seek(nev, false)) << r;
    }
    workAreas().closeAll();
  }
}

// ---- appends beside a file lock ----------------------------------------------------------------

// Another process holds the file lock: an append here is refused (NETERR) with nothing written
// and the area where it was. The holder itself appends under its file lock; once it unlocks,
// the next append here succeeds with its record locked.
TEST_P(LockProcesses, AppendRefusedWhileAnotherProcessHoldsTheFileLock) {
  const Engine e = engine();
  const std::string index = makeCounterTable(true, e);
  int up[2], down[2];
  ASSERT_EQ(::pipe(up), 0);
  ASSERT_EQ(::pipe(down), 0);
  auto say = [](int fd, char c) { return ::write(fd, &c, 1) == 1; };
  auto hear = [](int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '\0';
  };
  pid_t pid = forkWorker([&] {
    ::close(up[0]);
    ::close(down[1]);
    WorkArea& h = open("CNT", true, e, "HOLDER");
    h.addIndexFile(index);
    if (!h.flock() || !say(up[1], 'L') || hear(down[0]) != 'A') return false;
    if (!h.append() || !h.isLocked(h.recNo())) return false;
    h.fieldPut("TAG", Value("holder"));
    h.commit();
    if (!h.file().fileLocked() || !say(up[1], 'H') || hear(down[0]) != 'U') return false;
    h.unlockAll();
    return say(up[1], 'F') && hear(down[0]) == 'X';
  });
  ASSERT_GT(pid, 0);
  ::close(up[1]);
  ::close(down[0]);
  WorkArea& a = open("CNT", true, e, "A");
  a.addIndexFile(index);
  a.goTo(1);
  auto refused = [&](uint32_t count) {
    const auto dbf = readBytes(a.file().path()), idx = readBytes(index);
    workAreas().setNeterr(false);
    EXPECT_FALSE(a.append());
    EXPECT_TRUE(workAreas().neterr());
    EXPECT_EQ(readBytes(a.file().path()), dbf);
    EXPECT_EQ(readBytes(index), idx);
    EXPECT_EQ(a.file().refreshCount(), count);
    EXPECT_EQ(a.recNo(), 1u);
    EXPECT_FALSE(a.eof());
    EXPECT_EQ(rtrim(a.fieldGet("TAG").asString()), "counter");
  };
  ASSERT_EQ(hear(up[0]), 'L');
  refused(1);
  ASSERT_TRUE(say(down[1], 'A'));
  ASSERT_EQ(hear(up[0]), 'H');
  refused(2);  // the holder's own record changes nothing for the others
  ASSERT_TRUE(say(down[1], 'U'));
  ASSERT_EQ(hear(up[0]), 'F');
  ASSERT_TRUE(a.append());
  EXPECT_FALSE(workAreas().neterr());
  EXPECT_EQ(a.recNo(), 3u);
  EXPECT_TRUE(a.isLocked(3));
  a.fieldPut("TAG", Value("after"));
  a.unlockAll();
  ASSERT_TRUE(say(down[1], 'X'));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(up[0]);
  ::close(down[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  a.setOrder(1);
  std::vector<std::string> tags;
  for (a.goTop(); !a.eof(); a.skip()) tags.push_back(rtrim(a.fieldGet("TAG").asString()));
  EXPECT_EQ(tags, (std::vector<std::string>{"after", "counter", "holder"}));
}

// Two appending processes and one that appends under file locks: every record is there once,
// whole, and in the index.
TEST_P(LockProcesses, AppendersAndAFileLockHolderLoseNothing) {
  const Engine e = engine();
  const std::string index = makeCounterTable(true, e);
  const int workers = 3;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < workers; ++w) {
    children.push_back(forkWorker([&, w] {
      ::close(start[1]);
      char c;
      if (::read(start[0], &c, 1) != 0) return false;  // all start together
      return worker(path("CNT"), index, w, e, w == workers - 1);
    }));
    ASSERT_GT(children.back(), 0);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  verify(workers, index, e);
}

// No handle locks a record that is not written yet, so no such lock can stand in the way of an
// append; a record another handle appended since the count was read is locked as any other.
TEST_F(LockShared, NoHandleLocksARecordNotYetWritten) {
  makeCounterTable(false);
  WorkArea& a = open("CNT", true, std::nullopt, "A");
  WorkArea& b = open("CNT", true, std::nullopt, "B");
  for (uint32_t r : {2u, 3u, 1000u}) EXPECT_FALSE(b.dbrlock(r)) << r;
  add(a, {Value("second")});
  ASSERT_TRUE(a.append());  // record 3, A's lock
  EXPECT_FALSE(b.dbrlock(3));
  a.unlockAll();
  EXPECT_TRUE(b.dbrlock(3));
  EXPECT_TRUE(b.isLocked(3));
  EXPECT_FALSE(b.dbrlock(4));
  EXPECT_FALSE(a.dbrlock(3));
}

}  // namespace
