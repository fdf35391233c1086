// Appends to a shared table are never seen half: a writer killed (SIGKILL) before any one of the
// writes of an append and the fill of its record leaves, for the next process that opens the
// table, no live blank record and every record in every order (one and two orders, both
// engines), in a table Debian's python3-dbf reads; a reader walking the table beside a writer
// that appends and fills records, with deleted records hidden, never meets a blank one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/rt/error.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "python_reader.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

// Runs `work` in a child process with its own task; the child exits 0 when work returns true.
pid_t forkWorker(const std::function<bool()>& work) {
  const pid_t pid = ::fork();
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

std::string kodOf(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "K%05d", k);
  return b;
}
std::string nevOf(int k) { return "név " + std::to_string((k * 7919) % 1009) + " " + std::to_string(k); }

// Dumps each table named on the command line to the file after it: the record count, then one
// line per record: the deletion mark and the code.
const char* kDumpScript = R"PY(
import sys, dbf
args = sys.argv[1:]
for src, dst in zip(args[0::2], args[1::2]):
    t = dbf.Table(src)
    t.open(dbf.READ_ONLY)
    with open(dst, 'w', encoding='utf-8', newline='') as out:
        out.write('%d\n' % len(t))
        for rec in t:
            out.write(('*' if dbf.is_deleted(rec) else ' ') + str(rec['kod']).rstrip(' ') + '\n')
    t.close()
)PY";

struct KillCase {
  Engine engine;
  int orders;
};

class SharedAppendKilled : public TableTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  static constexpr int kRecords = 20;
  Engine engine() const { return GetParam().engine; }
  bool cdx() const { return engine() == Engine::FoxCdx; }
  // The index files: NTX one per order, CDX one file with a tag per order.
  std::vector<std::string> indexFiles() const {
    if (cdx()) return {path("T.CDX")};
    std::vector<std::string> f{path("TKOD.NTX")};
    if (GetParam().orders == 2) f.push_back(path("TNEV.NTX"));
    return f;
  }

  void SetUp() override {
    TableTest::SetUp();
    setRepairNotice([](const std::string&, const std::string&) {});
    createTable(path("T"), {{"KOD", 'C', 8, 0}, {"NEV", 'C', 24, 0}, {"ERTEK", 'N', 8, 0}}, engine());
    WorkArea& a = open("T", false, engine());
    for (int k = 1; k <= kRecords; ++k) add(a, {Value(kodOf(k * 10)), Value(nevOf(k * 10)), Value(k)});
    for (int o = 0; o < GetParam().orders; ++o) {
      WorkArea::IndexCreate c;
      c.tag = o == 0 ? "TKOD" : "TNEV";
      c.bagPath = cdx() ? path("T") : path(c.tag);
      c.keyText = o == 0 ? "KOD" : "NEV";
      a.createIndex(c);
    }
    workAreas().closeAll();
    for (const std::string& f : files()) saved_[f] = readBytes(f);
  }
  void TearDown() override {
    DbfFile::setWriteHook({});
    IndexFile::setWriteHook({});
    setRepairNotice([](const std::string& file, const std::string& what) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    });
    TableTest::TearDown();
  }

  std::vector<std::string> files() const {
    std::vector<std::string> f = indexFiles();
    f.push_back(path("T.DBF"));
    return f;
  }
  void restoreFiles() {
    for (const auto& [file, bytes] : saved_) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
  }

  WorkArea& openIndexed(const std::string& alias) {
    WorkArea& a = open("T", true, engine(), alias);
    for (const std::string& f : indexFiles()) a.addIndexFile(f);
    return a;
  }

  // A writer in a child process killed before its `killAt`-th write to the table or an index
  // file (0: never) appends a record, fills it and unlocks it. The writes it made when not
  // killed, or -1 when killed.
  int runWriter(int killAt) {
    return writesOfChild(killAt, [this] {
      WorkArea& w = openIndexed("W");
      if (!w.append()) ::_exit(3);
      w.fieldPut("KOD", Value(kodOf(5)));  // first in the order by code, last by name
      w.fieldPut("NEV", Value("zzz új"));
      w.fieldPut("ERTEK", Value(99));
      w.unlockAll();
    });
  }

  // What the next process finds, after it has appended a record of its own: no live record
  // is blank, the writer's record is there whole or not live at all, and every record, deleted
  // or not, is in every order once. Returns the table's live codes by record number.
  std::map<uint32_t, std::string> checkNextOpener() {
    WorkArea& a = openIndexed("S");
    rt::currentTask().settings.deleted = false;
    EXPECT_TRUE(a.append());
    a.fieldPut("KOD", Value(kodOf(1)));
    a.fieldPut("NEV", Value(nevOf(1)));
    a.unlockAll();
    std::map<uint32_t, std::string> live, names;
    const uint32_t n = a.lastRec();
    EXPECT_GE(n, uint32_t(kRecords + 1));
    EXPECT_LE(n, uint32_t(kRecords + 2));
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip()) {
      if (a.deleted()) continue;
      std::string kod = rtrim(a.fieldGet("KOD").asString());
      EXPECT_FALSE(kod.empty()) << "a live blank record " << a.recNo();
      if (kod == kodOf(5)) {
        EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), "zzz új");
        EXPECT_EQ(a.fieldGet("ERTEK").asInt(), 99);
      }
      live[a.recNo()] = kod;
      names[a.recNo()] = rtrim(a.fieldGet("NEV").asString());
    }
    for (int o = 1; o <= a.orderCount(); ++o) {
      SCOPED_TRACE(a.orderName(o));
      a.setOrder(o);
      std::vector<int> seen(n + 1, 0);
      uint32_t walked = 0;
      for (a.goTop(); !a.eof() && walked <= 2 * n; a.skip(), ++walked) ++seen[a.recNo()];
      for (uint32_t r = 1; r <= n; ++r) EXPECT_EQ(seen[r], 1) << "record " << r;
      // Each live record is found by a seek of its key.
      for (const auto& [r, key] : o == 1 ? live : names) {
        EXPECT_TRUE(a.seek(Value(key))) << key;
        EXPECT_EQ(a.recNo(), r) << key;
      }
    }
    workAreas().closeAll();
    return live;
  }

  std::map<std::string, std::vector<uint8_t>> saved_;
};

