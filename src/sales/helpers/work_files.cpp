#include "sales/helpers/work_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

// The byte of a work table's .DBF that its editor keeps write-locked: beyond the table engine's
// own lock bytes, so the editor still creates, opens and locks its table as any other.
constexpr off_t kClaimByte = off_t(1) << 43;

struct Editor {
  std::string letter;
  Value lineArea;
};

struct State {
  std::mutex m;
  std::map<int, Editor> editors;      // by task: the letter belongs to its editor
  std::map<std::string, int> claims;  // .DBF path -> the descriptor holding its claim
};
State& state() {
  static State s;
  return s;
}
[[maybe_unused]] const int kEditorDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(state().m);
  state().editors.erase(task);
});

Editor& editor() {
  // Callers hold the state's lock.
  return state().editors[rt::currentTask().id()];
}

bool lockClaim(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kClaimByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void keepClaim(const std::string& path, int fd) {
  std::lock_guard lock(state().m);
  auto& claims = state().claims;
  if (auto it = claims.find(path); it != claims.end()) ::close(it->second);
  claims[path] = fd;
}

void dropClaim(const std::string& path) {
  std::lock_guard lock(state().m);
  auto& claims = state().claims;
  if (auto it = claims.find(path); it != claims.end()) {
    ::close(it->second);  // closing the description drops its lock
    claims.erase(it);
  }
}

std::string withExt(const std::string& base, const char* ext) { return base + ext; }

// The base (path without the extension) of a .DBF path.
std::string baseOf(const std::string& dbf) {
  const size_t dot = dbf.rfind('.');
  const size_t slash = dbf.rfind('/');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dbf.substr(0, dot) : dbf;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// The companions of a work table go with it; the .DBF itself only when `withTable`.
void eraseCompanions(const std::string& base, bool withTable) {
  for (const char* ext : {".NTX", ".CDX", ".DBT"}) removeFile(withExt(base, ext));
  if (withTable) removeFile(withExt(base, ".DBF"));
}

// Nobody holds the table: no editor's claim and no open of it anywhere. A missing file is held
// by nobody.
bool unheld(const std::string& dbf) {
  const int fd = ::open(dbf.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = lockClaim(fd);
  ::close(fd);
  return free && !table::tableHeld(dbf);
}

// Creates the .DBF exclusively and keeps its claim: false when it exists already.
bool claimNew(const std::string& dbf) {
  const int fd = ::open(dbf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!lockClaim(fd)) {
    ::close(fd);
    return false;
  }
  keepClaim(dbf, fd);
  return true;
}

// Takes over a stale work table nobody holds: its claim is taken on the file itself (so another
// workstation reclaiming at the same moment fails on the lock), the file is emptied and dated
// now, and its companions and its line twin are erased. False when it is held or gone.
bool reclaim(const std::string& dbf, const std::string& twinDbf, bool claimIt) {
  const int fd = ::open(dbf.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {}, named {};
  const bool ours = lockClaim(fd) && ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(dbf.c_str(), &named) == 0 &&
                    held.st_ino == named.st_ino && held.st_dev == named.st_dev && !table::tableHeld(dbf) &&
                    (twinDbf.empty() || !table::tableHeld(twinDbf));
  if (!ours) {
    ::close(fd);
    return false;
  }
  eraseCompanions(baseOf(dbf), false);
  if (!twinDbf.empty()) eraseCompanions(baseOf(twinDbf), true);
  if (!claimIt) {
    removeFile(dbf);
    ::close(fd);
    return true;
  }
  if (::ftruncate(fd, 0) != 0 || ::futimens(fd, nullptr) != 0) {
    ::close(fd);
    return false;
  }
  keepClaim(dbf, fd);
  return true;
}

std::string pathText(const Value& cPath) { return cPath.isString() ? cPath.asString() : std::string(); }

std::string resolved(const std::string& name) { return rt::resolveTaskPath(name); }

void allTaken() {
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value("Nincs szabad munkafájl betűjel (A-Z) !|Zárjon be egy megnyitott bizonylatot !")});
}

}  // namespace

std::string KOVWKERES(const Value& aFiles, const Value& nPosV, const Value& cPathV, const Value& cMask) {
  const size_t pos = rt::isEmpty(nPosV) ? 8 : static_cast<size_t>(nPosV.numberOr(8));
  const std::string cPath = pathText(cPathV);
  const std::string mask = cMask.isString() ? rt::upper(cMask.asString()) : std::string();
  auto named = [&](char letter) {
    std::string n = mask;
    std::replace(n.begin(), n.end(), '?', letter);
    return resolved(cPath + n);
  };

  std::vector<std::pair<std::string, Value>> files;
  if (aFiles.isArray())
    for (const Value& row : aFiles.asArray()->items)
      if (row.isArray() && !row.asArray()->items.empty())
        files.emplace_back(row.asArray()->at(1).stringOr(""), row.asArray()->size() >= 3 ? row.asArray()->at(3) : Value());
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  char highest = 0;
  const rt::Date today = rt::clock::today();
  for (const auto& [name, date] : files) {
    if (name.size() < pos) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[pos - 1])));
    if (letter < 'A' || letter > 'Z') continue;
    highest = std::max(highest, letter);
    if (!date.isDate() || !(date.asDate() < today)) continue;
    const std::string dbf = resolved(cPath + name);
    std::string twin;
    const std::string upperName = rt::upper(name);
    if (const size_t fej = upperName.find("FEJ"); fej != std::string::npos)
      twin = resolved(cPath + name.substr(0, fej) + "TET" + name.substr(fej + 3));
    if (reclaim(dbf, twin, !mask.empty())) return std::string(1, letter);
  }
  if (mask.empty()) return highest == 'Z' ? "" : std::string(1, highest ? static_cast<char>(highest + 1) : 'A');
  // Claimed by exclusive creation: when another workstation took a letter first, the next one.
  const char from = highest ? static_cast<char>(highest + 1) : 'A';
  for (char c = from; c <= 'Z'; ++c)
    if (claimNew(named(c))) return std::string(1, c);
  for (char c = 'A'; c < from; ++c)
    if (claimNew(named(c))) return std::string(1, c);
  return "";
}

