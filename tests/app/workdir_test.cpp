// The work directory: candidates that cannot be written are passed over, the private directory
// of the user is made inside the first that can, and the data path list names it once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/shell/workdir.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class WorkDirTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    base_ = fs::temp_directory_path() / ("vab_workdir_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_ / "data");
    rt::setTaskDataDir((base_ / "data").string());
    access_detail::resetForTests();
    workdir_detail::reset();
    for (const char* v : {"TEMP", "TMP", "TMPDIR"}) {
      const char* was = std::getenv(v);
      saved_.emplace_back(v, was ? std::optional<std::string>(was) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [k, v] : saved_) v ? ::setenv(k.c_str(), v->c_str(), 1) : ::unsetenv(k.c_str());
    rt::clearDriveRoots();
    rt::setTaskDataDir("");
    access_detail::resetForTests();
    workdir_detail::reset();
    ShellTest::TearDown();
    fs::remove_all(base_);
  }
  std::string user() const { return GETUSER().empty() ? std::to_string(::geteuid()) : GETUSER(); }
  int listedTimes(const std::string& dir) {
    int n = 0;
    const Value list = GETPATH();
    for (const Value& v : list.asArray()->items) n += v.stringOr("") == dir + "/";
    return n;
  }
  fs::path base_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(WorkDirTest, FirstWritableCandidateGetsAPrivateDirectory) {
  fs::create_directories(base_ / "good");
  std::ofstream(base_ / "afile") << "x";
  ::setenv("TEMP", (base_ / "missing").c_str(), 1);
  ::setenv("TMP", (base_ / "afile").c_str(), 1);
  ::setenv("TMPDIR", (base_ / "good").c_str(), 1);
  const std::string want = (base_ / "good" / ("vab-" + user())).string();
  EXPECT_EQ(C_TEMPDIR(), want);
  struct stat st;
  ASSERT_EQ(::stat(want.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(want + "/WRKTESZT.DBF"));
  EXPECT_EQ(listedTimes(want), 1);
  // Tested again: still listed once.
  workdir_detail::reset();
  EXPECT_EQ(C_TEMPDIR(), want);
  EXPECT_EQ(TEMPDIRELL((base_ / "good").string()), want);
  EXPECT_EQ(listedTimes(want), 1);
  // A name that someone else made first (here a link) is not used.
  fs::create_directories(base_ / "shared" / "elsewhere");
  fs::create_directory_symlink(base_ / "shared" / "elsewhere", base_ / "shared" / ("vab-" + user()));
  EXPECT_EQ(TEMPDIRELL((base_ / "shared").string()), "");
}

TEST_F(WorkDirTest, TheUsersDriveFirst) {
  fs::create_directories(base_ / "d");
  fs::create_directories(base_ / "good");
  rt::setDriveRoot('D', (base_ / "d").string());
  ::setenv("TMPDIR", (base_ / "good").c_str(), 1);
  rt::publics::set("SMTmpDrv", Value("D"));
  EXPECT_EQ(C_TEMPDIR(), (base_ / "d" / ("vab-" + user())).string());
  EXPECT_EQ(XGETDRIVETYPE("D:"), 3);
  EXPECT_EQ(XGETDRIVETYPE("Q:"), 1);
  EXPECT_EQ(TEMPDIRPATH().size(), 261u);
  // A stick or card mapped to a drive is a removable one.
  rt::setDriveRemovable('D', true);
  EXPECT_EQ(XGETDRIVETYPE("D:"), 2);
  rt::setDriveRemovable('D', false);
}

// The test table is looked for through the data path list; when it is not found there (here an
// archive year is selected, so the list points into its folder), the test fails quietly: no
// "not found" box while the work directory is chosen.
TEST_F(WorkDirTest, ATestTableNotFoundShowsNoBox) {
  fs::create_directories(base_ / "good");
  const rt::FunctionInfo* had = rt::findFunction("MESSAGEBOX");
  const std::optional<rt::FunctionInfo> saved = had ? std::optional<rt::FunctionInfo>(*had) : std::nullopt;
  int boxes = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    ++boxes;
    return Value("N");
  });
  SETARCHIV(Value("A2019\\"), Value("_"));
  const std::string got = TEMPDIRELL((base_ / "good").string());
  SETARCHIV();
  rt::unregisterFunction("MESSAGEBOX");
  if (saved) rt::registerFunction(saved->name, saved->fn, saved->minArgs, saved->maxArgs, saved->pure);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(got, "");
  EXPECT_FALSE(fs::exists(base_ / "good" / ("vab-" + user()) / "WRKTESZT.DBF"));
}

}  // namespace
}  // namespace vab
