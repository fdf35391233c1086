#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test and process, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vab-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    clearDriveRoots();
    setTaskDataDir("");
    setDefaultDataDir("");
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
  void touch(const std::string& rel, const std::string& content = "x") {
    fs::create_directories(fs::path(path(rel)).parent_path());
    std::ofstream(path(rel), std::ios::binary) << content;
  }
  std::string dir_;
};

// Sets an environment variable for the scope, restoring what was there.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST_F(FilesTest, NamesAreFoundWhateverTheirCase) {
  touch("szlafej.dbf");
  touch("Árvíz.TXT");
  touch("both.dbf");
  touch("BOTH.DBF");
  struct Case {
    const char* asked;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"SZLAFEJ.DBF", "szlafej.dbf"}, {"szlafej.dbf", "szlafej.dbf"}, {"ÁRVÍZ.txt", "Árvíz.TXT"},
      {"árvíz.txt", "Árvíz.TXT"},     {"BOTH.DBF", "BOTH.DBF"},       {"Both.Dbf", "BOTH.DBF"},  // first in byte order
      {"SZLAFEJ.NTX", std::nullopt},  {"arviz.txt", std::nullopt},   // accents are not dropped
  };
  for (const auto& c : cases) EXPECT_EQ(findInDir(dir_, c.asked), c.found) << c.asked;
  EXPECT_FALSE(findInDir(dir_ + "/nope", "x").has_value());

  EXPECT_TRUE(sameFileName("ŐSZ.DBF", "ősz.dbf"));
  EXPECT_FALSE(sameFileName("ősz.dbf", "osz.dbf"));
  EXPECT_TRUE(fileMaskMatch("*.*", "README"));
  EXPECT_TRUE(fileMaskMatch("SZ??FEJ.*", "szlafej.dbf"));
  EXPECT_TRUE(fileMaskMatch("?RVÍZ.TXT", "Árvíz.TXT"));  // "?" is one character, not one byte
  EXPECT_FALSE(fileMaskMatch("*.DBF", "szlafej.ntx"));
}