std::string SZLA_FILE(bool lNew, const Value& lDeliv, const Value& cPath) {
  if (lNew) {
    const std::string mask = rt::isEmpty(lDeliv) ? "SZLAFEJ?.DBF" : "SZALLFX?.DBF";
    const Value listing = rt::callFunction("DIRECTORY", {Value(pathText(cPath) + mask)});
    const std::string letter = KOVWKERES(listing, Value(), cPath, Value(mask));
    if (letter.empty()) allTaken();
    std::lock_guard lock(state().m);
    editor().letter = letter;
  }
  std::lock_guard lock(state().m);
  return editor().letter;
}

std::string SZWNEVGEN(const std::string& cName, bool lNew, const Value& cPath) {
  const std::string name = rt::upper(cName);
  const bool invoice = name.starts_with("SZLA");
  const std::string letter = SZLA_FILE(lNew, invoice ? Value() : Value(true), cPath);
  if (letter.empty()) return "";
  return invoice ? name + letter : name.substr(0, 6) + "X" + letter;
}

void SZERASE1(const std::string& cBase) {
  const std::string base = resolved(cBase);
  dropClaim(withExt(base, ".DBF"));
  if (!unheld(withExt(base, ".DBF"))) return;
  for (const char* ext : {".DBF", ".NTX"}) removeFile(withExt(base, ext));
  for (const char* ext : {".DBT", ".CDX"})
    if (exists(withExt(base, ext))) removeFile(withExt(base, ext));
}

void SZERASE(const std::string& cBase) {
  const std::string base = resolved(cBase);
  dropClaim(withExt(base, ".DBF"));
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A table another workstation holds is not erased: unlink would succeed under it.
    if (unheld(withExt(base, ".DBF"))) eraseCompanions(base, true);
    if (!exists(withExt(base, ".DBF")) && !exists(withExt(base, ".NTX"))) return;
    rt::taskSleep(500);
  }
}

