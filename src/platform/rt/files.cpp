#include "platform/rt/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/rt/wildcard.h"

namespace vab::rt {

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }
bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upperDrive(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool hasDrive(std::string_view s) { return s.size() >= 2 && isDriveLetter(s[0]) && s[1] == ':'; }

std::string join(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (p.empty() || p.back() != '/') p.push_back('/');
  p.append(name);
  return p;
}

std::string errnoText(int err) {
  char buf[256];
  // GNU strerror_r returns the message (maybe not in buf).
  return strerror_r(err, buf, sizeof buf);
}

// ---- drive map ----

struct DriveMap {
  std::shared_mutex mu;
  std::array<std::string, 26> roots;
  std::array<bool, 26> removable{};
};
DriveMap& drives() {
  static DriveMap m;
  return m;
}

// ---- case folding ----

uint32_t foldCp(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x137) return c | 1;  // pairs: even upper, odd lower
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

// Decodes UTF-8 into code points; a byte that starts no valid sequence stands for itself
// (marked above the Unicode range so it never equals a real character).
std::u32string decodeFolded(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  auto* p = reinterpret_cast<const unsigned char*>(s.data());
  auto* end = p + s.size();
  while (p < end) {
    unsigned c = *p;
    uint32_t cp = 0;
    size_t len = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      len = 2;
    } else if (c >= 0xE0 && c < 0xF0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      len = 3;
    } else if (c >= 0xF0 && c < 0xF5 && end - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
               (p[3] & 0xC0) == 0x80) {
      cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      len = 4;
    } else {
      cp = 0x110000 + c;
      len = 1;
    }
    out.push_back(foldCp(cp));
    p += len;
  }
  return out;
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c >= 0x110000)
    out.push_back(static_cast<char>(c - 0x110000));  // a byte that stood for itself
  else
    utf8Append(out, c);
}

bool wildMatch(std::u32string_view m, std::u32string_view n) { return wildcardMatch(m, n, std::equal_to<>()); }

bool hasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The entries of dir that are `name` case-insensitively: just the exact name when it exists
// (no scan), else every match in byte order.
std::vector<std::string> matchesInDir(const std::string& dir, std::string_view name) {
  std::vector<std::string> out;
  if (name.empty()) return out;
  struct stat st;
  if (::lstat(join(dir, name).c_str(), &st) == 0) {
    out.emplace_back(name);
    return out;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  std::u32string want = decodeFolded(name);
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    // Folding keeps byte lengths, so a different length never matches.
    if (n == "." || n == ".." || n.size() != name.size()) continue;
    if (decodeFolded(n) == want) out.emplace_back(n);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// Walks comps[i..] from the existing folder cur, matching case-insensitively. When a component
// matches several entries (szlafej.dbf and SZLAFEJ.DBF copied side by side), the one under which
// more of the path exists wins, ties going to byte order. Returns the number of components that
// exist; `out` gets the path (the missing tail kept as written).
size_t walkPath(std::string cur, const std::vector<std::string_view>& comps, size_t i, std::string& out) {
  for (; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    if (c == "..") {
      cur = join(cur, c);
      continue;
    }
    auto cands = matchesInDir(cur, c);
    if (cands.empty()) {
      size_t found = i;
      for (; i < comps.size(); ++i) cur = join(cur, comps[i]);
      out = std::move(cur);
      return found;
    }
    if (cands.size() > 1) {
      size_t best = 0;
      bool have = false;
      for (const auto& cand : cands) {
        std::string o;
        size_t depth = walkPath(join(cur, cand), comps, i + 1, o);
        if (!have || depth > best) {
          best = depth;
          out = std::move(o);
          have = true;
        }
      }
      return best;
    }
    cur = join(cur, cands.front());
  }
  out = std::move(cur);
  return comps.size();
}

// ---- per-task data directories ----

struct TaskDirs {
  std::mutex mu;
  std::unordered_map<int, std::string> dirs;
  std::string defaultDir;
};
TaskDirs& taskDirs() {
  static TaskDirs t;
  return t;
}
[[maybe_unused]] const int kTaskDirsDrop = addTaskEndHook([](int task) {
  std::lock_guard lk(taskDirs().mu);
  taskDirs().dirs.erase(task);
});

const std::string& startDir() {
  static const std::string dir = [] {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
  }();
  return dir;
}

[[noreturn]] void fileError(int genCode, const std::string& op, const std::string& description,
                            const std::string& fileName, int osCode = 0) {
  ErrorInfo e = makeError(genCode, op, description);
  e.fileName = fileName;
  e.osCode = osCode;
  throwError(std::move(e));
}

std::string randomSuffix(size_t len) {
  static constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  thread_local std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), static_cast<unsigned>(getpid()),
                      static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
    return std::mt19937_64(seq);
  }();
  std::string s(len, '0');
  for (char& c : s) c = kChars[gen() % 36];
  return s;
}

