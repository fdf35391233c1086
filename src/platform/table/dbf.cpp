#include "platform/table/bus_chain.h"
#include "platform/table/dbf.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/task.h"
#include "platform/table/index.h"
#include "platform/table/server.h"

namespace vab::table {

using rt::Value;

// ---------------------------------------------------------------------------------------------
// Locks. Every lock is a Linux open-file-description lock, so two handles of one process
// exclude each other just as two processes do. The locked bytes lie at 1 TiB, far beyond any
// table's data, so locks never block plain reads or writes:
//   kOpenLock          shared opens hold a read lock, an exclusive open a write lock
//   kHeaderLock        appends and header count updates (and index updates) write-lock it
//   kRecordBase + n    the lock of record n; a file lock write-locks the whole record range
//   kWriteBase + n     held only while record n's bytes are written (write lock) or read
//                      (read lock) on a shared table: Linux keeps no read from seeing part of a
//                      write, and a record read half old, half new would show an amount never
//                      saved and a memo pointer naming another record's text
// The memo file uses its own kHeaderLock to allocate blocks.
namespace {
constexpr off_t kLockBase = off_t(1) << 40;
constexpr off_t kOpenLock = kLockBase;
constexpr off_t kHeaderLock = kLockBase + 1;
constexpr off_t kRecordBase = kLockBase + 16;
constexpr off_t kRecordSpan = off_t(1) << 32;
constexpr off_t kWriteBase = kLockBase + (off_t(1) << 34);

struct flock lockRange(short type, off_t start, off_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return fl;
}

bool ofdLock(int fd, short type, off_t start, off_t len) {
  struct flock fl = lockRange(type, start, len);
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Waits for a lock held only for the span of one read or write.
bool ofdWait(int fd, short type, off_t start, off_t len) {
  struct flock fl = lockRange(type, start, len);
  for (;;) {
    if (fcntl(fd, F_OFD_SETLKW, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether a write lock of byte `start` could be had now (nobody else holds it).
bool ofdFree(int fd, off_t start) {
  struct flock probe = lockRange(F_WRLCK, start, 1);
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
}

// Waits a bounded time for a short-held lock (header, memo allocation): a short spin, as the
// lock is mostly held for a moment, then waits that let the other windows run (another station
// may hold it for a whole index build). Gives up after `tries` tries and about `tries` ms.
bool ofdLockBounded(int fd, off_t start, int tries, short type = F_WRLCK) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(tries);
  for (int i = 0;; ++i) {
    if (ofdLock(fd, type, start, 1)) return true;
    if (i + 1 >= tries && std::chrono::steady_clock::now() >= until) return false;
    if (i < 50) std::this_thread::sleep_for(std::chrono::microseconds(50));
    else rt::taskSleep(1);
  }
}

Engine g_defaultEngine = Engine::DbfNtx;

// Errors name the engine of the file they come from.
[[noreturn]] void fileError(const char* eng, int gen, const std::string& op, const std::string& path,
                            const std::string& what, int osCode = 0) {
  rt::ErrorInfo e = rt::makeError(gen, op, what, {}, eng);
  e.fileName = path;
  e.osCode = osCode;
  rt::throwError(std::move(e));
}

// Opens a table, memo or note file to be written: the file itself, never what a link planted
// at its name points to (refused, named).
int openToWrite(const char* eng, const std::string& op, const std::string& path, int flags) {
  const int fd = rt::openForWrite(path, flags);
  if (fd < 0) fileError(eng, rt::EG_CREATE, op, path, errno == ELOOP ? rt::linkRefusedText(path) : "Create error", errno);
  return fd;
}

void preadAll(const char* eng, int fd, void* buf, size_t n, off_t off, const std::string& path) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) fileError(eng, rt::EG_READ, "read", path, "Read error", errno);
    if (r == 0) {  // beyond the end: blanks
      std::memset(p, 0, n);
      return;
    }
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
}

// Files written since their last sync, by descriptor. A commit syncs a table or memo file only
// when something was written to it: a sync of an unchanged file still waits for the disk. A
// descriptor that a table or memo file takes is marked at once, so its first sync also takes what
// was written before it was opened (a create, a zap's new memo file). Descriptors past the
// table's size are always synced.
constexpr int kTrackedFds = 1 << 16;
std::atomic<bool> g_unsynced[kTrackedFds];

void markUnsynced(int fd) {
  if (fd >= 0 && fd < kTrackedFds) g_unsynced[fd].store(true, std::memory_order_relaxed);
}

void syncIfWritten(int fd) {
  if (fd < 0) return;
  if (fd < kTrackedFds && !g_unsynced[fd].exchange(false, std::memory_order_relaxed)) return;
  ::fdatasync(fd);
}

std::function<void()>& tableWriteHook() {
  static std::function<void()> hook;
  return hook;
}

void pwriteAll(const char* eng, int fd, const void* buf, size_t n, off_t off, const std::string& path) {
  if (tableWriteHook()) tableWriteHook()();
  markUnsynced(fd);
  const auto* p = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pwrite(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) fileError(eng, rt::EG_WRITE, "write", path, "Write error", errno);
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::string upper(std::string_view s) { return rt::upperName(s); }

}  // namespace

int openDataFile(const std::string& path, int flags, unsigned mode) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOATIME, mode);
  if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);  // not the owner
  return fd;
}

std::string cp852ToUtf8(std::string_view bytes) { return rt::cp852ToUtf8(bytes); }
std::string utf8ToCp852(std::string_view text) { return rt::fromUtf8Subst(text, rt::CodePage::Cp852); }

namespace {
// A text to the table's code page; what the page cannot hold is stored as "?" and counted
// (the entry fields refuse such characters before they get here).
bool isAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string encodeText(std::string_view text, rt::CodePage cp, std::atomic<uint64_t>& substituted) {
  rt::ConvStatus st;
  std::string out = rt::fromUtf8Subst(text, cp, &st);
  if (st.replaced) substituted.fetch_add(st.replaced, std::memory_order_relaxed);
  return out;
}
}  // namespace

std::optional<rt::CodePage> codePageOfDriver(uint8_t driver) {
  switch (driver) {
    case 0x00:
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64:  // Czech, Hungarian, Polish, Romanian OEM, Eastern European
      return rt::CodePage::Cp852;
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
      return rt::CodePage::Cp437;  // U.S. MS-DOS and the Western OEM drivers
    case 0xC8: return rt::CodePage::Cp1250;
    default: return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
Engine engineByName(std::string_view name) {
  std::string n = upper(name);
  if (n == "DBFNTX") return Engine::DbfNtx;
  if (n == "FOXCDX") return Engine::FoxCdx;
  rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, "DBUSEAREA",
                               "Database engine not available: " + std::string(name), {Value(std::string(name))},
                               "DBFNTX"));
}

const char* engineName(Engine e) { return e == Engine::FoxCdx ? "FOXCDX" : "DBFNTX"; }
Engine defaultEngine() { return g_defaultEngine; }
void setDefaultEngine(Engine e) { g_defaultEngine = e; }

std::string resolveFileName(std::string_view name, std::string_view ext) {
  std::string p(name);
  size_t sep = p.find_last_of("/\\");
  size_t dot = p.rfind('.');
  if (!ext.empty() && (dot == std::string::npos || (sep != std::string::npos && dot < sep))) p += ext;
  if (server::isServerPath(p)) return server::normalPath(p);
  p = rt::resolveTaskPath(p);
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) return p;
  // Stored names are upper case, files on Linux may not be: match the last component.
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
  if (auto found = rt::findInDir(dir, slash == std::string::npos ? p : p.substr(slash + 1)))
    return slash == std::string::npos ? *found : p.substr(0, slash + 1) + *found;
  return p;
}

namespace {
// A file beside a table: its stem with `ext` (upper case), in lower case when the table's own
// extension is.
std::string besideTable(const std::string& dbf, std::string ext) {
  size_t dot = dbf.rfind('.');
  size_t slash = dbf.rfind('/');
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? dbf : dbf.substr(0, dot);
  bool lower = dot != std::string::npos && dot + 1 < dbf.size() && std::islower(static_cast<unsigned char>(dbf[dot + 1]));
  if (lower)
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem + ext;
}

// The memo file's name next to a table file.
std::string memoPath(const std::string& dbf, bool fpt) { return resolveFileName(besideTable(dbf, fpt ? ".FPT" : ".DBT"), ""); }

// The note a pack leaves beside its table while it replaces the table and memo files: a head
// line, one line "new name<TAB>old name" per file (the memo file first), an end line.
std::string packNotePath(const std::string& dbf) { return besideTable(dbf, ".PCK"); }
constexpr std::string_view kNoteHead = "VAB PACK 1\n";
constexpr std::string_view kNoteEnd = "END\n";
std::string baseNameOf(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
std::string dirOf(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
}

// Finishes a pack whose process died while it replaced the files: a whole note names the new
// files, which are put in place (those already renamed are gone under their new names); a note
// cut short means the pack had not begun to replace anything, and its new files go. False while
// the pack is still running (its process holds the note's lock).
bool finishPack(const std::string& dbf) {
  const std::string note = packNotePath(dbf);
  int fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  if (!ofdLock(fd, F_WRLCK, 0, 1)) return false;
  // The note may have been finished and removed, and a new pack begun, while we waited.
  struct stat a, b;
  if (::fstat(fd, &a) != 0 || ::stat(note.c_str(), &b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev) return true;
  std::string text;
  char buf[4096];
  for (off_t at = 0;;) {
    ssize_t r = ::pread(fd, buf, sizeof buf, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || text.size() > 65536) break;
    text.append(buf, static_cast<size_t>(r));
    at += r;
  }
  const std::string dir = dirOf(dbf);
  const bool whole = text.starts_with(kNoteHead) && text.ends_with(kNoteEnd);
  size_t pos = text.starts_with(kNoteHead) ? kNoteHead.size() : text.size();
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) break;
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('/') != std::string::npos) continue;
    std::string from = dir + "/" + line.substr(0, tab), to = dir + "/" + line.substr(tab + 1);
    if (whole)
      ::rename(from.c_str(), to.c_str());  // gone: renamed before the process died
    else
      ::unlink(from.c_str());
  }
  rt::syncDir(dir);
  ::unlink(note.c_str());
  rt::syncDir(dir);
  return true;
}

