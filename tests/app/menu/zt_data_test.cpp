// Backup, restore and the year archive beside other stations (a second process) and other
// windows (a second function thread), and against planted links and hostile archives.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>

#include "app/menu/zt_modules.h"
#include "db/access/access.h"
#include "menu_test_support.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/task.h"
#include "../../platform/table/python_reader.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below a folder (links as their targets' names), with the bytes of its files.
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_symlink()) out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) out[rel] = bytesOf(e.path());
    else out[rel] = "<dir>";
  }
  return out;
}

// A child process with its own task; `work` gets the write end of a pipe to report on and the
// read end of one that closes when the parent lets it end.
struct Child {
  pid_t pid = -1;
  int report = -1;  // parent reads
  int letGo = -1;   // parent closes
  bool start(const std::function<void(int report, int wait)>& work) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return false;
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      int rc = 0;
      try {
        rt::Task task("station");
        rt::TaskScope scope(task);
        work(up[1], down[0]);
      } catch (...) {
        rc = 3;
      }
      ::_exit(rc);
    }
    ::close(up[1]);
    ::close(down[0]);
    report = up[0];
    letGo = down[1];
    return true;
  }
  // Waits for the child's next report.
  bool heard() {
    char c;
    return ::read(report, &c, 1) == 1;
  }
  int finish() {
    if (letGo >= 0) ::close(letGo);
    letGo = -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(report);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

void tell(int fd) {
  const char c = 'x';
  if (::write(fd, &c, 1) != 1) ::_exit(2);
}
void waitLetGo(int fd) {
  char c;
  while (::read(fd, &c, 1) > 0) {
  }
}

// Opens a table of `dir` in the child's task (shared, or exclusive).
table::WorkArea& openIn(const fs::path& file, bool shared = true) {
  table::OpenSpec s;
  s.file = file.string();
  s.shared = shared;
  const int n = table::workAreas().use(s);
  if (n == 0) ::_exit(4);
  return *table::workAreas().area(n);
}

class DataJobTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("nIllKulcs", Value(9));  // the administrator: the data jobs need level 9
    data_ = dir_ / "data";
    fs::create_directories(data_);
    // The access layer's error box, answered as the recorder answers: no retry.
    if (const rt::FunctionInfo* f = rt::findFunction("MESSAGEBOX")) savedBox_ = *f;
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value(boxAnswer);
    }, 0, 8);
  }
  void TearDown() override {
    MenuTest::TearDown();
    if (savedBox_.fn) rt::registerFunction(savedBox_.name, savedBox_.fn, savedBox_.minArgs, savedBox_.maxArgs);
  }
  // A table of `records` records whose names carry `tag`.
  void makeTable(const fs::path& file, int records, const std::string& tag = "r") {
    table::createTable(file.string(), {{"KOD", 'N', 6, 0}, {"NEV", 'C', 20, 0}});
    const int n = openFixture(file.string(), "MAKE");
    table::WorkArea* w = table::workAreas().area(n);
    for (int i = 1; i <= records; ++i) {
      w->append();
      w->fieldPut("KOD", Value(i));
      w->fieldPut("NEV", Value(tag + std::to_string(i)));
    }
    w->commit();
    table::workAreas().close(n);
  }
  // An archive of the named entries with the given bytes, in this order.
  fs::path archiveOf(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& file = "made.zip") {
    const fs::path path = dir_ / file;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_TRUE(z);
    keep_.clear();
    for (const auto& e : entries) keep_.push_back(e.second);
    for (size_t i = 0; i < entries.size(); ++i) {
      zip_source_t* src = zip_source_buffer(z, keep_[i].data(), keep_[i].size(), 0);
      const zip_int64_t at = zip_file_add(z, entries[i].first.c_str(), src, 0);
      EXPECT_GE(at, 0) << entries[i].first;
      zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);  // the bytes as they are
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
  }
  std::vector<std::string> zipsIn(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    return out;
  }
  bool saidFailed(const std::string& what, const std::string& naming) {
    for (const auto& b : boxes)
      if (b.find(what) != std::string::npos && b.find(naming) != std::string::npos) return true;
    return false;
  }

  fs::path data_;
  std::vector<std::string> keep_;
  rt::FunctionInfo savedBox_;
};

