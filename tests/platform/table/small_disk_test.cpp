// A data folder on a disk that really fills: stations append to a table with a memo and an
// index, each append unlocked, until the disk is full; then the table is closed and opened again,
// shared, with its index, on the disk that is still full, as the next station would.
//
// The disk is a small tmpfs mounted in a mount namespace of a child process (with a user
// namespace of its own when the test does not run as root): nobody else sees it, test programs
// running side by side each get their own, and it goes away with the child whatever happens to
// the test. Where no namespace can be had, another child gets a file-size limit instead (EFBIG at
// the limit, SIGXFSZ ignored), which fills one file at a time.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

std::string kod(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%06d", i);
  return b;
}
// Every `every`-th record has a memo (none: 0), of one block or more: the table, the memo and
// the index each take a new page of the disk now and then.
std::string memoOf(int i, int every) {
  if (every == 0 || i % every != 0) return {};
  std::string m = "memo " + std::to_string(i) + " ";
  m.resize(90 + size_t(i % 7) * 40, 'x');
  return m;
}

bool writeText(const char* file, const std::string& text) {
  int fd = ::open(file, O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  return ok;
}

// Puts this (single-threaded, forked) process in mount namespace of its own and mounts a tmpfs
// of `bytes` at `at`. Empty when done, else why not.
std::string mountSmallDisk(const std::string& at, size_t bytes) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("unshare(CLONE_NEWUSER|CLONE_NEWNS): ") + std::strerror(errno);
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return std::string("user namespace maps: ") + std::strerror(errno);
  }
  // Mounts made here stay here.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return std::string("mkdir: ") + std::strerror(errno);
  const std::string opts = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, opts.c_str()) != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return {};
}

// What the child saw, as "name value" lines.
using Report = std::map<std::string, std::string>;

class SmallDisk : public TableTest, public ::testing::WithParamInterface<std::tuple<Engine, bool>> {
 protected:
  Engine engine() const { return std::get<0>(GetParam()); }
  bool shared() const { return std::get<1>(GetParam()); }

