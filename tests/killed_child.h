// A run in a child process killed before its n-th table or index write, for the tests that kill
// a workstation at every write and then see the data stand as before or after, and a rerun end.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace vab::testing {

// Runs `body` in a child killed before its `killAt`-th table write (0: never): -1 when killed,
// else the number of writes it made. A body that answers false or throws fails the test.
// `hooks` runs first in the child, for kill points of the caller's own.
inline int runKilledChild(int killAt, const std::function<bool()>& body, const std::function<void()>& hooks = {}) {
  table::workAreas().closeAll();
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    auto writes = std::make_shared<int>(0);
    const auto count = [writes, killAt] {
      if (++*writes == killAt) ::raise(SIGKILL);
    };
    table::DbfFile::setWriteHook(count);
    table::IndexFile::setWriteHook(count);
    if (hooks) hooks();
    int status = 0;
    try {
      status = body() ? 0 : 3;
      table::workAreas().closeAll();
    } catch (...) {
      status = 5;
    }
    const int n = *writes;
    (void)!::write(report[1], &n, sizeof n);
    ::_exit(status);
  }
  ::close(report[1]);
  int n = -1;
  const bool told = ::read(report[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return told ? n : 0;
}

}  // namespace vab::testing