bool isFoxVersion(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB; }
bool knownVersion(uint8_t v) { return v == 0x03 || v == 0x83 || v == 0x8B || isFoxVersion(v); }
constexpr uint8_t kCodePage852 = 0x64;
constexpr int kFoxBacklink = 263;

std::string fieldOp(const DbfFile::FieldInfo& f) { return f.name; }

[[noreturn]] void typeError(const char* eng, const DbfFile::FieldInfo& f, const Value& v) {
  rt::throwError(rt::makeError(rt::EG_DATATYPE, fieldOp(f), "Data type error", {v}, eng));
}

// Fields that hold a block of the memo file: memos, FoxPro's general and picture fields, and
// dBASE's 10-wide binary fields. Four bytes wide: a binary number; else right-aligned digits.
bool pointsIntoMemo(const DbfFile::FieldInfo& f) {
  return f.type == 'M' || f.type == 'G' || f.type == 'P' || (f.type == 'B' && f.len == 10);
}
uint32_t memoBlockOf(const DbfFile::FieldInfo& f, const uint8_t* rec) {
  if (f.len == 4) return le32(rec + f.offset);
  std::string s(reinterpret_cast<const char*>(rec + f.offset), static_cast<size_t>(f.len));
  return static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
}
void putMemoBlock(const DbfFile::FieldInfo& f, uint8_t* rec, uint32_t block) {
  uint8_t* p = rec + f.offset;
  size_t len = static_cast<size_t>(f.len);
  if (len == 4) {
    putLe32(p, block);
    return;
  }
  std::string s = block == 0 ? std::string(len, ' ') : std::to_string(block);
  if (s.size() < len) s.insert(0, len - s.size(), ' ');
  std::memcpy(p, s.data(), len);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Memo files.
MemoFile::~MemoFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// The longest text a memo keeps: every reader here returns that much whole, and an FPT length
// fits it easily. A longer text is refused rather than stored to read back cut.
constexpr size_t kMemoMax = size_t(64) << 20;

[[noreturn]] void memoDamaged(const char* eng, const std::string& path, const std::string& what) {
  fileError(eng, rt::EG_CORRUPTION, "memo read", path, "Corruption detected: " + what);
}

// Reads up to `n` bytes; fewer only at the end of the file.
size_t preadSome(const char* eng, int fd, void* buf, size_t n, off_t off, const std::string& path) {
  auto* p = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, off + off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) fileError(eng, rt::EG_READ, "read", path, "Read error", errno);
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// Puts one entry, laid out as the memo format wants, at the end of the file (never below
// `firstBlock`) under the header lock, and moves the free-block pointer (the header's first
// four bytes, big-endian in FPT files) past it. Returns the entry's block. The header's own
// free-block pointer is not trusted for the place: pointing inside the file (damage, or a writer
// killed between its entry and the header) it would put the entry over live ones, pointing far
// beyond it would leave a hole of terabytes.
uint32_t appendMemoEntry(const char* eng, int fd, const std::string& path, std::string entry, uint32_t blockSize,
                         uint32_t firstBlock, bool bigEndian) {
  if (!ofdLockBounded(fd, kHeaderLock, 4000)) fileError(eng, rt::EG_LOCK, "memo write", path, "Memo file lock failed");
  // Given back on every path: a failed write must not keep other stations from writing memos.
  struct Unlock {
    int fd;
    ~Unlock() { ofdLock(fd, F_UNLCK, kHeaderLock, 1); }
  } unlock{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) fileError(eng, rt::EG_WRITE, "memo write", path, "Write error", errno);
  if (st.st_size < 512) memoDamaged(eng, path, "memo file header is cut short");
  const uint64_t end = (uint64_t(st.st_size) + blockSize - 1) / blockSize;
  const uint64_t next = std::max<uint64_t>(end, firstBlock);
  const uint64_t blocks = (entry.size() + blockSize - 1) / blockSize;
  if (next + blocks > UINT32_MAX) fileError(eng, rt::EG_LIMIT, "memo write", path, "Memo file full");
  entry.resize(size_t(blocks) * blockSize, '\0');
  try {
    pwriteAll(eng, fd, entry.data(), entry.size(), off_t(next) * blockSize, path);
  } catch (...) {
    // A full disk took part of the entry: the part goes again, so the file ends where the
    // free-block pointer says (and the room it took is the next writer's).
    (void)!::ftruncate(fd, st.st_size);
    throw;
  }
  uint8_t head[4];
  const auto after = static_cast<uint32_t>(next + blocks);
  if (bigEndian)
    putBe32(head, after);
  else
    putLe32(head, after);
  pwriteAll(eng, fd, head, 4, 0, path);
  return static_cast<uint32_t>(next);
}

class DbtMemo : public MemoFile {
 public:
  static constexpr uint32_t kBlock = 512;
  DbtMemo(int fd, std::string path) : path_(std::move(path)) {
    fd_ = fd;
    markUnsynced(fd);
  }
  static const char* eng() { return "DBFNTX"; }

  std::string read(uint32_t block) override {
    if (block == 0) return {};
    std::string out;
    off_t off = off_t(block) * kBlock;
    char buf[8192];
    for (;;) {
      size_t r = preadSome(eng(), fd_, buf, sizeof buf, off, path_);
      const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, r));
      if (end) {
        out.append(buf, static_cast<size_t>(end - buf));
        break;
      }
      if (r < sizeof buf) memoDamaged(eng(), path_, "memo entry crosses the end of the file");
      out.append(buf, r);
      off += off_t(r);
      if (out.size() > kMemoMax) memoDamaged(eng(), path_, "memo entry without its end mark");
    }
    return out;
  }

  uint32_t write(std::string_view bytes) override {
    if (bytes.empty()) return 0;
    // The end mark ends the text for every reader of the file: a text holding it would read back cut.
    if (bytes.size() > kMemoMax) fileError(eng(), rt::EG_LIMIT, "memo write", path_, "Memo text too long");
    if (bytes.find('\x1A') != std::string_view::npos)
      fileError(eng(), rt::EG_DATATYPE, "memo write", path_, "Memo text holds an end-of-file character (Ctrl-Z)");
    std::string entry(bytes);
    entry += "\x1A\x1A";
    return appendMemoEntry(eng(), fd_, path_, std::move(entry), kBlock, 1, false);
  }

  std::string entry(uint32_t block) override {
    std::string text = read(block);
    return text.empty() ? text : text + "\x1A\x1A";
  }
  uint32_t blockSize() const override { return kBlock; }

 private:
  std::string path_;
};

class FptMemo : public MemoFile {
 public:
  FptMemo(int fd, std::string path, uint32_t blockSize) : path_(std::move(path)), bs_(blockSize) {
    fd_ = fd;
    markUnsynced(fd);
  }
  static const char* eng() { return "FOXCDX"; }

  std::string read(uint32_t block) override {
    std::string out = entry(block);
    return out.empty() ? out : out.substr(8);
  }

  uint32_t write(std::string_view bytes) override {
    if (bytes.empty()) return 0;
    if (bytes.size() > kMemoMax) fileError(eng(), rt::EG_LIMIT, "memo write", path_, "Memo text too long");
    std::string entry(8, '\0');
    putBe32(reinterpret_cast<uint8_t*>(entry.data()), 1);  // 1: text
    putBe32(reinterpret_cast<uint8_t*>(entry.data()) + 4, static_cast<uint32_t>(bytes.size()));
    entry += bytes;
    return appendMemoEntry(eng(), fd_, path_, std::move(entry), bs_, firstBlock(), true);
  }

  // The whole entry, head included; empty for block 0 and for an empty entry. An entry in the
  // header or running past the end of the file is damage, never text.
  std::string entry(uint32_t block) override {
    if (block == 0) return {};
    if (block < firstBlock()) memoDamaged(eng(), path_, "memo entry inside the memo file header");
    std::string out(8, '\0');
    const off_t at = off_t(block) * bs_;
    if (preadSome(eng(), fd_, out.data(), 8, at, path_) < 8)
      memoDamaged(eng(), path_, "memo entry crosses the end of the file");
    uint32_t len = be32(reinterpret_cast<const uint8_t*>(out.data()) + 4);
    if (len == 0) return {};
    if (len > kMemoMax) memoDamaged(eng(), path_, "memo entry too long");
    out.resize(8 + size_t(len));
    if (preadSome(eng(), fd_, out.data() + 8, len, at + 8, path_) < len)
      memoDamaged(eng(), path_, "memo entry crosses the end of the file");
    return out;
  }
  uint32_t blockSize() const override { return bs_; }

 private:
  std::string path_;
  uint32_t bs_;
};
}  // namespace