// python3-dbf reads every table of a folder; each header's count equals the records read.
const char* const kCountsScript = R"PY(
import dbf, os, struct, sys
bad = 0
for name in sorted(os.listdir(sys.argv[1])):
    if not name.upper().endswith('.DBF'):
        continue
    path = os.path.join(sys.argv[1], name)
    with open(path, 'rb') as f:
        head = f.read(12)
    count = struct.unpack('<I', head[4:8])[0]
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    read = sum(1 for _ in t)
    t.close()
    if read != count or len(t) != count:
        print(name, count, read)
        bad += 1
sys.exit(1 if bad else 0)
)PY";

// A backup taken while another station appends is whole, or says it failed and names the
// table; never "done" with a table whose header counts records its copy does not hold.
TEST_F(DataJobTest, BackupBesideAnAppendingStationIsWholeOrFailed) {
  makeTable(data_ / "PARTNER.DBF", 20);
  makeTable(data_ / "W.DBF", 0);
  Child writer;
  ASSERT_TRUE(writer.start([&](int report, int) {
    table::WorkArea& w = openIn(data_ / "W.DBF");
    for (int i = 1; i <= 50000;) {
      if (!w.append()) continue;  // the backup holds the file lock: try again
      w.fieldPut("KOD", Value(i));
      w.fieldPut("NEV", Value("w" + std::to_string(i)));
      w.unlockAll();
      if (i == 2000) tell(report);
      // Now and then a breath, as a clerk's station takes: the backup's lock gets its chance.
      if (i % 200 == 0) ::usleep(1000);
      ++i;
    }
  }));
  ASSERT_TRUE(writer.heard());
  const fs::path folder = dir_ / "MENTES";
  fs::create_directories(folder);
  const std::string made = zt::backupDataDir(data_.string(), (folder / "VAB_1.ZIP").string());
  EXPECT_EQ(writer.finish(), 0);
  if (made.empty()) {
    EXPECT_TRUE(saidFailed("nem sikerült", "W.DBF")) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(zipsIn(folder).empty()) << ::testing::PrintToString(zipsIn(folder));
    return;
  }
  EXPECT_EQ(zipsIn(folder), std::vector<std::string>{"VAB_1.ZIP"});
  const fs::path copy = dir_ / "copy";
  fs::create_directories(copy);
  ASSERT_TRUE(zt::restoreDataDir(made, copy.string()));
  ASSERT_TRUE(fs::exists(copy / "W.DBF"));
  EXPECT_EQ(table::testing::runPython((dir_ / "counts.py").string(), kCountsScript, {copy.string()}), 0);
}

