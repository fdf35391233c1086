// A disk that fills up under a writer. A child process gets EFBIG past a chosen file size
// (setrlimit(RLIMIT_FSIZE) with SIGXFSZ ignored), so the failure lands in the record, memo,
// index or index header write as the sizes decide. Afterwards, in every case: the child saw the
// error at the call that failed, naming the file; the table reopens with every record it counts
// intact; python3-dbf reads the same records; and an index walk ends and names exactly the
// table's records.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/rt/error.h"
#include "python_reader.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

const char* kDumpScript = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as out:
    for rec in t:
        out.write('%s|%d\n' % (rec['kod'].strip(), len(rec['megj'] or '')))
t.close()
)PY";

enum class Lands { Table, Memo, Index };

// What the writer does: a record of KOD (the record's number as text), a text field of
// `width` and a memo of `memoLen`, indexed on `key`.
struct Scenario {
  const char* name;
  int width;
  int memoLen;
  const char* key;
  int records;        // appended at most
  bool indexLast;     // the index is made after the records (its making is what fails)
  Lands lands;        // where the sizes put the failure
  std::vector<rlim_t> limits;
};

const Scenario kScenarios[] = {
    // Memos fill the disk first.
    {"memo", 20, 600, "KOD", 200, false, Lands::Memo, {40000, 47000, 53000}},
    // Wide records, no memos: the table fills first (an exclusive table when it writes back).
    {"record", 250, 0, "KOD", 400, false, Lands::Table, {40000, 47000, 53000}},
    // Long keys on narrow records: the index fills first.
    {"index", 1, 0, "KOD+KOD+KOD+KOD+KOD+KOD+KOD+KOD", 2000, false, Lands::Index, {40000, 47000, 53000}},
    // The index is made when there is no room left for its header and first page.
    {"header", 20, 0, "KOD", 20, true, Lands::Index, {1100, 1500, 1900}},
    // ... or when the build runs out of room after the header went out.
    {"build", 1, 0, "KOD+KOD+KOD+KOD+KOD+KOD+KOD+KOD", 600, true, Lands::Index, {20000, 30000}},
};

struct Outcome {
  int appended = 0;
  std::string failOp, failFile, failText;
  int failErrno = 0;
  std::string closeFile, closeText;
  int closeErrno = -1;  // -1: close did not fail
};

std::string kod(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%06d", i);
  return b;
}
std::string memoOf(int i, int len) {
  std::string m = "memo " + std::to_string(i) + " ";
  m.resize(static_cast<size_t>(len), 'x');
  return m;
}

class FullDisk : public TableTest, public ::testing::WithParamInterface<std::tuple<Engine, bool>> {
 protected:
  Engine engine() const { return std::get<0>(GetParam()); }
  bool shared() const { return std::get<1>(GetParam()); }
  std::string indexPath(const std::string& stem) const {
    return path(stem + (engine() == Engine::FoxCdx ? ".CDX" : ".NTX"));
  }
  std::string memoExt() const { return engine() == Engine::FoxCdx ? ".FPT" : ".DBT"; }