void MemoFile::create(const std::string& path, bool fpt) {
  auto eng = [fpt] { return fpt ? "FOXCDX" : "DBFNTX"; };
  int fd = openToWrite(eng(), "create", path, O_RDWR | O_CREAT | O_TRUNC);
  std::vector<uint8_t> head(512, 0);
  if (fpt) {
    constexpr uint32_t bs = 64;
    putBe32(head.data(), 512 / bs);
    head[6] = 0;
    head[7] = bs;
  } else {
    putLe32(head.data(), 1);
    head[16] = 0x03;  // dBASE III memo
  }
  pwriteAll(eng(), fd, head.data(), head.size(), 0, path);
  ::close(fd);
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, bool fpt, bool readOnly) {
  auto eng = [fpt] { return fpt ? "FOXCDX" : "DBFNTX"; };
  int fd = openDataFile(path, readOnly ? O_RDONLY : O_RDWR | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP && !readOnly) fileError(eng(), rt::EG_OPEN, "open", path, rt::linkRefusedText(path), errno);
  if (fd < 0) fileError(eng(), rt::EG_OPEN, "open", path, "Open error: memo file", errno);
  struct CloseOnThrow {
    int fd;
    bool keep = false;
    ~CloseOnThrow() {
      if (!keep) ::close(fd);
    }
  } guard{fd};
  // A file shorter than its header has lost what the header says (the FPT block size with it).
  struct stat st;
  if (::fstat(fd, &st) != 0) fileError(eng(), rt::EG_OPEN, "open", path, "Open error: memo file", errno);
  if (st.st_size < 512) fileError(eng(), rt::EG_CORRUPTION, "open", path, "Corruption detected: memo file header is cut short");
  std::unique_ptr<MemoFile> m;
  if (!fpt) {
    m = std::make_unique<DbtMemo>(fd, path);
  } else {
    uint8_t head[8];
    preadAll(eng(), fd, head, 8, 0, path);
    uint32_t bs = (uint32_t(head[6]) << 8) | head[7];
    if (bs == 0) fileError(eng(), rt::EG_CORRUPTION, "open", path, "Corruption detected: memo block size 0");
    m = std::make_unique<FptMemo>(fd, path, bs);
  }
  guard.keep = true;
  return m;
}

// ---------------------------------------------------------------------------------------------
// DBF files.
// Closing does not sync: what was written is in the page cache and survives the process; only
// COMMIT asks the disk.
DbfFile::~DbfFile() {
  try {
    writeBack();
  } catch (...) {  // a failing disk at close: the header still counts only what reached it
  }
  if (head_) ::munmap(head_, headLen_);
  if (fd_ >= 0) ::close(fd_);  // drops every OFD lock of this handle
}

