// A table held exclusively keeps appended records in memory and reads ahead in blocks. What it
// must keep: records read back before commit are the ones written, the header never counts a
// record that is not on disk, and a writer killed before commit leaves the last commit intact.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class ExclusiveBuffer : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  // The record count the header claims on disk.
  uint32_t headerCount(const std::string& file) {
    auto b = readBytes(path(file));
    if (b.size() < 8) return 0;
    uint32_t n = 0;
    std::memcpy(&n, b.data() + 4, 4);
    return n;
  }
  void makeTable(const std::string& file, int textLen = 20) {
    createTable(path(file), {{"SEQ", 'N', 8, 0}, {"TXT", 'C', textLen, 0}, {"MEGJ", 'M', 10, 0}}, GetParam());
  }
  static std::string textOf(int i) { return "rec " + std::to_string(i); }
  // A memo goes out no earlier than its record: giving one writes the records held back.
  static void put(WorkArea& a, int i, bool memo = true) {
    ASSERT_TRUE(a.append());
    a.fieldPut("SEQ", Value(i));
    a.fieldPut("TXT", Value(textOf(i)));
    if (memo) a.fieldPut("MEGJ", Value(memoOf(i)));
  }
  static std::string memoOf(int i) { return "memo " + std::to_string(i); }
};

TEST_P(ExclusiveBuffer, AppendedRecordsAreReadBackBeforeCommit) {
  makeTable("T.DBF");
  WorkArea& a = open("T", false, GetParam());
  WorkArea::IndexCreate ic;
  ic.bagPath = path("TI");
  ic.tag = "TXT";
  ic.keyText = "TXT";
  a.createIndex(ic);
  const int n = 3000;
  for (int i = 1; i <= n; ++i) put(a, i, i % 1000 == 500);
  // Nothing claimed before the records are on disk; the records up to the last memo given are.
  EXPECT_EQ(headerCount("T.DBF"), 2500u);
  EXPECT_EQ(a.lastRec(), uint32_t(n));
  // A record still in memory is changed and read back, in record order and through the index.
  a.goTo(10);
  a.fieldPut("TXT", Value("changed"));
  a.setOrder(0);
  int seen = 0;
  for (a.goTop(); !a.eof(); a.skip()) {
    ++seen;
    ASSERT_EQ(a.fieldGet("SEQ").asInt(), seen);
    ASSERT_EQ(rtrim(a.fieldGet("TXT").asString()), seen == 10 ? "changed" : textOf(seen));
  }
  EXPECT_EQ(seen, n);
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value("changed")));
  EXPECT_EQ(a.recNo(), 10u);
  EXPECT_TRUE(a.seek(Value(textOf(2500))));
  EXPECT_EQ(a.fieldGet("MEGJ").asString(), "memo 2500");
  EXPECT_TRUE(a.seek(Value(textOf(2999))));
  EXPECT_EQ(a.fieldGet("MEGJ").asString(), "");
  a.commit();
  EXPECT_EQ(headerCount("T.DBF"), uint32_t(n));
  // Read ahead, change a record inside the block just read, walk on: the change is seen.
  a.setOrder(0);
  a.goTo(100);
  a.skip();
  a.goTo(102);
  a.fieldPut("SEQ", Value(-102));
  a.goTo(100);
  a.skip();
  a.skip();
  EXPECT_EQ(a.fieldGet("SEQ").asInt(), -102);
  a.skip(-1);
  EXPECT_EQ(a.fieldGet("SEQ").asInt(), 101);
  // Pack and zap with records still held in memory.
  for (int i = n + 1; i <= n + 50; ++i) put(a, i);
  for (uint32_t r : {1u, 3001u, 3050u}) {
    a.goTo(r);
    a.deleteRecord();
  }
  a.pack();
  EXPECT_EQ(a.lastRec(), uint32_t(n + 50 - 3));
  EXPECT_EQ(headerCount("T.DBF"), uint32_t(n + 50 - 3));
  a.goTo(1);
  EXPECT_EQ(a.fieldGet("SEQ").asInt(), 2);
  a.goBottom();
  EXPECT_EQ(a.fieldGet("SEQ").asInt(), n + 49);
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value(textOf(3002))));
  EXPECT_FALSE(a.seek(Value(textOf(3001))));
  for (int i = 1; i <= 5; ++i) put(a, i);
  a.zap();
  EXPECT_EQ(a.lastRec(), 0u);
  put(a, 7);
  workAreas().closeAll();
  EXPECT_EQ(headerCount("T.DBF"), 1u);
  WorkArea& b = open("T", true, GetParam());
  b.goTop();
  EXPECT_EQ(b.fieldGet("SEQ").asInt(), 7);
  EXPECT_EQ(b.fieldGet("MEGJ").asString(), "memo 7");
}

// A writer appends `committed` records and commits, appends `extra` more, and is killed.
struct KillCase {
  int textLen;
  int extra;
  bool fitsBuffer;  // the extra records all stay in memory
};