// A table that cannot be had within the access layer's tries fails the backup, naming it;
// a table whose header runs ahead of its records is never archived as done.
TEST_F(DataJobTest, BackupNamesTheTableItCannotHoldOrTrust) {
  struct Case {
    const char* what;
    std::function<void(table::WorkArea&)> hold;  // in the other station; null: no station
    bool torn;                                   // the header counts records the file lacks
  };
  const std::vector<Case> cases{
      {"a record locked", [](table::WorkArea& w) { w.goTo(1), w.rlock(); }, false},
      {"file locked", [](table::WorkArea& w) { w.flock(); }, false},
      {"torn header", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    fs::remove_all(data_);
    fs::create_directories(data_);
    makeTable(data_ / "ARU.DBF", 3);
    makeTable(data_ / "PARTNER.DBF", 3);
    if (c.torn) {
      std::fstream f(data_ / "PARTNER.DBF", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(4);
      const char count[4] = {9, 0, 0, 0};
      f.write(count, 4);
    }
    Child station;
    if (c.hold) {
      ASSERT_TRUE(station.start([&](int report, int wait) {
        c.hold(openIn(data_ / "PARTNER.DBF"));
        tell(report);
        waitLetGo(wait);
      }));
      ASSERT_TRUE(station.heard());
    }
    const fs::path folder = dir_ / "MENTES";
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_EQ(zt::backupDataDir(data_.string(), (folder / "VAB_1.ZIP").string()), "");
    if (c.hold) {
      EXPECT_EQ(station.finish(), 0);
    }
    EXPECT_TRUE(saidFailed("nem sikerült", "PARTNER.DBF")) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(zipsIn(folder).empty()) << ::testing::PrintToString(zipsIn(folder));
  }
}

// Restore replaces nothing while another station has one of the tables open, and names it.
TEST_F(DataJobTest, RestoreReplacesNothingWhileAnotherStationHasATableOpen) {
  makeTable(data_ / "ARU.DBF", 2, "old");
  makeTable(data_ / "PARTNER.DBF", 2, "old");
  const std::string made = zt::backupDataDir(data_.string(), (dir_ / "VAB_1.ZIP").string());
  ASSERT_FALSE(made.empty());
  makeTable(data_ / "ARU.DBF", 5, "new");
  makeTable(data_ / "PARTNER.DBF", 5, "new");
  const auto before = treeOf(data_);
  Child station;
  ASSERT_TRUE(station.start([&](int report, int wait) {
    openIn(data_ / "PARTNER.DBF");
    tell(report);
    waitLetGo(wait);
  }));
  ASSERT_TRUE(station.heard());
  boxes.clear();
  EXPECT_FALSE(zt::restoreDataDir(made, data_.string()));
  EXPECT_EQ(station.finish(), 0);
  EXPECT_TRUE(saidFailed("nem sikerült", "PARTNER.DBF")) << ::testing::PrintToString(boxes);
  EXPECT_EQ(treeOf(data_), before);
  // Once the station is gone, the same restore goes through.
  EXPECT_TRUE(zt::restoreDataDir(made, data_.string()));
  EXPECT_NE(treeOf(data_), before);
}

// Restore and the year archive refuse while another window of this program has a data table
// open: both run in one function thread while a second one holds the table.
TEST_F(DataJobTest, RestoreAndYearArchiveRefuseWhileAnotherWindowHasATableOpen) {
  makeTable(dir_ / "ARU.DBF", 2, "old");
  makeTable(dir_ / "PARTNER.DBF", 2, "old");
  const std::string made = zt::backupDataDir(dir_.string(), (dir_ / "VAB_1.ZIP").string());
  ASSERT_FALSE(made.empty());
  makeTable(dir_ / "PARTNER.DBF", 3, "new");
  const auto before = treeOf(dir_);
  bool holding = false;
  auto holder = gui::test::startThread([&] {
    openFixture((dir_ / "PARTNER.DBF").string(), "PARTNER");
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(3);
    w->rlock();
    holding = true;
    gui::waitUntil([this] { return release; });
    table::workAreas().closeAll();
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return holding; }));
  bool restored = true;
  std::string archived = "not run";
  auto job = gui::test::startThread([&] {
    restored = zt::restoreDataDir(made, dir_.string());
    archived = zt::archiveYear(dir_.string(), 2025, true);
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*job, 30000));
  EXPECT_FALSE(restored);
  EXPECT_EQ(archived, "");
  EXPECT_TRUE(saidFailed("visszatöltése nem sikerült", "PARTNER.DBF")) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(saidFailed("archiválás nem sikerült", "PARTNER.DBF")) << ::testing::PrintToString(boxes);
  // Nothing replaced, nothing copied (the error boxes' logs aside).
  auto after = treeOf(dir_);
  std::erase_if(after, [](const auto& e) { return e.first.rfind("XA", 0) == 0; });
  EXPECT_EQ(after, before);
  release = true;
  gui::wakeTask(*holder->task());
  ASSERT_TRUE(gui::test::waitThreadEnd(*holder));
}

// An archive that names a file twice (in any case), names a folder of the data directory or
// has a damaged entry leaves every file as it was, with no temporaries.
TEST_F(DataJobTest, AHostileArchiveLeavesEveryFileAsItWas) {
  makeTable(data_ / "A.DBF", 1, "old");
  makeTable(data_ / "B.DBF", 1, "old");
  makeTable(data_ / "C.DBF", 1, "old");
  fs::create_directories(data_ / "MENTES");
  std::ofstream(data_ / "MENTES" / "VAB_0.ZIP") << "kept";
  fs::create_directories(data_ / "A2025");
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  makeTable(src / "A.DBF", 4, "new");
  const std::string fresh = bytesOf(src / "A.DBF");
  // The duplicate: "C.DBF" renamed "B.DBF" in place, in the local and the central header.
  auto twice = [&] {
    const fs::path zip = archiveOf({{"A.DBF", fresh}, {"B.DBF", fresh}, {"C.DBF", fresh}});
    std::string bytes = bytesOf(zip);
    for (size_t p = 0; (p = bytes.find("C.DBF", p)) != std::string::npos;) bytes.replace(p, 5, "B.DBF");
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    return zip;
  };
  // A byte of the last entry's data changed: its check sum no longer holds.
  auto damaged = [&] {
    const fs::path zip = archiveOf({{"A.DBF", fresh}, {"B.DBF", fresh}});
    std::string bytes = bytesOf(zip);
    bytes[bytes.rfind("new4")] = 'N';
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    return zip;
  };
  const std::vector<std::pair<const char*, std::function<fs::path()>>> cases{
      {"twice", twice},
      {"damaged", damaged},
      {"twice in another case", [&] { return archiveOf({{"A.DBF", fresh}, {"B.DBF", fresh}, {"b.dbf", fresh}}); }},
      {"the backups' folder", [&] { return archiveOf({{"A.DBF", fresh}, {"B.DBF", fresh}, {"MENTES", "x"}}); }},
      {"a year's folder", [&] { return archiveOf({{"A.DBF", fresh}, {"B.DBF", fresh}, {"A2025", "x"}}); }},
  };
  const auto before = treeOf(data_);
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    const fs::path zip = make();
    boxes.clear();
    EXPECT_FALSE(zt::restoreDataDir(zip.string(), data_.string()));
    EXPECT_EQ(treeOf(data_), before);
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  }
}