std::vector<FieldDef> checkedStructure(const std::vector<FieldDef>& in, Engine engine) {
  bool fox = engine == Engine::FoxCdx;
  if (in.empty() || in.size() > 1024)
    rt::throwError(rt::makeError(rt::EG_ARG, "DBCREATE", "Table structure has no fields", {}, engineName(engine)));
  std::vector<FieldDef> fields;
  int recLen = 1;
  for (const FieldDef& f0 : in) {
    FieldDef f = f0;
    f.name = upper(f.name);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    bool ok = !f.name.empty() && f.name.size() <= 10 && !std::isdigit(static_cast<unsigned char>(f.name[0])) &&
              std::all_of(f.name.begin(), f.name.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    for (const FieldDef& g : fields) ok = ok && g.name != f.name;
    switch (f.type) {
      case 'C': ok = ok && f.len >= 1 && f.len <= (fox ? 254 : 65535); f.dec = 0; break;
      case 'N':
      case 'F': ok = ok && f.len >= 1 && f.len <= 20 && f.dec >= 0 && (f.dec == 0 || f.dec <= f.len - 2); break;
      case 'D': f.len = 8; f.dec = 0; break;
      case 'L': f.len = 1; f.dec = 0; break;
      case 'M': f.len = fox ? 4 : 10; f.dec = 0; break;
      default: ok = false;
    }
    if (!ok)
      rt::throwError(rt::makeError(rt::EG_ARG, "DBCREATE", "Invalid field in table structure: " + f0.name,
                                   {Value(f0.name)}, engineName(engine)));
    recLen += f.len;
    fields.push_back(f);
  }
  if (recLen > 65535)
    rt::throwError(rt::makeError(rt::EG_LIMIT, "DBCREATE", "Record too long", {}, engineName(engine)));
  return fields;
}

void DbfFile::create(const std::string& path, const std::vector<FieldDef>& in, Engine engine) {
  if (server::isServerPath(path)) return server::createTable(path, in, engine);
  auto eng = [engine] { return engineName(engine); };
  bool fox = engine == Engine::FoxCdx;
  std::vector<FieldDef> fields = checkedStructure(in, engine);
  bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'M'; });
  int recLen = 1;
  for (const FieldDef& f : fields) recLen += f.len;
  int headerLen = 32 + 32 * static_cast<int>(fields.size()) + 1 + (fox ? kFoxBacklink : 0);
  std::vector<uint8_t> head(static_cast<size_t>(headerLen) + 1, 0);
  head[0] = fox ? 0x30 : (memo ? 0x83 : 0x03);
  rt::Date today = rt::clock::today();
  head[1] = static_cast<uint8_t>(today.year() - 1900);
  head[2] = static_cast<uint8_t>(today.month());
  head[3] = static_cast<uint8_t>(today.day());
  putLe16(head.data() + 8, static_cast<uint32_t>(headerLen));
  putLe16(head.data() + 10, static_cast<uint32_t>(recLen));
  if (fox && memo) head[28] = 0x02;
  head[29] = kCodePage852;
  int off = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = head.data() + 32 + 32 * i;
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = static_cast<uint8_t>(fields[i].type);
    if (fox) putLe32(d + 12, static_cast<uint32_t>(off));
    if (fields[i].type == 'C' && fields[i].len > 255) {  // long texts: the decimals byte is the high byte
      d[16] = static_cast<uint8_t>(fields[i].len & 0xFF);
      d[17] = static_cast<uint8_t>(fields[i].len >> 8);
    } else {
      d[16] = static_cast<uint8_t>(fields[i].len);
      d[17] = static_cast<uint8_t>(fields[i].dec);
    }
    off += fields[i].len;
  }
  head[32 + 32 * fields.size()] = 0x0D;
  head[static_cast<size_t>(headerLen)] = 0x1A;
  // An existing table is replaced only when nobody has it open.
  int fd = openToWrite(eng(), "create", path, O_RDWR | O_CREAT);
  if (!ofdLock(fd, F_WRLCK, kOpenLock, 1)) {
    ::close(fd);
    fileError(eng(), rt::EG_SHARED, "create", path, "Table in use");
  }
  try {
    if (::ftruncate(fd, 0) != 0) fileError(eng(), rt::EG_CREATE, "create", path, "Create error", errno);
    pwriteAll(eng(), fd, head.data(), head.size(), 0, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  std::string mp = memoPath(path, fox);
  if (memo) {
    MemoFile::create(mp, fox);
  } else {
    ::unlink(mp.c_str());  // a stale memo file of an older table of this name
  }
}

bool tableHeld(const std::string& path) {
  if (server::isServerPath(path)) return server::tableHeld(path);
  int fd = openDataFile(path, O_RDONLY);
  if (fd < 0) return false;
  const bool held = !ofdFree(fd, kOpenLock);
  ::close(fd);
  return held;
}

std::unique_ptr<DbfFile> DbfFile::open(const std::string& name, Engine engine, bool exclusive, bool readOnly,
                                       bool* shared) {
  auto eng = [engine] { return engineName(engine); };
  if (shared) *shared = false;
  std::string path = resolveFileName(name, ".DBF");
  if (server::isServerPath(path)) return server::openTable(path, engine, exclusive, readOnly, shared);
  if (!finishPack(path)) {  // a pack is replacing the files right now
    if (shared) *shared = true;
    return nullptr;
  }
  // An exclusive open holds the write lock of kOpenLock, read-only or not, and a write lock needs
  // a descriptor open for writing; the read-only flag still refuses every write.
  bool writableFd = !readOnly || exclusive;
  // A table that may be written is never reached through a link planted in its place.
  int fd = openDataFile(path, writableFd ? O_RDWR | O_NOFOLLOW : O_RDONLY);
  if (fd < 0 && errno == ELOOP && !readOnly) fileError(eng(), rt::EG_OPEN, "open", path, rt::linkRefusedText(path), errno);
  if (fd < 0 && writableFd && readOnly) {
    writableFd = false;
    fd = openDataFile(path, O_RDONLY);
  }
  if (fd < 0) fileError(eng(), rt::EG_OPEN, "open", path, "Open error", errno);
  std::unique_ptr<DbfFile> f(new DbfFile);
  f->fd_ = fd;
  markUnsynced(fd);
  f->path_ = path;
  f->engine_ = engine;
  f->exclusive_ = exclusive;
  f->readOnly_ = readOnly;
  f->writableFd_ = writableFd;
  bool held;
  if (exclusive && !writableFd) {
    // A file we may not write cannot carry the write lock: refused while anyone else has it
    // open, and afterwards treated as shared (a shared opener may still come), so nothing is
    // cached as if nobody else wrote.
    f->exclusive_ = false;
    held = ofdFree(fd, kOpenLock) && ofdLock(fd, F_RDLCK, kOpenLock, 1);
  } else {
    held = ofdLock(fd, exclusive ? F_WRLCK : F_RDLCK, kOpenLock, 1);
  }
  if (!held) {
    if (shared) *shared = true;
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) fileError(eng(), rt::EG_OPEN, "open", path, "Open error", errno);
  std::vector<uint8_t> head(32);
  if (st.st_size < 32) fileError(eng(), rt::EG_CORRUPTION, "open", path, "Corruption detected: table header is cut short");
  preadAll(eng(), fd, head.data(), 32, 0, path);
  int headerLen = le16(head.data() + 8);
  if (headerLen < 33 || headerLen > st.st_size)
    fileError(eng(), rt::EG_CORRUPTION, "open", path, "Corruption detected: bad table header length");
  head.resize(static_cast<size_t>(headerLen));
  preadAll(eng(), fd, head.data() + 32, static_cast<size_t>(headerLen - 32), 32, path);
  f->parseHeader(head, st.st_size);
  f->private_ = exclusive && !readOnly;
  f->diskCount_ = f->recCount_;
  if (!f->exclusive_) f->mapHeader();
  bool needMemo = std::any_of(f->fields_.begin(), f->fields_.end(), [](const FieldInfo& fi) { return fi.type == 'M'; });
  if (needMemo) {
    bool fpt = isFoxVersion(f->version_);
    f->memo_ = MemoFile::open(memoPath(path, fpt), fpt, readOnly);
  }
  return f;
}

void DbfFile::parseHeader(const std::vector<uint8_t>& head, off_t fileSize) {
  auto bad = [&](const std::string& what) {
    fileError(eng(), rt::EG_CORRUPTION, "open", path_, "Corruption detected: " + what);
  };
  version_ = head[0];
  if (!knownVersion(version_)) bad("unknown table version byte");
  if (const auto cp = codePageOfDriver(head[29])) {
    codePage_ = *cp;
  } else {
    char what[96];
    std::snprintf(what, sizeof what, "Unknown code page: language driver %02X (known: 852, 437, 1250)", head[29]);
    fileError(eng(), rt::EG_OPEN, "open", path_, what);
  }
  headerLen_ = le16(head.data() + 8);
  recordLen_ = le16(head.data() + 10);
  if (recordLen_ < 2) bad("bad record length");
  int off = 1;
  for (size_t p = 32; p + 32 <= head.size() && head[p] != 0x0D; p += 32) {
    const uint8_t* d = head.data() + p;
    FieldInfo fi;
    size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    fi.name = upper(std::string_view(reinterpret_cast<const char*>(d), n));
    while (!fi.name.empty() && fi.name.back() == ' ') fi.name.pop_back();
    fi.type = static_cast<char>(std::toupper(d[11]));
    fi.len = d[16];
    fi.dec = d[17];
    fi.flags = d[18];
    if (fi.type == 'C' && fi.dec > 0 && !isFoxVersion(version_)) {  // long text field
      fi.len += fi.dec * 256;
      fi.dec = 0;
    }
    if (fi.name.empty()) bad("field without a name");
    if (std::string_view("CNFDLMIBTYGPVQWX0").find(fi.type) == std::string_view::npos)
      bad("unknown field type in field " + fi.name);
    if (fi.len <= 0) bad("zero field length in field " + fi.name);
    if (fi.type == 'D' && fi.len != 8) bad("bad date field length in field " + fi.name);
    // Binary fields are read at their fixed size: a descriptor claiming another width would
    // make the reader run past the record.
    if (fi.type == 'I' && fi.len != 4) bad("bad integer field length in field " + fi.name);
    if ((fi.type == 'B' || fi.type == 'Y' || fi.type == 'T') && fi.len != 8)
      bad("bad binary field length in field " + fi.name);
    fi.offset = off;
    off += fi.len;
    if (fi.type == '0') continue;  // FoxPro's hidden null-flags column
    fields_.push_back(fi);
  }
  if (fields_.empty()) bad("no field descriptors");
  if (off != recordLen_) bad("field lengths do not add up to the record length");
  uint32_t count = le32(head.data() + 4);
  uint32_t fits = static_cast<uint32_t>((fileSize - headerLen_) / recordLen_);
  recCount_ = std::min(count, fits);
  sizeHolds_ = fits;
}

std::unique_ptr<IndexFile> DbfFile::openIndexFile(const std::string& path, IndexFormat format,
                                                  const OpenOptions& options) {
  return IndexFile::open(path, format, options);
}

std::unique_ptr<IndexFile> DbfFile::createIndexFile(const std::string& path, IndexFormat format) {
  return IndexFile::create(path, format);
}

bool DbfFile::indexFileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool DbfFile::removeIndexFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool DbfFile::renameIndexFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

int DbfFile::fieldIndex(std::string_view name) const {
  std::string n = upper(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == n) return static_cast<int>(i);
  return -1;
}

rt::Date DbfFile::lastUpdate() const {
  uint8_t d[4];
  preadAll(eng(), fd_, d, 4, 0, path_);
  return rt::Date::fromYmd(1900 + d[1], d[2], d[3]);
}

uint32_t DbfFile::refreshCount() {
  if (private_) return recCount_;  // nobody else can change the file
  uint8_t c[4];
  if (!head_ || !headCopy(c, head_ + 4, 4)) preadAll(eng(), fd_, c, 4, 4, path_);
  struct stat st;
  uint32_t count = le32(c);
  // Only a count beyond what the file was seen to hold needs a look at its size.
  if (count > sizeHolds_ && ::fstat(fd_, &st) == 0 && st.st_size >= headerLen_) {
    sizeHolds_ = static_cast<uint32_t>((st.st_size - headerLen_) / recordLen_);
    count = std::min(count, sizeHolds_);
  }
  recCount_ = count;
  countHold_ = holdId_;
  return recCount_;
}

uint32_t DbfFile::heldCount() {
  // No other handle changes the count while this one holds the header lock.
  if (holdId_ != 0 && countHold_ == holdId_) return recCount_;
  return refreshCount();
}

namespace {
constexpr size_t kWriteBuffer = size_t(1) << 20;  // bytes of appended records held back
constexpr size_t kReadBlock = size_t(64) << 10;   // bytes read at once when walking in order
}  // namespace

DbfFile::Region::~Region() {
  if (p) ::munmap(p, size);
}

namespace {

// A mapped file cut short by a program that ignores the locks: a read past its new end raises
// SIGBUS. While a thread copies from a mapping it names the mapping here; the handler puts blank
// memory over the rest of the mapping, marks the read cut, and the copy goes on; the reader
// then reports a read error.
thread_local const uint8_t* t_mapFrom = nullptr;
thread_local const uint8_t* t_mapTo = nullptr;
thread_local volatile sig_atomic_t t_mapCut = 0;
struct sigaction g_oldBus;

void onBus(int sig, siginfo_t* info, void* ctx) {
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  if (t_mapFrom && at >= t_mapFrom && at < t_mapTo) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(at) & ~(page - 1);
    const uintptr_t to = (uintptr_t(t_mapTo) + page - 1) & ~(page - 1);
    if (::mmap(reinterpret_cast<void*>(from), to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      t_mapCut = 1;
      return;
    }
  }
  // Not ours: what was there before.
  detail::passBusOn(g_oldBus, sig, info, ctx);
}

void catchBusOnce() {
  static std::once_flag once;
  detail::installBusHandler(once, onBus, g_oldBus);
}

}  // namespace

bool DbfFile::mapRecords(uint32_t count) {
  const uint64_t len = uint64_t(recordLen_);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || st.st_size < headerLen_) return false;
  count = static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t(st.st_size - headerLen_) / len));
  const uint64_t need = uint64_t(headerLen_) + uint64_t(count) * len;
  if (!map_ || need > map_->size) {
    // Room for a quarter more: records appended later are read without mapping again.
    const size_t size = static_cast<size_t>(need + need / 4 + (uint64_t(1) << 20));
    catchBusOnce();
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return false;
    map_ = std::make_unique<Region>();
    map_->p = static_cast<uint8_t*>(p);
    map_->size = size;
  }
  mapped_ = count;
  return true;
}