TEST_P(ExclusiveBuffer, KilledWriterLeavesTheLastCommit) {
  const int committed = 200;
  for (KillCase c : {KillCase{20, 300, true}, KillCase{250, 6000, false}}) {
    SCOPED_TRACE(c.extra);
    std::string file = "K" + std::to_string(c.extra) + ".DBF";
    makeTable(file, c.textLen);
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
        s.file = path(file);
        s.shared = false;
        s.engine = GetParam();
        workAreas().use(s);
        WorkArea& a = *workAreas().currentArea();
        for (int i = 1; i <= committed + c.extra; ++i) {
          put(a, i, i <= committed);
          if (i == committed) a.commit();
        }
        a.goTo(5);
        a.fieldPut("SEQ", Value(-5));  // a changed record is written through
        a.goTo(1);
        char done = 1;
        if (::write(fds[1], &done, 1) != 1) ::_exit(2);
        for (;;) ::pause();
      } catch (...) {
        ::_exit(3);
      }
    }
    ::close(fds[1]);
    char done = 0;
    ASSERT_EQ(::read(fds[0], &done, 1), 1);
    ::kill(pid, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    uint32_t claimed = headerCount(file);
    WorkArea& a = open(file, false, GetParam());
    EXPECT_EQ(a.lastRec(), claimed);
    if (c.fitsBuffer) {
      EXPECT_EQ(claimed, uint32_t(committed));
    } else {
      EXPECT_GT(claimed, uint32_t(committed));  // full buffers went to disk on the way
      EXPECT_LE(claimed, uint32_t(committed + c.extra));
    }
    for (uint32_t i = 1; i <= claimed; ++i) {
      a.goTo(i);
      ASSERT_EQ(a.fieldGet("SEQ").asInt(), i == 5 ? -5 : int(i));
      ASSERT_EQ(rtrim(a.fieldGet("TXT").asString()), textOf(int(i)));
      ASSERT_EQ(a.fieldGet("MEGJ").asString(), i <= uint32_t(committed) ? memoOf(int(i)) : "");
    }
    workAreas().closeAll();
  }
}

// Walks in index order read through the mapped file: records lying across two memory pages,
// records changed after they were read, records appended beyond the end the file had when it
// was mapped, a pack and a zap all read back as written.
TEST_P(ExclusiveBuffer, WalkInIndexOrderReadsThroughTheMappedFile) {
  makeTable("P", 91);  // records of 110 (DBT) or 104 (FPT) bytes: some lie across two pages
  WorkArea& a = open("P", false, GetParam());
  const int n = 1500;
  for (int i = 1; i <= n; ++i) put(a, i, false);
  a.commit();
  WorkArea::IndexCreate c;
  c.bagPath = path("PTXT");
  c.tag = "TXT";
  c.keyText = "STR(1000000-SEQ,7)";  // the index order is the record order backwards
  a.createIndex(c);
  auto walk = [&](int expectLast) {
    int expect = expectLast, seen = 0;
    for (a.goTop(); !a.eof(); a.skip(), --expect, ++seen) {
      ASSERT_EQ(a.recNo(), uint32_t(expect));
      ASSERT_EQ(rtrim(a.fieldGet("TXT").asString()), textOf(int(a.fieldGet("SEQ").asInt())));
    }
    EXPECT_EQ(seen, expectLast);
  };
  walk(n);
  for (uint32_t r : {1u, 298u, 316u, 1000u, 1500u}) {  // 298 / 316 lie across the first page boundary
    a.goTo(r);
    ASSERT_TRUE(a.rlock());
    a.fieldPut("TXT", Value(textOf(int(r))));  // the same text, written again
    a.fieldPut("SEQ", Value(int(r)));
  }
  for (int i = n + 1; i <= n + 40; ++i) put(a, i, false);
  a.commit();
  walk(n + 40);
  rt::currentTask().settings.deleted = true;
  for (uint32_t r = 2; r <= uint32_t(n + 40); r += 2) {
    a.goTo(r);
    a.deleteRecord();
  }
  a.pack();
  int seen = 0;
  for (a.goTop(); !a.eof(); a.skip(), ++seen) ASSERT_EQ(a.fieldGet("SEQ").asInt() % 2, 1);
  EXPECT_EQ(seen, (n + 40) / 2);
  rt::currentTask().settings.deleted = false;
  // Emptied and filled again: nothing of the old file is read back.
  a.zap();
  for (int i = 1; i <= 30; ++i) put(a, i, false);
  a.commit();
  walk(30);
}

// A program that ignores the locks cuts the file of a table held here exclusively: the read past
// the new end is a read error naming the table, not a crash; the records still in the file read
// as before.
TEST_P(ExclusiveBuffer, FileCutByAnotherProgramIsAReadError) {
  makeTable("CUT");
  WorkArea& a = open("CUT", false, GetParam());
  const int n = 3000;
  for (int i = 1; i <= n; ++i) put(a, i, false);
  a.commit();
  WorkArea::IndexCreate c;
  c.bagPath = path("CUTX");
  c.tag = "TXT";
  c.keyText = "STR(1000000-SEQ,7)";
  a.createIndex(c);
  a.goTop();
  ASSERT_EQ(a.recNo(), uint32_t(n));
  const auto head = readBytes(path("CUT.DBF"));
  uint16_t headerLen = 0, recordLen = 0;
  std::memcpy(&headerLen, head.data() + 8, 2);
  std::memcpy(&recordLen, head.data() + 10, 2);
  ASSERT_EQ(::truncate(path("CUT.DBF").c_str(), off_t(headerLen) + 100 * off_t(recordLen)), 0);
  try {
    a.goTo(2999);
    ADD_FAILURE() << "a record read from beyond the end of the file";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_READ);
    EXPECT_NE(e.info().fileName.find("CUT"), std::string::npos);
  }
  a.goTo(50);
  EXPECT_EQ(a.fieldGet("SEQ").asInt(), 50);
  EXPECT_EQ(rtrim(a.fieldGet("TXT").asString()), textOf(50));
}

INSTANTIATE_TEST_SUITE_P(Engines, ExclusiveBuffer, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
