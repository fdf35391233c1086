// Character tests of imports, the per-task directory change through the directory library,
// library modules by name only, absolute table paths and file stamps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "util/files_paths.h"
#include "util/libraries.h"
#include "util_test_support.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class FilesPathsTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    provide("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("O");
    });
    provide("RQUIT", [this](rt::Args) {
      ++quits;
      return Value();
    });
  }
  std::vector<std::string> boxes;
  int quits = 0;
};

TEST_F(FilesPathsTest, CharacterTests) {
  struct Case {
    std::string text;
    bool want;
    Value decimals;  // after the call; 9 = untouched
  } cases[] = {
      {"1,234.56", true, Value(2)}, {"12.5", true, Value(0)}, {"-7", true, Value(0)}, {"-", false, Value(9)},
      {"12A", false, Value(9)},     {"1A2", false, Value(0)}, {"3%", false, Value(9)}, {"   42", true, Value(0)},
      {"12/3", false, Value(0)},    {"abc", false, Value(9)}, {"1ő2", false, Value(0)},
  };
  for (const auto& c : cases) {
    Value dec(9);
    EXPECT_EQ(ISNUMCHAR(Value(c.text), &dec), c.want) << c.text;
    EXPECT_EQ(dec.numberOr(-1), c.decimals.numberOr(-2)) << c.text;
  }
  struct Alpha {
    Value v;
    bool want;
  } alphas[] = {{Value(12), true}, {Value("2019.05.01"), false}, {Value("2019.5.01"), true}, {Value("12/3"), false},
                {Value(" 1 234 "), true}, {Value("Ár"), false}};
  for (const auto& a : alphas) EXPECT_EQ(NINCSALPHA(a.v), a.want) << a.v.stringOr("number");
  EXPECT_TRUE(R_DATMEZO("2019.05.01"));
  EXPECT_TRUE(R_DATMEZO("abcd.ef.gh"));
  EXPECT_FALSE(R_DATMEZO("19.05.01"));
  Value rows = Value::array({Value::array({Value("a"), Value("12")}), Value::array({Value("b"), Value("7.50")})});
  EXPECT_TRUE(ISNUMCHARA(rows, 2));
  EXPECT_FALSE(ISNUMCHARA(rows, 1));
  EXPECT_TRUE(ISNUMCHARA(Value::array(), 1));
  EXPECT_EQ(FILESMAX(), 90);
  EXPECT_EQ(KODTABL(), 852);
}

TEST_F(FilesPathsTest, DirectoryChangeIsTheCallingTasksOnly) {
  fs::create_directories(dir_ / "ADAT" / "2024");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  const std::string start = rt::taskDataDir();

  rt::Task other("other");
  {
    rt::TaskScope s(other);
    rt::setTaskDataDir(dir_.string());
  }
  EXPECT_TRUE(DIRVALT(Value("adat\\2024\\")));
  EXPECT_EQ(fs::path(rt::taskDataDir()), dir_ / "ADAT" / "2024");
  {
    rt::TaskScope s(other);
    EXPECT_EQ(fs::path(rt::taskDataDir()), dir_);
  }
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);

  // Empty, blank or the same directory: nothing happens.
  EXPECT_TRUE(DIRVALT(Value("   ")));
  EXPECT_TRUE(DIRVALT(Value(rt::taskDataDir())));
  EXPECT_TRUE(boxes.empty());

  // A directory that is not there: the message; the thread closes down unless told not to.
  EXPECT_FALSE(DIRVALT(Value("NINCS"), Value(true)));
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(DIRVALT(Value("NINCS")));
  EXPECT_EQ(quits, 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Könyvtárváltás hiba !\r\nNINCS nem elérhető !");
  EXPECT_EQ(fs::path(rt::taskDataDir()), dir_ / "ADAT" / "2024");
  rt::setTaskDataDir(start);
}

TEST_F(FilesPathsTest, LibrariesAreModulesNeverFiles) {
  // A library planted in the data directory, on the path list and beside PATH is not loaded.
  touch("EVIL.DLL");
  fs::create_directories(dir_ / "LIB");
  std::ofstream(dir_ / "LIB" / "EVIL.DLL") << "x";
  std::ofstream(dir_ / "SETPATH.DEF") << "LIB\\\r\n";
  PATHGEN();
  EXPECT_EQ(DLLLOAD_R(Value("EVIL")), 0);
  EXPECT_EQ(DLLLOAD_R(Value("EVIL.DLL")), 0);
  EXPECT_EQ(DLLLOAD_R(Value()), 0);
  const int64_t h = DLLLOAD_R(Value("fentaro.dll"));
  EXPECT_NE(h, 0);
  EXPECT_EQ(DLLLOAD_R(Value("FENTARO")), h);
  // Its function creates a directory.
  EXPECT_EQ(libraryCall(h, "Fentaro", {Value(1), Value("UJ\\ALKONYV")}).numberOr(-1), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "UJ" / "ALKONYV"));
  bool found = true;
  EXPECT_TRUE(libraryCall(h, "Nincs", {}, &found).isNil());
  EXPECT_FALSE(found);
}

TEST_F(FilesPathsTest, AbsolutePathAndStamps) {
  touch("PARTNER.DBF");
  fs::create_directories(dir_ / "SUB");
  std::ofstream(dir_ / "SUB" / "CIKK.DBF") << "x";
  std::ofstream(dir_ / "SETPATH.DEF") << "SUB\\\r\n";
  PATHGEN();
  EXPECT_EQ(ABSPATH("PARTNER"), fs::weakly_canonical(dir_).string() + "/PARTNER");
  EXPECT_EQ(ABSPATH("CIKK"), fs::weakly_canonical(dir_ / "SUB").string() + "/CIKK");
  EXPECT_TRUE(FILEDATE("NINCS.DBF").empty());
  EXPECT_EQ(FILETIME("NINCS.DBF"), "");
  EXPECT_FALSE(FILEDATE("PART*.DBF").empty());
  EXPECT_EQ(FILETIME("partner.dbf").size(), 8u);
}

}  // namespace
}  // namespace vab
