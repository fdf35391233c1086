#include "platform/os/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rt/task.h"

extern char** environ;

namespace vab::os {

RunResult runAndWait(const std::vector<std::string>& argv) {
  RunResult r;
  if (argv.empty() || argv[0].empty()) return r;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Outside programs run in the background: no terminal input.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  const int rc = argv[0].find('/') == std::string::npos ? posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ)
                                                         : posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  // The other windows keep running while the program runs.
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return r;
    rt::taskSleep(20);
  }
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 127) return r;  // the program could not be executed
    r.started = true;
    r.exitCode = code;
  } else if (WIFSIGNALED(status)) {
    r.started = true;
    r.exitCode = 128 + WTERMSIG(status);
  }
  return r;
}

std::string commandText(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) {
    if (!out.empty()) out += ' ';
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      out += a;
      continue;
    }
    out += '"';
    for (char c : a) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace vab::os