TEST_P(SharedAppendKilled, NextOpenerFindsNoLiveBlankRecordAndEveryRecordInEveryOrder) {
  const int writes = runWriter(0);
  ASSERT_GT(writes, 3);
  std::vector<std::map<uint32_t, std::string>> expected;
  std::vector<std::string> pyArgs;
  auto keepTable = [&](const std::string& name) {
    std::filesystem::copy_file(path("T.DBF"), path(name), std::filesystem::copy_options::overwrite_existing);
    pyArgs.push_back(path(name));
    pyArgs.push_back(path(name + ".txt"));
  };
  expected.push_back(checkNextOpener());
  EXPECT_EQ(expected.back().size(), size_t(kRecords + 2));
  keepTable("K0.DBF");
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(writes));
    restoreFiles();
    ASSERT_EQ(runWriter(k), -1);
    expected.push_back(checkNextOpener());
    keepTable("K" + std::to_string(k) + ".DBF");
    if (HasFatalFailure()) return;
  }
  // The independent reader reads every table the kills left as the engine does.
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  ASSERT_EQ(runPython(path("dump.py"), kDumpScript, pyArgs), 0);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(pyArgs[2 * i]);
    std::ifstream in(pyArgs[2 * i + 1]);
    size_t count = 0;
    in >> count;
    std::string line;
    std::getline(in, line);
    std::map<uint32_t, std::string> live;
    for (uint32_t r = 1; std::getline(in, line); ++r) {
      ASSERT_FALSE(line.empty());
      if (line[0] != '*') live[r] = line.substr(1);
    }
    EXPECT_EQ(live, expected[i]);
    EXPECT_GE(count, live.size());
  }
}

// Every record, deleted or not, once in every order of `a` (walked with deleted records shown).
void expectEveryRecordInEveryOrder(WorkArea& a) {
  rt::currentTask().settings.deleted = false;
  const uint32_t n = a.lastRec();
  for (int o = 1; o <= a.orderCount(); ++o) {
    SCOPED_TRACE(a.orderName(o));
    a.setOrder(o);
    std::vector<int> seen(n + 1, 0);
    uint32_t walked = 0;
    for (a.goTop(); !a.eof() && walked <= 2 * n; a.skip(), ++walked) ++seen[a.recNo()];
    for (uint32_t r = 1; r <= n; ++r) EXPECT_EQ(seen[r], 1) << "record " << r;
  }
  rt::currentTask().settings.deleted = true;
}