void SZERASE_C(const Value& nArea, const Value& cPathV) {
  table::WorkAreas& areas = table::workAreas();
  const int n = static_cast<int>(nArea.numberOr(0));
  table::WorkArea* a = areas.area(n);
  if (!a) return;
  const std::string base = rt::upper(a->alias());
  areas.close(n);
  const std::string cPath = pathText(cPathV);
  if (cPath.empty()) {
    SZERASE(base);
    return;
  }
  SZERASE1(base);
  SZERASE(cPath + base);
}

void SZFILETOR() {
  for (const char* mask : {"SZLAFEJ?.DBF", "SZLATET?.DBF"}) {
    const std::string shared = std::string(mask).substr(0, 7) + ".";
    const Value listing = rt::callFunction("DIRECTORY", {Value(mask)});
    if (!listing.isArray()) continue;
    for (const Value& row : listing.asArray()->items) {
      const std::string name = row.asArray()->at(1).stringOr("");
      if (rt::upper(name).starts_with(shared)) continue;
      const std::string base = resolved(name.substr(0, name.find('.')));
      // Only what nobody holds: a running editor keeps its files.
      if (unheld(withExt(base, ".DBF"))) eraseCompanions(base, true);
    }
  }
}

bool workFileFree(const std::string& dbfPath) { return unheld(dbfPath); }

Value SZTFILENR(const Value& n) {
  std::lock_guard lock(state().m);
  Editor& e = editor();
  if (n.isNumeric()) e.lineArea = n;
  return e.lineArea;
}

int F_SELECT(const Value& aDesc) {
  if (!TableDesc::isDescriptor(aDesc)) return 0;
  const std::string file = TableDesc(aDesc).file();
  return table::workAreas().areaOf(std::filesystem::path(file).stem().string());
}

namespace work_files_detail {
void reset() {
  std::lock_guard lock(state().m);
  for (auto& [path, fd] : state().claims) ::close(fd);
  state().claims.clear();
  state().editors.clear();
}
}  // namespace work_files_detail

VAB_REGISTER(sales_work_files) {
  using rt::Args;
  auto text = [](const Value& v) { return v.stringOr(""); };
  // Two call forms: (name, lNew, cPath), and the header editor's (@index, name, lNew), which gets
  // the work table's full path in the data directory, where its letter was claimed and where its
  // erase looks, and the index named after the table so that its files go with the table's.
  rt::registerFunction("SZWNEVGEN", [text](Args a) {
    if (!a[2].isString()) return Value(SZWNEVGEN(text(a[1]), a[2].logicalOr(false), a[3]));
    const std::string base = SZWNEVGEN(text(a[2]), a[3].logicalOr(false));
    if (base.empty()) return Value("");
    const std::string path = rt::resolveTaskPath(base);
    if (a.count() >= 1) a.ref(1) = Value(path);
    return Value(path);
  }, 1, 3);
  rt::registerFunction("SZLA_FILE", [](Args a) { return Value(SZLA_FILE(a[1].logicalOr(false), a[2], a[3])); }, 0, 3);
  rt::registerFunction("KOVWKERES", [](Args a) { return Value(KOVWKERES(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("SZERASE", [text](Args a) { SZERASE(text(a[1])); return Value(); }, 1, 1);
  rt::registerFunction("SZERASE1", [text](Args a) { SZERASE1(text(a[1])); return Value(); }, 1, 1);
  rt::registerFunction("SZERASE_C", [](Args a) { SZERASE_C(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("SZFILETOR", [](Args) { SZFILETOR(); return Value(); }, 0, 0);
  rt::registerFunction("SZTFILENR", [](Args a) { return SZTFILENR(a[1]); }, 0, 1);
  rt::registerFunction("F_SELECT", [](Args a) { return Value(F_SELECT(a[1])); }, 1, 1);
}

}  // namespace vab::sales