// A link planted in the data directory is never written through: not one named as restore's
// temporaries were, nor one in a table's place (that restore is refused).
TEST_F(DataJobTest, RestoreWritesNothingThroughAPlantedLink) {
  makeTable(data_ / "PARTNER.DBF", 2);
  const std::string made = zt::backupDataDir(data_.string(), (dir_ / "VAB_1.ZIP").string());
  ASSERT_FALSE(made.empty());
  const fs::path victim = dir_ / "victim.txt";
  struct Case {
    const char* what;
    const char* link;
    bool restores;
  };
  for (const Case& c : {Case{"temporary's name", ".restore-PARTNER.DBF", true}, Case{"the table itself", "PARTNER.DBF", false}}) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim, std::ios::trunc) << "mine";
    if (std::string(c.link) == "PARTNER.DBF") fs::remove(data_ / c.link);
    fs::create_symlink(victim, data_ / c.link);
    EXPECT_EQ(zt::restoreDataDir(made, data_.string()), c.restores);
    EXPECT_EQ(bytesOf(victim), "mine");
    EXPECT_TRUE(fs::is_symlink(data_ / c.link));
    fs::remove(data_ / c.link);
  }
}

// The year archive refuses a folder that is a link, and never writes through a link or a
// second name of a file inside the archive folder.
TEST_F(DataJobTest, YearArchiveWritesNothingOutsideTheDataDirectory) {
  makeTable(dir_ / "SZAMLA.DBF", 2);
  std::ofstream(dir_ / "SETPATH.DEF") << "paths";
  const fs::path outside = dir_.string() + "_outside";
  fs::create_directories(outside);
  struct Gone {
    fs::path p;
    ~Gone() { fs::remove_all(p); }
  } gone{outside};
  // A2025 a link to another folder: refused, nothing copied there; through the entry with
  // the overwrite flag as well.
  fs::create_directory_symlink(outside, dir_ / "A2025");
  EXPECT_EQ(zt::archiveYear(dir_.string(), 2025, true), "");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(saidFailed("archiválás nem sikerült", "A2025")) << ::testing::PrintToString(boxes);
  boxes.clear();
  rt::callFunction("DBFARCHIV", {Value(2025), Value(true)});
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(saidFailed("archiválás nem sikerült", "A2025")) << ::testing::PrintToString(boxes);
  fs::remove(dir_ / "A2025");
  // Inside a real archive folder: a link in a data file's place stops the archive before
  // anything is copied; a second (hard) name of the user's file is replaced, the user's file
  // kept.
  fs::create_directories(dir_ / "A2024");
  const fs::path mine = outside / "mine.txt";
  std::ofstream(mine) << "mine";
  fs::create_symlink(mine, dir_ / "A2024" / "SZAMLA.DBF");
  EXPECT_EQ(zt::archiveYear(dir_.string(), 2024, true), "");
  EXPECT_EQ(bytesOf(mine), "mine");
  EXPECT_FALSE(fs::exists(dir_ / "A2024" / "SETPATH.DEF"));
  fs::remove(dir_ / "A2024" / "SZAMLA.DBF");
  fs::create_hard_link(mine, dir_ / "A2024" / "SETPATH.DEF");
  EXPECT_EQ(zt::archiveYear(dir_.string(), 2024, true), (dir_ / "A2024").string());
  EXPECT_EQ(bytesOf(mine), "mine");
  EXPECT_EQ(bytesOf(dir_ / "A2024" / "SETPATH.DEF"), "paths");
  EXPECT_EQ(bytesOf(dir_ / "A2024" / "SZAMLA.DBF"), bytesOf(dir_ / "SZAMLA.DBF"));
}