// Opens a new file named prefix + random suffix + ext in dir with O_EXCL; returns the fd.
int openUnique(const std::string& dir, std::string_view prefix, std::string_view ext, mode_t mode,
               std::string& path, int& err) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    name += randomSuffix(8);
    name += ext;
    path = join(dir, name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  err = errno;
  return -1;
}

std::string userName() {
  static const std::string name = [] {
    struct passwd pw;
    struct passwd* res = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name && *res->pw_name)
      return std::string(res->pw_name);
    return std::to_string(geteuid());
  }();
  return name;
}

}  // namespace

// ---- drive map ----

void setDriveRoot(char drive, std::string root) {
  if (!isDriveLetter(drive)) argError("setDriveRoot", {Value(std::string(1, drive))});
  auto& m = drives();
  std::unique_lock lk(m.mu);
  m.roots[upperDrive(drive) - 'A'] = std::move(root);
}

void clearDriveRoots() {
  auto& m = drives();
  std::unique_lock lk(m.mu);
  for (auto& r : m.roots) r.clear();
  for (auto& r : m.removable) r = false;
}

void setDriveRemovable(char drive, bool removable) {
  if (!isDriveLetter(drive)) argError("setDriveRemovable", {Value(std::string(1, drive))});
  auto& m = drives();
  std::unique_lock lk(m.mu);
  m.removable[upperDrive(drive) - 'A'] = removable;
}

bool driveMarkedRemovable(char drive) {
  if (!isDriveLetter(drive)) return false;
  auto& m = drives();
  std::shared_lock lk(m.mu);
  return m.removable[upperDrive(drive) - 'A'];
}

std::optional<std::string> driveRoot(char drive) {
  if (!isDriveLetter(drive)) return std::nullopt;
  char d = upperDrive(drive);
  {
    auto& m = drives();
    std::shared_lock lk(m.mu);
    if (!m.roots[d - 'A'].empty()) return m.roots[d - 'A'];
  }
  std::string var = "VAB_DRIVE_";
  var.push_back(d);
  if (const char* v = std::getenv(var.c_str()); v && *v) return std::string(v);
  return std::nullopt;
}

// ---- names ----

std::string foldFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char32_t c : decodeFolded(name)) appendUtf8(out, c);
  return out;
}

bool sameFileName(std::string_view a, std::string_view b) {
  // Folding keeps byte lengths (upper and lower case of each folded letter have the same length).
  return a.size() == b.size() && decodeFolded(a) == decodeFolded(b);
}

bool fileMaskMatch(std::string_view mask, std::string_view name) {
  std::u32string m = decodeFolded(mask), n = decodeFolded(name);
  if (wildMatch(m, n)) return true;
  // "X.*" also matches X without an extension, as the DOS masks do.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, U".*") == 0 && n.find(U'.') == std::u32string::npos)
    return wildMatch(m.substr(0, m.size() - 2), n);
  return false;
}