void DbfFile::mapHeader() {
  const size_t len = size_t(::sysconf(_SC_PAGESIZE));
  void* p = ::mmap(nullptr, len, writableFd_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return;
  catchBusOnce();
  head_ = static_cast<uint8_t*>(p);
  headLen_ = len;
}

bool DbfFile::headCopy(void* to, const void* from, size_t n) {
  t_mapFrom = head_;
  t_mapTo = head_ + headLen_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_mapFrom = t_mapTo = nullptr;
  // The count goes out after the record it counts, as a write after a write would.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!t_mapCut) return true;
  t_mapCut = 0;
  ::munmap(head_, headLen_);
  head_ = nullptr;
  return false;
}

bool DbfFile::readCached(uint32_t recno, uint8_t* buf) {
  const uint32_t onDisk = private_ ? diskCount_ : recCount_;
  if (recno < 1 || recno > onDisk) return false;
  if (recno > mapped_ && (!mapRecords(onDisk) || recno > mapped_)) return false;
  t_mapFrom = map_->p;
  t_mapTo = map_->p + map_->size;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(buf, map_->p + headerLen_ + uint64_t(recno - 1) * uint64_t(recordLen_), size_t(recordLen_));
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_mapFrom = t_mapTo = nullptr;
  if (t_mapCut) {
    t_mapCut = 0;
    dropReadBlock();
    fileError(eng(), rt::EG_READ, "read", path_, "Read error", EIO);
  }
  return true;
}

void DbfFile::prefetchRecord(uint32_t recno) const {
  if (recno == 0 || recno > mapped_) return;
  const uint8_t* at = map_->p + headerLen_ + uint64_t(recno - 1) * uint64_t(recordLen_);
  __builtin_prefetch(at);
  __builtin_prefetch(at + recordLen_ - 1);
}

void DbfFile::readShared(uint32_t first, uint32_t count, uint8_t* buf) {
  const size_t n = size_t(count) * size_t(recordLen_);
  const off_t at = headerLen_ + off_t(first - 1) * recordLen_;
  if (!ofdWait(fd_, F_RDLCK, kWriteBase + first, count))
    fileError(eng(), rt::EG_READ, "read", path_, "Read error", errno);
  struct Unlock {
    int fd;
    off_t from, len;
    ~Unlock() { ofdLock(fd, F_UNLCK, from, len); }
  } unlock{fd_, kWriteBase + first, count};
  preadAll(eng(), fd_, buf, n, at, path_);
}

void DbfFile::readRecord(uint32_t recno, uint8_t* buf) {
  countReads(1);
  size_t len = static_cast<size_t>(recordLen_);
  if (!exclusive_) {
    // A record this handle holds locked nobody else writes: no write of it to wait out.
    if (!readOnly_ && isRecordLocked(recno)) {
      preadAll(eng(), fd_, buf, len, headerLen_ + off_t(recno - 1) * recordLen_, path_);
      return;
    }
    if (walkDepth_ > 0) {
      readWalkBlock(recno, buf);
      return;
    }
    readShared(recno, 1, buf);
    return;
  }
  if (private_ && recno > diskCount_ && recno <= recCount_) {
    std::memcpy(buf, pending_.data() + size_t(recno - diskCount_ - 1) * len, len);
  } else if (readCached(recno, buf)) {  // served by the page cache
  } else if (!private_) {
    preadAll(eng(), fd_, buf, len, headerLen_ + off_t(recno - 1) * recordLen_, path_);
  } else if (blockCount_ > 0 && recno >= blockFirst_ && recno - blockFirst_ < blockCount_) {
    std::memcpy(buf, block_.data() + size_t(recno - blockFirst_) * len, len);
  } else if (recno >= 1 && recno <= diskCount_ && lastRead_ != 0 && (recno == lastRead_ + 1 || recno + 1 == lastRead_)) {
    // Walking in natural order (either way): read the aligned block holding the record.
    uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, kReadBlock / len));
    uint32_t first = (recno - 1) / per * per + 1;
    uint32_t n = std::min(per, diskCount_ - first + 1);
    block_.resize(size_t(n) * len);
    blockCount_ = 0;
    preadAll(eng(), fd_, block_.data(), block_.size(), headerLen_ + off_t(first - 1) * recordLen_, path_);
    blockFirst_ = first;
    blockCount_ = n;
    std::memcpy(buf, block_.data() + size_t(recno - first) * len, len);
  } else {
    preadAll(eng(), fd_, buf, len, headerLen_ + off_t(recno - 1) * recordLen_, path_);
  }
  lastRead_ = recno;
}

void DbfFile::readWalkBlock(uint32_t recno, uint8_t* buf) {
  const size_t len = static_cast<size_t>(recordLen_);
  if (walkCount_ == 0 || recno < walkFirst_ || recno - walkFirst_ >= walkCount_) {
    const uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, kReadBlock / len));
    // Only records the count takes in (the record asked for was found there by the caller).
    const uint32_t top = std::max(recCount_, recno);
    uint32_t first = walkForward_ ? recno : (recno > per ? recno - per + 1 : 1);
    uint32_t n = walkForward_ ? std::min(per, top - recno + 1) : recno - first + 1;
    if (walkWhole_) {
      if (uint64_t(top) * len > kWholeReadLimit) {
        readShared(recno, 1, buf);
        return;
      }
      first = 1;
      n = top;
    }
    walkCount_ = 0;
    walk_.resize(size_t(n) * len);
    readShared(first, n, walk_.data());
    walkFirst_ = first;
    walkCount_ = n;
  }
  std::memcpy(buf, walk_.data() + size_t(recno - walkFirst_) * len, len);
}

void DbfFile::beginBlockReads(bool forward, bool whole) {
  if (walkDepth_++ == 0) {
    walkForward_ = forward;
    walkWhole_ = whole;
    dropWalkBlock();
  }
}

void DbfFile::endBlockReads() {
  if (walkDepth_ > 0 && --walkDepth_ == 0) {
    dropWalkBlock();
    walk_.clear();
    walk_.shrink_to_fit();
  }
}

BlockReads::BlockReads(DbfFile& file, bool forward) : file_(file) { file_.beginBlockReads(forward); }
BlockReads::BlockReads(DbfFile& file, Whole) : file_(file) { file_.beginBlockReads(true, true); }
BlockReads::~BlockReads() { file_.endBlockReads(); }

void DbfFile::readRecords(uint32_t first, uint32_t count, uint8_t* buf) {
  if (count == 0) return;
  const size_t len = static_cast<size_t>(recordLen_);
  // Records on disk are read from it (a table held exclusively writes changed records through,
  // so the file is as new as its page cache); those held back come from memory.
  const uint32_t onDisk = private_ ? diskCount_ : std::max(recCount_, first + count - 1);
  const uint32_t fromDisk = first > onDisk ? 0 : std::min(count, onDisk - first + 1);
  if (fromDisk > 0) {
    if (exclusive_)
      preadAll(eng(), fd_, buf, size_t(fromDisk) * len, headerLen_ + off_t(first - 1) * recordLen_, path_);
    else
      readShared(first, fromDisk, buf);
    countReads(fromDisk);
  }
  for (uint32_t i = fromDisk; i < count; ++i) readRecord(first + i, buf + size_t(i) * len);
}

void DbfFile::touchDate() {
  if (dateTouched_ || readOnly_) return;
  rt::Date today = rt::clock::today();
  uint8_t d[3] = {static_cast<uint8_t>(today.year() - 1900), static_cast<uint8_t>(today.month()),
                  static_cast<uint8_t>(today.day())};
  pwriteAll(eng(), fd_, d, 3, 1, path_);
  dateTouched_ = true;
}

void DbfFile::writeCount(uint32_t count) {
  uint8_t c[4];
  putLe32(c, count);
  if (head_ && writableFd_) {
    if (tableWriteHook()) tableWriteHook()();
    markUnsynced(fd_);
    if (headCopy(head_ + 4, c, 4)) return;
  }
  pwriteAll(eng(), fd_, c, 4, 4, path_);
}

void DbfFile::writeRecord(uint32_t recno, const uint8_t* buf) {
  dropWalkBlock();  // what follows a write or a lock is read fresh
  if (readOnly_) fileError(eng(), rt::EG_READONLY, "write", path_, "Table is read-only");
  size_t len = static_cast<size_t>(recordLen_);
  if (private_ && recno > diskCount_ && recno <= recCount_) {
    std::memcpy(pending_.data() + size_t(recno - diskCount_ - 1) * len, buf, len);
  } else {
    const bool kept = !exclusive_ && keepWrite_;
    if (kept && heldWrite_ != recno) keepWriteLock(true);  // one kept at a time
    if (!exclusive_ && heldWrite_ != recno && !ofdWait(fd_, F_WRLCK, kWriteBase + recno, 1))
      fileError(eng(), rt::EG_WRITE, "write", path_, "Write error", errno);
    if (kept) heldWrite_ = recno;
    struct Unlock {
      int fd;
      off_t at;  // 0: nothing held
      ~Unlock() {
        if (at) ofdLock(fd, F_UNLCK, at, 1);
      }
    } unlock{fd_, exclusive_ || kept ? 0 : kWriteBase + recno};
    pwriteAll(eng(), fd_, buf, len, headerLen_ + off_t(recno - 1) * recordLen_, path_);
    if (blockCount_ > 0 && recno >= blockFirst_ && recno - blockFirst_ < blockCount_)
      std::memcpy(block_.data() + size_t(recno - blockFirst_) * len, buf, len);
  }
  touchDate();
}

bool DbfFile::lockHeader(int tries) {
  dropWalkBlock();
  if (exclusive_) return true;
  // A handle that may only read takes it shared: enough to keep writers out while it reads.
  if (headerDepth_ == 0) {
    if (!ofdLockBounded(fd_, kHeaderLock, tries, writableFd_ ? F_WRLCK : F_RDLCK)) return false;
    holdId_ = ++holds_;
  }
  ++headerDepth_;
  return true;
}

void DbfFile::unlockHeader() {
  dropWalkBlock();
  if (exclusive_ || headerDepth_ == 0) return;
  if (--headerDepth_ == 0) {
    holdId_ = 0;
    ofdLock(fd_, F_UNLCK, kHeaderLock, 1);
  }
}

