// Memo files beside other stations and after damage: a shared read never mixes two writes of a
// record (nor its memo pointer), a memo write that fails on one handle leaves the others writing,
// a damaged memo file gives a corruption error instead of someone else's text, and a text the
// file cannot return whole is refused.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

std::string memoExt(Engine e) { return e == Engine::FoxCdx ? ".FPT" : ".DBT"; }

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const std::string& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}
void putU32(std::string& b, size_t at, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
}

// The error a call raises (genCode 0: none).
rt::ErrorInfo errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.info();
  }
  return {};
}

class MemoShared : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  Engine engine() const { return GetParam(); }
  std::string memoFile() const { return path("T" + memoExt(engine())); }
  std::unique_ptr<DbfFile> openShared() {
    bool shared = false;
    auto f = DbfFile::open(path("T"), engine(), false, false, &shared);
    if (!f) throw std::runtime_error("in use");
    return f;
  }
  // Record r's memo through a fresh handle.
  std::string memoOf(uint32_t r) {
    auto f = openShared();
    std::vector<uint8_t> rec(size_t(f->recordLen()));
    f->readRecord(r, rec.data());
    return f->getField(rec.data(), f->fieldIndex("MEGJ")).asString();
  }
  void setMemo(uint32_t r, const std::string& text) {
    auto f = openShared();
    std::vector<uint8_t> rec(size_t(f->recordLen()));
    f->readRecord(r, rec.data());
    f->putField(rec.data(), f->fieldIndex("MEGJ"), Value(text));
    f->writeRecord(r, rec.data());
  }
};

