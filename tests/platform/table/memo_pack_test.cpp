// PACK and the memo file: the memos of the kept records go to a new memo file, so a file whose
// memos were rewritten many times shrinks to the live ones; a pack killed at any step leaves the
// old pair or the new pair, never a table reading another table's memo blocks.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rt/error.h"
#include "python_reader.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

constexpr int kRecords = 24;

std::string name(int r) { return "R" + std::to_string(100 + r); }
// The memo a record ends with: lengths spread over one to three blocks of either format.
std::string finalMemo(int r) { return "final " + name(r) + " " + std::string(size_t(r * 37 % 1100), char('a' + r % 26)); }
bool kept(int r) { return r % 3 != 0; }

// Dumps name and memo of each record, one line each.
const char* kDumpScript = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8', newline='')
for rec in t:
    out.write(rec['nev'].rstrip() + '|' + (rec['jegyzet'] or '') + '\n')
t.close()
)PY";

class MemoPack : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  bool fox() const { return GetParam() == Engine::FoxCdx; }
  std::string memoFile() const { return path(fox() ? "T.FPT" : "T.DBT"); }

  // Records whose memos were rewritten many times, every third one deleted, with an order.
  void makeTable() {
    createTable(path("T"), {{"NEV", 'C', 10, 0}, {"JEGYZET", 'M', 0, 0}}, GetParam());
    WorkArea& a = open("T", true, GetParam());
    for (int r = 1; r <= kRecords; ++r) add(a, {Value(name(r)), Value("first")});
    for (int round = 0; round < 30; ++round)
      for (int r = 1; r <= kRecords; ++r) {
        a.goTo(uint32_t(r));
        ASSERT_TRUE(a.rlock());
        a.fieldPut("JEGYZET", Value(round == 29 ? finalMemo(r) : "round " + std::to_string(round) + " of " + name(r)));
      }
    for (int r = 1; r <= kRecords; ++r) {
      a.goTo(uint32_t(r));
      ASSERT_TRUE(a.rlock());
      if (!kept(r)) a.deleteRecord();
    }
    WorkArea::IndexCreate c;
    c.bagPath = path(fox() ? "T.CDX" : "T.NTX");
    c.tag = "NEV";
    c.keyText = "NEV";
    a.createIndex(c);
    workAreas().closeAll();
  }

  // The live memos packed one after another: the header, then whole blocks per entry.
  uint64_t packedMemoSize() const {
    const uint64_t bs = fox() ? 64 : 512, head = fox() ? 8 : 2;
    uint64_t size = 512;
    for (int r = 1; r <= kRecords; ++r)
      if (kept(r)) size += (finalMemo(r).size() + head + bs - 1) / bs * bs;
    return size;
  }

  // The table as it stands is the old pair (every record) or the new one (the kept ones), each
  // record with its own memo.
  void expectWholePair(bool packed) {
    WorkArea& a = open("T", true, GetParam());
    EXPECT_EQ(a.lastRec(), uint32_t(packed ? 16 : kRecords));
    int r = 0;
    rt::currentTask().settings.deleted = false;
    for (a.goTop(); !a.eof(); a.skip()) {
      do ++r;
      while (packed && !kept(r));
      EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), name(r));
      EXPECT_EQ(a.fieldGet("JEGYZET").asString(), finalMemo(r));
    }
    EXPECT_EQ(r, kRecords - (packed && !kept(kRecords) ? 1 : 0));
    workAreas().closeAll();
    EXPECT_FALSE(std::filesystem::exists(path("T.PCK")));
  }

  // Packs in a child process that dies at `step`.
  void packKilledAt(int step) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DbfFile::setPackStepHook([step](int s) {
        if (s == step) ::_exit(0);
      });
      try {
        open("T", false, GetParam()).pack();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
};

TEST_P(MemoPack, MemoFileShrinksToTheLiveMemos) {
  makeTable();
  const auto before = std::filesystem::file_size(memoFile());
  {
    WorkArea& a = open("T", false, GetParam());
    a.addIndexFile(path(fox() ? "T.CDX" : "T.NTX"));
    a.pack();
    EXPECT_EQ(a.lastRec(), 16u);
    workAreas().closeAll();
  }
  const auto after = std::filesystem::file_size(memoFile());
  EXPECT_EQ(after, packedMemoSize());
  EXPECT_LT(after * 4, before);
  expectWholePair(true);
  // The order was rebuilt over the new records; a memo written after the pack reads back.
  {
    WorkArea& a = open("T", true, GetParam());
    a.addIndexFile(path(fox() ? "T.CDX" : "T.NTX"));
    a.setOrder(1);
    ASSERT_TRUE(a.seek(Value(name(11))));
    ASSERT_TRUE(a.rlock());
    a.fieldPut("JEGYZET", Value("after the pack"));
    add(a, {Value(name(99)), Value("appended")});
    workAreas().closeAll();
    WorkArea& b = open("T", true, GetParam());
    b.goTo(8);
    EXPECT_EQ(b.fieldGet("JEGYZET").asString(), "after the pack");
    b.goTo(2);
    EXPECT_EQ(b.fieldGet("JEGYZET").asString(), finalMemo(2));
    b.goBottom();
    EXPECT_EQ(b.fieldGet("JEGYZET").asString(), "appended");
    workAreas().closeAll();
  }
  // An independent reader agrees.
  ASSERT_EQ(runPython(path("dump.py"), kDumpScript, {path("T.DBF"), path("dump.txt")}), 0);
  std::ifstream in(path("dump.txt"));
  std::vector<std::string> got;
  for (std::string l; std::getline(in, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 17u);
  EXPECT_EQ(got[0], name(1) + "|" + finalMemo(1));
  EXPECT_EQ(got[7], name(11) + "|after the pack");
  EXPECT_EQ(got[15], name(23) + "|" + finalMemo(23));
  EXPECT_EQ(got[16], name(99) + "|appended");
}

// A pack killed after each of its steps: before the note the old pair stands, from the note on
// the next open finishes the renames.
TEST_P(MemoPack, KilledAtEachStepLeavesAWholePair) {
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    for (const char* f : {"T.DBF", "T.DBT", "T.FPT", "T.NTX", "T.CDX"}) std::filesystem::remove(path(f));
    makeTable();
    packKilledAt(step);
    if (step == 2 || step == 3 || step == 4) {
      EXPECT_TRUE(std::filesystem::exists(path("T.PCK")));
    }
    expectWholePair(step >= 2);
  }
}

// While a pack replaces the files, another handle finds the table in use.
TEST_P(MemoPack, OpenDuringTheRenamesFindsTheTableInUse) {
  makeTable();
  int checked = 0;
  DbfFile::setPackStepHook([&](int s) {
    if (s != 2 && s != 3) return;
    bool shared = false;
    EXPECT_EQ(DbfFile::open(path("T"), GetParam(), false, true, &shared), nullptr);
    EXPECT_TRUE(shared);
    ++checked;
  });
  open("T", false, GetParam()).pack();
  DbfFile::setPackStepHook({});
  EXPECT_EQ(checked, 2);
  workAreas().closeAll();
  expectWholePair(true);
}

INSTANTIATE_TEST_SUITE_P(Engines, MemoPack, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