std::optional<std::string> findInDir(const std::string& dir, std::string_view name) {
  auto all = matchesInDir(dir, name);
  if (all.empty()) return std::nullopt;
  return all.front();
}

// ---- resolving ----

bool tryResolvePath(std::string_view base, std::string_view stored, std::string& out, std::string* error) {
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  std::string cur;
  std::string_view rest;
  if (!stored.empty() && stored[0] == '/') {
    cur = "/";
    rest = stored.substr(1);
  } else if (hasDrive(stored)) {
    auto root = driveRoot(stored[0]);
    if (!root) {
      char d = upperDrive(stored[0]);
      return fail(std::string("Drive ") + d + ": is not mapped to a folder (set VAB_DRIVE_" + d + "): " +
                  std::string(stored));
    }
    cur = (*root)[0] == '/' ? *root : join(startDir(), *root);
    rest = stored.substr(2);
  } else if (stored.size() >= 2 && isSep(stored[0]) && isSep(stored[1])) {
    return fail("Network paths are not supported, map the share to a drive: " + std::string(stored));
  } else if (!stored.empty() && stored[0] == '\\') {
    return fail("Path has no drive letter: " + std::string(stored));
  } else {
    if (base.empty()) {
      cur = startDir();
    } else if (base[0] == '/') {
      cur = std::string(base);
    } else if (!tryResolvePath({}, base, cur, error)) {
      return false;
    }
    rest = stored;
  }
  if (cur.size() > 1 && cur.back() == '/') cur.pop_back();

  std::vector<std::string_view> comps;
  for (size_t i = 0; i < rest.size();) {
    size_t j = i;
    while (j < rest.size() && !isSep(rest[j])) ++j;
    std::string_view comp = rest.substr(i, j - i);
    if (!comp.empty() && comp != ".") comps.push_back(comp);
    i = j + 1;
  }
  // A path that stands as written is what the walk would find (each component taken as it is
  // when it exists): one look at the whole instead of one per component.
  std::string whole;
  if (comps.size() > 1) {
    whole = cur;
    for (std::string_view c : comps) whole = join(whole, c);
  }
  struct stat st;
  if (!whole.empty() && ::lstat(whole.c_str(), &st) == 0)
    cur = std::move(whole);
  else
    walkPath(cur, comps, 0, cur);
  if (!stored.empty() && isSep(stored.back()) && cur.back() != '/') cur.push_back('/');
  out = std::move(cur);
  return true;
}

std::string resolvePath(std::string_view base, std::string_view stored) {
  std::string out, err;
  if (!tryResolvePath(base, stored, out, &err)) fileError(EG_OPEN, "resolvePath", err, std::string(stored));
  return out;
}

std::string taskDataDir() {
  int id = currentTask().id();
  auto& t = taskDirs();
  {
    std::lock_guard lk(t.mu);
    auto it = t.dirs.find(id);
    if (it != t.dirs.end()) return it->second;
    if (!t.defaultDir.empty()) return t.defaultDir;
  }
  return startDir();
}

void setDefaultDataDir(std::string_view dir) {
  std::string resolved = dir.empty() ? std::string() : resolvePath({}, dir);
  auto& t = taskDirs();
  std::lock_guard lk(t.mu);
  t.defaultDir = std::move(resolved);
}

void setTaskDataDir(std::string_view dir) {
  std::string resolved = dir.empty() ? std::string() : resolvePath(taskDataDir(), dir);
  int id = currentTask().id();
  auto& t = taskDirs();
  std::lock_guard lk(t.mu);
  if (resolved.empty())
    t.dirs.erase(id);
  else
    t.dirs[id] = std::move(resolved);
}

std::string resolveTaskPath(std::string_view stored) { return resolvePath(taskDataDir(), stored); }