// A restore leaves the directory as it was backed up: the catalogue's tables made since go
// into a dated folder (nothing deleted) that the closing message names; other files stay.
TEST_F(DataJobTest, RestoreSetsAsideTheTablesTheBackupDoesNotHold) {
  makeTable(dir_ / "PARTNER.DBF", 2);
  const std::string partner = bytesOf(dir_ / "PARTNER.DBF");
  rt::callFunction("MENTTOLT", {Value(1)});
  ASSERT_EQ(zt::backupsOf(dir_.string()).size(), 1u);
  makeTable(dir_ / "ILLETEK.DBF", 1);
  const std::string rights = bytesOf(dir_ / "ILLETEK.DBF");
  makeTable(dir_ / "PARTNER.DBF", 4);
  std::ofstream(dir_ / "NOTES.TXT") << "notes";
  boxes.clear();
  boxAnswer = "I";  // "Go on ?"
  auto t = gui::test::startThread([] { rt::callFunction("MENTTOLT", {Value(2)}); });
  ASSERT_TRUE(gui::test::waitWindow(*t, "Adatmentés visszatöltése"));
  gui::test::sendKey(*t, gui::key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(bytesOf(dir_ / "PARTNER.DBF"), partner);
  EXPECT_FALSE(fs::exists(dir_ / "ILLETEK.DBF"));
  EXPECT_EQ(bytesOf(dir_ / "NOTES.TXT"), "notes");
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  const std::string closing = boxes[1];
  EXPECT_NE(closing.find("befejeződött"), std::string::npos) << closing;
  const auto at = closing.rfind('|');
  const fs::path aside = closing.substr(at + 1);
  EXPECT_EQ(aside.parent_path(), dir_);
  EXPECT_EQ(bytesOf(aside / "ILLETEK.DBF"), rights);
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename().string().rfind(".restore", 0), 0u);
}

}  // namespace
}  // namespace vab::testing