  // In the child: fills the disk in `dir`, reopens, walks; everything it saw into `r`.
  void fillAndReopen(const std::string& dir, int memoEvery, const std::string& key, int width, Report& r) {
    rt::Task task("station");
    rt::TaskScope scope(task);
    const std::string table = dir + "/F.DBF";
    const std::string index = dir + (engine() == Engine::FoxCdx ? "/F.CDX" : "/F.NTX");
    auto said = [](const rt::RuntimeError& e) {
      return e.info().description + " " + e.info().operation + " " + e.info().fileName + " " +
             std::to_string(e.info().osCode);
    };
    int appended = 0;
    try {
      DbfFile::create(table, {{"KOD", 'C', 10, 0}, {"TXT", 'C', width, 0}, {"MEGJ", 'M', 10, 0}}, engine());
      OpenSpec s;
      s.file = table;
      s.shared = shared();
      s.engine = engine();
      WorkArea& a = *workAreas().area(workAreas().use(s));
      WorkArea::IndexCreate ic;
      ic.bagPath = index;
      ic.tag = "KOD";
      ic.keyText = key;
      a.createIndex(ic);
      const char* step = "append";
      try {
        for (int i = 1; i <= 200000; ++i) {
          step = "append";
          if (!a.append()) {
            r["fail"] = "append refused";
            break;
          }
          ++appended;
          step = "fields";
          a.fieldPut("KOD", Value(kod(i)));
          a.fieldPut("TXT", Value("text " + std::to_string(i)));
          step = "memo";
          if (!memoOf(i, memoEvery).empty()) a.fieldPut("MEGJ", Value(memoOf(i, memoEvery)));
          step = "unlock";
          a.unlockAll();
        }
      } catch (const rt::RuntimeError& e) {
        r["fail"] = std::string(step) + ": " + said(e);
        r["failFile"] = e.info().fileName;
      }
      r["memoLost"] = step == std::string("memo") ? std::to_string(appended) : "0";
      try {
        workAreas().close(a.number());
      } catch (const rt::RuntimeError& e) {
        r["closeError"] = said(e);
      }
    } catch (const rt::RuntimeError& e) {
      r["setupError"] = said(e);
      return;
    }
    r["appended"] = std::to_string(appended);

    // The next station, on the disk that is still full: it reads, and writes nothing.
    const std::string memo = dir + (engine() == Engine::FoxCdx ? "/F.FPT" : "/F.DBT");
    auto files = [&] { return readBytes(table) == tableBefore && readBytes(memo) == memoBefore && readBytes(index) == indexBefore; };
    tableBefore = readBytes(table);
    memoBefore = readBytes(memo);
    indexBefore = readBytes(index);
    setRepairNotice([&r](const std::string& file, const std::string& what) { r["repaired"] = file + ": " + what; });
    try {
      OpenSpec s;
      s.file = table;
      s.shared = true;
      s.engine = engine();
      WorkArea& b = *workAreas().area(workAreas().use(s));
      const DbfFile& f = b.file();
      const uint32_t n = b.lastRec();
      r["count"] = std::to_string(n);
      struct stat st {};
      ::stat(table.c_str(), &st);
      r["dataEnd"] = std::to_string(f.headerLen() + int64_t(n) * f.recordLen());
      r["size"] = std::to_string(st.st_size);
      // Every record the table counts whole, live, with its memo (but the one whose memo found
      // no room).
      int bad = 0, deleted = 0;
      const int memoLost = std::atoi(r["memoLost"].c_str());
      for (uint32_t rec = 1; rec <= n; ++rec) {
        b.goTo(rec);
        if (b.deleted()) ++deleted;
        const std::string memo = b.fieldGet("MEGJ").asString();
        if (rtrim(b.fieldGet("KOD").asString()) != kod(int(rec)) ||
            memo != (int(rec) == memoLost ? std::string() : memoOf(int(rec), memoEvery)))
          ++bad;
      }
      // The memo file: its header's next free block against where its entries end.
      {
        const std::vector<uint8_t> m = readBytes(memo);
        const bool fpt = engine() == Engine::FoxCdx;
        const uint32_t next = fpt ? uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3]
                                  : uint32_t(m[0]) | uint32_t(m[1]) << 8 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 24;
        const uint32_t block = fpt ? uint32_t(m[6]) << 8 | m[7] : 512;
        r["memoEnd"] = std::to_string(uint64_t(next) * block);
        r["memoSize"] = std::to_string(m.size());
      }
      r["bad"] = std::to_string(bad);
      r["deleted"] = std::to_string(deleted);
      try {
        b.addIndexFile(index);
        // The walk ends, and names each record once, in key order (the record numbers' order).
        std::string walk = "in order";
        uint32_t keys = 0;
        for (b.goTop(); !b.eof() && keys <= n; b.skip())
          if (b.recNo() != ++keys && walk == "in order") walk = "record " + std::to_string(b.recNo()) + " at key " + std::to_string(keys);
        r["keys"] = std::to_string(keys);
        r["walk"] = b.eof() ? walk : "did not end";
      } catch (const rt::RuntimeError& e) {
        r["indexError"] = said(e);
      }
      workAreas().close(b.number());
    } catch (const rt::RuntimeError& e) {
      r["reopenError"] = said(e);
    }
    r["unchanged"] = files() ? "yes" : "no";