uint32_t DbfFile::appendRecord(const uint8_t* buf) {
  dropWalkBlock();
  if (readOnly_) fileError(eng(), rt::EG_READONLY, "append", path_, "Table is read-only");
  if (private_) {
    // A full buffer goes out first, so a failing write leaves no half-made append behind.
    if (pending_.size() + size_t(recordLen_) > kWriteBuffer) writeBack();
    if (pending_.empty()) pending_.reserve(std::max(kWriteBuffer, size_t(recordLen_)) + 1);
    touchDate();
    pending_.insert(pending_.end(), buf, buf + recordLen_);
    return ++recCount_;
  }
  if (!lockHeader()) return 0;
  // The new record's lock comes before the record: a file lock of another handle refuses the
  // append with nothing written. No other handle can hold the lock of a record not yet written
  // (lockRecord refuses those), and appenders take their turns under the header lock.
  uint32_t recno = 0;
  bool ownLock = false;
  try {
    recno = heldCount() + 1;
    if (!fileLocked_) {
      // appendable() may have taken it already during this hold.
      if (!locked_.count(recno)) {
        if (!ofdLock(fd_, F_WRLCK, kRecordBase + recno, 1)) {
          unlockHeader();
          return 0;
        }
        locked_.insert(recno);
      }
      ownLock = true;
    }
    std::vector<uint8_t> data(buf, buf + recordLen_);
    data.push_back(0x1A);
    // The record first, then the count: a writer killed in between leaves the header short,
    // never pointing at a half-written record.
    const off_t at = headerLen_ + off_t(recno - 1) * recordLen_;
    try {
      pwriteAll(eng(), fd_, data.data(), data.size(), at, path_);
    } catch (...) {
      // A full disk took part of it: the part goes again, the end-of-file mark comes back
      // after the last record (where the cut leaves room for it), as before the append.
      if (::ftruncate(fd_, at) == 0) {
        const uint8_t eof = 0x1A;
        (void)!::pwrite(fd_, &eof, 1, at);
      }
      throw;
    }
    sizeHolds_ = std::max(sizeHolds_, recno);
    writeCount(recno);
    touchDate();
    recCount_ = recno;
    unlockHeader();
    return recno;
  } catch (...) {
    if (ownLock) unlockRecord(recno);
    unlockHeader();
    throw;
  }
}

bool DbfFile::appendable() {
  if (private_ || exclusive_ || fileLocked_) return true;
  // The new record's lock, taken now under the caller's header lock; appendRecord finds it held.
  const uint32_t next = heldCount() + 1;
  if (locked_.count(next)) return true;
  if (!ofdLock(fd_, F_WRLCK, kRecordBase + next, 1)) return false;
  locked_.insert(next);
  return true;
}

void DbfFile::writeBack() {
  dropWalkBlock();
  if (!private_ || pending_.empty()) return;
  // As for a single append: the records (and the end-of-file mark) first, then the count.
  pending_.push_back(0x1A);
  const off_t at = headerLen_ + off_t(diskCount_) * recordLen_;
  size_t done = 0;
  if (tableWriteHook()) tableWriteHook()();
  markUnsynced(fd_);
  while (done < pending_.size()) {
    ssize_t r = ::pwrite(fd_, pending_.data() + done, pending_.size() - done, at + off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    int err = r < 0 ? errno : ENOSPC;
    pending_.pop_back();
    // A full disk: the whole records that reached it are kept and counted, the rest stays
    // held back (a later write may find room); a cut record is cut off again.
    uint32_t whole = static_cast<uint32_t>(std::min(done, pending_.size()) / size_t(recordLen_));
    try {
      if (whole > 0) {
        writeCount(diskCount_ + whole);
        diskCount_ += whole;
        pending_.erase(pending_.begin(), pending_.begin() + long(whole) * recordLen_);
      }
      off_t end = headerLen_ + off_t(diskCount_) * recordLen_;
      if (::ftruncate(fd_, end) == 0) {
        uint8_t eof = 0x1A;
        (void)::pwrite(fd_, &eof, 1, end);  // no room for the mark: readers go by the count
      }
    } catch (...) {  // the first failure is the one to report
    }
    fileError(eng(), rt::EG_WRITE, "write", path_, "Write error", err);
  }
  pending_.pop_back();
  writeCount(recCount_);
  diskCount_ = recCount_;
  pending_.clear();
}

void DbfFile::writeBackThrough(uint32_t recno) {
  if (private_ && recno > diskCount_ && recno <= recCount_) writeBack();
}

uint32_t DbfFile::dropUnwritten() {
  dropWalkBlock();
  if (!private_) return 0;
  uint32_t n = recCount_ - diskCount_;
  pending_.clear();
  recCount_ = diskCount_;
  return n;
}

void DbfFile::zap() {
  dropWalkBlock();
  if (readOnly_) fileError(eng(), rt::EG_READONLY, "zap", path_, "Table is read-only");
  pending_.clear();
  dropReadBlock();
  writeCount(0);
  diskCount_ = 0;
  uint8_t eof = 0x1A;
  pwriteAll(eng(), fd_, &eof, 1, headerLen_, path_);
  markUnsynced(fd_);
  if (::ftruncate(fd_, headerLen_ + 1) != 0) fileError(eng(), rt::EG_WRITE, "zap", path_, "Write error", errno);
  recCount_ = sizeHolds_ = 0;
  if (memo_) {
    std::string mp = memoPath(path_, isFoxVersion(version_));
    bool fpt = isFoxVersion(version_);
    memo_.reset();
    MemoFile::create(mp, fpt);
    memo_ = MemoFile::open(mp, fpt, false);
  }
  touchDate();
}

void DbfFile::renameField(int index, std::string_view name) {
  if (readOnly_) fileError(eng(), rt::EG_READONLY, "rename", path_, "Table is read-only");
  if (!exclusive_) fileError(eng(), rt::EG_SHARED, "rename", path_, "Exclusive use required");
  const std::string n = upper(name);
  if (index < 0 || static_cast<size_t>(index) >= fields_.size() || n.empty() || n.size() > 10 ||
      (fieldIndex(n) >= 0 && fieldIndex(n) != index))
    fileError(eng(), rt::EG_ARG, "rename", path_, "Bad field name");
  uint8_t bytes[11] = {};
  std::memcpy(bytes, n.data(), n.size());
  pwriteAll(eng(), fd_, bytes, sizeof bytes, 32 + 32 * static_cast<off_t>(index), path_);
  fields_[static_cast<size_t>(index)].name = n;
  touchDate();
}

namespace {
using BadNumberHook = std::function<void(const std::string&, const std::string&, const std::string&)>;
BadNumberHook& badNumberHook() {
  static BadNumberHook hook;
  return hook;
}
}  // namespace

void DbfFile::setBadNumberHook(BadNumberHook hook) { badNumberHook() = std::move(hook); }

namespace {
// A number field as written by any xBase program: blanks, then a sign, digits and at most one
// point, then blanks. Read without the C library's locale, which would take the point for a
// stranger under a decimal-comma language. All blanks is the empty value (true, 0). Anything
// else ("nan", "1e999", "0x1F", "*****" of an overflow, "-12-3.45") is no number: false.
bool readNumberField(std::string_view raw, double& out) {
  size_t i = 0, n = raw.size();
  while (i < n && (raw[i] == ' ' || raw[i] == '\0')) ++i;
  while (n > i && (raw[n - 1] == ' ' || raw[n - 1] == '\0')) --n;
  out = 0;
  if (i == n) return true;
  bool neg = false;
  if (raw[i] == '-' || raw[i] == '+') neg = raw[i++] == '-';
  std::string_view body = raw.substr(i, n - i);
  size_t digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') ++points;
    else return false;
  }
  if (digits == 0 || points > 1) return false;
  // A point at either end ("  .5", "12.") is read as the digits with a 0 beside it.
  char buf[64];
  std::string_view text = body;
  if ((body.front() == '.' || body.back() == '.') && body.size() + 2 < sizeof buf) {
    size_t len = 0;
    if (body.front() == '.') buf[len++] = '0';
    std::memcpy(buf + len, body.data(), body.size());
    len += body.size();
    if (buf[len - 1] == '.') buf[len++] = '0';
    text = std::string_view(buf, len);
  }
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  if (neg) out = -out;
  return true;
}

void reportBadNumber(const std::string& table, const std::string& field, std::string_view raw) {
  static std::mutex mu;
  static std::set<std::string> told;
  {
    std::lock_guard lk(mu);
    if (!told.insert(table).second) return;
  }
  if (badNumberHook()) badNumberHook()(table, field, cp852ToUtf8(raw));
}
}  // namespace

namespace {
std::function<void(int)>& packStepHook() {
  static std::function<void(int)> hook;
  return hook;
}
void packStep(int step) {
  if (packStepHook()) packStepHook()(step);
}
}  // namespace

void DbfFile::setPackStepHook(std::function<void(int step)> hook) { packStepHook() = std::move(hook); }
void DbfFile::setWriteHook(std::function<void()> hook) { tableWriteHook() = std::move(hook); }
void DbfFile::writePoint() {
  if (tableWriteHook()) tableWriteHook()();
}

