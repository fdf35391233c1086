// A data folder per test. With VAB_KEEP_TEST_DATA naming a folder, the test writes into
// <that folder>/<suite>.<test> and leaves its tables there; otherwise a fresh temp folder that is
// removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

namespace vab::table::testing {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    if (const char* keep = std::getenv("VAB_KEEP_TEST_DATA"); keep && *keep) {
      dir_ = std::filesystem::path(keep) / name;
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      keep_ = true;
    } else {
      std::string tmpl = (std::filesystem::temp_directory_path() / ("vab_tbl_XXXXXX")).string();
      ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
      dir_ = tmpl;
    }
    task_ = std::make_unique<rt::Task>("test");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    setDefaultEngine(Engine::DbfNtx);
  }

  void TearDown() override {
    scope_.reset();
    task_.reset();  // closes the work areas
    if (!keep_) std::filesystem::remove_all(dir_);
  }

  // A file of the test's folder; on the server back end (location_ set), the table or index of
  // that name in the test's database.
  std::string path(const std::string& file) const {
    if (!location_.empty()) return server::pathOf(location_, std::filesystem::path(file).filename().string());
    return (dir_ / file).string();
  }

  static std::vector<uint8_t> readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Opens a table in a new area and returns it.
  WorkArea& open(const std::string& file, bool shared = true, std::optional<Engine> engine = std::nullopt,
                 const std::string& alias = "") {
    OpenSpec s;
    s.file = path(file);
    s.shared = shared;
    s.engine = engine;
    s.alias = alias;
    int n = workAreas().use(s);
    if (n == 0) throw std::runtime_error("table in use: " + file);
    return *workAreas().area(n);
  }

  // Appends a record with the given values (in field order) and unlocks it.
  static void add(WorkArea& a, const std::vector<rt::Value>& values, bool del = false) {
    ASSERT_TRUE(a.append());
    for (size_t i = 0; i < values.size(); ++i) a.fieldPut(static_cast<int>(i + 1), values[i]);
    if (del) a.deleteRecord();
    a.unlockAll();
  }

  std::filesystem::path dir_;
  std::string location_;
  bool keep_ = false;
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
};

inline rt::BlockPtr fieldBlock(std::string name) {
  return rt::CodeBlock::fromFunction([name](rt::Args) { return workAreas().need("test").fieldGet(name); });
}

// Trailing blanks off (character fields come back at full width).
inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Runs `write` in a child process, in a task of its own, killed before its `killAt`-th write to a
// table or an index file (0: never). The writes it made when it ran through, or -1 when killed.
// `write` ends the child with ::_exit(3) when a step it needs is refused.
inline int writesOfChild(int killAt, const std::function<void()>& write) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    auto writes = std::make_shared<int>(0);
    const auto count = [writes, killAt] {
      if (++*writes == killAt) ::raise(SIGKILL);
    };
    DbfFile::setWriteHook(count);
    IndexFile::setWriteHook(count);
    int rc = 2;
    try {
      rt::Task task("writer");
      rt::TaskScope scope(task);
      write();
      workAreas().closeAll();
      rc = 0;
    } catch (...) {
    }
    const int n = *writes;
    (void)!::write(report[1], &n, sizeof n);
    ::_exit(rc);
  }
  ::close(report[1]);
  int n = -1;
  const bool told = ::read(report[0], &n, sizeof n) == ssize_t(sizeof n);
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return told ? n : 0;
}

}  // namespace vab::table::testing