// A writer rewrites a wide record (many pages) with one letter in every text byte and the same
// letter in its memo, as fast as it can; a reader beside it sees each record whole, its memo the
// one written with it.
TEST_P(MemoShared, SharedReadNeverMixesTwoWritesOfARecord) {
  std::vector<FieldDef> fields;
  for (int i = 0; i < 48; ++i) fields.push_back({"T" + std::to_string(i), 'C', 250, 0});
  fields.push_back({"MEGJ", 'M', 10, 0});
  createTable(path("T"), fields, engine());
  {
    WorkArea& a = open("T", true, engine());
    add(a, {Value(std::string(250, 'A'))});
    a.goTo(1);
    ASSERT_TRUE(a.rlock());
    for (int i = 1; i < 48; ++i) a.fieldPut("T" + std::to_string(i), Value(std::string(250, 'A')));
    a.fieldPut("MEGJ", Value(std::string(300, 'A')));
    workAreas().closeAll();
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      auto f = openShared();
      std::vector<uint8_t> rec(size_t(f->recordLen()));
      f->readRecord(1, rec.data());
      const int memo = f->fieldIndex("MEGJ");
      char go = 1;
      (void)!::write(ready[1], &go, 1);
      for (uint32_t i = 1;; ++i) {  // until killed
        char c = char('A' + i % 26);
        std::memset(rec.data() + 1, c, size_t(48 * 250));
        if (i % 8 == 0) f->putField(rec.data(), memo, Value(std::string(300, c)));
        f->writeRecord(1, rec.data());
      }
    } catch (...) {
    }
    ::_exit(1);
  }
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  auto f = openShared();
  const int memo = f->fieldIndex("MEGJ");
  std::vector<uint8_t> rec(size_t(f->recordLen()));
  int mixed = 0, otherMemo = 0, changes = 0, memosRead = 0;
  std::string example;
  char last = 0;
  // Enough reads to have met the writer often: at least 400 rewrites seen (bounded).
  for (int n = 0; n < 2000000 && (changes < 400 || n < 4000); ++n) {
    f->readRecord(1, rec.data());
    const char c = char(rec[1]);
    if (c != last) ++changes;
    last = c;
    bool whole = std::all_of(rec.begin() + 1, rec.begin() + 1 + 48 * 250, [c](uint8_t b) { return b == uint8_t(c); });
    if (!whole) ++mixed;
    if (n % 64 == 0) {
      std::string m = f->getField(rec.data(), memo).asString();
      ++memosRead;
      // The memo goes with the record: written with this letter or one of the seven before it.
      bool own = m.size() == 300 && std::all_of(m.begin(), m.end(), [&](char x) { return x == m[0]; }) &&
                 (c - m[0] + 26) % 26 < 8;
      if (!own) {
        ++otherMemo;
        if (example.empty()) example = std::string(1, c) + " with " + m.substr(0, 8) + " (" + std::to_string(m.size()) + ")";
      }
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_GE(changes, 400);
  EXPECT_GT(memosRead, 0);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(otherMemo, 0) << example;
}

// A station whose memo write failed (its disk full) and which stays open keeps nobody else from
// writing memos.
TEST_P(MemoShared, FailedMemoWriteLeavesAnotherProcessWriting) {
  createTable(path("T"), {{"KOD", 'C', 4, 0}, {"MEGJ", 'M', 10, 0}}, engine());
  {
    WorkArea& a = open("T", true, engine());
    add(a, {Value("1"), Value("first")});
    add(a, {Value("2"), Value("second")});
    workAreas().closeAll();
  }
  int failed[2], release[2];
  ASSERT_EQ(::pipe(failed), 0);
  ASSERT_EQ(::pipe(release), 0);
  const auto memoSize = rlim_t(std::filesystem::file_size(memoFile()));
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(release[1]);
    char r = 0;
    try {
      auto f = openShared();
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl {memoSize, memoSize};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      std::vector<uint8_t> rec(size_t(f->recordLen()));
      f->readRecord(1, rec.data());
      try {  // the handle stays open after the failure
        f->putField(rec.data(), f->fieldIndex("MEGJ"), Value(std::string(2000, 'x')));
      } catch (const rt::RuntimeError& e) {
        r = e.info().fileName == memoFile() ? 1 : 2;
      }
      (void)!::write(failed[1], &r, 1);
      char wait;
      (void)!::read(release[0], &wait, 1);  // open until the parent is done
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(release[0]);
  char r = 0;
  ASSERT_EQ(::read(failed[0], &r, 1), 1);
  EXPECT_EQ(r, 1) << "the child's memo write failed, naming the memo file";
  rt::ErrorInfo e = errorOf([&] { setMemo(2, "written beside"); });
  ::close(release[1]);
  ::waitpid(pid, nullptr, 0);
  ::close(failed[0]);
  ::close(failed[1]);
  EXPECT_EQ(e.genCode, 0) << e.description;
  EXPECT_EQ(memoOf(2), "written beside");
  EXPECT_EQ(memoOf(1), "first");
}

// Damaged memo files: each case gives a corruption error (naming the memo file) or the texts as
// they were, and a new memo never lands on a live entry.
TEST_P(MemoShared, DamagedMemoFileNeverServesOrOverwritesAnotherText) {
  const bool fpt = engine() == Engine::FoxCdx;
  const uint32_t bs = fpt ? 64 : 512;
  struct Case {
    const char* name;
    bool fptOnly;
    std::function<void(std::string& memo, uint32_t block3)> plant;
    bool openFails;    // the table refuses to open
    bool thirdFails;   // record 3's memo raises the corruption error
  };
  const std::vector<Case> cases = {
      {"next free block 0", false, [&](std::string& m, uint32_t) { putU32(m, 0, 0, fpt); }, false, false},
      {"next free block inside the live entries", false,
       [&](std::string& m, uint32_t) { putU32(m, 0, fpt ? 8 : 1, fpt); }, false, false},
      {"next free block 0xFFFFFFFF", false, [&](std::string& m, uint32_t) { putU32(m, 0, 0xFFFFFFFFu, fpt); }, false,
       false},
      {"zero-length memo file", false, [](std::string& m, uint32_t) { m.clear(); }, true, false},
      {"header cut short", false, [](std::string& m, uint32_t) { m.resize(300); }, true, false},
      {"last entry crosses the end of the file", false,
       [&](std::string& m, uint32_t b3) { m.resize(size_t(b3) * bs + 20); }, false, true},
      {"entry length of 60 MiB", true, [&](std::string& m, uint32_t b3) { putU32(m, size_t(b3) * bs + 4, 60u << 20, true); },
       false, true},
      {"block size 0", true,
       [](std::string& m, uint32_t) {
         m[6] = 0;
         m[7] = 0;
       },
       true, false},
  };
  const std::string texts[] = {"first text", "second text", std::string(700, 't')};
  for (const Case& c : cases) {
    if (c.fptOnly && !fpt) continue;
    SCOPED_TRACE(c.name);
    for (const char* ext : {".DBF", ".DBT", ".FPT"}) std::filesystem::remove(path(std::string("T") + ext));
    createTable(path("T"), {{"KOD", 'C', 4, 0}, {"MEGJ", 'M', 10, 0}}, engine());
    {
      WorkArea& a = open("T", true, engine());
      for (const std::string& t : texts) add(a, {Value("k"), Value(t)});
      workAreas().closeAll();
    }
    std::string m = readAll(memoFile());
    const uint32_t block3 = uint32_t(m.size() / bs) - (fpt ? 12 : 2);  // the 700 bytes fill the last blocks
    c.plant(m, block3);
    writeAll(memoFile(), m);
    if (c.openFails) {
      rt::ErrorInfo e = errorOf([&] { openShared(); });
      EXPECT_EQ(e.genCode, rt::EG_CORRUPTION);
      EXPECT_EQ(e.fileName, memoFile());
      EXPECT_EQ(std::filesystem::file_size(memoFile()), m.size()) << "nothing written";
      continue;
    }
    EXPECT_EQ(memoOf(1), texts[0]);
    if (c.thirdFails) {
      rt::ErrorInfo e = errorOf([&] { memoOf(3); });
      EXPECT_EQ(e.genCode, rt::EG_CORRUPTION);
      EXPECT_EQ(e.fileName, memoFile());
    }
    rt::ErrorInfo w = errorOf([&] { setMemo(2, "new second"); });
    EXPECT_EQ(w.genCode, 0) << w.description;
    EXPECT_EQ(memoOf(2), "new second");
    EXPECT_EQ(memoOf(1), texts[0]);
    if (!c.thirdFails) {
      EXPECT_EQ(memoOf(3), texts[2]);
    }
    EXPECT_LT(std::filesystem::file_size(memoFile()), m.size() + 4096) << "no hole";
  }
}

// A text the memo file could not give back whole is refused, with nothing written.
TEST_P(MemoShared, TextsTheFileCannotReturnWholeAreRefused) {
  createTable(path("T"), {{"KOD", 'C', 4, 0}, {"MEGJ", 'M', 10, 0}}, engine());
  {
    WorkArea& a = open("T", true, engine());
    add(a, {Value("1"), Value("first")});
    workAreas().closeAll();
  }
  const auto before = std::filesystem::file_size(memoFile());
  auto memo = MemoFile::open(memoFile(), engine() == Engine::FoxCdx, false);
  std::vector<std::string> refused = {std::string((64u << 20) + 1, 'x')};
  if (engine() == Engine::DbfNtx) refused.push_back("before\x1A" "after");
  for (const std::string& t : refused) {
    rt::ErrorInfo e = errorOf([&] { memo->write(t); });
    EXPECT_NE(e.genCode, 0);
    EXPECT_EQ(e.fileName, memoFile());
  }
  EXPECT_EQ(std::filesystem::file_size(memoFile()), before);
  EXPECT_EQ(memoOf(1), "first");
}

INSTANTIATE_TEST_SUITE_P(Engines, MemoShared, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
