// The data path list ("" then the lines of SETPATH.DEF), the environment path list, each task's
// current data directory and the archive selection. "The current directory" of stored names is
// the task's data directory: nothing here changes the process's current directory.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <mutex>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/thread_object.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/server.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace {

struct PathState {
  std::mutex m;
  bool built = false;
  std::vector<std::string> data;
  std::vector<std::string> env;
  std::string mainAkt;
  std::map<int, std::string> taskAkt;
  // The data path list each function thread's task started with (taken at its first look-up):
  // switching the program to an archived year does not change the list under a running window.
  std::map<int, std::vector<std::string>> taskData;
  // The archived year each task works in (directory, alias suffix): a window that turns to an
  // archive moves no other window, nor the main thread. No entry: the current year.
  std::map<int, std::pair<std::string, std::string>> taskArch;
};

std::pair<std::string, std::string>* taskArchLocked(PathState& s) {
  auto it = s.taskArch.find(rt::currentTask().id());
  return it == s.taskArch.end() ? nullptr : &it->second;
}

// The list the calling task works with: the main thread's is the program-wide one. Called with
// the lock held and the list built.
std::vector<std::string>& taskListLocked(PathState& s) {
  if (ai::isMainTask()) return s.data;
  const int id = rt::currentTask().id();
  auto it = s.taskData.find(id);
  if (it == s.taskData.end()) it = s.taskData.emplace(id, s.data).first;
  return it->second;
}

PathState& state() {
  static PathState s;
  return s;
}
[[maybe_unused]] const int kTaskPathsDrop = rt::addTaskEndHook([](int task) {
  PathState& s = state();
  std::lock_guard lk(s.m);
  s.taskAkt.erase(task);
  s.taskData.erase(task);
  s.taskArch.erase(task);
});

// Lines of at most 79 characters: a longer line wraps at its last blank within the 79 columns,
// else after 79 characters; each chunk is trimmed and empty chunks are dropped.
void addWrapped(std::vector<std::string>& out, std::string_view line) {
  std::string rest(rt::alltrim(line));
  while (!rest.empty()) {
    if (rt::utf8Length(rest) <= 79) {
      out.push_back(rest);
      return;
    }
    std::string_view head = rt::utf8Left(rest, 79);
    size_t cut = head.rfind(' ');
    std::string chunk;
    if (cut == std::string_view::npos || cut == 0) {
      chunk = std::string(head);
      rest = rest.substr(head.size());
    } else {
      chunk = std::string(head.substr(0, cut));
      rest = rest.substr(cut + 1);
    }
    chunk = std::string(rt::alltrim(chunk));
    if (!chunk.empty()) out.push_back(chunk);
    rest = std::string(rt::alltrim(rest));
  }
}

bool networkMode() {
  Value v = ai::callIfExists("NETWORK");
  if (v.isLogical()) return v.asLogical();
  // The system's own rule when the utility is not there: single user when "SINGLE.USR" lies in
  // the current directory.
  return !ai::fileExists("SINGLE.USR");
}