    // A station that goes on appending on the full disk: what it is told it appended is there,
    // and the next opener finds table and index in step again.
    const int n = std::atoi(r["count"].c_str());
    int more = 0;
    try {
      OpenSpec s;
      s.file = table;
      s.shared = true;
      s.engine = engine();
      WorkArea& c = *workAreas().area(workAreas().use(s));
      c.addIndexFile(index);
      try {
        for (int i = n + 1; i <= n + 20; ++i) {
          if (!c.append()) break;
          ++more;
          c.fieldPut("KOD", Value(kod(i)));
          c.fieldPut("TXT", Value("text " + std::to_string(i)));
          if (!memoOf(i, memoEvery).empty()) c.fieldPut("MEGJ", Value(memoOf(i, memoEvery)));
          c.unlockAll();
        }
      } catch (const rt::RuntimeError&) {
      }
      workAreas().close(c.number());
      WorkArea& d = *workAreas().area(workAreas().use(s));
      d.addIndexFile(index);
      const uint32_t total = d.lastRec();
      uint32_t keys = 0;
      std::string walk = "in order";
      for (d.goTop(); !d.eof() && keys <= total; d.skip())
        if (d.recNo() != ++keys || rtrim(d.fieldGet("KOD").asString()) != kod(int(keys)) || d.deleted())
          if (walk == "in order") walk = "record " + std::to_string(d.recNo()) + " at key " + std::to_string(keys);
      r["againWalk"] = d.eof() ? walk : "did not end";
      r["againKeys"] = std::to_string(keys);
      r["againCount"] = std::to_string(total);
      workAreas().close(d.number());
    } catch (const rt::RuntimeError& e) {
      r["againError"] = said(e);
    }
    r["againAppended"] = std::to_string(n + more);
  }

  std::vector<uint8_t> tableBefore, memoBefore, indexBefore;

  // Runs `child` in a child process, which puts what it saw in its report and returns its exit
  // status; the report, and the status in `status`.
  template <class Child>
  Report inChild(Child child, int& status) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      status = -1;
      return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Report r;
      const int code = child(r);
      std::ostringstream out;
      for (const auto& [k, v] : r) out << k << ' ' << v << '\n';
      const std::string s = out.str();
      const bool told = ::write(fds[1], s.data(), s.size()) == ssize_t(s.size());
      ::_exit(told ? code : 2);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(fds[0]);
    status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) status = -1;
    Report r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const size_t sp = line.find(' ');
      r[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
    }
    r["text"] = text;
    return r;
  }

  // Runs one filling on a disk of `bytes`; the child's report. A small tmpfs first; where the
  // machine gives none, a file-size limit, in a child of its own (a namespace only half made is
  // no place to write files).
  Report run(size_t bytes, int memoEvery, const std::string& key, int width, const std::string& name) {
    const std::string dir = path("disk" + std::to_string(bytes) + "_" + name);
    constexpr int kNoDisk = 3;
    int status = 0;
    Report r = inChild(
        [&](Report& r) {
          const std::string why = mountSmallDisk(dir, bytes);
          if (!why.empty()) {
            r["why"] = why;
            return kNoDisk;
          }
          r["disk"] = "tmpfs";
          fillAndReopen(dir, memoEvery, key, width, r);
          ::umount2(dir.c_str(), MNT_DETACH);
          return 0;
        },
        status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoDisk) {
      const std::string why = r["why"];
      r = inChild(
          [&](Report& r) {
            // The disk that fills is the limit on the size of a file, which stays for the
            // next station: the disk is still full when it opens the table.
            ::mkdir(dir.c_str(), 0700);
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl {};
            ::getrlimit(RLIMIT_FSIZE, &rl);
            const rlimit limited{std::min(rlim_t(bytes), rl.rlim_cur), rl.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
              r["disk"] = "none";
              r["why"] += std::string("; setrlimit(RLIMIT_FSIZE): ") + std::strerror(errno);
              return 0;
            }
            r["disk"] = "file-size limit";
            fillAndReopen(dir, memoEvery, key, width, r);
            return 0;
          },
          status);
      r["why"] = why + r["why"];
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << "\n" << r["text"];
    r.erase("text");
    return r;
  }
};

