// Work files of the document editors: one letter per open document, claimed so that no two
// editors (of one program or of two workstations) get the same one, stale files reclaimed only
// when nobody holds them.
#include "sales/helpers/work_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <span>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::sales::work_files_test {

using rt::Value;
namespace fs = std::filesystem;

class WorkFiles : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    work_files_detail::reset();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override {
    work_files_detail::reset();
    HelpersTest::TearDown();
  }
  // A work file left on disk, `daysOld` days old.
  void leave(const std::string& name, int daysOld = 0) {
    std::ofstream(root_ + "/" + name) << "x";
    if (daysOld) fs::last_write_time(root_ + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld + 12));
  }
  bool exists(const std::string& name) { return fs::exists(root_ + "/" + name); }

  // A second workstation: a child process that claims a letter, reports it and holds it until
  // told to end.
  struct Station {
    pid_t pid = 0;
    int done = -1;
    std::string letter;
  };
  Station station(int* go = nullptr) {
    int out[2], done[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(done), 0);
    Station s;
    s.pid = ::fork();
    if (s.pid == 0) {
      char c;
      if (go) (void)!::read(go[0], &c, 1);
      const std::string l = SZLA_FILE(true);
      (void)!::write(out[1], l.empty() ? "-" : l.c_str(), 1);
      (void)!::read(done[0], &c, 1);
      ::_exit(0);
    }
    s.done = done[1];
    ::close(done[0]);
    ::close(out[1]);
    char c = 0;
    if (::read(out[0], &c, 1) == 1) s.letter = std::string(1, c);
    ::close(out[0]);
    return s;
  }
  static void end(Station& s) {
    (void)!::write(s.done, "x", 1);
    ::waitpid(s.pid, nullptr, 0);
    ::close(s.done);
  }

  std::vector<std::string> boxes;
};

TEST_F(WorkFiles, NamesFollowTheFreeLetter) {
  EXPECT_EQ(SZWNEVGEN("SZALLFEJ", true), "SZALLFXA");
  EXPECT_EQ(SZWNEVGEN("SZALLTET", false), "SZALLTXA");
  EXPECT_TRUE(exists("SZALLFXA.DBF"));  // claimed
  EXPECT_EQ(rt::callFunction("SZWNEVGEN", {Value("SZLAFEJ"), Value(true)}).stringOr(""), "SZLAFEJA");
  leave("SZLAFEJB.DBF");
  leave("SZLAFEJC.DBF");
  EXPECT_EQ(SZWNEVGEN("SZLAFEJ", true), "SZLAFEJD");
  EXPECT_EQ(SZWNEVGEN("SZLATET", false), "SZLATETD");
}

// The header editor's call form (@index, name, lNew): the work table where its letter was claimed
// (the data directory, not the process's own work folder), the index named after it, and the
// editor's create, open and erase over that name leave nothing behind.
TEST_F(WorkFiles, TheHeaderEditorsCallFormNamesTheClaimedFile) {
  std::vector<Value> args{Value("SZLAF_SZ"), Value("SZLAFEJ"), Value(true)};
  const Value name = rt::callFunction("SZWNEVGEN", rt::Args(std::span<Value>(args)));
  const fs::path path(name.stringOr(""));
  ASSERT_TRUE(path.is_absolute()) << path;
  EXPECT_EQ(path.filename().string(), "SZLAFEJA");
  EXPECT_TRUE(fs::equivalent(path.parent_path(), root_));
  EXPECT_EQ(args[0].stringOr(""), path.string()) << "the index goes with the table";
  EXPECT_EQ(rt::callFunction("SZWNEVGEN", {Value("SZLATET"), Value(false)}).stringOr(""), "SZLATETA");

  table::createTable(path.string() + ".DBF", {{"SZSZAM", 'C', 10, 0}});
  table::OpenSpec spec;
  spec.file = path.string() + ".DBF";
  spec.alias = "SZLAFEJA";
  const int area = table::workAreas().use(spec);
  ASSERT_GT(area, 0);
  SZERASE_C(Value(area));
  EXPECT_FALSE(exists("SZLAFEJA.DBF"));
}

