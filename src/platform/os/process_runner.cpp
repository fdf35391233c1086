#include "platform/os/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"

extern char** environ;

namespace vab::os {

namespace {

std::mutex gFolderMutex;
std::string gProgramFolder;

bool executableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgram(const std::string& name) {
  for (const std::string& dir : {programFolder(), std::string("/usr/local/bin"), std::string("/usr/bin"), std::string("/bin")}) {
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (executableFile(path)) return path;
  }
  return {};
}

namespace detail {
void setProgramFolder(std::string dir) {
  std::lock_guard lock(gFolderMutex);
  gProgramFolder = std::move(dir);
}
}  // namespace detail

std::string programFolder() {
  {
    std::lock_guard lock(gFolderMutex);
    if (!gProgramFolder.empty()) return gProgramFolder;
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string childWorkingDir() {
  try {
    const std::string dir = rt::workDir();
    if (!rt::insideTaskDataDir(dir)) return dir;
  } catch (const rt::RuntimeError&) {
    // No work directory to be had: the root, where nothing of the data lies.
  }
  return "/";
}

std::string settingProgram(const std::string& name, const std::vector<std::string>& known, std::string* why) {
  auto refuse = [&](const std::string& text) {
    if (why) *why = text;
    return std::string();
  };
  if (name.empty()) return refuse("no program is set");
  if (name.front() == '/') {
    if (rt::insideTaskDataDir(name)) return refuse("a program in the data directory is not run: " + name);
    if (!executableFile(name)) return refuse("not an executable file: " + name);
    return name;
  }
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return refuse("a program is named by its absolute path: " + name);
  if (std::find(known.begin(), known.end(), name) == known.end()) return refuse("not a known program: " + name);
  const std::string dir = programFolder();
  const std::string path = dir + "/" + name;
  if (dir.empty() || !executableFile(path)) return refuse("not in the program folder: " + path);
  return path;
}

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
  const std::string dir = childWorkingDir();
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  const std::string program = argv[0].find('/') == std::string::npos ? findProgram(argv[0]) : argv[0];
  const int rc = program.empty() ? ENOENT : posix_spawn(&pid, program.c_str(), &fa, nullptr, args.data(), environ);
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