TEST_F(FilesTest, StoredWindowsPathsResolveThroughTheDriveMap) {
  touch("adat/2024/Szamla.DBF");
  touch("Adat/Cikk.dbf");  // a second folder that differs only in case
  setDriveRoot('F', dir_);
  struct Case {
    std::string base;
    std::string stored;
    std::string expected;
  };
  const std::string d = dir_;
  const Case cases[] = {
      {"", "F:\\ADAT\\2024\\SZAMLA.DBF", d + "/adat/2024/Szamla.DBF"},
      {"", "f:/adat/2024/szamla.dbf", d + "/adat/2024/Szamla.DBF"},
      {"", "F:\\adat\\", d + "/adat/"},
      {"", "F:Adat\\CIKK.DBF", d + "/Adat/Cikk.dbf"},
      {d, "ADAT\\2024\\", d + "/adat/2024/"},     // two ADATs: the one holding the rest wins
      {d, "ADAT\\CIKK.DBF", d + "/Adat/Cikk.dbf"},
      {d, "ADAT\\NEW.DBF", d + "/Adat/NEW.DBF"},    // neither holds it: byte order decides
      {d, "adat\\2024\\szamla.dbf", d + "/adat/2024/Szamla.DBF"},
      {"F:\\adat\\", "2024\\SZAMLA.DBF", d + "/adat/2024/Szamla.DBF"},
      {"F:\\adat", "2024\\UJ\\NEW.DBF", d + "/adat/2024/UJ/NEW.DBF"},  // to create: kept as written
      {"", d + "/ADAT/2024/SZAMLA.DBF", d + "/adat/2024/Szamla.DBF"},
      {d + "/adat", "..\\adat\\2024\\.\\szamla.dbf", d + "/adat/../adat/2024/Szamla.DBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvePath(c.base, c.stored), c.expected) << c.base << " + " << c.stored;
}

TEST_F(FilesTest, UnmappedDrivesAndOtherRootsAreErrors) {
  EnvScope noQ("VAB_DRIVE_Q", nullptr);
  std::string out, err;
  EXPECT_FALSE(tryResolvePath("", "Q:\\ADAT\\X.DBF", out, &err));
  EXPECT_NE(err.find("Q:"), std::string::npos) << err;
  EXPECT_NE(err.find("VAB_DRIVE_Q"), std::string::npos) << err;
  EXPECT_FALSE(tryResolvePath("", "\\\\server\\share\\X.DBF", out, &err));
  EXPECT_FALSE(tryResolvePath("", "\\ADAT\\X.DBF", out, &err));
  EXPECT_FALSE(tryResolvePath("Q:\\ADAT", "X.DBF", out, &err));  // an unmapped base as well
  try {
    resolvePath("", "q:x.dbf");
    FAIL() << "no error for an unmapped drive";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, EG_OPEN);
    EXPECT_EQ(e.info().fileName, "q:x.dbf");
  }

  // The environment maps a drive; the program's own mapping takes precedence over it.
  touch("env/X.DBF");
  touch("set/X.DBF");
  EnvScope q("VAB_DRIVE_Q", (dir_ + "/env").c_str());
  EXPECT_EQ(resolvePath("", "Q:\\x.dbf"), dir_ + "/env/X.DBF");
  setDriveRoot('q', dir_ + "/set");
  EXPECT_EQ(resolvePath("", "Q:\\x.dbf"), dir_ + "/set/X.DBF");
  setDriveRoot('Q', "");
  EXPECT_EQ(resolvePath("", "Q:\\x.dbf"), dir_ + "/env/X.DBF");
}

TEST_F(FilesTest, UniqueNamesNeverCollideUnderParallelCreation) {
  constexpr int kThreads = 16, kEach = 40;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(createUniqueFile(dir_, "TMP", ".DBF"));
    });
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (auto& v : got)
    for (auto& p : v) {
      all.insert(p);
      std::string name = fs::path(p).filename().string();
      EXPECT_EQ(name.rfind("TMP", 0), 0u) << name;
      EXPECT_TRUE(name.ends_with(".DBF")) << name;
      EXPECT_EQ(fs::path(p).parent_path(), fs::path(dir_));
    }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  size_t onDisk = std::distance(fs::directory_iterator(dir_), fs::directory_iterator{});
  EXPECT_EQ(onDisk, all.size());
}

TEST_F(FilesTest, WorkDirectoryComesFromTheEnvironmentAndMustBeOurs) {
  {
    EnvScope w("VAB_WORK_DIR", (dir_ + "/work/a").c_str());
    EXPECT_EQ(workDir(), dir_ + "/work/a");
    EXPECT_TRUE(fs::is_directory(dir_ + "/work/a"));
    std::string f = createWorkFile("SZ", ".NTX");
    EXPECT_EQ(fs::path(f).parent_path(), fs::path(dir_ + "/work/a"));
  }
  EnvScope w("VAB_WORK_DIR", nullptr);
  std::string name;
  {
    EnvScope t("TMPDIR", (dir_ + "/t1").c_str());
    fs::create_directories(dir_ + "/t1");
    std::string wd = workDir();
    name = fs::path(wd).filename().string();
    EXPECT_EQ(fs::path(wd).parent_path(), fs::path(dir_ + "/t1"));
    EXPECT_EQ(name.rfind("vab-", 0), 0u);
    EXPECT_EQ(fs::status(wd).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(workDir(), wd);  // the second call finds it
  }
  {
    // Someone planted a symlink under the expected name in a shared temp folder.
    EnvScope t("TMPDIR", (dir_ + "/t2").c_str());
    fs::create_directories(dir_ + "/t2/elsewhere");
    fs::create_directory_symlink(dir_ + "/t2/elsewhere", dir_ + "/t2/" + name);
    EXPECT_THROW(workDir(), RuntimeError);
  }
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndKeepsPermissions) {
  std::string f = path("PARAM.TXT");
  std::string err;
  ASSERT_TRUE(writeFileAtomic(f, "first", &err)) << err;
  ::chmod(f.c_str(), 0640);
  std::string big(300000, 'z');
  ASSERT_TRUE(writeFileAtomic(f, big, &err)) << err;
  std::string back;
  ASSERT_TRUE(readFile(f, back));
  EXPECT_EQ(back, big);
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);

  EXPECT_FALSE(writeFileAtomic(path("missing/PARAM.TXT"), "x", &err));
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
  EXPECT_FALSE(readFile(path("missing.txt"), back, &err));
}