  // The writer, in a child process limited to `limit` bytes per file. Reports through `fd`.
  [[noreturn]] void writer(const Scenario& sc, const std::string& stem, rlim_t limit, int fd) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    std::ostringstream out;
    rt::Task task("writer");
    rt::TaskScope scope(task);
    Outcome o;
    auto note = [&](const char* op, const rt::RuntimeError& e) {
      if (!o.failOp.empty()) return;
      o.failOp = op;
      o.failFile = e.info().fileName;
      o.failErrno = e.info().osCode;
      o.failText = e.info().description;
    };
    int area = 0;
    try {
      OpenSpec s;
      s.file = path(stem);
      s.shared = shared();
      s.engine = engine();
      area = workAreas().use(s);
      WorkArea& a = *workAreas().area(area);
      auto makeIndex = [&] {
        WorkArea::IndexCreate ic;
        ic.bagPath = indexPath(stem);
        ic.tag = "KOD";
        ic.keyText = sc.key;
        try {
          a.createIndex(ic);
        } catch (const rt::RuntimeError& e) {
          note("index", e);
        }
      };
      if (!sc.indexLast) makeIndex();
      for (int i = 1; i <= sc.records && o.failOp.empty(); ++i) {
        const char* op = "append";
        try {
          if (!a.append()) break;
          o.appended = i;
          op = "field";
          a.fieldPut("KOD", Value(kod(i)));
          a.fieldPut("TXT", Value("text " + std::to_string(i)));
          op = "memo";
          if (sc.memoLen > 0) a.fieldPut("MEGJ", Value(memoOf(i, sc.memoLen)));
        } catch (const rt::RuntimeError& e) {
          note(op, e);
        }
      }
      if (sc.indexLast && o.failOp.empty()) makeIndex();
      try {
        a.commit();
      } catch (const rt::RuntimeError& e) {
        note("commit", e);
      }
    } catch (const rt::RuntimeError& e) {
      note("open", e);
    }
    try {
      if (area) workAreas().close(area);
    } catch (const rt::RuntimeError& e) {
      o.closeErrno = e.info().osCode;
      o.closeFile = e.info().fileName;
      o.closeText = e.info().description;
    }
    out << o.appended << '\n'
        << o.failOp << '\n' << o.failErrno << '\n' << o.failFile << '\n' << o.failText << '\n'
        << o.closeErrno << '\n' << o.closeFile << '\n' << o.closeText << '\n';
    std::string s = out.str();
    ssize_t w = ::write(fd, s.data(), s.size());
    ::_exit(w == ssize_t(s.size()) ? 0 : 2);
  }

  Outcome runWriter(const Scenario& sc, const std::string& stem, rlim_t limit) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      writer(sc, stem, limit, fds[1]);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    std::istringstream in(text);
    Outcome o;
    std::string line;
    auto next = [&] {
      std::getline(in, line);
      return line;
    };
    o.appended = std::atoi(next().c_str());
    o.failOp = next();
    o.failErrno = std::atoi(next().c_str());
    o.failFile = next();
    o.failText = next();
    o.closeErrno = std::atoi(next().c_str());
    o.closeFile = next();
    o.closeText = next();
    return o;
  }

  // python3-dbf's view: "KOD|memo length" per record.
  std::vector<std::string> pythonDump(const std::string& table) {
    std::string out = path("dump.txt");
    if (runPython(path("dump.py"), kDumpScript, {table, out}) != 0) return {"python failed"};
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  void check(const Scenario& sc, rlim_t limit) {
    std::string stem = std::string("F") + sc.name + std::to_string(limit);
    SCOPED_TRACE(stem);
    createTable(path(stem + ".DBF"), {{"KOD", 'C', 10, 0}, {"TXT", 'C', sc.width, 0}, {"MEGJ", 'M', 10, 0}},
                engine());
    Outcome o = runWriter(sc, stem, limit);

    // The child saw the failure where it happened, with the file named.
    ASSERT_FALSE(o.failOp.empty()) << "no error in the writer";
    EXPECT_EQ(o.failErrno, EFBIG) << o.failOp << ": " << o.failText;
    std::string want = sc.lands == Lands::Table   ? path(stem + ".DBF")
                       : sc.lands == Lands::Memo ? path(stem + memoExt())
                                                 : indexPath(stem);
    EXPECT_EQ(o.failFile, want) << o.failOp;
    const char* wantOp = sc.lands == Lands::Index  ? (sc.indexLast ? "index" : "append")
                         : sc.lands == Lands::Memo ? "memo"
                                                   : (shared() ? "append" : "commit");
    EXPECT_EQ(o.failOp, wantOp);

    // The table: every record it counts is whole; what the writer was told is kept is kept.
    WorkArea& a = open(stem, true, engine());
    const int n = static_cast<int>(a.lastRec());
    if (o.closeErrno == -1) {
      EXPECT_EQ(n, o.appended);
    } else {
      // Close told how many appended records it could not write.
      EXPECT_EQ(o.closeFile, path(stem + ".DBF"));
      EXPECT_EQ(o.closeText, "Write error: " + std::to_string(o.appended - n) + " appended records not written");
      EXPECT_LT(n, o.appended);
    }
    std::vector<std::string> want_dump;
    for (int r = 1; r <= n; ++r) {
      a.goTo(uint32_t(r));
      ASSERT_EQ(rtrim(a.fieldGet("KOD").asString()), kod(r));
      std::string memo = a.fieldGet("MEGJ").asString();
      // Only the record whose memo write failed lacks its memo.
      bool lost = sc.lands == Lands::Memo && r == o.appended;
      ASSERT_EQ(memo, sc.memoLen > 0 && !lost ? memoOf(r, sc.memoLen) : "");
      want_dump.push_back(kod(r) + "|" + std::to_string(memo.size()));
    }
    workAreas().close(a.number());
    if (::access(kPython, X_OK) == 0) {
      EXPECT_EQ(pythonDump(path(stem + ".DBF")), want_dump);
    }

    // The index: a walk ends and names the table's records, each once, in key order.
    WorkArea& b = open(stem, true, engine());
    try {
      b.addIndexFile(indexPath(stem));
    } catch (const rt::RuntimeError& e) {
      // A file whose making failed is not there, or refused as damaged: the access layer
      // builds it again.
      EXPECT_TRUE(sc.indexLast) << e.what();
      EXPECT_TRUE(e.info().genCode == rt::EG_OPEN || e.info().genCode == rt::EG_CORRUPTION) << e.what();
      workAreas().close(b.number());
      return;
    }
    if (b.orderCount() == 0) {
      EXPECT_TRUE(sc.indexLast);  // a compound file without the tag that failed
      workAreas().close(b.number());
      return;
    }
    std::vector<uint32_t> walked;
    for (b.goTop(); !b.eof() && walked.size() <= size_t(n); b.skip()) walked.push_back(b.recNo());
    std::vector<uint32_t> all;
    for (int r = 1; r <= n; ++r) all.push_back(uint32_t(r));
    EXPECT_EQ(walked, all);
    workAreas().close(b.number());
  }
};

