// Stations of their own for tests: a child process forked on its own work areas whose exit code
// is its answer, and the files through which the test and the child tell each other how far
// they are.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/table/table.h"

namespace vab::testing {

// Runs `fn` in a child process on its own work areas; its exit code is fn's answer (99 when fn
// throws).
inline pid_t elsewhere(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      table::workAreas().closeAll();
      rc = fn();
    } catch (...) {
    }
    ::_exit(rc);
  }
  return pid;
}
// The child's exit code once it ends; -1 when it did not end by exiting.
inline int reap(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
// Runs `fn(k)` for k = 0 … n−1, each in a child process of its own, all let go at the same
// moment (stations saving side by side); the children's exit codes in that order: fn's answers,
// 99 when fn throws, -1 when one did not end by exiting. The work areas are the ones the children
// were forked with.
inline std::vector<int> atOnce(int n, const std::function<int(int)>& fn) {
  int go[2];
  if (::pipe(go) != 0) return std::vector<int>(n, -1);
  std::vector<pid_t> kids;
  for (int k = 0; k < n; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char x;
      (void)!::read(go[0], &x, 1);
      int rc = 99;
      try {
        rc = fn(k);
      } catch (...) {
      }
      ::_exit(rc);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  const std::string all(static_cast<size_t>(n), 'x');
  (void)!::write(go[1], all.data(), all.size());
  ::close(go[1]);
  std::vector<int> codes;
  for (pid_t p : kids) codes.push_back(reap(p));
  return codes;
}
// Whether `file` appears within half a minute.
inline bool waitFor(const std::filesystem::path& file) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
// The file appears whole: written beside it, then renamed, so a station waiting for it never
// reads it half written.
inline void touch(const std::filesystem::path& file, const std::string& text = "") {
  std::filesystem::path part = file;
  part += ".part";
  std::ofstream(part) << text;
  std::filesystem::rename(part, file);
}
// The first line of `file`.
inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string s;
  std::getline(in, s);
  return s;
}

}  // namespace vab::testing