// An append still waiting for its fill while another process appends and fills records: the
// other writer takes the waiting file for no dead writer's, and nothing is lost.
TEST_P(SharedAppendKilled, AppendWaitingBesideAnotherWriterIsNeitherRepairedNorLost) {
  int repairs = 0;
  setRepairNotice([&](const std::string&, const std::string&) { ++repairs; });
  WorkArea& a = openIndexed("A");
  ASSERT_TRUE(a.append());
  const uint32_t mine = a.recNo();
  const pid_t pid = forkWorker([&] {
    int repaired = 0;
    setRepairNotice([&](const std::string&, const std::string&) { ++repaired; });
    WorkArea& b = openIndexed("B");
    for (int k = 1; k <= 3; ++k) {
      if (!b.append()) return false;
      b.fieldPut("KOD", Value(kodOf(100 + k)));
      b.fieldPut("NEV", Value(nevOf(100 + k)));
      b.unlockAll();
    }
    workAreas().closeAll();
    return repaired == 0;
  });
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer repaired or failed: " << status;
  a.fieldPut("KOD", Value(kodOf(7)));
  a.fieldPut("NEV", Value("hetedik"));
  a.unlockAll();
  EXPECT_EQ(repairs, 0);
  EXPECT_EQ(a.lastRec(), uint32_t(kRecords + 4));
  expectEveryRecordInEveryOrder(a);
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value(kodOf(7))));
  EXPECT_EQ(a.recNo(), mine);
  workAreas().closeAll();
}

// An appender killed between its append and its fill, beside a writer that has the table open
// already: that writer's next update finds the file waiting for a record nobody works on, and
// builds the orders again with the deleted record in them.
TEST_P(SharedAppendKilled, AppenderKilledBeforeItsFillIsRepairedByTheWriterBesideIt) {
  int repairs = 0;
  setRepairNotice([&](const std::string&, const std::string&) { ++repairs; });
  WorkArea& s = openIndexed("S");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = forkWorker([&] {
    WorkArea& w = openIndexed("W");
    if (!w.append()) return false;
    const char c = 1;
    (void)!::write(ready[1], &c, 1);
    ::pause();
    return true;
  });
  ASSERT_GT(pid, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(s.append());
  s.fieldPut("KOD", Value(kodOf(9)));
  s.fieldPut("NEV", Value("kilencedik"));
  s.unlockAll();
  EXPECT_GT(repairs, 0);
  EXPECT_EQ(s.lastRec(), uint32_t(kRecords + 2));
  s.goTo(kRecords + 1);
  EXPECT_TRUE(s.deleted());
  expectEveryRecordInEveryOrder(s);
  workAreas().closeAll();
}

// An appender killed before its record was counted, and not in the middle of an update of an
// index file (whose mark the next writer answers with a rebuild), left the files waiting for a
// record the table does not have and holding nothing of it: the next station opens and reads
// them and writes nothing, and its own append builds nothing again.
TEST_P(SharedAppendKilled, AppenderKilledBeforeItsRecordCountedLeavesIndexesTheNextStationOnlyReads) {
  int repairs = 0;
  setRepairNotice([&](const std::string&, const std::string&) { ++repairs; });
  const int writes = runWriter(0);
  int waiting = 0;  // kill points that left a file waiting for the record
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(writes));
    restoreFiles();
    ASSERT_EQ(runWriter(k), -1);
    {
      WorkArea& t = open("T", true, engine());
      const uint32_t n = t.lastRec();
      workAreas().closeAll();
      if (n != uint32_t(kRecords)) continue;
    }
    const std::vector<std::string> bags = indexFiles();
    auto marked = [&](const char* mark) {
      return std::any_of(bags.begin(), bags.end(), [&](const std::string& f) {
        const std::vector<uint8_t> b = readBytes(f);
        const size_t at = cdx() ? 488 : 1000;  // the header's mark place
        return b.size() >= at + 4 && std::memcmp(b.data() + at, mark, 4) == 0;
      });
    };
    if (marked(kUpdateMark)) continue;
    if (marked(kAppendMark)) ++waiting;
    repairs = 0;
    std::map<std::string, std::vector<uint8_t>> before;
    for (const std::string& f : files()) before[f] = readBytes(f);
    WorkArea& r = openIndexed("R");
    for (int o = 1; o <= r.orderCount(); ++o) {
      r.setOrder(o);
      int walked = 0;
      for (r.goTop(); !r.eof() && walked <= kRecords; r.skip()) ++walked;
      EXPECT_EQ(walked, kRecords) << r.orderName(o);
    }
    workAreas().closeAll();
    for (const std::string& f : files()) EXPECT_TRUE(readBytes(f) == before[f]) << f << " written by a reader";
    EXPECT_EQ(repairs, 0);
    WorkArea& w = openIndexed("W");
    ASSERT_TRUE(w.append());
    w.fieldPut("KOD", Value(kodOf(3)));
    w.fieldPut("NEV", Value("harmadik"));
    w.unlockAll();
    EXPECT_EQ(w.lastRec(), uint32_t(kRecords + 1));
    expectEveryRecordInEveryOrder(w);
    workAreas().closeAll();
    EXPECT_EQ(repairs, 0);
    if (HasFailure()) return;
  }
  EXPECT_GT(waiting, 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, SharedAppendKilled,
                         ::testing::Values(KillCase{Engine::DbfNtx, 1}, KillCase{Engine::DbfNtx, 2},
                                           KillCase{Engine::FoxCdx, 1}, KillCase{Engine::FoxCdx, 2}),
                         [](const auto& info) {
                           return std::string(engineName(info.param.engine)) + "_" +
                                  std::to_string(info.param.orders) + "orders";
                         });