uint32_t DbfFile::writePacked(const std::function<bool(uint32_t, const uint8_t*)>& keep,
                              const std::vector<uint32_t>* sequence, int tableFd, const std::string& tablePath,
                              const std::string& newMemoPath) {
  // The memo file: the old header (block size and whatever else its writer keeps there), then
  // the entries of the kept records in their order, each once.
  int memoFd = -1;
  struct CloseMemo {
    int& fd;
    ~CloseMemo() {
      if (fd >= 0) ::close(fd);
    }
  } closeMemo{memoFd};
  const bool fpt = isFoxVersion(version_);
  uint32_t bs = 0, next = 0;
  std::string memoBuf;
  off_t memoAt = 0;
  std::unordered_map<uint32_t, uint32_t> moved;
  auto flushMemo = [&] {
    pwriteAll(eng(), memoFd, memoBuf.data(), memoBuf.size(), memoAt, newMemoPath);
    memoAt += off_t(memoBuf.size());
    memoBuf.clear();
  };
  if (memo_) {
    memoFd = ::open(newMemoPath.c_str(), O_RDWR | O_CLOEXEC);
    if (memoFd < 0) fileError(eng(), rt::EG_CREATE, "pack", newMemoPath, "Create error", errno);
    bs = memo_->blockSize();
    next = memo_->firstBlock();
    memoBuf.assign(size_t(next) * bs, '\0');
    preadAll(eng(), memo_->fd(), memoBuf.data(), std::min<size_t>(memoBuf.size(), 512), 0, path_);
  }
  auto copyMemo = [&](uint32_t block) -> uint32_t {
    if (block == 0) return 0;
    if (auto it = moved.find(block); it != moved.end()) return it->second;
    std::string e = memo_->entry(block);
    uint32_t at = 0;
    if (!e.empty()) {
      at = next;
      size_t blocks = (e.size() + bs - 1) / bs;
      e.resize(blocks * bs, '\0');
      memoBuf += e;
      next += static_cast<uint32_t>(blocks);
      if (memoBuf.size() >= kWriteBuffer) flushMemo();
    }
    moved.emplace(block, at);
    return at;
  };

  std::vector<uint8_t> out(static_cast<size_t>(headerLen_));
  preadAll(eng(), fd_, out.data(), out.size(), 0, path_);
  rt::Date today = rt::clock::today();
  out[1] = static_cast<uint8_t>(today.year() - 1900);
  out[2] = static_cast<uint8_t>(today.month());
  out[3] = static_cast<uint8_t>(today.day());
  off_t tableAt = 0;
  std::vector<uint8_t> rec(static_cast<size_t>(recordLen_));
  const uint32_t n = refreshCount();
  uint32_t count = 0;
  const size_t steps = sequence ? sequence->size() : n;
  for (size_t i = 0; i < steps; ++i) {
    const uint32_t r = sequence ? (*sequence)[i] : static_cast<uint32_t>(i + 1);
    if (r < 1 || r > n) continue;
    readRecord(r, rec.data());
    if (!keep(r, rec.data())) continue;
    if (memo_)
      for (const FieldInfo& f : fields_)
        if (pointsIntoMemo(f)) putMemoBlock(f, rec.data(), copyMemo(memoBlockOf(f, rec.data())));
    out.insert(out.end(), rec.begin(), rec.end());
    ++count;
    if (out.size() >= kWriteBuffer) {
      pwriteAll(eng(), tableFd, out.data(), out.size(), tableAt, tablePath);
      tableAt += off_t(out.size());
      out.clear();
    }
  }
  dropReadBlock();
  out.push_back(0x1A);
  pwriteAll(eng(), tableFd, out.data(), out.size(), tableAt, tablePath);
  uint8_t c[4];
  putLe32(c, count);
  pwriteAll(eng(), tableFd, c, 4, 4, tablePath);
  if (::fsync(tableFd) != 0) fileError(eng(), rt::EG_WRITE, "pack", tablePath, "Write error", errno);
  if (memoFd >= 0) {
    flushMemo();
    uint8_t head[4];
    if (fpt)
      putBe32(head, next);
    else
      putLe32(head, next);
    pwriteAll(eng(), memoFd, head, 4, 0, newMemoPath);
    if (::fsync(memoFd) != 0) fileError(eng(), rt::EG_WRITE, "pack", newMemoPath, "Write error", errno);
  }
  return count;
}

uint32_t DbfFile::pack(const std::function<bool(uint32_t, const uint8_t*)>& keep, const std::vector<uint32_t>* sequence,
                       const std::function<void(int step)>& step) {
  dropWalkBlock();
  auto done = [&step](int s) {
    packStep(s);
    if (step) step(s);
  };
  if (readOnly_) fileError(eng(), rt::EG_READONLY, "pack", path_, "Table is read-only");
  writeBack();
  const bool fpt = isFoxVersion(version_);
  const std::string dir = dirOf(path_);
  const std::string oldMemo = memo_ ? memoPath(path_, fpt) : std::string();
  const std::string note = packNotePath(path_);
  const std::string newTable = rt::createUniqueFile(dir, "VABPACK", ".TMP");
  std::string newMemo;
  int tfd = -1, nfd = -1;
  bool noted = false;
  try {
    if (memo_) newMemo = rt::createUniqueFile(dir, "VABPACK", ".TMP");
    tfd = openDataFile(newTable, O_RDWR);
    if (tfd < 0) fileError(eng(), rt::EG_CREATE, "pack", newTable, "Create error", errno);
    // The new table carries this handle's exclusive hold from the moment its name is the table's.
    ofdLock(tfd, F_WRLCK, kOpenLock, 1);
    const uint32_t out = writePacked(keep, sequence, tfd, newTable, newMemo);
    done(1);
    replaceFiles(newTable, newMemo, oldMemo, nfd, noted, done);
    ::close(nfd);
    nfd = -1;
    ::close(fd_);  // the old file; the new one holds the exclusive lock already
    fd_ = tfd;
    markUnsynced(fd_);
    tfd = -1;
    if (memo_) {
      memo_.reset();
      memo_ = MemoFile::open(oldMemo, fpt, false);
    }
    pending_.clear();
    dropReadBlock();
    lastRead_ = 0;
    recCount_ = diskCount_ = sizeHolds_ = out;
    dateTouched_ = true;
    return out;
  } catch (...) {
    if (tfd >= 0) ::close(tfd);
    if (nfd >= 0) ::close(nfd);
    if (!noted) {  // the old pair stays the table
      ::unlink(newTable.c_str());
      if (!newMemo.empty()) ::unlink(newMemo.c_str());
      ::unlink(note.c_str());
    }
    throw;
  }
}

void DbfFile::replaceFiles(const std::string& newTable, const std::string& newMemo, const std::string& memoName, int& nfd,
                           bool& noted, const std::function<void(int)>& done) {
  const std::string dir = dirOf(path_);
  const std::string note = packNotePath(path_);
  // The note: from here on the new pair is the table, whatever happens to this process.
  nfd = openToWrite(eng(), "pack", note, O_RDWR | O_CREAT | O_TRUNC);
  ofdLock(nfd, F_WRLCK, 0, 1);
  std::string text(kNoteHead);
  if (!newMemo.empty()) text += baseNameOf(newMemo) + "\t" + baseNameOf(memoName) + "\n";
  text += baseNameOf(newTable) + "\t" + baseNameOf(path_) + "\n";
  text += kNoteEnd;
  pwriteAll(eng(), nfd, text.data(), text.size(), 0, note);
  if (::fsync(nfd) != 0) fileError(eng(), rt::EG_WRITE, "pack", note, "Write error", errno);
  rt::syncDir(dir);
  noted = true;
  done(2);
  if (!newMemo.empty()) {
    if (::rename(newMemo.c_str(), memoName.c_str()) != 0) fileError(eng(), rt::EG_WRITE, "pack", memoName, "Write error", errno);
    done(3);
  }
  if (::rename(newTable.c_str(), path_.c_str()) != 0) fileError(eng(), rt::EG_WRITE, "pack", path_, "Write error", errno);
  rt::syncDir(dir);
  done(4);
  ::unlink(note.c_str());
  rt::syncDir(dir);
  done(5);
}

void DbfFile::replaceWith(const std::string& newTable, const std::string& newMemo, const std::string& memoName) {
  dropWalkBlock();
  if (!exclusive_ || readOnly_) fileError(eng(), rt::EG_SHARED, "restructure", path_, "Table in use");
  int nfd = -1;
  bool noted = false;
  struct CloseNote {
    int& fd;
    ~CloseNote() {
      if (fd >= 0) ::close(fd);
    }
  } closeNote{nfd};
  try {
    replaceFiles(newTable, newMemo, memoName, nfd, noted, [](int s) { packStep(s); });
  } catch (...) {
    if (!noted) {  // the old pair stays the table
      ::unlink(newTable.c_str());
      if (!newMemo.empty()) ::unlink(newMemo.c_str());
      ::unlink(packNotePath(path_).c_str());
    }
    throw;
  }
}

void DbfFile::flush() {
  writeBack();
  // The memo file first: no record on disk may point at memo blocks that never reached it.
  if (readOnly_) return;
  if (memo_) syncIfWritten(memo_->fd());
  syncIfWritten(fd_);
}