bool isDir(const std::string& p) {
  struct stat st{};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace {

struct ServerSetting {
  std::mutex m;
  std::optional<std::string> set;  // nullopt: the environment's
};
ServerSetting& serverSetting() {
  static ServerSetting s;
  return s;
}

// The extensions of the files a table consists of that live on the server: the table itself
// and its index files (memos are part of the server table).
bool serverExtension(const std::string& upperExt) {
  return upperExt == ".DBF" || upperExt == ".NTX" || upperExt == ".CDX";
}

// The server path of a resolved file, "" when it stays a file: only a table or index file
// directly in the task's data directory goes to the server (an archived year's folder, the work
// files and a folder named by its full path stay on disk).
std::string serverPlace(const std::string& resolved) {
  const std::string location = serverDatabase();
  if (location.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path p(resolved);
  if (!serverExtension(rt::upper(p.extension().string()))) return {};
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(fs::path(rt::taskDataDir()), ec);
  if (ec) return {};
  const fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
  if (ec || parent != dir) return {};
  return table::server::pathOf(table::server::parseAddress(location).location, rt::upper(p.filename().string()));
}

}  // namespace

std::string serverDatabase() {
  auto& s = serverSetting();
  {
    std::lock_guard lk(s.m);
    if (s.set) return *s.set;
  }
  const char* e = std::getenv("VAB_DATABASE");
  return e ? std::string(rt::alltrim(e)) : std::string();
}

void setServerDatabase(std::optional<std::string> location) {
  auto& s = serverSetting();
  std::lock_guard lk(s.m);
  s.set = std::move(location);
}

bool onServer(std::string_view path) { return table::server::isServerPath(path); }

std::string realPath(std::string_view prefixed) {
  std::string out;
  if (!rt::tryResolvePath(rt::taskDataDir(), prefixed, out)) return {};
  if (std::string placed = serverPlace(out); !placed.empty()) return placed;
  return out;
}

void PATHGEN() {
  rt::publics::set("lNetwork", Value(networkMode()));
  std::vector<std::string> data{""};
  std::string text;
  std::string def = realPath("SETPATH.DEF");
  if (!def.empty() && rt::readFile(def, text)) {
    // A list written on a DOS or Windows station is in code page 852.
    if (rt::findInvalidUtf8(text) != std::string::npos) text = rt::cp852ToUtf8(text);
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t nl = text.find('\n', pos);
      std::string_view line(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
      while (!line.empty() && (line.back() == '\r' || line.back() == 0x1A)) line.remove_suffix(1);
      addWrapped(data, line);
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
  }
  std::vector<std::string> env;
  if (const char* p = std::getenv("PATH"); p && *p) {
    std::string_view path(p);
    // Stored settings separate with ";"; this platform's own PATH with ":".
    char sep = path.find(';') != std::string_view::npos ? ';' : ':';
    size_t pos = 0;
    while (true) {
      size_t e = path.find(sep, pos);
      std::vector<std::string> parts;
      addWrapped(parts, path.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos));
      if (parts.empty()) parts.push_back("");
      for (auto& part : parts) {
        if (part.empty() || part.back() != '\\') part += '\\';
        env.push_back(part);
      }
      if (e == std::string_view::npos) break;
      pos = e + 1;
    }
  }
  auto& s = state();
  std::lock_guard lk(s.m);
  s.data = std::move(data);
  s.env = std::move(env);
  s.built = true;
}

static std::vector<std::string> dataPaths() {
  auto& s = state();
  {
    std::lock_guard lk(s.m);
    if (s.built) return taskListLocked(s);
  }
  PATHGEN();
  std::lock_guard lk(s.m);
  return taskListLocked(s);
}

std::string FILEPATH(std::string_view file, const Value& wide) {
  for (const auto& p : dataPaths()) {
    std::string name = p + std::string(file);
    if (ai::fileExists(name)) return name;
  }
  if (!rt::isEmpty(wide)) {
    std::vector<std::string> env;
    {
      std::lock_guard lk(state().m);
      env = state().env;
    }
    for (const auto& p : env) {
      std::string name = p + std::string(file);
      if (ai::fileExists(name)) return name;
    }
    if (wide.isString()) {
      std::string prog = ai::programFile();
      auto slash = prog.find_last_of("/\\");
      std::string name = (slash == std::string::npos ? std::string() : prog.substr(0, slash + 1)) + std::string(file);
      if (ai::fileExists(name)) return name;
    }
  }
  return {};
}

bool VANFILE(std::string_view file, const Value& wide) { return !FILEPATH(file, wide).empty(); }

bool VANDBFILE(std::string_view table) {
  std::string name(table);
  if (name.find('.') == std::string::npos)
    name += ai::logicalIfExists("ADSADT", {}, false) ? ".ADT" : ".DBF";
  return VANFILE(name);
}

std::string AKTPATH(const Value& path) {
  auto& s = state();
  const bool main = ai::isMainTask();
  if (!main) {
    // A function thread keeps it in its thread object, where the menu system reads it and
    // clears it when the object serves the next function.
    if (const rt::ObjectPtr self = rt::threadObject()) {
      if (path.isString()) self->setMember("cAktPath", path);
      return self->getMember("cAktPath").stringOr("");
    }
  }
  // The main thread, and a task without a thread object, keep their own.
  int id = rt::currentTask().id();
  std::lock_guard lk(s.m);
  std::string& slot = main ? s.mainAkt : s.taskAkt[id];
  if (path.isString()) slot = path.asString();
  return slot;
}

std::string GETAKTPATH() { return AKTPATH(); }

namespace access_internal {
bool pathListBuilt() {
  std::lock_guard lk(state().m);
  return state().built;
}

void setMainAktPath(const std::string& path) {
  std::lock_guard lk(state().m);
  state().mainAkt = path;
}
std::string mainAktPath() {
  std::lock_guard lk(state().m);
  return state().mainAkt;
}
}  // namespace access_internal

Value GETPATH() {
  auto& s = state();
  std::lock_guard lk(s.m);
  if (!s.built) return {};
  std::vector<Value> items;
  for (const auto& p : taskListLocked(s)) items.emplace_back(p);
  return Value::array(std::move(items));
}

void SETPATH(const Value& list) {
  auto& s = state();
  std::lock_guard lk(s.m);
  if (!list.isArray()) {
    s.built = false;
    s.data.clear();
    s.taskData.clear();
    return;
  }
  s.data.clear();
  for (const auto& v : list.asArray()->items) s.data.push_back(v.stringOr(""));
  s.built = true;
  // The task that switches works on the new list at once; other running windows keep theirs.
  if (!ai::isMainTask()) s.taskData[rt::currentTask().id()] = s.data;
}

void SETARCHIV(const Value& dir, const Value& suffix) {
  auto& s = state();
  std::lock_guard lk(s.m);
  std::pair<std::string, std::string> arch{dir.stringOr(""), suffix.stringOr("")};
  if (arch.first.empty() && arch.second.empty()) s.taskArch.erase(rt::currentTask().id());
  else s.taskArch[rt::currentTask().id()] = std::move(arch);
}

std::string GETARCHIV(const Value* suffix) {
  auto& s = state();
  std::lock_guard lk(s.m);
  if (suffix) {
    std::string want = suffix->stringOr("");
    if (auto* a = taskArchLocked(s)) a->second = std::move(want);
    else if (!want.empty()) s.taskArch[rt::currentTask().id()] = {std::string(), std::move(want)};
  }
  const auto* a = taskArchLocked(s);
  return a ? a->first : std::string();
}

std::string archiveDir() {
  std::lock_guard lk(state().m);
  const auto* a = taskArchLocked(state());
  return a ? a->first : std::string();
}

std::string archiveSuffix() {
  std::lock_guard lk(state().m);
  const auto* a = taskArchLocked(state());
  return a ? a->second : std::string();
}

bool ARCHIVNEM(int mode) {
  if (mode >= 4) return false;
  auto paths = dataPaths();
  const std::string first = paths.empty() ? std::string() : paths.front();
  if (first.find("A19") == std::string::npos && first.find("A20") == std::string::npos) return false;
  Value ans = ai::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az archívált rendszerben dolgozik !|Folytatni kívánja ?"),
                                               Value(), Value("IN")});
  return !(ans.isString() && !ans.asString().empty() && rt::upper(ans.asString()).substr(0, 1) == ai::yesLetter());
}