TEST_F(FilesTest, FileFunctionsWorkInTheTasksOwnDataDirectory) {
  touch("szlafej.dbf", "12345");
  touch("szlatet.dbf");
  touch("sub/x.txt");
  setTaskDataDir(dir_);
  auto call = [](const char* fn, std::vector<Value> args) { return callFunction(fn, std::move(args)); };

  EXPECT_TRUE(call("FILE", {"SZLAFEJ.DBF"}).asLogical());
  EXPECT_TRUE(call("FILE", {"SZLA*.DBF"}).asLogical());
  EXPECT_FALSE(call("FILE", {"*.NTX"}).asLogical());
  EXPECT_FALSE(call("FILE", {"SUB"}).asLogical());  // a folder is not a file
  EXPECT_TRUE(call("FILE", {"SUB\\X.TXT"}).asLogical());

  EXPECT_TRUE(call("MEMOWRIT", {"JEGYZET.TXT", "árvíztűrő\r\n"}).asLogical());
  EXPECT_EQ(call("MEMOREAD", {"jegyzet.txt"}).asString(), "árvíztűrő\r\n");
  EXPECT_EQ(call("MEMOREAD", {"nincs.txt"}).asString(), "");

  EXPECT_EQ(call("FRENAME", {"jegyzet.txt", "SZLATET.DBF"}).asInt(), -1);  // target exists
  EXPECT_EQ(call("FRENAME", {"jegyzet.txt", "MASIK.TXT"}).asInt(), 0);
  EXPECT_TRUE(fs::exists(path("MASIK.TXT")));
  EXPECT_EQ(call("FERASE", {"masik.txt"}).asInt(), 0);
  EXPECT_EQ(call("FERASE", {"masik.txt"}).asInt(), -1);

  Value rows = call("DIRECTORY", {"*.DBF"});
  ASSERT_EQ(rows.asArray()->size(), 2u);
  const Array& first = *rows.asArray()->at(1).asArray();
  EXPECT_EQ(first.at(1).asString(), "szlafej.dbf");
  EXPECT_EQ(first.at(2).asNumber(), 5);
  EXPECT_FALSE(first.at(3).asDate().empty());
  EXPECT_EQ(first.at(4).asString().size(), 8u);
  EXPECT_EQ(first.at(5).asString(), "A");
  EXPECT_EQ(call("DIRECTORY", {}).asArray()->size(), 2u);
  EXPECT_EQ(call("DIRECTORY", {"*.*", "D"}).asArray()->size(), 3u);

  // Another task has a data directory of its own (a relative one goes from its present one);
  // this one's is untouched. A task without one works in the default.
  {
    Task other("other");
    TaskScope scope(other);
    EXPECT_FALSE(callFunction("FILE", {Value("SZLAFEJ.DBF")}).asLogical());
    setDefaultDataDir(dir_);
    EXPECT_TRUE(callFunction("FILE", {Value("SZLAFEJ.DBF")}).asLogical());
    setTaskDataDir("SUB");
    EXPECT_EQ(taskDataDir(), dir_ + "/sub");
    EXPECT_TRUE(callFunction("FILE", {Value("x.txt")}).asLogical());
    setTaskDataDir("");
    EXPECT_EQ(taskDataDir(), dir_);
  }
  EXPECT_EQ(taskDataDir(), dir_);
  EnvScope noQ("VAB_DRIVE_Q", nullptr);
  EXPECT_THROW(call("FILE", {"Q:\\X.DBF"}), RuntimeError);
}
