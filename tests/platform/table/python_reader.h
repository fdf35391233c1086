// Debian's python3-dbf as the independent reader of the tables the engine writes.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace vab::table::testing {

// The python that sees python3-dbf (not the one on PATH).
inline const char* const kPython = "/usr/bin/python3";

// Writes `script` to `scriptPath` and runs it with the arguments; returns its exit status (-1
// when it could not run or did not exit).
inline int runPython(const std::string& scriptPath, const char* script, std::vector<std::string> args) {
  {
    std::ofstream out(scriptPath);
    out << script;
  }
  std::vector<std::string> argv{kPython, scriptPath};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid;
  if (::posix_spawn(&pid, kPython, nullptr, nullptr, cargv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vab::table::testing
