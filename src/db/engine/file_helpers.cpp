// Small helpers around files and programs: a field test on a DBF file, the drive test, outside
// commands, shell open, two layout figures and the scrambled right level.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/os/process_runner.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"

namespace vab {

using rt::Value;

namespace {

struct RunState {
  std::mutex m;
  bool ran = false;
  int lastExit = 0;
  bool marginKnown = false;
  int margin = 0;
};
RunState& runState() {
  static RunState s;
  return s;
}

// Splits a command line into arguments at blanks; double quotes group an argument. Nothing is
// interpreted: no variables, redirections or command separators.
std::vector<std::string> splitArgs(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false, has = false;
  for (char c : line) {
    if (c == '"') {
      inQuote = !inQuote;
      has = true;
    } else if ((c == ' ' || c == '\t') && !inQuote) {
      if (has) out.push_back(cur);
      cur.clear();
      has = false;
    } else {
      cur += c;
      has = true;
    }
  }
  if (has) out.push_back(cur);
  return out;
}

int numberOfLine(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asInt());
  if (v.isArray()) {
    const auto& a = *v.asArray();
    if (a.size() >= 2) return static_cast<int>(a.at(2).numberOr(0));
  }
  return 0;
}

bool numericRights() {
  Value v;
  return rt::findVar("SMIllTip", v) && v.isString() && rt::upper(rt::alltrim(v.asString())) == "N";
}

// The decoy digit and the position of the real digit, both from the user's name.
int decoyDigit(std::string_view user) {
  int a = user.size() > 0 ? static_cast<unsigned char>(user[0]) : 0;
  int b = user.size() > 1 ? static_cast<unsigned char>(user[1]) : 0;
  return (a + b) % 10;
}
size_t digitPos(std::string_view user) {
  int a = user.size() > 0 ? static_cast<unsigned char>(user[0]) : 0;
  return static_cast<size_t>(a % 4);
}

}  // namespace

bool ZTVANMEZO(std::string_view cTable, std::string_view cField) {
  std::string name = std::string(cTable) + ".DBF";
  std::string found = FILEPATH(name);
  std::string path = found.empty() ? rt::resolveTaskPath(name) : realPath(found);
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool result = false;
  // Every field descriptor up to the terminator; the name compare is case-sensitive.
  for (int i = 1;; ++i) {
    char buf[11] = {};
    ssize_t r = ::pread(fd, buf, 11, static_cast<off_t>(i) * 32);
    if (r < 1 || buf[0] == 0x0D) break;
    std::string_view stored(buf, static_cast<size_t>(std::min<ssize_t>(r, 11)));
    if (cField.empty() || cField.size() > 10 || stored.substr(0, cField.size()) != cField) continue;
    if (cField.size() < 10) {
      unsigned char next = static_cast<unsigned char>(stored.size() > cField.size() ? stored[cField.size()] : 0);
      if (std::isalpha(next)) continue;
    }
    result = true;
    break;
  }
  ::close(fd);
  return result;
}

int ISDRIVEREADY(std::string_view cDrive) {
  std::string d(rt::alltrim(cDrive));
  if (d.empty() || !std::isalpha(static_cast<unsigned char>(d[0]))) return -2;
  auto root = rt::driveRoot(static_cast<char>(std::toupper(static_cast<unsigned char>(d[0]))));
  if (!root) return -2;
  DIR* dir = ::opendir(root->c_str());
  if (!dir) return (errno == ENOMEDIUM || errno == ENXIO || errno == EIO) ? -1 : -2;
  errno = 0;
  ::readdir(dir);
  int err = errno;
  ::closedir(dir);
  if (err == 0) return 0;
  return (err == ENOMEDIUM || err == ENXIO || err == EIO) ? -1 : -2;
}

int lastExitCode() {
  std::lock_guard lk(runState().m);
  return runState().lastExit;
}

Value RUNCMD(const Value& cCmd, const Value& cTail, const Value& lCmdExe) {
  std::string cmd = cCmd.stringOr("");
  if (cmd.compare(0, 6, "ErrLev") == 0) {
    std::lock_guard lk(runState().m);
    return runState().ran ? Value(runState().lastExit) : Value();
  }
  std::string tail = cTail.isString() ? cTail.asString() : std::string();
  bool viaCmd = lCmdExe.logicalOr(false);
  std::vector<std::string> argv = splitArgs(cmd);
  if (viaCmd) {
    // The command processor's "/C cmd tail" becomes the program with its arguments.
    for (auto& a : splitArgs(tail)) argv.push_back(a);
  } else if (!argv.empty()) {
    // A program file that exists is run from the given directory (or the task's data directory);
    // any other name is looked for on PATH.
    std::string dir = tail.empty() ? rt::taskDataDir() : tail;
    std::string candidate;
    if (rt::tryResolvePath(dir, argv[0], candidate) && std::filesystem::is_regular_file(candidate)) argv[0] = candidate;
  }
  const os::RunResult run = os::runAndWait(argv);
  const int code = run.started ? run.exitCode : -1;
  {
    std::lock_guard lk(runState().m);
    runState().ran = true;
    runState().lastExit = code;
  }
  return Value(code != -1);
}