// A writer process appends records and fills them (a moment apart, as a clerk's entry would);
// the reader walks the table in record order and by both orders with deleted records hidden,
// again and again while the writer runs, and never meets a record without its values.
class SharedAppendReader : public TableTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(SharedAppendReader, ReaderWithDeletedHiddenNeverMeetsABlankRecord) {
  const Engine e = GetParam();
  const bool cdx = e == Engine::FoxCdx;
  createTable(path("RA"), {{"KOD", 'C', 8, 0}, {"NEV", 'C', 30, 0}}, e);
  const std::vector<std::string> bags = cdx ? std::vector<std::string>{path("RA.CDX")}
                                            : std::vector<std::string>{path("RAKOD.NTX"), path("RANEV.NTX")};
  {
    WorkArea& a = open("RA", false, e);
    add(a, {Value(kodOf(0)), Value(nevOf(0))});
    for (const char* tag : {"RAKOD", "RANEV"}) {
      WorkArea::IndexCreate c;
      c.tag = tag;
      c.bagPath = cdx ? path("RA") : path(tag);
      c.keyText = std::string(tag) == "RAKOD" ? "KOD" : "NEV";
      a.createIndex(c);
    }
    workAreas().closeAll();
  }
  const int appends = 400;
  const pid_t pid = forkWorker([&] {
    WorkArea& w = open("RA", true, e, "WRITER");
    for (const std::string& b : bags) w.addIndexFile(b);
    for (int k = 1; k <= appends; ++k) {
      if (!w.append()) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      w.fieldPut("KOD", Value(kodOf(k)));
      w.fieldPut("NEV", Value(nevOf(k)));
      w.unlockAll();
    }
    workAreas().closeAll();
    return true;
  });
  ASSERT_GT(pid, 0);
  WorkArea& r = open("RA", true, e, "READER");
  for (const std::string& b : bags) r.addIndexFile(b);
  rt::currentTask().settings.deleted = true;
  int walks = 0, blanks = 0, status = 0;
  std::string firstBlank;
  for (bool more = true; more;) {
    more = ::waitpid(pid, &status, WNOHANG) == 0;  // one last round after the writer is done
    for (int o = 0; o <= 2; ++o, ++walks) {
      r.setOrder(o);
      for (r.goTop(); !r.eof(); r.skip())
        if (rtrim(r.fieldGet("KOD").asString()).empty() || rtrim(r.fieldGet("NEV").asString()).empty()) {
          if (blanks++ == 0) firstBlank = "record " + std::to_string(r.recNo()) + " in order " + std::to_string(o);
        }
    }
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(blanks, 0) << "in " << walks << " walks, first " << firstBlank;
  // The last round saw every record, filled, in each order.
  for (int o = 0; o <= 2; ++o) {
    r.setOrder(o);
    int n = 0;
    for (r.goTop(); !r.eof(); r.skip()) ++n;
    EXPECT_EQ(n, appends + 1) << "order " << o;
  }
  workAreas().closeAll();
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedAppendReader, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