TEST_P(SmallDisk, AfterTheDiskFillsTheTableReopensSharedWithItsIndexInStep) {
  // Sizes a page apart, with memos and without, with short keys and long ones: the last write
  // lands in the table, the memo or the index as they decide. Each of them is met.
  const struct {
    const char* name;
    int memoEvery;
    const char* key;
    int width;  // of the text field
    size_t pages;
  } kRuns[] = {{"memos", 5, "KOD", 20, 6}, {"records", 0, "KOD", 60, 2}, {"keys", 0, "KOD+KOD+KOD+KOD+KOD+KOD+KOD+KOD", 20, 3}};
  std::set<std::string> landed;
  const long pageSize = ::sysconf(_SC_PAGESIZE);  // what a tmpfs gives a file at a time
  for (const auto& each : kRuns)
    for (size_t page = 0; page < each.pages; ++page) {
      const size_t bytes = (size_t(1) << 20) + page * size_t(pageSize > 0 ? pageSize : 4096);
      Report r = run(bytes, each.memoEvery, each.key, each.width, each.name);
      std::string all;
      for (const auto& [k, v] : r) all += k + ": " + v + "\n";
      SCOPED_TRACE(std::to_string(bytes) + " bytes, " + each.name + "\n" + all);
      if (r["disk"] == "none") GTEST_SKIP() << "neither a small filesystem nor a file-size limit: " << r["why"];
      RecordProperty("disk", r["disk"]);
      ASSERT_EQ(r.count("setupError"), 0u);
      ASSERT_EQ(r.count("fail"), 1u) << "the disk never filled";
      const std::string& failed = r["failFile"];
      const std::string ext = failed.size() > 3 ? failed.substr(failed.size() - 3) : failed;
      landed.insert(ext == "DBF" ? "table" : ext == "DBT" || ext == "FPT" ? "memo" : ext == "NTX" || ext == "CDX" ? "index" : failed);
      // The next station opens and reads without an error, and writes nothing: no repair.
      EXPECT_EQ(r.count("reopenError"), 0u);
      EXPECT_EQ(r.count("indexError"), 0u);
      EXPECT_EQ(r.count("repaired"), 0u);
      EXPECT_EQ(r["unchanged"], "yes");
      // What the station was told it appended is there, but for what its close said it could
      // not write (a table held alone writes its appends back when it closes); the append that
      // failed is not.
      const int appended = std::atoi(r["appended"].c_str()), n = std::atoi(r["count"].c_str());
      EXPECT_GT(n, 0);
      if (r.count("closeError"))
        EXPECT_LT(n, appended);
      else
        EXPECT_EQ(n, appended);
      EXPECT_EQ(r["bad"], "0");
      EXPECT_EQ(r["deleted"], "0");
      // No half record past the count, and the count not ahead of the records: the data ends
      // where the count says, the end-of-file mark after it where it found room.
      const long long end = std::atoll(r["dataEnd"].c_str()), size = std::atoll(r["size"].c_str());
      EXPECT_TRUE(size == end || size == end + 1) << "size " << size << ", records end at " << end;
      // Nor a half memo entry past the memo file's free-block pointer, nor the pointer past
      // the entries.
      EXPECT_EQ(r["memoSize"], r["memoEnd"]);
      // Keys = records, and the walk ends.
      EXPECT_EQ(r["keys"], r["count"]);
      EXPECT_EQ(r["walk"], "in order");
      // ... and after another station's appends on the full disk.
      EXPECT_EQ(r.count("againError"), 0u);
      EXPECT_EQ(r["againCount"], r["againAppended"]);
      EXPECT_EQ(r["againKeys"], r["againCount"]);
      EXPECT_EQ(r["againWalk"], "in order");
      EXPECT_EQ(r.count("repaired"), 0u);
    }
  EXPECT_EQ(landed, (std::set<std::string>{"index", "memo", "table"})) << "where the disk filled";
}

INSTANTIATE_TEST_SUITE_P(Modes, SmallDisk,
                         ::testing::Combine(::testing::Values(Engine::DbfNtx, Engine::FoxCdx), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(engineName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_shared" : "_exclusive");
                         });

}  // namespace