TEST_F(WorkFiles, StaleFilesAreReclaimedWhenNobodyHoldsThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> files;  // name, days old
    std::string want;
    std::vector<std::string> gone, kept;
  } cases[] = {
      {"stale B", {{"SZLAFEJA.DBF", 0}, {"SZLAFEJB.DBF", 1}, {"SZLAFEJB.NTX", 1}, {"SZLATETB.DBF", 1}, {"SZLATETB.NTX", 1}},
       "B", {"SZLAFEJB.NTX", "SZLATETB.DBF", "SZLATETB.NTX"}, {"SZLAFEJA.DBF", "SZLAFEJB.DBF"}},
      {"two stale", {{"SZLAFEJB.DBF", 2}, {"SZLAFEJD.DBF", 2}}, "B", {}, {"SZLAFEJD.DBF"}},
      {"the shared table", {{"SZLAFEJ.DBF", 3}}, "A", {}, {"SZLAFEJ.DBF"}},
  };
  for (const auto& c : cases) {
    work_files_detail::reset();
    for (const auto& e : fs::directory_iterator(root_)) fs::remove(e.path());
    for (const auto& [name, days] : c.files) leave(name, days);
    EXPECT_EQ(SZLA_FILE(true), c.want) << c.what;
    for (const auto& f : c.gone) EXPECT_FALSE(exists(f)) << c.what << " " << f;
    for (const auto& f : c.kept) EXPECT_TRUE(exists(f)) << c.what << " " << f;
  }
  EXPECT_EQ(fs::file_size(root_ + "/SZLAFEJA.DBF"), 0u);  // the last case's claim
}

TEST_F(WorkFiles, AHeldFileIsNeverReclaimed) {
  Station other = station();
  ASSERT_EQ(other.letter, "A");
  fs::last_write_time(root_ + "/SZLAFEJA.DBF", fs::file_time_type::clock::now() - std::chrono::hours(48));
  EXPECT_EQ(SZLA_FILE(true), "B");
  SZFILETOR();
  EXPECT_TRUE(exists("SZLAFEJA.DBF"));
  end(other);
  EXPECT_TRUE(exists("SZLAFEJA.DBF"));
  work_files_detail::reset();
  SZFILETOR();
  EXPECT_FALSE(exists("SZLAFEJA.DBF"));
  EXPECT_FALSE(exists("SZLAFEJB.DBF"));
}

TEST_F(WorkFiles, TwoWorkstationsAtOnceGetTwoLetters) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Both wait for the same signal, so their searches overlap.
  std::vector<Station> stations;
  std::vector<pid_t> waiting;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      char c;
      (void)!::read(go[0], &c, 1);
      const std::string l = SZLA_FILE(true);
      (void)!::write(out[1], l.empty() ? "-" : l.c_str(), 1);
      ::usleep(200000);  // holds its letter while the other searches
      ::_exit(0);
    }
    waiting.push_back(pid);
  }
  (void)!::write(go[1], "xx", 2);
  std::set<char> letters;
  for (int k = 0; k < 2; ++k) {
    char c = 0;
    ASSERT_EQ(::read(out[0], &c, 1), 1);
    letters.insert(c);
  }
  for (pid_t p : waiting) ::waitpid(p, nullptr, 0);
  EXPECT_EQ(letters, (std::set<char>{'A', 'B'}));
}

TEST_F(WorkFiles, AllLettersTakenGiveAMessageAndNoName) {
  for (char c = 'A'; c <= 'Z'; ++c) leave(std::string("SZLAFEJ") + c + ".DBF");
  EXPECT_EQ(SZWNEVGEN("SZLAFEJ", true), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("Nincs szabad munkafájl betűjel")) << boxes[0];
  fs::remove(root_ + "/SZLAFEJC.DBF");
  EXPECT_EQ(SZWNEVGEN("SZLAFEJ", true), "SZLAFEJC");  // a gap is taken
}

TEST_F(WorkFiles, EditorErasesItsOwnFilesAndFreesTheLetter) {
  int sleeps = 0;
  static int* counter = nullptr;
  counter = &sleeps;
  rt::setTaskSleepHook([](int) { ++*counter; });
  SZERASE("NINCSILYEN");
  EXPECT_EQ(sleeps, 0);

  const std::string base = SZWNEVGEN("SZLAFEJ", true);
  ASSERT_EQ(base, "SZLAFEJA");
  table::createTable(root_ + "/" + base + ".DBF", {{"SZSZAM", 'C', 8, 0}});
  table::OpenSpec spec;
  spec.file = root_ + "/" + base + ".DBF";
  const int area = table::workAreas().use(spec);
  ASSERT_GT(area, 0);
  leave(base + ".NTX");
  SZERASE_C(Value(area));
  EXPECT_EQ(table::workAreas().area(area), nullptr);
  EXPECT_FALSE(exists(base + ".DBF"));
  EXPECT_FALSE(exists(base + ".NTX"));
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(SZWNEVGEN("SZLAFEJ", true), "SZLAFEJA");
  rt::setTaskSleepHook(nullptr);
}

TEST_F(WorkFiles, LineAreaIsKeptForTheEditor) {
  EXPECT_TRUE(SZTFILENR().isNil());
  EXPECT_EQ(SZTFILENR(Value(4)).numberOr(0), 4);
  EXPECT_EQ(rt::callFunction("SZTFILENR", {Value("7")}).numberOr(0), 4);
  EXPECT_EQ(SZTFILENR().numberOr(0), 4);
}

}  // namespace vab::sales::work_files_test