bool DIRVAN(std::string_view dir) {
  auto slash = dir.find_last_of("\\/");
  std::string_view last = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
  if (last.empty()) return false;
  return isDir(realPath(dir));
}

bool DIRMAKE(std::string_view dir) {
  std::string p = realPath(dir);
  if (p.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directory(p, ec);
  return DIRVAN(dir);
}

namespace access_detail {
void resetPathsForTests() {
  auto& s = state();
  std::lock_guard lk(s.m);
  s.built = false;
  s.data.clear();
  s.env.clear();
  s.mainAkt.clear();
  s.taskAkt.clear();
  s.taskData.clear();
  s.taskArch.clear();
}
}  // namespace access_detail

VAB_REGISTER(db_paths) {
  using rt::Args;
  rt::registerFunction("PATHGEN", [](Args) { PATHGEN(); return Value(); }, 0, 0);
  rt::registerFunction("FILEPATH", [](Args a) { return Value(FILEPATH(a[1].stringOr(""), a[2])); }, 1, 2);
  rt::registerFunction("VANFILE", [](Args a) { return Value(VANFILE(a[1].stringOr(""), a[2])); }, 1, 2);
  rt::registerFunction("VANDBFILE", [](Args a) { return Value(VANDBFILE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("AKTPATH", [](Args a) { return Value(AKTPATH(a[1])); }, 0, 1);
  rt::registerFunction("GETAKTPATH", [](Args) { return Value(GETAKTPATH()); }, 0, 0);
  rt::registerFunction("GETPATH", [](Args) { return GETPATH(); }, 0, 0);
  rt::registerFunction("SETPATH", [](Args a) { SETPATH(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("SETARCHIV", [](Args a) { SETARCHIV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("GETARCHIV", [](Args a) {
    return Value(a.count() >= 1 ? GETARCHIV(&a[1]) : GETARCHIV());
  }, 0, 1);
  rt::registerFunction("ARCHIVNEM", [](Args a) { return Value(ARCHIVNEM(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("DIRVAN", [](Args a) { return Value(DIRVAN(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("DIRMAKE", [](Args a) { return Value(DIRMAKE(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab
