// Index updates beside readers and after a kill: a writer killed before any one of its index
// writes leaves every key it did not touch found by seeks and walks (by a reader that was open
// beside it, which repairs the file under the lock, and by the next opener); a reader whose cache
// outlives 65,536 changes still sees them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/rt/error.h"
#include "platform/table/index.h"
#include "platform/table/ntx.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

constexpr int kStable = 240;  // records whose keys never change
constexpr int kMovers = 10;   // records whose keys move into one spot and back

std::string stableKey(int r) {
  char b[16];
  std::snprintf(b, sizeof b, "K%04d", r * 10);
  return b;
}
// Into the spot between two stable keys (one leaf), and back to the end of the order.
std::string spotKey(int m) {
  char b[16];
  std::snprintf(b, sizeof b, "K1205%02d", m);
  return b;
}
std::string homeKey(int m) {
  char b[16];
  std::snprintf(b, sizeof b, "Z%04d", m);
  return b;
}

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const std::string& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class IndexUpdate : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  Engine engine() const { return GetParam(); }
  std::string indexFile() const { return path(engine() == Engine::FoxCdx ? "T.CDX" : "T.NTX"); }

  void SetUp() override {
    TableTest::SetUp();
    setRepairNotice([this](const std::string& file, const std::string&) { repaired_.push_back(file); });
  }
  void TearDown() override {
    setRepairNotice([](const std::string& file, const std::string& what) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    });
    TableTest::TearDown();
  }

  // The table: stable records first, then the movers at home; one order on KOD.
  void makeTable() {
    createTable(path("T"), {{"KOD", 'C', 8, 0}, {"NEV", 'C', 20, 0}}, engine());
    WorkArea& a = open("T", false, engine());
    for (int r = 1; r <= kStable; ++r) add(a, {Value(stableKey(r)), Value("stable")});
    for (int m = 1; m <= kMovers; ++m) add(a, {Value(homeKey(m)), Value("mover")});
    WorkArea::IndexCreate c;
    c.bagPath = indexFile();
    c.tag = "KOD";
    c.keyText = "KOD";
    a.createIndex(c);
    workAreas().closeAll();
    table_ = readAll(path("T.DBF"));
    index_ = readAll(indexFile());
  }
  void restoreFiles() {
    writeAll(path("T.DBF"), table_);
    writeAll(indexFile(), index_);
  }

  WorkArea& openIndexed(const std::string& alias) {
    WorkArea& a = open("T", true, engine(), alias);
    a.addIndexFile(indexFile());
    a.setOrder(1);
    return a;
  }

  // A writer in a child process moves each mover into the spot, then each back home, one
  // flush per move; the index writes are counted into `counted` and the child dies before write
  // number `killAt` (0: never).
  void moveKeys(int killAt, int* counted = nullptr) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int writes = 0;
      IndexFile::setWriteHook([&] {
        if (++writes == killAt) ::_exit(0);
      });
      int rc = 2;
      try {
        rt::Task task("writer");
        rt::TaskScope scope(task);
        WorkArea& w = openIndexed("W");
        for (int pass = 0; pass < 2; ++pass)
          for (int m = 1; m <= kMovers; ++m) {
            w.goTo(uint32_t(kStable + m));
            if (!w.rlock()) ::_exit(3);
            w.fieldPut("KOD", Value(pass == 0 ? spotKey(m) : homeKey(m)));
            w.unlockAll();
          }
        workAreas().closeAll();
        rc = 1;
      } catch (...) {
      }
      (void)!::write(pipeFd[1], &writes, sizeof writes);
      ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), killAt == 0 ? 1 : 0);
    if (counted) {
      ASSERT_EQ(::read(pipeFd[0], counted, sizeof *counted), ssize_t(sizeof *counted));
    }
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
  }

  // Stable keys are found by seeks (every third one, and all near the spot; without `seeks`
  // only those), and a walk meets each once, in order.
  void expectStableKeys(WorkArea& a, bool seeks = true) {
    for (int r = 1; r <= kStable; ++r) {
      if ((r < 110 || r > 134) && (!seeks || r % 3 != 0)) continue;
      ASSERT_TRUE(a.seek(Value(stableKey(r)))) << stableKey(r);
      ASSERT_EQ(a.recNo(), uint32_t(r));
    }
    std::map<uint32_t, int> seen;
    std::string last;
    size_t n = 0;
    for (a.goTop(); !a.eof() && n < 4 * (kStable + kMovers); a.skip(), ++n) {
      std::string k = a.fieldGet("KOD").asString();
      EXPECT_LE(last, k);
      last = k;
      ++seen[a.recNo()];
    }
    for (int r = 1; r <= kStable; ++r) ASSERT_EQ(seen[uint32_t(r)], 1) << "record " << r;
    for (auto [r, times] : seen) ASSERT_EQ(times, 1) << "record " << r;
  }

  std::string table_, index_;
  std::vector<std::string> repaired_;
};

// A writer killed before each of its index writes in turn. A reader open beside it (its pages
// cached) finds every stable key: it meets the dead writer's mark, waits for the lock and has
// the file rebuilt.
TEST_P(IndexUpdate, WriterKilledBeforeAnyIndexWriteLeavesStableKeysFound) {
  makeTable();
  int total = 0;
  moveKeys(0, &total);
  ASSERT_GT(total, 4 * kMovers);
  int marked = 0;
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("killed before index write " + std::to_string(k) + " of " + std::to_string(total));
    restoreFiles();
    repaired_.clear();
    WorkArea& reader = openIndexed("R");
    expectStableKeys(reader, false);  // fills its cache
    moveKeys(k);
    expectStableKeys(reader);
    marked += repaired_.empty() ? 0 : 1;
    workAreas().closeAll();
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(marked, total / 2) << "most kill points fall inside an update";
}

// Killed half-way through a split, the next opener repairs the file before any use, and says so.
TEST_P(IndexUpdate, NextOpenerRepairsAnInterruptedUpdate) {
  makeTable();
  int total = 0;
  moveKeys(0, &total);
  // The first kill point that leaves the file marked (half-way through an update).
  const IndexFormat fmt = engine() == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx;
  bool marked = false;
  for (int k = 1; k <= total && !marked; ++k) {
    restoreFiles();
    moveKeys(k);
    marked = IndexFile::open(indexFile(), fmt)->interrupted();
  }
  ASSERT_TRUE(marked);
  WorkArea& a = open("T", true, engine(), "N");
  ASSERT_TRUE(repaired_.empty());
  a.addIndexFile(indexFile());
  a.setOrder(1);
  ASSERT_EQ(repaired_.size(), 1u);
  EXPECT_EQ(repaired_[0], indexFile());
  expectStableKeys(a);
  workAreas().closeAll();
  EXPECT_FALSE(IndexFile::open(indexFile(), fmt)->interrupted());
}