int AGP_RUNSHELL(std::string_view cFile, std::string_view /*cParams*/, std::string_view cDir, int /*nShow*/) {
  // Shell results: above 32 is success, 2 file not found, 31 no program for the file.
  std::string dir = cDir.empty() ? rt::taskDataDir() : std::string(cDir);
  std::string path;
  if (!rt::tryResolvePath(dir.empty() ? std::string() : dir + "/", cFile, path) || !std::filesystem::exists(path))
    return 2;
  return os::runAndWait({"xdg-open", path}).ok() ? 42 : 31;
}

int PDAYPOSMIN() {
  auto& s = runState();
  {
    std::lock_guard lk(s.m);
    if (s.marginKnown) return s.margin;
  }
  int full = 0, max = 0;
  if (rt::functionExists("GETFULLSCREENWINSIZE")) full = numberOfLine(rt::callFunction("GETFULLSCREENWINSIZE"));
  if (rt::functionExists("GETMAXIMIZEDWINSIZE")) max = numberOfLine(rt::callFunction("GETMAXIMIZEDWINSIZE"));
  std::lock_guard lk(s.m);
  if (!s.marginKnown) {
    s.margin = std::abs(full - max);
    s.marginKnown = true;
  }
  return s.margin;
}

int SZELHOSSZ(std::string_view cText) {
  if (cText.empty()) return 0;
  size_t best = 0;
  for (const auto& line : rt::memoLines(cText, 79)) best = std::max(best, rt::utf8Length(rt::alltrim(line)));
  return static_cast<int>(best);
}

std::string ILLCNVNTOC(std::string_view cUser, const Value& xRight) {
  std::string plain;
  if (numericRights()) {
    plain = std::string(4, static_cast<char>('0' + decoyDigit(cUser)));
    char digit = '0';
    if (xRight.isNumeric()) {
      digit = static_cast<char>('0' + std::abs(xRight.asInt()) % 10);
    } else if (xRight.isString() && !xRight.asString().empty()) {
      digit = xRight.asString()[0];
    }
    plain[digitPos(cUser)] = digit;
  } else {
    plain = xRight.stringOr("");
  }
  return rt::callFunction("ENCRYPT", {Value(plain), Value(1)}).stringOr("");
}

Value ILLCNVCTON(std::string_view cUser, std::string_view cCode) {
  std::string plain = rt::callFunction("ENCRYPT", {Value(std::string(cCode)), Value(-1)}).stringOr("");
  if (!numericRights()) return Value(plain);
  size_t pos = digitPos(cUser);
  if (pos >= plain.size() || !std::isdigit(static_cast<unsigned char>(plain[pos]))) return Value(0);
  return Value(plain[pos] - '0');
}

namespace engine_detail {
void resetEngineState();
void resetForTests() {
  resetEngineState();
  std::lock_guard lk(runState().m);
  runState().ran = false;
  runState().lastExit = 0;
  runState().marginKnown = false;
  runState().margin = 0;
}
}  // namespace engine_detail

VAB_REGISTER(db_file_helpers) {
  using rt::Args;
  rt::registerFunction("ZTVANMEZO", [](Args a) { return Value(ZTVANMEZO(a[1].stringOr(""), a[2].stringOr(""))); }, 2, 2);
  rt::registerFunction("ISDRIVEREADY", [](Args a) { return Value(ISDRIVEREADY(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("RUNCMD", [](Args a) { return RUNCMD(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("AGP_RUNSHELL", [](Args a) {
    return Value(AGP_RUNSHELL(a[1].stringOr(""), a[2].stringOr(""), a[3].stringOr(""), static_cast<int>(a[4].numberOr(0))));
  }, 1, 5);
  rt::registerFunction("PDAYPOSMIN", [](Args) { return Value(PDAYPOSMIN()); }, 0, 0);
  rt::registerFunction("SZELHOSSZ", [](Args a) { return Value(SZELHOSSZ(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("ILLCNVNTOC", [](Args a) { return Value(ILLCNVNTOC(a[1].stringOr(""), a[2])); }, 2, 2);
  rt::registerFunction("ILLCNVCTON", [](Args a) { return ILLCNVCTON(a[1].stringOr(""), a[2].stringOr("")); }, 2, 2);
}

}  // namespace vab
