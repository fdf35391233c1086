#include "util/environment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/gui/controls.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

std::mutex gMutex;
std::optional<std::string> gProgram;
std::optional<std::string> gOs;

// Flags kept for the run: 0 not decided yet, 1 false, 2 true.
std::atomic<int> gNewWindows{0};
std::atomic<int> gHotfix{0};

bool osHas(std::string_view what) { return osDescription().find(what) != std::string::npos; }

// The plain existence test of a name relative to the task's current directory.
bool fileHere(std::string_view name) {
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), name, path)) return false;
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string programFileMarkerName() {
  std::string name = programFileName();
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.find('.') == std::string::npos) name += '.';
  return name;
}

std::string programFileName() {
  {
    std::lock_guard lock(gMutex);
    if (gProgram) return *gProgram;
  }
  // The running program's file does not change while it runs; the language look-up asks for it
  // on every text, so the link is read once.
  static const std::string self = [] {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
  }();
  return self;
}

void setProgramFileName(std::string name) {
  std::lock_guard lock(gMutex);
  gProgram = std::move(name);
}

std::string osDescription() {
  {
    std::lock_guard lock(gMutex);
    if (gOs) return *gOs;
  }
  struct utsname u {};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

void setOsDescription(std::optional<std::string> text) {
  std::lock_guard lock(gMutex);
  gOs = std::move(text);
}

bool LXP_OS() { return osHas("XP"); }
bool LVISTA() { return osHas("06.00"); }
bool LWINDOWS7() { return osHas("06.01"); }
bool LWINDOWS8() { return osHas("06.02"); }

bool LUJWINDOWS(const Value& flag) {
  if (gNewWindows.load() == 0) {
    bool f = LVISTA() || LWINDOWS7() || LWINDOWS8();
    if (fileHere("NEMUJWIN.TXT")) f = false;
    int expected = 0;
    gNewWindows.compare_exchange_strong(expected, f ? 2 : 1);
  }
  if (flag.isLogical()) gNewWindows.store(flag.asLogical() ? 2 : 1);
  return gNewWindows.load() == 2;
}

int ABLAKKERET() { return LUJWINDOWS() ? 6 : 4; }

// On Linux the current directory is the task's data directory: an absolute path, with no drive
// letter in front and "/" as its separator.
std::string CURDRIVEDIR() {
  std::string dir = rt::taskDataDir();
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  return dir;
}

std::string CURDIR_W() {
  std::string dir = rt::taskDataDir();
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir.empty() || (dir.front() != '/' && dir.front() != '\\')) dir.insert(dir.begin(), '/');
  return dir;
}

Value VANUSBDRIVE() {
  Value result = Value::array();
  if (!rt::functionExists("XGETDRIVETYPE")) return result;
  for (char c : std::string_view("DEFGHIJKLMNOPQRSTUVWXYZ")) {
    Value type = rt::callFunction("XGETDRIVETYPE", {Value(std::string(1, c) + ":")});
    if (type.isNumeric() && type.asNumber() == 2) result.asArray()->items.push_back(Value(std::string(1, c)));
  }
  return result;
}

// The runtime here has no fix level to read: the spin-button fault the flag guards against does
// not occur, so the flag is true unless the error handler has left HOTFIXN.TXT behind.
bool VANHOTFIX13() {
  if (gHotfix.load() == 0) {
    bool f = !util::markerFileFound("HOTFIXN.TXT");
    int expected = 0;
    gHotfix.compare_exchange_strong(expected, f ? 2 : 1);
  }
  return gHotfix.load() == 2;
}

// The database-server engine does not exist here, so work tables always use the default engine.
Value WORKDBE(const Value&) { return {}; }

bool RMENTESLEHET() {
  Value level = rt::publics::get("nIllKulcs");
  if (level.isNumeric() && util::logicalIfExists("FOFADO", {}, false)) return level.asNumber() > 7;
  return true;
}

bool PROGAKTIV(const Value& text) {
  if (!rt::functionExists("GETRUNNINGTASKS")) return false;
  const std::string want = rt::upper(text.stringOr(""));
  Value root = util::callIfExists("ROOTWINDOW");
  Value tasks = rt::callFunction("GETRUNNINGTASKS", {root});
  if (!tasks.isArray()) return false;
  for (const Value& e : tasks.asArray()->items) {
    if (!e.isArray() || e.asArray()->size() < 3) continue;
    const Value& title = e.asArray()->at(3);
    if (!title.isString() || title.asString().empty()) continue;
    if (rt::upper(title.asString()).find(want) != std::string::npos) return true;
  }
  return false;
}

void SETPBMULTILINE(const Value& button) {
  if (!button.isObject()) return;
  if (auto b = std::dynamic_pointer_cast<gui::PushButton>(button.asObject())) b->setMultiLine(true);
}

namespace detail {
void resetEnvironmentFlags() {
  gNewWindows.store(0);
  gHotfix.store(0);
}
}  // namespace detail

VAB_REGISTER(util_environment) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("LXP_OS", [](Args) { return Value(LXP_OS()); }, 0, 0, true);
  registerFunction("LVISTA", [](Args) { return Value(LVISTA()); }, 0, 0, true);
  registerFunction("LWINDOWS7", [](Args) { return Value(LWINDOWS7()); }, 0, 0, true);
  registerFunction("LWINDOWS8", [](Args) { return Value(LWINDOWS8()); }, 0, 0, true);
  registerFunction("LUJWINDOWS", [](Args a) { return Value(LUJWINDOWS(a[1])); }, 0, 1);
  registerFunction("ABLAKKERET", [](Args) { return Value(ABLAKKERET()); }, 0, 0);
  registerFunction("CURDRIVEDIR", [](Args) { return Value(CURDRIVEDIR()); }, 0, 0, true);
  registerFunction("CURDIR_W", [](Args) { return Value(CURDIR_W()); }, 0, 0, true);
  registerFunction("VANUSBDRIVE", [](Args) { return VANUSBDRIVE(); }, 0, 0);
  registerFunction("VANHOTFIX13", [](Args) { return Value(VANHOTFIX13()); }, 0, 0);
  registerFunction("WORKDBE", [](Args a) { return WORKDBE(a[1]); }, 0, 1);
  registerFunction("RMENTESLEHET", [](Args) { return Value(RMENTESLEHET()); }, 0, 0);
  registerFunction("PROGAKTIV", [](Args a) { return Value(PROGAKTIV(a[1])); }, 0, 1);
  registerFunction("SETPBMULTILINE", [](Args a) {
    SETPBMULTILINE(a[1]);
    return Value();
  }, 1, 1);
}

}  // namespace vab