// A writer paused before each of its index writes in turn (here: in this process, between two
// writes): a reader beside it, reading the pages as they are on disk, never answers from a
// half-written update. Its seek of a key near the spot finds the key or, since the writer holds
// the lock it would wait for, says the index is locked; it never misses the key.
TEST_P(IndexUpdate, ReaderBesideAWriterHalfWayNeverMissesAKey) {
  makeTable();
  const IndexFormat fmt = engine() == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx;
  WorkArea& writer = openIndexed("W");
  int writes = 0, refused = 0, misses = 0, inside = 0;
  bool checking = false;
  IndexFile::setWriteHook([&] {
    if (checking) return;
    checking = true;
    ++writes;
    OpenOptions o;
    o.readOnly = true;
    auto bag = IndexFile::open(indexFile(), fmt, o);
    inside += bag->interrupted() ? 1 : 0;
    Order& ord = *bag->findOrder("KOD");
    ord.setReadGuard({[] { return false; }, [] {}, nullptr, {}});
    // The stable keys in and around the spot: their pages split and merge.
    for (int r = 118; r <= 123; ++r) {
      try {
        if (!ord.seek(encodeKey(Value(stableKey(r)), ord.keyType(), fmt), false, false) || ord.currentRecno() != uint32_t(r))
          ++misses;
      } catch (const rt::RuntimeError&) {
        ++refused;
      }
    }
    checking = false;
  });
  for (int pass = 0; pass < 2; ++pass)
    for (int m = 1; m <= kMovers; ++m) {
      writer.goTo(uint32_t(kStable + m));
      if (!writer.rlock()) break;
      writer.fieldPut("KOD", Value(pass == 0 ? spotKey(m) : homeKey(m)));
      writer.unlockAll();
    }
  IndexFile::setWriteHook({});
  EXPECT_EQ(misses, 0) << "in " << writes << " writes";
  EXPECT_GT(inside, writes / 2);
  EXPECT_GT(refused, 0);
  expectStableKeys(writer);
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexUpdate, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

// A reader whose cache outlives exactly 65,536 changes of an NTX file (the 16-bit counter other
// engines keep comes round to the same value) still drops its stale pages.
class NtxCounter : public TableTest {};

TEST_F(NtxCounter, ReaderSeesChangesWhenTheShortCounterComesRound) {
  createTable(path("T"), {{"KOD", 'C', 8, 0}}, Engine::DbfNtx);
  {
    WorkArea& a = open("T", false, Engine::DbfNtx);
    for (int r = 1; r <= 400; ++r) add(a, {Value(stableKey(r))});
    WorkArea::IndexCreate c;
    c.bagPath = path("T.NTX");
    c.tag = "KOD";
    c.keyText = "KOD";
    a.createIndex(c);
    workAreas().closeAll();
  }
  auto counters = [&] {
    std::string h = readAll(path("T.NTX"));
    auto u = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(h[at + size_t(i)]);
      return v;
    };
    return std::pair<uint32_t, uint32_t>{u(ntx::kVersion, 2), u(ntx::kSeq, 4)};
  };
  WorkArea& reader = open("T", true, Engine::DbfNtx, "R");
  reader.addIndexFile(path("T.NTX"));
  reader.setOrder(1);
  uint32_t n = 0;
  for (reader.goTop(); !reader.eof(); reader.skip()) ++n;  // every page cached
  ASSERT_EQ(n, 400u);
  const auto before = counters();
  {
    // Another station moves every key to the other end of the order.
    WorkArea& w = open("T", true, Engine::DbfNtx, "W");
    w.addIndexFile(path("T.NTX"));
    for (uint32_t r = 1; r <= 400; ++r) {
      w.goTo(r);
      ASSERT_TRUE(w.rlock());
      w.fieldPut("KOD", Value("A" + stableKey(int(r)).substr(1)));
      w.unlockAll();
    }
    workAreas().close(w.number());
  }
  // ... and the file as after 65,536 of its changes: the short counter as the reader saw it.
  const auto after = counters();
  ASSERT_NE(after, before);
  {
    std::fstream f(path("T.NTX"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(ntx::kVersion);
    const char v[2] = {char(before.first), char(before.first >> 8)};
    f.write(v, 2);
    const uint32_t seq = before.second + 65536;
    const char s[4] = {char(seq), char(seq >> 8), char(seq >> 16), char(seq >> 24)};
    f.seekp(ntx::kSeq);
    f.write(s, 4);
  }
  n = 0;
  for (reader.goTop(); !reader.eof(); reader.skip()) {
    EXPECT_EQ(reader.fieldGet("KOD").asString()[0], 'A');
    ++n;
  }
  EXPECT_EQ(n, 400u);
}

}  // namespace
