// Free work-table names: the counting rule, the claim of the name on disk, and two workstations
// asking for the same name at the same moment.
#include "print/lists/work_name.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "util/util_test_support.h"
#include "util/work_table_files.h"

namespace vab::test {
namespace {

using rt::Value;

class WorkNameTest : public testing::UtilTest {
 protected:
  std::string prefix() const { return (dir_ / "WD").string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
};

TEST_F(WorkNameTest, NamesCountUpInTheirWidth) {
  const std::pair<std::string, std::string> cases[] = {
      {"123456", "123457"},  {"123999", "124000"},   {"000999", "001000"}, {"WS123999", "WS124000"},
      {"WS000009", "WS000010"}, {"ABC", "001"},       {"12A", "013"}, {"", "1"},
      {"999999", "1000000"}, {"1000000", "1000001"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(nextWorkName(in), out) << in;
}

// A taken name (in any letter case) is passed over; the free one is claimed at once, so the
// next caller cannot get it either.
TEST_F(WorkNameTest, TakenNamesArePassedAndTheFreeOneIsClaimed) {
  touch("WD123999.DBF");
  touch("wd124000.dbf");
  std::string name = "123999";
  WDBNEVELL(prefix(), name);
  EXPECT_EQ(name, "124001");
  ASSERT_TRUE(exists("WD124001.DBF"));
  EXPECT_EQ(std::filesystem::file_size(dir_ / "WD124001.DBF"), 0u);

  std::string again = "123999";
  WDBNEVELL(prefix(), again);
  EXPECT_EQ(again, "124002");

  std::string free = "555555";
  WDBNEVELL(prefix(), free);
  EXPECT_EQ(free, "555555");

  // "WS" screen-list names keep their letters.
  touch("WSWS101010.DBF");
  std::string ws = "WS101010";
  WDBNEVELL((dir_ / "WS").string(), ws);
  EXPECT_EQ(ws, "WS101011");
}

TEST_F(WorkNameTest, ByNameTheNameComesBackThroughTheReference) {
  touch("WD000001.DBF");
  std::vector<Value> args{Value(prefix()), Value("000001")};
  rt::callFunction("WDBNEVELL", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(args[1].stringOr(""), "000002");
  EXPECT_TRUE(exists("WD000002.DBF"));
}

TEST_F(WorkNameTest, AFolderThatTakesNoFileIsAnError) {
  std::string name = "120000";
  try {
    WDBNEVELL((dir_ / "missing" / "WD").string(), name);
    FAIL() << "no error";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_CREATE);
  }
}

// Four workstations start a list in the same second: each gets names of its own.
TEST_F(WorkNameTest, TwoStationsNeverShareAName) {
  constexpr int kStations = 4, kEach = 40;
  int go[2], out[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(out), 0);
  std::vector<pid_t> kids;
  for (int s = 0; s < kStations; ++s) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) _exit(3);  // start together: the pipe closes for all at once
      std::string line;
      try {
        for (int i = 0; i < kEach; ++i) {
          std::string name = "070000";
          WDBNEVELL(prefix(), name);
          line += name + "\n";
        }
      } catch (...) {
        _exit(2);
      }
      _exit(::write(out[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  ::close(out[1]);
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> names;
  size_t lines = 0;
  for (size_t p = 0, q; (q = all.find('\n', p)) != std::string::npos; p = q + 1, ++lines) names.insert(all.substr(p, q - p));
  EXPECT_EQ(lines, static_cast<size_t>(kStations * kEach));
  EXPECT_EQ(names.size(), lines);
  for (const auto& n : names) EXPECT_TRUE(exists("WD" + n + ".DBF")) << n;
}

// Tasks that claim a work table's name, make its memo file beside it and erase both again, over
// and over, never erase the files of a task that claimed the name after them: the name is given
// back (its .DBF erased) only once the rest is gone.
TEST_F(WorkNameTest, ANameGivenBackTakesNoFileOfTheNextClaimWithIt) {
  constexpr int kTasks = 4, kEach = 400;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> kids;
  for (int t = 0; t < kTasks; ++t) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) _exit(3);
      int lost = 0;
      try {
        for (int i = 0; i < kEach; ++i) {
          std::string name = "120000";
          WDBNEVELL(prefix(), name);
          const std::string base = prefix() + name;
          { std::ofstream(base + ".DBT") << ::getpid(); }
          std::string mine;
          std::ifstream(base + ".DBT") >> mine;
          if (mine != std::to_string(::getpid())) ++lost;
          util::removeTableFiles(base);
        }
      } catch (...) {
        _exit(2);
      }
      _exit(lost == 0 ? 0 : 1);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a task's memo file was erased or overwritten by another's";
  }
  for (const auto& e : std::filesystem::directory_iterator(dir_)) ADD_FAILURE() << "left behind: " << e.path();
}

}  // namespace
}  // namespace vab::test