void DbfFile::blankRecord(uint8_t* rec) const {
  std::memset(rec, ' ', static_cast<size_t>(recordLen_));
  for (const FieldInfo& f : fields_) {
    if (f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' || (f.type == 'M' && f.len == 4))
      std::memset(rec + f.offset, 0, static_cast<size_t>(f.len));
  }
}

Value DbfFile::blankValue(int index) const {
  const FieldInfo& f = fields_[static_cast<size_t>(index)];
  switch (f.type) {
    case 'C': return Value(std::string(static_cast<size_t>(f.len), ' '));
    case 'N': case 'F': case 'B': return Value(0.0, f.dec);
    case 'I': return Value(0);
    case 'Y': return Value(0.0, 4);
    case 'D': case 'T': return Value(rt::Date());
    case 'L': return Value(false);
    default: return Value(std::string());
  }
}

Value DbfFile::getField(const uint8_t* rec, int index) {
  const FieldInfo& f = fields_[static_cast<size_t>(index)];
  const char* p = reinterpret_cast<const char*>(rec + f.offset);
  std::string_view raw(p, static_cast<size_t>(f.len));
  switch (f.type) {
    case 'C': return Value(rt::toUtf8(raw, codePage_));
    case 'N':
    case 'F': {
      double d = 0;
      if (!readNumberField(raw, d)) {
        d = 0;
        reportBadNumber(path_, f.name, raw);
      }
      return Value(rt::Number{d, f.dec, f.len});
    }
    case 'D': return Value(rt::Date::stod(raw));
    case 'L': return Value(raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y');
    case 'M': {
      uint32_t block = memoBlockOf(f, rec);
      if (!memo_ || block == 0) return Value(std::string());
      return Value(rt::toUtf8(memo_->read(block), codePage_));
    }
    case 'I': return Value(static_cast<int>(static_cast<int32_t>(le32(rec + f.offset))));
    case 'B': {
      double d;
      std::memcpy(&d, rec + f.offset, 8);
      return Value(d, f.dec);
    }
    case 'Y': {
      int64_t v;
      std::memcpy(&v, rec + f.offset, 8);
      return Value(static_cast<double>(v) / 10000.0, 4);
    }
    case 'T': {
      auto jd = static_cast<int32_t>(le32(rec + f.offset));
      return Value(jd == 0 ? rt::Date() : rt::Date::fromJulian(jd));
    }
    default: return Value(std::string(raw));
  }
}

namespace {
// Rounds half away from zero on the decimal value the double stands for (2.675 -> 2.68). Below
// 10^15 the 15 significant digits of the scaled value settle the half; above, they would drop
// whole units (1234567890123456 -> ...460), and the double is rounded as it stands.
std::string formatNumber(double v, int len, int dec) {
  if (dec == 0 && std::fabs(v) < 1e15 && v == std::trunc(v)) {
    // A whole number without decimals: its digits as they are, nothing to round.
    char tmp[24];
    const auto t = std::to_chars(tmp, tmp + sizeof tmp, static_cast<long long>(v));
    const size_t n = static_cast<size_t>(t.ptr - tmp);
    std::string out(n < static_cast<size_t>(len) ? static_cast<size_t>(len) - n : 0, ' ');
    out.append(tmp, n);
    return out;
  }
  double scaled = v * std::pow(10.0, dec);
  double r;
  if (std::fabs(scaled) < 1e15) {
    char tmp[64];
    auto t = std::to_chars(tmp, tmp + sizeof tmp, scaled, std::chars_format::general, 15);
    double back = scaled;
    std::from_chars(tmp, t.ptr, back);
    r = std::round(back);
  } else {
    r = std::round(scaled);
  }
  if (r == 0) r = 0;  // no "-0"
  // Never the C library's locale: under a decimal-comma language it would write "7,25", which
  // every other station reads as 7.
  std::string out = rt::fixedText(r / std::pow(10.0, dec), dec);
  if (out.size() < static_cast<size_t>(len)) out.insert(0, static_cast<size_t>(len) - out.size(), ' ');
  return out;
}
}  // namespace

bool numberFits(double v, const FieldDef& f) {
  if (!std::isfinite(v)) return false;
  if (f.type == 'I') return std::round(v) >= INT32_MIN && std::round(v) <= INT32_MAX;
  return formatNumber(v, f.len, f.dec).size() <= static_cast<size_t>(f.len);
}

void DbfFile::putField(uint8_t* rec, int index, const Value& v) {
  const FieldInfo& f = fields_[static_cast<size_t>(index)];
  uint8_t* p = rec + f.offset;
  auto len = static_cast<size_t>(f.len);
  switch (f.type) {
    case 'C': {
      if (!v.isString()) typeError(eng(), f, v);
      const std::string& text = v.asString();
      if (isAscii(text)) {
        // Plain ASCII is the same bytes in every code page: no conversion to make.
        const size_t n = std::min(text.size(), len);
        std::memcpy(p, text.data(), n);
        std::memset(p + n, ' ', len - n);
        return;
      }
      std::string b = encodeText(text, codePage_, substituted_);
      b.resize(len, ' ');  // one byte per character on disk: cut to the width in characters
      std::memcpy(p, b.data(), len);
      return;
    }
    case 'N':
    case 'F': {
      if (!v.isNumeric()) typeError(eng(), f, v);
      double d = v.asNumber();
      std::string s = std::isfinite(d) ? formatNumber(d, f.len, f.dec) : std::string(len + 1, '*');
      if (s.size() > len)
        rt::throwError(rt::makeError(rt::EG_DATAWIDTH, fieldOp(f), "Data width error", {v}, eng()));
      std::memcpy(p, s.data(), len);
      return;
    }
    case 'D': {
      if (!v.isDate()) typeError(eng(), f, v);
      std::string s = v.asDate().dtos();
      std::memcpy(p, s.data(), 8);
      return;
    }
    case 'L':
      if (!v.isLogical()) typeError(eng(), f, v);
      *p = v.asLogical() ? 'T' : 'F';
      return;
    case 'M': {
      if (!v.isString()) typeError(eng(), f, v);
      if (!memo_) fileError(eng(), rt::EG_WRITE, "write", path_, "No memo file");
      putMemoBlock(f, rec, memo_->write(encodeText(v.asString(), codePage_, substituted_)));
      return;
    }
    case 'I': {
      if (!v.isNumeric()) typeError(eng(), f, v);
      double d = std::round(v.asNumber());
      if (d < INT32_MIN || d > INT32_MAX)
        rt::throwError(rt::makeError(rt::EG_DATAWIDTH, fieldOp(f), "Data width error", {v}, eng()));
      putLe32(p, static_cast<uint32_t>(static_cast<int32_t>(d)));
      return;
    }
    case 'B': {
      if (!v.isNumeric()) typeError(eng(), f, v);
      double d = v.asNumber();
      std::memcpy(p, &d, 8);
      return;
    }
    case 'Y': {
      if (!v.isNumeric()) typeError(eng(), f, v);
      auto c = static_cast<int64_t>(std::llround(v.asNumber() * 10000.0));
      std::memcpy(p, &c, 8);
      return;
    }
    case 'T': {
      if (!v.isDate()) typeError(eng(), f, v);
      putLe32(p, static_cast<uint32_t>(v.asDate().julian()));
      putLe32(p + 4, 0);
      return;
    }
    default:
      rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, fieldOp(f), "Field type not supported", {v}, eng()));
  }
}

// -- locks ------------------------------------------------------------------------------------
bool DbfFile::lockRecord(uint32_t recno) {
  dropWalkBlock();
  if (exclusive_ || fileLocked_ || locked_.count(recno)) return true;
  if (recno == 0) return false;
  if (recno <= recCount_) {  // the count never shrinks while the table is shared
    if (!ofdLock(fd_, readOnly_ ? F_RDLCK : F_WRLCK, kRecordBase + recno, 1)) return false;
    locked_.insert(recno);
    return true;
  }
  // Maybe appended by another handle since the count was read: the header lock keeps appenders
  // out while the count is read again, so a record not there is never locked, not even for a
  // moment (an appender would find its new record's lock taken).
  if (!lockHeader()) return false;
  struct Unlock {
    DbfFile* f;
    ~Unlock() { f->unlockHeader(); }
  } unlock{this};  // a failing read of the count gives it back too
  bool ok = recno <= refreshCount() && ofdLock(fd_, readOnly_ ? F_RDLCK : F_WRLCK, kRecordBase + recno, 1);
  if (ok) locked_.insert(recno);
  return ok;
}

void DbfFile::unlockRecord(uint32_t recno) {
  dropWalkBlock();
  if (!locked_.erase(recno) || fileLocked_) return;
  ofdLock(fd_, F_UNLCK, kRecordBase + recno, 1);
}

bool DbfFile::lockFile() {
  dropWalkBlock();
  if (exclusive_ || fileLocked_) return true;
  if (!ofdLock(fd_, readOnly_ ? F_RDLCK : F_WRLCK, kRecordBase, kRecordSpan)) return false;
  fileLocked_ = true;
  return true;
}

void DbfFile::unlockAll() {
  dropWalkBlock();
  if (exclusive_) return;
  if (fileLocked_ || !locked_.empty()) ofdLock(fd_, F_UNLCK, kRecordBase, kRecordSpan);
  fileLocked_ = false;
  locked_.clear();
}

void DbfFile::keepWriteLock(bool on) {
  dropWalkBlock();
  if (heldWrite_) ofdLock(fd_, F_UNLCK, kWriteBase + heldWrite_, 1);
  heldWrite_ = 0;
  keepWrite_ = on;
}

void DbfFile::unlockAllWithHeader() {
  dropWalkBlock();
  if (exclusive_ || headerDepth_ != 1) {  // the header lock stays with its other holders
    keepWriteLock(keepWrite_);
    unlockAll();
    return;
  }
  // The bytes between are unused (or this handle's write lock kept of the record, which goes too).
  const off_t end = heldWrite_ ? kWriteBase + heldWrite_ + 1 : kRecordBase + kRecordSpan;
  heldWrite_ = 0;
  ofdLock(fd_, F_UNLCK, kHeaderLock, end - kHeaderLock);
  fileLocked_ = false;
  locked_.clear();
  headerDepth_ = 0;
  holdId_ = 0;
}

bool DbfFile::recordHeldElsewhere(uint32_t recno) const { return !ofdFree(fd_, kRecordBase + recno); }

bool DbfFile::isRecordLocked(uint32_t recno) const { return exclusive_ || fileLocked_ || locked_.count(recno) > 0; }

}  // namespace vab::table