bool insideTaskDataDir(std::string_view stored) {
  namespace fs = std::filesystem;
  std::string resolved;
  if (!tryResolvePath(taskDataDir(), stored, resolved)) return false;
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(fs::path(taskDataDir()), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(fs::path(resolved), ec);
  if (ec) return false;
  const fs::path rel = p.lexically_relative(dir);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// ---- work files ----

std::string workDir() {
  if (const char* w = std::getenv("VAB_WORK_DIR"); w && *w) {
    std::error_code ec;
    std::filesystem::create_directories(w, ec);
    if (!std::filesystem::is_directory(w, ec))
      fileError(EG_CREATE, "workDir", "Cannot create the work directory", w, ec.value());
    return w;
  }
  const char* t = std::getenv("TMPDIR");
  std::string dir = std::string(t && *t ? t : "/tmp");
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  dir += "/vab-" + userName();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    fileError(EG_CREATE, "workDir", "Cannot create the work directory: " + errnoText(errno), dir, errno);
  // In a shared temp folder someone else may have made the name first.
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    fileError(EG_CREATE, "workDir", "The work directory is not a directory of this user", dir);
  return dir;
}

std::string createUniqueFile(const std::string& dir, std::string_view prefix, std::string_view ext) {
  std::string path;
  int err = 0;
  int fd = openUnique(dir, prefix, ext, 0666, path, err);
  if (fd < 0) fileError(EG_CREATE, "createUniqueFile", "Cannot create a work file: " + errnoText(err), path, err);
  ::close(fd);
  return path;
}

std::string createWorkFile(std::string_view prefix, std::string_view ext) {
  return createUniqueFile(workDir(), prefix, ext);
}

// ---- whole files ----

bool writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error) {
  auto fail = [&](const std::string& what, int err) {
    if (error) *error = what + ": " + errnoText(err) + ": " + path;
    return false;
  };
  // The rename would only replace a planted link, but the writer is told the file is not
  // where the link points.
  if (isLinkAt(path)) {
    if (error) *error = linkRefusedText(path);
    return false;
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st;
  bool keepMode = ::stat(path.c_str(), &st) == 0;

  std::string tmp;
  int err = 0;
  int fd = openUnique(dir, "." + base + ".", ".tmp", keepMode ? 0600 : 0666, tmp, err);
  if (fd < 0) return fail("Cannot create", err);
  bool ok = writeAll(fd, data) && (!keepMode || ::fchmod(fd, st.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail("Cannot write", err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return fail("Cannot replace", err);
  }
  // The rename itself must reach the disk too.
  syncDir(dir);
  return true;
}

bool readFile(const std::string& path, std::string& out, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto fail = [&](int err) {
    if (error) *error = "Cannot read: " + errnoText(err) + ": " + path;
    return false;
  };
  if (fd < 0) return fail(errno);
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fail(err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// ---- runtime functions ----

namespace {

// Splits a stored name into its folder part and its last component.
void splitLast(std::string_view stored, std::string_view& dir, std::string_view& last) {
  size_t p = stored.find_last_of("\\/");
  if (p == std::string_view::npos) {
    size_t start = hasDrive(stored) ? 2 : 0;
    dir = stored.substr(0, start);
    last = stored.substr(start);
  } else {
    dir = stored.substr(0, p + 1);
    last = stored.substr(p + 1);
  }
}

struct DirEntry {
  std::string name;
  struct stat st;
};

// Entries of the folder of `stored` whose names match its last component (a mask or a name).
std::vector<DirEntry> listMatching(std::string_view stored, bool withDirs, bool withHidden) {
  std::string_view dirPart, mask;
  splitLast(stored, dirPart, mask);
  if (mask.empty()) mask = "*.*";
  std::string dir = resolveTaskPath(dirPart);
  std::vector<DirEntry> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (!withHidden && n[0] == '.') continue;
    if (!fileMaskMatch(mask, n)) continue;
    DirEntry de{std::string(n), {}};
    if (::stat(join(dir, n).c_str(), &de.st) != 0) continue;
    if (S_ISDIR(de.st.st_mode) && !withDirs) continue;
    out.push_back(std::move(de));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

bool fileExists(std::string_view stored) {
  if (stored.empty()) return false;
  std::string_view dirPart, last;
  splitLast(stored, dirPart, last);
  if (hasWildcards(last)) return !listMatching(stored, false, false).empty();
  struct stat st;
  return ::stat(resolveTaskPath(stored).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string fileText(const Value& v, const char* fn) {
  if (!v.isString()) argError(fn, {v});
  return v.asString();
}

Value directoryArray(std::string_view mask, std::string_view attrs) {
  auto has = [&](char c) {
    return attrs.find(c) != std::string_view::npos || attrs.find(static_cast<char>(c + 32)) != std::string_view::npos;
  };
  auto entries = listMatching(mask.empty() ? std::string_view("*.*") : mask, has('D'), has('H'));
  std::vector<Value> rows;
  rows.reserve(entries.size());
  for (auto& e : entries) {
    struct tm lt;
    time_t t = e.st.st_mtime;
    localtime_r(&t, &lt);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    std::string attr;
    if (e.name[0] == '.') attr += 'H';
    if (!(e.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attr += 'R';
    attr += S_ISDIR(e.st.st_mode) ? 'D' : 'A';
    rows.push_back(Value::array({Value(e.name), Value(static_cast<double>(e.st.st_size), 0),
                                 Value(Date::fromYmd(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday)),
                                 Value(std::string(hms)), Value(attr)}));
  }
  return Value::array(std::move(rows));
}

}  // namespace

VAB_REGISTER(files) {
  // FILE(cName): a file (not a folder) of that name exists; "*" and "?" in the last part.
  registerFunction("FILE", [](Args a) { return Value(fileExists(fileText(a[1], "FILE"))); }, 1, 1);

  // MEMOREAD(cFile): the whole file as it is on disk; "" when it cannot be read.
  registerFunction(
      "MEMOREAD",
      [](Args a) {
        std::string out;
        if (!readFile(resolveTaskPath(fileText(a[1], "MEMOREAD")), out)) out.clear();
        return Value(std::move(out));
      },
      1, 1);

  // MEMOWRIT(cFile, cText): writes the file whole (atomically); .T. on success.
  registerFunction(
      "MEMOWRIT",
      [](Args a) {
        std::string path = resolveTaskPath(fileText(a[1], "MEMOWRIT"));
        return Value(writeFileAtomic(path, fileText(a[2], "MEMOWRIT")));
      },
      2, 2);

  // FERASE(cFile): 0 when erased, -1 otherwise.
  registerFunction(
      "FERASE",
      [](Args a) {
        std::string path = resolveTaskPath(fileText(a[1], "FERASE"));
        return Value(::unlink(path.c_str()) == 0 ? 0 : -1);
      },
      1, 1);

  // FRENAME(cOld, cNew): 0 when renamed, -1 otherwise; an existing target is not overwritten.
  registerFunction(
      "FRENAME",
      [](Args a) {
        std::string from = resolveTaskPath(fileText(a[1], "FRENAME"));
        std::string to = resolveTaskPath(fileText(a[2], "FRENAME"));
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Value(0);
        if (errno != EINVAL && errno != ENOSYS) return Value(-1);
        // A file system without RENAME_NOREPLACE: a hard link fails on an existing target as well.
        if (::link(from.c_str(), to.c_str()) != 0) return Value(-1);
        ::unlink(from.c_str());
        return Value(0);
      },
      2, 2);

  // DIRECTORY([cMask], [cAttr]): {{name, size, date, time, attr}, ...}; "D" in cAttr adds
  // folders, "H" hidden (dot) files.
  registerFunction(
      "DIRECTORY",
      [](Args a) {
        std::string mask = a[1].isString() ? a[1].asString() : std::string();
        std::string attrs = a[2].isString() ? a[2].asString() : std::string();
        return directoryArray(mask, attrs);
      },
      0, 2);
}

}  // namespace vab::rt