TEST_P(FullDisk, EveryWriteThatFailsLeavesTheFilesInAgreement) {
  for (const Scenario& sc : kScenarios)
    for (rlim_t limit : sc.limits) check(sc, limit);
}

// A changed key that finds no room in the index: the change fails before the record is
// written, so record and index stay as they were.
TEST_P(FullDisk, AKeyChangeWithoutRoomLeavesRecordAndIndexAsTheyWere) {
  createTable(path("U.DBF"), {{"KOD", 'C', 10, 0}, {"TXT", 'C', 1, 0}, {"MEGJ", 'M', 10, 0}}, engine());
  const int n = 300;
  {
    WorkArea& a = open("U", false, engine());
    WorkArea::IndexCreate ic;
    ic.bagPath = indexPath("U");
    ic.tag = "KOD";
    ic.keyText = "KOD+KOD+KOD+KOD+KOD+KOD+KOD+KOD";
    a.createIndex(ic);
    for (int i = 1; i <= n; ++i) add(a, {Value(kod(i))});
    workAreas().close(a.number());
  }
  const rlim_t limit = readBytes(indexPath("U")).size();  // no page more
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    rt::Task task("writer");
    rt::TaskScope scope(task);
    std::string said = "no error";
    try {
      OpenSpec s;
      s.file = path("U");
      s.shared = shared();
      s.engine = engine();
      WorkArea& a = *workAreas().area(workAreas().use(s));
      a.addIndexFile(indexPath("U"));
      for (int i = 1; i <= n; ++i) {
        a.goTo(uint32_t(i));
        a.rlock();
        a.fieldPut("KOD", Value(kod(n + i)));  // each key moves to the end of the order
      }
      a.goTop();
    } catch (const rt::RuntimeError& e) {
      said = e.info().fileName + " " + std::to_string(e.info().osCode);
    }
    try {
      workAreas().closeAll();
    } catch (const rt::RuntimeError&) {
    }
    ssize_t w = ::write(fds[1], said.data(), said.size());
    ::_exit(w > 0 ? 0 : 2);
  }
  ::close(fds[1]);
  char buf[512];
  ssize_t got = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buf, size_t(got)), indexPath("U") + " " + std::to_string(EFBIG));

  // Every record is in the order under the key it holds.
  WorkArea& a = open("U", true, engine());
  a.addIndexFile(indexPath("U"));
  std::vector<std::string> walked, held;
  for (a.goTop(); !a.eof() && walked.size() <= size_t(n); a.skip()) walked.push_back(rtrim(a.fieldGet("KOD").asString()));
  a.setOrder(0);
  for (a.goTop(); !a.eof(); a.skip()) held.push_back(rtrim(a.fieldGet("KOD").asString()));
  std::sort(held.begin(), held.end());
  EXPECT_EQ(walked, held);
  EXPECT_EQ(walked.size(), size_t(n));
}

// The pages an index sets aside for inserts go back when the table closes: sessions that each
// add a key that fits leave the index file as large as it was.
TEST_P(FullDisk, PagesSetAsideForInsertsAreGivenBack) {
  createTable(path("R.DBF"), {{"KOD", 'C', 10, 0}, {"TXT", 'C', 5, 0}, {"MEGJ", 'M', 10, 0}}, engine());
  {
    WorkArea& a = open("R", shared(), engine());
    WorkArea::IndexCreate ic;
    ic.bagPath = indexPath("R");
    ic.tag = "KOD";
    ic.keyText = "KOD";
    a.createIndex(ic);
    workAreas().close(a.number());
  }
  auto size = [&] { return readBytes(indexPath("R")).size(); };
  const size_t before = size();
  for (int i = 1; i <= 20; ++i) {
    WorkArea& a = open("R", shared(), engine());
    a.addIndexFile(indexPath("R"));
    add(a, {Value(kod(i))});
    workAreas().close(a.number());
    ASSERT_EQ(size(), before) << "session " << i;
  }
  WorkArea& a = open("R", true, engine());
  a.addIndexFile(indexPath("R"));
  int n = 0;
  for (a.goTop(); !a.eof(); a.skip()) ASSERT_EQ(rtrim(a.fieldGet("KOD").asString()), kod(++n));
  EXPECT_EQ(n, 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, FullDisk,
                         ::testing::Combine(::testing::Values(Engine::DbfNtx, Engine::FoxCdx), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(engineName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_shared" : "_exclusive");
                         });

}  // namespace
