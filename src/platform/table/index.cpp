#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/rt/error.h"
#include "platform/rt/safe_write.h"
#include "platform/table/bus_chain.h"
#include "platform/table/dbf.h"
#include "platform/table/index_impl.h"
#include "platform/table/server.h"

namespace vab::table {

std::unique_ptr<IndexFile> IndexFile::create(const std::string& path, IndexFormat format) {
  return format == IndexFormat::Ntx ? detail::createNtx(path) : detail::createCdx(path);
}

namespace {
std::function<void()>& writeHook() {
  static std::function<void()> hook;
  return hook;
}
// Set while repairInterrupted has the guard rebuild the file: the rebuild's own reads meet the
// mark until it ends it.
thread_local bool t_repairing = false;
}  // namespace

void IndexFile::setWriteHook(std::function<void()> hook) { writeHook() = std::move(hook); }

std::unique_ptr<IndexFile> IndexFile::open(const std::string& path, IndexFormat format, const OpenOptions& options) {
  if (server::isServerPath(path)) return server::openIndex(path, format);
  return format == IndexFormat::Ntx ? detail::openNtx(path, options) : detail::openCdx(path, options);
}

}  // namespace vab::table

namespace vab::table::detail {

const char* engineOf(IndexFormat format) { return format == IndexFormat::Cdx ? "FOXCDX" : "DBFNTX"; }

void corrupt(IndexFormat format, const std::string& file, const std::string& what) {
  rt::ErrorInfo e = rt::makeError(rt::EG_CORRUPTION, "INDEX", "Corruption detected", {}, engineOf(format));
  e.fileName = file;
  e.cargo = rt::Value(what);
  rt::throwError(std::move(e));
}

void fileError(IndexFormat format, int genCode, const std::string& file, const std::string& op, int osCode) {
  const char* d = genCode == rt::EG_OPEN ? "Open error" : genCode == rt::EG_CREATE ? "Create error"
                : genCode == rt::EG_READ ? "Read error" : "Write error";
  rt::ErrorInfo e = rt::makeError(genCode, op, d, {}, engineOf(format));
  e.fileName = file;
  e.osCode = osCode;
  rt::throwError(std::move(e));
}

namespace {
// A link where an index is to be written: refused, named.
[[noreturn]] void linkError(IndexFormat format, const std::string& file, bool create) {
  rt::ErrorInfo e = rt::makeError(create ? rt::EG_CREATE : rt::EG_OPEN, create ? "CREATE" : "OPEN", rt::linkRefusedText(file), {},
                                  engineOf(format));
  e.fileName = file;
  e.osCode = ELOOP;
  rt::throwError(std::move(e));
}
}  // namespace

PageFile::PageFile(IndexFormat format, const std::string& path, bool create, bool readOnly)
    : format_(format), path_(path), readOnly_(readOnly) {
  // An index is written into the file itself, never into what a link planted there names.
  int flags = readOnly ? O_RDONLY : O_RDWR | O_NOFOLLOW;
  if (create) flags |= O_CREAT | O_TRUNC;
  fd_ = openDataFile(path, flags);
  if (fd_ < 0 && !readOnly && errno == ELOOP) linkError(format_, path, create);
  if (fd_ < 0) fileError(format_, create ? rt::EG_CREATE : rt::EG_OPEN, path, create ? "CREATE" : "OPEN", errno);
}

PageFile::~PageFile() {
  if (map_) ::munmap(map_, mapLen_);
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// A write into a mapped index file that another program cut short raises SIGBUS: the handler
// jumps back to the write, which then goes through the file instead.
thread_local sigjmp_buf* t_busJump = nullptr;
thread_local const uint8_t* t_busFrom = nullptr;
thread_local const uint8_t* t_busTo = nullptr;
struct sigaction g_oldIndexBus;

void onIndexBus(int sig, siginfo_t* info, void* ctx) {
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  if (t_busJump && at >= t_busFrom && at < t_busTo) siglongjmp(*t_busJump, 1);
  detail::passBusOn(g_oldIndexBus, sig, info, ctx);
}

void catchIndexBusOnce() {
  static std::once_flag once;
  detail::installBusHandler(once, onIndexBus, g_oldIndexBus);
}

// The copy itself, apart from the caller's state: nothing here lives across the jump.
bool copyGuarded(uint8_t* to, const char* from, size_t n, const uint8_t* mapFrom, const uint8_t* mapTo) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    t_busJump = nullptr;
    return false;
  }
  t_busFrom = mapFrom;
  t_busTo = mapTo;
  t_busJump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_busJump = nullptr;
  // Stores reach other processes' reads in the order the writes were asked for.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return true;
}
}  // namespace

void PageFile::mapWrites() {
  if (map_ || readOnly_) return;
  // Index files address their pages with 32 bits: the mapping covers all a file can hold.
  const size_t len = size_t(1) << 32;
  void* p = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd_, 0);
  if (p == MAP_FAILED) return;
  catchIndexBusOnce();
  map_ = static_cast<uint8_t*>(p);
  mapLen_ = len;
  mapSafe_ = 0;
}

bool PageFile::putMapped(uint64_t off, const char* p, size_t n) {
  if (!map_ || off + n > mapSafe_ || off + n > mapLen_) return false;
  if (copyGuarded(map_ + off, p, n, map_, map_ + mapLen_)) return true;
  mapSafe_ = 0;  // cut short: through the file until its size is read again
  return false;
}

void PageFile::read(uint64_t off, void* buf, size_t n) const {
  if (!held_.empty() && off < heldOff_ + held_.size() && off + n > heldOff_) flushHeld();
  auto* p = static_cast<char*>(buf);
  // A shared file's bytes from the mapping its writes go to: the same page cache, no call.
  if (map_ && off + n <= mapSafe_ && off + n <= mapLen_) {
    if (copyGuarded(reinterpret_cast<uint8_t*>(p), reinterpret_cast<const char*>(map_ + off), n, map_, map_ + mapLen_))
      return;
    mapSafe_ = 0;
  }
  if (readAhead_) {
    if (off >= aheadOff_ && off + n <= aheadOff_ + ahead_.size()) {
      std::memcpy(p, ahead_.data() + (off - aheadOff_), n);
      return;
    }
    const bool onward = lastRead_ != ~uint64_t(0) && off > lastRead_ && off - lastRead_ <= 2 * uint64_t(n);
    lastRead_ = off;
    if (onward) {
      constexpr size_t kRun = size_t(64) << 10;
      ahead_.resize(std::max(kRun, n));
      ssize_t r;
      do {
        r = ::pread(fd_, ahead_.data(), ahead_.size(), static_cast<off_t>(off));
      } while (r < 0 && errno == EINTR);
      if (r >= 0 && size_t(r) >= n) {
        ahead_.resize(size_t(r));
        aheadOff_ = off;
        std::memcpy(p, ahead_.data(), n);
        return;
      }
      ahead_.clear();  // the end of the file or an error: the plain read below tells which
    }
  }
  while (n > 0) {
    ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      fileError(format_, rt::EG_READ, path_, "READ", errno);
    }
    if (r == 0) corrupt(format_, path_, "read past the end of the file");
    p += r;
    off += static_cast<uint64_t>(r);
    n -= static_cast<size_t>(r);
  }
}

void PageFile::write(uint64_t off, const void* buf, size_t n) {
  if (readOnly_) {
    rt::ErrorInfo e = rt::makeError(rt::EG_READONLY, "WRITE", "Write not allowed", {}, engineOf(format_));
    e.fileName = path_;
    rt::throwError(std::move(e));
  }
  if (writeHook()) writeHook()();
  if (!ahead_.empty() && off < aheadOff_ + ahead_.size() && off + n > aheadOff_) ahead_.clear();
  const auto* p = static_cast<const char*>(buf);
  constexpr size_t kHeldMax = size_t(256) << 10;
  if (gather_) {
    if (!held_.empty() && off >= heldOff_ && off <= heldOff_ + held_.size()) {
      const size_t at = size_t(off - heldOff_);
      if (at + n > held_.size()) held_.resize(at + n);
      std::memcpy(held_.data() + at, p, n);
      if (held_.size() >= kHeldMax) flushHeld();
      return;
    }
    flushHeld();
    if (n < kHeldMax) {
      heldOff_ = off;
      held_.resize(n);
      std::memcpy(held_.data(), p, n);
      return;
    }
  }
  if (putMapped(off, p, n)) return;
  put(off, p, n);
}

void PageFile::put(uint64_t off, const char* p, size_t n) const {
  // Once written, the bytes are the file's (nobody cuts a shared file but under the writers'
  // lock, after which a writer reads the size again).
  const uint64_t end = off + n;
  const bool grows = map_ && off <= mapSafe_;
  while (n > 0) {
    ssize_t r = ::pwrite(fd_, p, n, static_cast<off_t>(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      fileError(format_, rt::EG_WRITE, path_, "WRITE", errno);
    }
    p += r;
    off += static_cast<uint64_t>(r);
    n -= static_cast<size_t>(r);
  }
  if (grows) mapSafe_ = std::max(mapSafe_, end);
}

void PageFile::flushHeld() const {
  if (held_.empty()) return;
  struct Clear {  // gone whether or not the write succeeds: a failure is reported once
    std::vector<uint8_t>& v;
    ~Clear() { v.clear(); }
  } clear{held_};
  put(heldOff_, reinterpret_cast<const char*>(held_.data()), held_.size());
}

void PageFile::gatherWrites(bool on) {
  if (!on) flushHeld();
  gather_ = on;
}

uint64_t PageFile::size() const {
  flushHeld();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fileError(format_, rt::EG_READ, path_, "STAT", errno);
  mapSafe_ = static_cast<uint64_t>(st.st_size);
  return static_cast<uint64_t>(st.st_size);
}

void PageFile::truncate(uint64_t size) {
  flushHeld();
  ahead_.clear();
  mapSafe_ = std::min(mapSafe_, size);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fileError(format_, rt::EG_WRITE, path_, "TRUNCATE", errno);
}

// ---- pages reserved ahead of inserts ----

void growReserved(PageFile& f, std::vector<uint32_t>& reserved, uint64_t& fileSize, size_t pages, uint32_t pageSize) {
  if (reserved.size() >= pages) return;
  size_t more = pages - reserved.size();
  std::vector<uint8_t> zero(more * pageSize, 0);
  try {
    f.write(fileSize, zero.data(), zero.size());
  } catch (...) {
    try {
      f.truncate(fileSize);
    } catch (...) {  // the write error is the one to report
    }
    throw;
  }
  for (size_t i = 0; i < more; ++i) reserved.push_back(static_cast<uint32_t>(fileSize + i * pageSize));
  std::sort(reserved.begin(), reserved.end(), std::greater<>());  // handed out from the back: lowest first
  fileSize += zero.size();
}

uint32_t takeReserved(PageFile& f, std::vector<uint32_t>& reserved, uint32_t pageSize) {
  while (!reserved.empty()) {
    uint32_t off = reserved.back();
    reserved.pop_back();
    if (off + uint64_t(pageSize) <= f.size()) return off;  // else the file was cut by another handle
  }
  return 0;
}

bool giveBackReserved(PageFile& f, std::vector<uint32_t>& reserved, uint64_t& fileSize, uint32_t pageSize,
                      const std::function<void(uint32_t)>& freePage) {
  if (reserved.empty()) return false;
  std::sort(reserved.begin(), reserved.end());
  uint64_t size = f.size();
  size_t inner = reserved.size();
  while (inner > 0 && reserved[inner - 1] + uint64_t(pageSize) == size) {
    --inner;
    size -= pageSize;
  }
  if (inner < reserved.size()) {
    f.truncate(size);
    fileSize = size;
  }
  for (size_t i = 0; i < inner; ++i) freePage(reserved[i]);
  reserved.clear();
  return true;
}

void dropLostReservations(std::vector<uint32_t>& reserved, uint64_t fileSize, uint32_t pageSize) {
  if (std::any_of(reserved.begin(), reserved.end(), [&](uint32_t off) { return off + uint64_t(pageSize) > fileSize; }))
    reserved.clear();
}

// ---- sorting a key stream ----

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

// Large blocks that builds gave back, kept for the next build (a reindex builds order after
// order, a work table is indexed again and again): fresh pages cost a fault and the system's
// zeroing each, which takes longer than the sort that fills them. A kept block is lazily freed
// (MADV_FREE), so the system takes its pages back whenever it needs memory; at most kKeptBytes
// and kKeptBlocks are kept, the oldest given back first.
class KeptBlocks {
 public:
  ~KeptBlocks() {
    for (const Block& b : blocks_) std::free(b.p);
  }

  // The smallest kept block of at least `bytes` (with its size), or nullptr.
  void* take(size_t bytes, size_t& size) {
    std::lock_guard<std::mutex> l(m_);
    size_t best = blocks_.size();
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i].size >= bytes && (best == blocks_.size() || blocks_[i].size < blocks_[best].size)) best = i;
    if (best == blocks_.size()) return nullptr;
    const Block b = blocks_[best];
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(best));
    total_ -= b.size;
    size = b.size;
    return b.p;
  }

  size_t total() {
    std::lock_guard<std::mutex> l(m_);
    return total_;
  }

  void give(void* p, size_t size) {
    if (size > kKeptBytes) {
      std::free(p);
      return;
    }
#ifdef MADV_FREE
    ::madvise(p, size, MADV_FREE);
#endif
    std::vector<void*> drop;
    {
      std::lock_guard<std::mutex> l(m_);
      while (!blocks_.empty() && (total_ + size > kKeptBytes || blocks_.size() >= kKeptBlocks)) {
        drop.push_back(blocks_.front().p);
        total_ -= blocks_.front().size;
        blocks_.erase(blocks_.begin());
      }
      blocks_.push_back({p, size});
      total_ += size;
    }
    for (void* d : drop) std::free(d);
  }

 private:
  static constexpr size_t kKeptBytes = size_t(256) << 20;
  static constexpr size_t kKeptBlocks = 8;
  struct Block {
    void* p;
    size_t size;
  };
  std::mutex m_;
  std::vector<Block> blocks_;  // oldest first
  size_t total_ = 0;
};

KeptBlocks& keptBlocks() {
  static KeptBlocks k;
  return k;
}

}  // namespace

size_t keptBuildMemory() { return keptBlocks().total(); }

namespace {
std::atomic<size_t> dealtWhileRead{0};
}  // namespace

size_t sortsDealtWhileRead() { return dealtWhileRead.load(); }

BuildMemory::BuildMemory(size_t bytes) {
  if (bytes == 0) return;
  if (bytes >= kLargePage) {
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    p_ = keptBlocks().take(rounded, large_);
    if (!p_) {
      p_ = std::aligned_alloc(kLargePage, rounded);
      large_ = rounded;
#ifdef MADV_HUGEPAGE
      if (p_) ::madvise(p_, rounded, MADV_HUGEPAGE);  // a hint: small pages when refused
#endif
    }
  } else {
    p_ = std::malloc(bytes);
  }
  if (!p_) throw std::bad_alloc();
  size_ = bytes;
}

BuildMemory::~BuildMemory() { release(); }

void BuildMemory::release() {
  if (p_ && large_)
    keptBlocks().give(p_, large_);
  else
    std::free(p_);
  p_ = nullptr;
  size_ = large_ = 0;
}

BuildMemory& BuildMemory::operator=(BuildMemory&& o) noexcept {
  if (this != &o) {
    release();
    p_ = std::exchange(o.p_, nullptr);
    size_ = std::exchange(o.size_, 0);
    large_ = std::exchange(o.large_, 0);
  }
  return *this;
}

namespace {

// Room for elements of `T` in build memory, not cleared: every element is written before it is
// read.
template <class T>
struct RawBuf {
  BuildMemory mem;
  size_t cap = 0;
  T* get() const { return static_cast<T*>(mem.data()); }
  // Room for `n`, keeping the first `keep`.
  void room(size_t n, size_t keep) {
    if (n <= cap) return;
    const size_t c = std::max(n, cap * 2);
    BuildMemory m(c * sizeof(T));
    if (keep) std::memcpy(m.data(), mem.data(), keep * sizeof(T));
    mem = std::move(m);
    cap = c;
  }
  void drop() {
    mem = BuildMemory();
    cap = 0;
  }
};

// The threads of a sort: fixed by tests, else as many as the machine has and the keys are worth,
// at most kMaxSortThreads.
std::atomic<unsigned> fixedSortThreads{0};
constexpr unsigned kMaxSortThreads = 8;
constexpr size_t kKeysAThread = size_t(1) << 16;

unsigned sortThreads(size_t n) {
  if (const unsigned t = fixedSortThreads.load()) return t;
  const size_t worth = std::min<size_t>(std::thread::hardware_concurrency(), n / kKeysAThread);
  return unsigned(std::clamp<size_t>(worth, 1, kMaxSortThreads));
}

// Threads that run the shares of a sort's steps: run(fn) calls fn(w) for each w in [0, threads),
// w 0 on the calling thread, the others on the pool's threads, and returns when all are done.
// The threads start once for the whole sort (starting one costs more than a short step) and
// are joined when the pool goes. A share whose thread could not be started is run by the calling
// thread, so what each w does never depends on the threads there are. The first exception of a
// share is thrown once all are done.
class SortPool {
 public:
  explicit SortPool(unsigned threads) : threads_(std::max(1u, threads)) {
    for (unsigned w = 1; w < threads_; ++w) {
      try {
        pool_.emplace_back([this, w] { serve(w); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~SortPool() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
      ++round_;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
  }
  SortPool(const SortPool&) = delete;
  SortPool& operator=(const SortPool&) = delete;

  unsigned threads() const { return threads_; }

  template <class Fn>
  void run(const Fn& fn) {
    if (threads_ == 1) {
      fn(0u);
      return;
    }
    const std::function<void(unsigned)> job = fn;
    {
      std::lock_guard<std::mutex> l(m_);
      job_ = &job;
      failed_.assign(threads_, nullptr);
      busy_ = pool_.size();
      ++round_;
    }
    wake_.notify_all();
    call(0, job);
    for (size_t w = pool_.size() + 1; w < threads_; ++w) call(unsigned(w), job);
    std::unique_lock<std::mutex> l(m_);
    done_.wait(l, [this] { return busy_ == 0; });
    job_ = nullptr;
    for (const std::exception_ptr& e : failed_)
      if (e) std::rethrow_exception(e);
  }

 private:
  void call(unsigned w, const std::function<void(unsigned)>& job) {
    try {
      job(w);
    } catch (...) {
      std::lock_guard<std::mutex> l(m_);
      failed_[w] = std::current_exception();
    }
  }

  void serve(unsigned w) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      wake_.wait(l, [&] { return round_ != seen; });
      seen = round_;
      if (stop_) return;
      const std::function<void(unsigned)>* job = job_;
      l.unlock();
      call(w, *job);
      l.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  const unsigned threads_;
  std::vector<std::thread> pool_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  std::vector<std::exception_ptr> failed_;
  size_t busy_ = 0;      // pool threads still on this round's job
  uint64_t round_ = 0;   // counts the jobs handed out
  bool stop_ = false;
};

// Whether recnos[from, to) rise, each above the one before it (the one before `from` too).
bool risingThrough(const uint32_t* recnos, size_t from, size_t to) {
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
    if (recnos[i] <= recnos[i - 1]) return false;
  return true;
}

// An entry in the sort: a number that orders the entries by some of their key's byte places
// (see KeySort), where the key lies in the stream, and its record number.
struct Entry {
  uint64_t code;
  uint32_t idx;
  uint32_t recno;
};
static_assert(sizeof(Entry) == 16);

// Sorts entries by their keys (keyLen bytes each, side by side, in the order the stream gave
// them) without comparing pairs of keys. Each byte place that differs among the keys is a
// digit of as many bits as its distinct bytes need, the bytes numbered in their order; the
// digits of the leading places, as many as fit, make an entry's 64-bit code, which orders the
// entries as their keys do in those places. The entries are dealt into buckets by the highest
// bits of their codes, each bucket again by the next bits, down to a few entries sorted by
// insertion (radix sort, most significant digit first: a pass over the entries per level, and
// past the first level the buckets are in cache). A run of entries with one code whose keys
// differ beyond the code's places is sorted again the same way from the first place left out
// (a run of a few hundred or less by comparing the rest of the keys).
// Every step keeps the order of entries it finds equal, so entries that come in record-number
// order leave with equal keys in record-number order. Marking the bytes of the places, dealing
// the top digit and sorting the buckets are split among threads (see sortAll); each bucket is
// sorted whole by one thread, so the result never depends on how many there are.
// With a byte map, the keys' bytes are ranked by what the map makes of them: the codes are those
// of the mapped keys, and keysOf gives the mapped keys back.
class KeySort {
 public:
  KeySort(const uint8_t* keys, size_t keyLen, const uint8_t* map = nullptr)
      : keys_(keys), keyLen_(keyLen), map_(map), model_(keyLen, '\0'), counts_(kLevels) {}

  // Plans the codes of keys [0, n) with the threads of `pool` (see sortAll). True when the codes tell
  // the keys apart wholly: keysOf gives the keys back from their codes, and entries with equal
  // codes have equal keys.
  bool planAll(size_t n, SortPool& pool) {
    pool_ = &pool;
    covered_ = plan(n, 0, true, [this](size_t i) { return keys_ + i * keyLen_; });
    whole_ = covered_ >= keyLen_;
    return whole_;
  }

  // Sorts keys [0, n) with their record numbers by key, then record number, after planAll;
  // unique keeps the first entry of each key. The entries are dealt into `v` (room for n) by the
  // top digit of their codes, a chunk of the keys at a time by whichever thread takes it (a
  // chunk's entries after those of the chunks before it in each bucket); then the buckets are
  // sorted in cache, a thread taking the next buckets as it gets done, and place(sorter, entries,
  // count, at) puts each bucket's entries where they go in the sorted whole. Returns the entries
  // kept.
  template <class Place>
  size_t sortAll(Entry* v, const uint32_t* recnos, size_t n, bool unique, const Place& place) {
    SortPool& pool = *pool_;
    const unsigned threads = pool.threads();
    const uint8_t* const keys = keys_;
    const size_t len = keyLen_;
    auto key = [keys, len](size_t i) { return keys + i * len; };
    // The keys are counted and dealt in chunks that the threads take as they get done, so one
    // thread the system holds back delays a chunk, not a whole share. Each chunk's entries go
    // after those of the chunks before it in each bucket, whichever thread deals them.
    const size_t chunks = threads == 1 ? 1 : std::clamp<size_t>(n / kChunk, 1, size_t(threads) * kChunksAThread);
    auto chunk = [n, chunks](size_t c) { return n * c / chunks; };
    // The buckets of the top digit, counted from the digits that reach it.
    const unsigned top = bits_ - digitWidth(n, bits_);
    const size_t d = places_.size();
    size_t lead = 0;
    while (lead < d && shifts_[lead] + widths_[lead] > top) ++lead;
    const size_t buckets = size_t(1) << (bits_ - top);
    // at[c * buckets + b]: the entries of chunk c in bucket b, then where they go.
    std::vector<uint32_t> at(chunks * buckets, 0);
    std::vector<char> ordered(chunks, 1);  // record numbers rising through each chunk
    std::atomic<size_t> next{0};
    pool.run([&](unsigned) {
      for (size_t c; (c = next.fetch_add(1)) < chunks;) {
        uint32_t* const count = at.data() + c * buckets;
        const size_t from = chunk(c), to = chunk(c + 1);
        for (size_t i = from; i < to; ++i) ++count[code(key(i), lead) >> top];
        ordered[c] = risingThrough(recnos, from, to);
      }
    });
    const bool inOrder = std::all_of(ordered.begin(), ordered.end(), [](char o) { return o != 0; });
    // Where each bucket ends, and where each chunk's entries start in it (a chunk's counts at a
    // time: they lie side by side).
    std::vector<uint32_t> ends(buckets, 0), start(buckets);
    for (size_t c = 0; c < chunks; ++c)
      for (size_t b = 0; b < buckets; ++b) ends[b] += at[c * buckets + b];
    uint32_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) {
      start[b] = sum;
      ends[b] = sum += ends[b];
    }
    for (size_t c = 0; c < chunks; ++c) {
      uint32_t* const row = at.data() + c * buckets;
      for (size_t b = 0; b < buckets; ++b) {
        const uint32_t k = row[b];
        row[b] = start[b];
        start[b] += k;
      }
    }
    // Each thread codes and sorts with a sorter of its own over the same plan.
    std::vector<KeySort> work(threads, *this);
    next = 0;
    pool.run([&](unsigned w) {
      for (size_t c; (c = next.fetch_add(1)) < chunks;) {
        uint32_t* const to = at.data() + c * buckets;
        const size_t from = chunk(c);
        work[w].codes(chunk(c + 1) - from, [&](size_t i) { return key(from + i); },
                      [&](size_t i, uint64_t k) { v[to[k >> top]++] = {k, uint32_t(from + i), recnos[from + i]}; });
      }
    });
    return sortBuckets(v, ends, top, inOrder, unique, work,
                       [v, &ends](size_t b, RawBuf<Entry>&) { return v + (b ? ends[b - 1] : 0); }, place);
  }

  // The plan of the codes from the first n keys alone, for keys dealt as the stream brings them
  // (see dealChunk); true when the codes tell those keys apart wholly (else nothing is dealt so).
  bool planFirst(size_t n) {
    pool_ = nullptr;
    covered_ = plan(n, 0, true, [this](size_t i) { return keys_ + i * keyLen_; });
    whole_ = covered_ >= keyLen_;
    if (!whole_) return false;
    // A byte of a place in the code that the first keys lack there gives the code a bit above
    // the code's own (when there is one; else each byte is looked up); the places alike in the
    // first keys are compared with the byte they have.
    const auto lacks = [&](size_t p, size_t b) { return !seenAt_[p][map_ ? map_[b] : b]; };
    reject_.clear();
    fixed_.clear();
    lacking_ = bits_ < 64 ? uint64_t(1) << 63 : 0;
    if (lacking_) {
      for (size_t x = 0; x < places_.size(); ++x)
        for (size_t b = 0; b < 256; ++b)
          if (lacks(places_[x], b)) weights_[x][b] = lacking_;
      for (size_t p = 0; p < keyLen_; ++p)
        if (std::find(places_.begin(), places_.end(), p) == places_.end())
          for (size_t b = 0; b < 256; ++b)
            if (!lacks(p, b)) fixed_.push_back({p, uint8_t(b)});
      // A place alike in the first keys whose bytes two map to one value: looked up instead.
      std::vector<size_t> twice;
      for (size_t i = 1; i < fixed_.size(); ++i)
        if (fixed_[i].first == fixed_[i - 1].first) twice.push_back(fixed_[i].first);
      if (twice.empty()) return true;
      lacking_ = 0;
      fixed_.clear();
    }
    reject_.resize(keyLen_);
    for (size_t p = 0; p < keyLen_; ++p)
      for (size_t b = 0; b < 256; ++b) reject_[p][b] = lacks(p, b);
    return true;
  }

  // Where the top digit of the codes of `n` keys starts: its buckets are the codes shifted so far.
  unsigned topShift(size_t n) const { return bits_ - digitWidth(n, bits_); }

  // Codes keys [from, to) after planFirst, and deals their entries into v[from, to) by the code
  // shifted by `top` (buckets of them), in stream order in each bucket; starts[b]: where bucket
  // b begins, starts[buckets] = to. False when a key has a byte in some place that none of the
  // keys planned from has there (its code would be wrong; nothing is then dealt).
  bool dealChunk(size_t from, size_t to, Entry* v, const uint32_t* recnos, unsigned top, uint32_t* starts,
                 size_t buckets) {
    const size_t n = to - from, len = keyLen_;
    const uint8_t* const k = keys_ + from * len;
    chunkCodes_.resize(n);
    codes(n, [&](size_t i) { return k + i * len; }, [&](size_t i, uint64_t c) { chunkCodes_[i] = c; });
    uint8_t bad = 0;
    if (lacking_) {
      uint64_t any = 0;
      for (size_t i = 0; i < n; ++i) any |= chunkCodes_[i];
      bad |= uint8_t((any & lacking_) != 0);
      for (const auto& [p, b] : fixed_)
        for (size_t i = 0; i < n; ++i) bad |= k[i * len + p] ^ b;
    } else {
      for (size_t p = 0; p < len; ++p) {
        const uint8_t* const r = reject_[p].data();
        for (size_t i = 0; i < n; ++i) bad |= r[k[i * len + p]];
      }
    }
    if (bad) return false;
    std::fill(starts, starts + buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) ++starts[(chunkCodes_[i] >> top) + 1];
    starts[0] = uint32_t(from);
    for (size_t b = 1; b <= buckets; ++b) starts[b] += starts[b - 1];
    cursor_.assign(starts, starts + buckets);
    for (size_t i = 0; i < n; ++i) {
      const uint64_t c = chunkCodes_[i];
      v[cursor_[c >> top]++] = {c, uint32_t(from + i), recnos[from + i]};
    }
    return true;
  }

  // Sorts and places (as sortAll does) the entries dealChunk dealt into `v` in `chunks` chunks
  // (starts: buckets + 1 a chunk) by the codes shifted by `top`; not unique. Each bucket is
  // gathered from the chunks in their order, so equal keys keep the stream's order.
  template <class Place>
  size_t sortDealt(Entry* v, const std::vector<uint32_t>& starts, size_t chunks, size_t buckets, unsigned top,
                   bool inOrder, SortPool& pool, const Place& place) {
    pool_ = &pool;
    std::vector<uint32_t> ends(buckets, 0);
    for (size_t c = 0; c < chunks; ++c) {
      const uint32_t* const row = starts.data() + c * (buckets + 1);
      for (size_t b = 0; b < buckets; ++b) ends[b] += row[b + 1] - row[b];
    }
    uint32_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) ends[b] = sum += ends[b];
    std::vector<KeySort> work(pool.threads(), *this);
    auto gather = [&](size_t b, RawBuf<Entry>& room) {
      const size_t m = ends[b] - (b ? ends[b - 1] : 0);
      if (m > room.cap) {
        room.drop();
        room.room(m, 0);
      }
      Entry* to = room.get();
      for (size_t c = 0; c < chunks; ++c) {
        const uint32_t* const row = starts.data() + c * (buckets + 1);
        const size_t k = row[b + 1] - row[b];
        std::memcpy(to, v + row[b], k * sizeof(Entry));
        to += k;
      }
      return room.get();
    };
    return sortBuckets(v, ends, top, inOrder, false, work, gather, place);
  }

  // Sorts each bucket of the top digit (the codes shifted by `top`; ends[b]: where bucket b ends
  // in the sorted whole) with the sorters `work`, one a thread, and places it (see sortAll).
  // source(b, room) gives where bucket b's entries lie side by side: in `v` at their place in the
  // whole, or gathered into `room` (only when placed at once and sorted by the codes alone).
  template <class Source, class Place>
  size_t sortBuckets(Entry* v, const std::vector<uint32_t>& ends, unsigned top, bool inOrder, bool unique,
                     std::vector<KeySort>& work, const Source& source, const Place& place) {
    SortPool& pool = *pool_;
    const unsigned threads = pool.threads();
    const size_t buckets = ends.size(), n = buckets ? ends.back() : 0;
    // The buckets sorted. With several threads a bucket of more than `big` entries waits until
    // the others are done and is sorted alone, so the threads' room to move entries through stays
    // within half the entries; one thread places each bucket as it goes, even when unique.
    const size_t big = threads > 1 ? std::max(n / (2 * threads), kInCache) : n;
    std::vector<uint32_t> kept(buckets, 0);
    const bool placeAtOnce = !unique || threads == 1;
    size_t placed = 0;  // with one thread: the entries placed so far
    auto finish = [&](KeySort& k, RawBuf<Entry>& room, RawBuf<Entry>& gather, size_t b) {
      const size_t s = b ? ends[b - 1] : 0, m = ends[b] - s;
      if (m == 0) return;
      Entry* const from = source(b, gather);
      if (m > room.cap) {
        room.drop();
        room.room(m, 0);
      }
      k.spare_ = room.get();
      // Placed at once and sorted by the codes alone, a bucket ends in the thread's room, in
      // cache: its place in `v` is only read, not written back.
      const bool inRoom = whole_ && placeAtOnce;
      k.radix(from, k.spare_, m, top, 1, [](const Entry& e) { return e.code; }, inRoom);
      Entry* const bucket = inRoom ? k.spare_ : from;
      if (!whole_) k.runsFrom(bucket, m, covered_);
      if (!inOrder) k.byRecord(bucket, m);
      k.spare_ = nullptr;
      const size_t left = unique ? k.firstOfEach(bucket, m) : m;
      kept[b] = uint32_t(left);
      if (!placeAtOnce) return;
      place(k, bucket, left, unique ? placed : s);
      if (unique) placed += left;
    };
    constexpr size_t kClaim = 8;  // buckets a thread takes at a time
    std::atomic<size_t> next{0};
    pool.run([&](unsigned w) {
      RawBuf<Entry> room, gather;
      for (size_t from; (from = next.fetch_add(kClaim)) < buckets;)
        for (size_t b = from; b < std::min(from + kClaim, buckets); ++b)
          if (ends[b] - (b ? ends[b - 1] : 0) <= big) finish(work[w], room, gather, b);
    });
    if (big < n) {
      RawBuf<Entry> room, gather;
      for (size_t b = 0; b < buckets; ++b)
        if (ends[b] - (b ? ends[b - 1] : 0) > big) finish(work[0], room, gather, b);
    }
    if (placeAtOnce) return unique ? placed : n;
    // Unique over several threads: each bucket's entries go after those kept before it.
    std::vector<uint32_t> starts(buckets);
    uint32_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
      starts[b] = total;
      total += kept[b];
    }
    next = 0;
    pool.run([&](unsigned w) {
      for (size_t from; (from = next.fetch_add(kClaim)) < buckets;)
        for (size_t b = from; b < std::min(from + kClaim, buckets); ++b)
          if (kept[b]) place(work[w], v + (b ? ends[b - 1] : 0), kept[b], starts[b]);
    });
    return total;
  }

  bool wholly() const { return whole_; }
  unsigned bits() const { return bits_; }

  // The keys of n entries side by side at `to`, from their codes, when sortAll returned true.
  void keysOf(const Entry* e, size_t n, uint8_t* to) const {
    const size_t d = places_.size(), len = keyLen_;
    for (size_t from = 0; from < n; from += kBlock) {  // a digit at a time over a block of keys
      const size_t m = std::min(kBlock, n - from);
      const Entry* be = e + from;
      uint8_t* out = to + from * len;
      for (size_t i = 0; i < m; ++i) copyKey(out + i * len, model_.data(), len);
      for (size_t x = 0; x < d; ++x) {
        const uint8_t* byte = bytes_[x].data();
        const unsigned shift = shifts_[x];
        const uint64_t mask = masks_[x];
        uint8_t* at = out + places_[x];
        for (size_t i = 0; i < m; ++i) at[i * len] = byte[(be[i].code >> shift) & mask];
      }
    }
  }

 private:
  static constexpr size_t kFew = 24;         // sorted by insertion
  static constexpr size_t kRun = 256;        // a run of one code sorted by comparing keys below this
  static constexpr size_t kWindow = 16;      // byte places looked at a pass
  static constexpr size_t kInCache = 16384;  // entries whose buckets are dealt in cache
  static constexpr unsigned kDigit = 11;     // bits a pass at most
  static constexpr size_t kLevels = 64 / 4 + 2;  // levels of radix: four bits or more a level
  static constexpr size_t kBlock = 256;      // keys coded or decoded together
  static constexpr size_t kChunk = 8192;      // keys a chunk at least, when counted and dealt
  static constexpr size_t kChunksAThread = 8;

  // Sorts v[0, n), entries whose keys agree in the places before `from`.
  void sortRange(Entry* v, size_t n, size_t from) {
    if (n < 2 || from >= keyLen_) return;
    if (n <= kFew) {
      insertion(v, n, from);
      return;
    }
    if (n < kRun) {  // cheaper than planning digits for them
      const size_t len = keyLen_ - from;
      std::stable_sort(v, v + n, [&](const Entry& a, const Entry& b) {
        return std::memcmp(keys_ + size_t(a.idx) * keyLen_ + from, keys_ + size_t(b.idx) * keyLen_ + from, len) < 0;
      });
      return;
    }
    auto key = [&](size_t i) { return keys_ + size_t(v[i].idx) * keyLen_; };
    const size_t covered = plan(n, from, false, key);
    if (places_.empty()) return;  // equal keys: they stay in their order
    codes(n, key, [&](size_t i, uint64_t c) { v[i].code = c; });
    radix(v, spare_, n, bits_, 0, [](const Entry& e) { return e.code; }, false);
    if (covered < keyLen_) runsFrom(v, n, covered);
  }

  // Entries with equal keys in record-number order (they came sorted by key in the order the
  // stream gave them).
  void byRecord(Entry* v, size_t n) const {
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;
      while (j < n && same(v[i], v[j])) ++j;
      if (j - i > 1)
        std::stable_sort(v + i, v + j, [](const Entry& x, const Entry& y) { return x.recno < y.recno; });
      i = j;
    }
  }

  // Keeps the first entry of each key of sorted v[0, n) at its front; returns how many.
  size_t firstOfEach(Entry* v, size_t n) const {
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
      if (kept == 0 || !same(v[i], v[kept - 1])) v[kept++] = v[i];
    return kept;
  }

  bool same(const Entry& x, const Entry& y) const {
    return whole_ ? x.code == y.code
                  : std::memcmp(keys_ + size_t(x.idx) * keyLen_, keys_ + size_t(y.idx) * keyLen_, keyLen_) == 0;
  }

  // The code of key k by the first `digits` digits planned.
  uint64_t code(const uint8_t* k, size_t digits) const {
    uint64_t c = 0;
    for (size_t x = 0; x < digits; ++x) c |= weights_[x][k[places_[x]]];
    return c;
  }

  // Runs of one code differ only from `covered` on.
  void runsFrom(Entry* v, size_t n, size_t covered) {
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;
      while (j < n && v[j].code == v[i].code) ++j;
      if (j - i > 1) sortRange(v + i, j - i, covered);
      i = j;
    }
  }

  // The digits of the places from `from` on (key(i): the key of entry i), while they fit a code;
  // returns the first place left out. `model`: notes the bytes of the places alike in all keys.
  template <class Key>
  size_t plan(size_t n, size_t from, bool model, const Key& key) {
    places_.clear();
    widths_.clear();
    ranks_.clear();
    bytes_.clear();
    unsigned bits = 0;
    size_t covered = from;
    bool full = false;
    while (covered < keyLen_ && !full) {
      const size_t w = std::min(kWindow, keyLen_ - covered);
      seen_.fill({});
      if (model && pool_ && pool_->threads() > 1) {  // the whole stream: each thread marks chunks of it
        const unsigned threads = pool_->threads();
        std::vector<Seen> seenOf(threads - 1);
        // The chunks taken as the threads get done (see sortAll).
        const size_t chunks = std::clamp<size_t>(n / kChunk, 1, size_t(threads) * kChunksAThread);
        std::atomic<size_t> next{0};
        pool_->run([&](unsigned t) {
          Seen& mark = t == 0 ? seen_ : seenOf[t - 1];
          if (t > 0) mark.fill({});
          for (size_t c; (c = next.fetch_add(1)) < chunks;)
            markSeen(n * c / chunks, n * (c + 1) / chunks, covered, w, key, map_, mark);
        });
        for (const Seen& o : seenOf)
          for (size_t j = 0; j < w; ++j)
            for (size_t b = 0; b < 256; ++b) seen_[j][b] |= o[j][b];
      } else {
        markSeen(0, n, covered, w, key, map_, seen_);
      }
      if (model) {
        seenAt_.resize(covered + w);
        std::copy(seen_.begin(), seen_.begin() + std::ptrdiff_t(w), seenAt_.begin() + std::ptrdiff_t(covered));
      }
      size_t j = 0;
      for (; j < w; ++j) {
        uint32_t distinct = 0;
        for (uint8_t x : seen_[j]) distinct += x;
        if (distinct < 2) {  // alike in all keys
          if (model && distinct == 1)
            model_[covered + j] = char(std::find(seen_[j].begin(), seen_[j].end(), 1) - seen_[j].begin());
          continue;
        }
        const unsigned need = unsigned(std::bit_width(distinct - 1));
        if (bits + need > 64) {
          full = true;
          break;
        }
        bits += need;
        places_.push_back(covered + j);
        widths_.push_back(need);
        std::array<uint8_t, 256> rank, byte{};
        uint32_t r = 0;
        for (size_t b = 0; b < 256; ++b) {
          rank[b] = uint8_t(r);
          if (seen_[j][b]) byte[r++] = uint8_t(b);
        }
        ranks_.push_back(rank);
        bytes_.push_back(byte);
      }
      covered += j;
    }
    // The first digit in the highest bits.
    bits_ = bits;
    const size_t d = places_.size();
    shifts_.resize(d);
    masks_.resize(d);
    weights_.resize(d);
    for (size_t x = 0; x < d; ++x) {
      bits -= widths_[x];
      shifts_[x] = bits;
      masks_[x] = (uint64_t(1) << widths_[x]) - 1;
      for (size_t b = 0; b < 256; ++b) weights_[x][b] = uint64_t(ranks_[x][map_ ? map_[b] : b]) << bits;
    }
    return covered;
  }

  using Seen = std::array<std::array<uint8_t, 256>, kWindow>;

  // Marks in `seen` the bytes keys [from, to) have in the w places from `covered` (through
  // `map` when there is one).
  template <class Key>
  static void markSeen(size_t from, size_t to, size_t covered, size_t w, const Key& key, const uint8_t* map,
                       Seen& seen) {
    auto mark = [&](const auto& byte) {
      if (w == kWindow) {
        for (size_t i = from; i < to; ++i) {
          const uint8_t* k = key(i) + covered;
          for (size_t j = 0; j < kWindow; ++j) seen[j][byte(k[j])] = 1;
        }
      } else {
        for (size_t i = from; i < to; ++i) {
          const uint8_t* k = key(i) + covered;
          for (size_t j = 0; j < w; ++j) seen[j][byte(k[j])] = 1;
        }
      }
    };
    if (map)
      mark([map](uint8_t b) { return map[b]; });
    else
      mark([](uint8_t b) { return b; });
  }

  // put(i, code) for each entry i: the code of key(i) by the digits planned.
  template <class Key, class Put>
  void codes(size_t n, const Key& key, const Put& put) {
    const size_t d = places_.size();
    for (size_t from = 0; from < n; from += kBlock) {  // a digit at a time over a block of keys
      const size_t m = std::min(kBlock, n - from);
      for (size_t i = 0; i < m; ++i) {
        blockKeys_[i] = key(from + i);
        blockCodes_[i] = 0;
      }
      for (size_t x = 0; x < d; ++x) {
        const uint64_t* w = weights_[x].data();
        const size_t place = places_[x];
        for (size_t i = 0; i < m; ++i) blockCodes_[i] |= w[blockKeys_[i][place]];
      }
      for (size_t i = 0; i < m; ++i) put(from + i, blockCodes_[i]);
    }
  }

  // Bits of the first pass over n entries: up to 2048 buckets (their ends stay in cache), in
  // cache about two buckets an entry.
  static unsigned digitWidth(size_t n, unsigned bits) {
    return std::min(bits, n > kInCache ? kDigit : std::clamp(unsigned(std::bit_width(n)) + 1, 4u, kDigit));
  }

  // Stable sort of v[0, n) by the low `bits` bits of value(e) (the higher bits alike in all),
  // with as many entries at `spare` to move them through; the sorted entries end at `spare`
  // when `flip`, else at `v`.
  template <class Value>
  void radix(Entry* v, Entry* spare, size_t n, unsigned bits, size_t depth, const Value& value, bool flip) {
    for (;;) {
      if (n <= kFew || bits == 0) {
        insertionBy(v, n, value);
        if (flip) std::memcpy(spare, v, n * sizeof(Entry));
        return;
      }
      const unsigned width = digitWidth(n, bits);
      const unsigned shift = bits - width;
      const size_t buckets = size_t(1) << width;
      const uint64_t mask = buckets - 1;
      std::vector<uint32_t>& at = counts_[depth];
      at.assign(buckets + 1, 0);
      for (size_t i = 0; i < n; ++i) ++at[((value(v[i]) >> shift) & mask) + 1];
      bits = shift;
      if (at[((value(v[0]) >> shift) & mask) + 1] == n) continue;  // alike in these bits
      for (size_t b = 1; b <= buckets; ++b) at[b] += at[b - 1];
      // at[b] moves along bucket b from its start to its end.
      for (size_t i = 0; i < n; ++i) spare[at[(value(v[i]) >> shift) & mask]++] = v[i];
      // Buckets of many entries are sorted on their own (from `spare` back to `v` unless they
      // end where they are); a stretch of buckets of few entries is sorted by one insertion
      // pass over it (no entry passes its bucket's bounds).
      size_t few = 0;  // where the stretch of buckets of few entries starts
      auto endStretch = [&](size_t to) {
        if (to - few > 1) insertionBy(spare + few, to - few, value);
        if (!flip) std::memcpy(v + few, spare + few, (to - few) * sizeof(Entry));
      };
      for (size_t b = 0, s = 0; b < buckets; ++b) {
        const size_t e = at[b];
        if (e - s > kFew) {
          endStretch(s);
          radix(spare + s, v + s, e - s, bits, depth + 1, value, !flip);
          few = e;
        }
        s = e;
      }
      endStretch(n);
      return;
    }
  }

  // By value(e), keeping the order of equal ones.
  template <class Value>
  static void insertionBy(Entry* v, size_t n, const Value& value) {
    for (size_t i = 1; i < n; ++i) {
      const Entry e = v[i];
      const uint64_t x = value(e);
      if (!(x < value(v[i - 1]))) continue;
      size_t j = i;
      for (; j > 0 && x < value(v[j - 1]); --j) v[j] = v[j - 1];
      v[j] = e;
    }
  }

  // By the key bytes from `from` on, keeping the order of equal keys.
  void insertion(Entry* v, size_t n, size_t from) const {
    const size_t len = keyLen_ - from;
    auto keyOf = [&](const Entry& e) { return keys_ + size_t(e.idx) * keyLen_ + from; };
    for (size_t i = 1; i < n; ++i) {
      const Entry e = v[i];
      const uint8_t* k = keyOf(e);
      size_t j = i;
      for (; j > 0 && std::memcmp(k, keyOf(v[j - 1]), len) < 0; --j) v[j] = v[j - 1];
      v[j] = e;
    }
  }

  const uint8_t* keys_;
  size_t keyLen_;
  const uint8_t* map_;  // what the keys' bytes stand for; nullptr: themselves
  Entry* spare_ = nullptr;  // room for the entries of the biggest bucket
  std::string model_;  // the bytes of the places alike in all keys
  std::array<std::array<uint8_t, 256>, kWindow> seen_;  // the bytes of each place in a window
  // The digits planned last: their places, bits, the rank of each byte and the byte of each
  // rank, where they stand in the code and the code's bits.
  std::vector<size_t> places_;
  std::vector<unsigned> widths_;
  std::vector<std::array<uint8_t, 256>> ranks_, bytes_;
  std::vector<unsigned> shifts_;
  std::vector<uint64_t> masks_;
  std::vector<std::array<uint64_t, 256>> weights_;
  bool whole_ = false;
  size_t covered_ = 0;   // the places the top codes cover
  SortPool* pool_ = nullptr;  // the threads of sortAll
  unsigned bits_ = 0;
  std::vector<std::vector<uint32_t>> counts_;  // a bucket count per level of radix
  // The bytes each place has in the keys planned from (whole stream or first keys), and after
  // planFirst whether a byte is one they lack there.
  std::vector<std::array<uint8_t, 256>> seenAt_, reject_;
  uint64_t lacking_ = 0;  // the bit a lacking byte gives a code, or 0: looked up in reject_
  std::vector<std::pair<size_t, uint8_t>> fixed_;  // the places alike in the first keys, their byte
  std::vector<uint64_t> chunkCodes_;  // dealChunk's codes
  std::vector<uint32_t> cursor_;      // where dealChunk puts the next entry of each bucket
  std::array<const uint8_t*, kBlock> blockKeys_;
  std::array<uint64_t, kBlock> blockCodes_;
};

// Puts every byte of the keys through `map`, the threads of `pool` taking parts in turn.
void mapKeys(uint8_t* keys, size_t bytes, const uint8_t* map, SortPool& pool) {
  const size_t parts = size_t(pool.threads()) * 4;
  std::atomic<size_t> next{0};
  pool.run([&](unsigned) {
    for (size_t c; (c = next.fetch_add(1)) < parts;)
      for (uint8_t *p = keys + bytes * c / parts, *e = keys + bytes * (c + 1) / parts; p < e; ++p) *p = map[*p];
  });
}

// Keys dealt while the stream brings them (see dealWhileReading): a chunk at a time, and at least
// this many keys expected.
constexpr size_t kEarlyChunk = size_t(1) << 14;
constexpr size_t kEarlyKeys = 2 * kEarlyChunk;
// The threads that deal beside the reading one: dealing a key costs two or three times what
// reading it does, so three keep up with the reading; more only take memory from it.
constexpr unsigned kEarlyHelpers = 3;

// What dealWhileReading dealt: the chunks of kEarlyChunk keys, where each chunk's bucket of the
// top digit begins (buckets + 1 a chunk), and whether the record numbers rise through them all.
struct Dealt {
  size_t chunks = 0, buckets = 0;
  unsigned top = 0;
  std::vector<uint32_t> starts;
  bool inOrder = true;
};

// Reads the stream through readBlock() (false at its end; it sets `n`, the keys read) on the
// calling thread while the pool's other threads code the keys read so far and deal their
// entries into `v` (room for `room`) by the top digit, a chunk of kEarlyChunk keys at a time,
// under the plan the first chunk gives (`sort`): they wait for the keys, the reading thread
// never waits for them, and deals the chunks left once it has read all. True when every key was
// dealt so (`dealt` then tells where); false when the plan does not tell the first chunk's keys
// apart wholly or a later key has a byte in some place that the first chunk lacks there (the
// caller then plans from all keys). Every key is read in either case, unless readBlock throws:
// the threads then stop once they have dealt what was read, and the exception comes out.
template <class ReadBlock>
bool dealWhileReading(SortPool& pool, KeySort& sort, Entry* v, const uint32_t* recnos, size_t expected, size_t room,
                      const size_t& n, const ReadBlock& readBlock, Dealt& dealt) {
  constexpr size_t K = kEarlyChunk;
  constexpr uint64_t kDone = uint64_t(1) << 63;
  const size_t most = (room + K - 1) / K;  // chunks there can be
  std::atomic<uint64_t> filled{0};         // keys read; kDone once the reading ended
  std::atomic<int> planned{0};             // 1: the keys are dealt under the first chunk's plan; 2: not
  std::atomic<size_t> next{0};
  std::vector<char> rising(most, 1);
  std::vector<std::optional<KeySort>> work(pool.threads());
  auto settle = [&](int state) {
    planned.store(state);
    planned.notify_all();
  };
  // The keys read once there are `end` or the reading ended.
  auto readTo = [&](size_t end) {
    for (;;) {
      const uint64_t f = filled.load(std::memory_order_acquire);
      if ((f & kDone) || f >= end) return size_t(f & ~kDone);
      filled.wait(f);
    }
  };
  pool.run([&](unsigned w) {
    if (w == 0) {
      struct Ended {  // told however the reading ends
        std::atomic<uint64_t>& filled;
        const size_t& n;
        ~Ended() {
          filled.store(n | kDone, std::memory_order_release);
          filled.notify_all();
        }
      } ended{filled, n};
      for (size_t told = 0; readBlock();) {
        filled.store(n, std::memory_order_release);
        if (n / K != told / K) {  // another chunk to take
          filled.notify_all();
          told = n;
        }
      }
    }
    if (w > kEarlyHelpers) return;
    // Then the reading thread deals what is left with the others.
    for (size_t c; (c = next.fetch_add(1)) < most;) {
      const size_t from = c * K, got = readTo(from + K);
      if (from >= got) return;
      const size_t to = std::min(from + K, got);
      if (c == 0) {
        try {
          if (!sort.planFirst(to)) {
            settle(2);
            return;
          }
          dealt.top = sort.topShift(expected);
          dealt.buckets = size_t(1) << (sort.bits() - dealt.top);
          dealt.starts.assign(most * (dealt.buckets + 1), 0);
        } catch (...) {
          settle(2);
          throw;
        }
        settle(1);
      } else {
        for (int p; (p = planned.load()) == 0;) planned.wait(p);
      }
      if (planned.load() != 1) return;
      try {
        if (!work[w]) work[w].emplace(sort);
        if (!work[w]->dealChunk(from, to, v, recnos, dealt.top, dealt.starts.data() + c * (dealt.buckets + 1),
                                dealt.buckets)) {
          settle(2);
          return;
        }
      } catch (...) {
        settle(2);
        throw;
      }
      rising[c] = risingThrough(recnos, from, to);
    }
  });
  if (planned.load() != 1) return false;
  dealt.chunks = (n + K - 1) / K;
  dealt.inOrder = std::all_of(rising.begin(), rising.begin() + std::ptrdiff_t(dealt.chunks), [](char r) { return r != 0; });
  return true;
}

}  // namespace

SortedKeys sortStream(const Order::KeyBlocks& next, size_t expected, const BuildProgress& progress, uint16_t keyLen,
                      bool unique, std::array<BuildMemory, 2>& storage, const uint8_t* byteMap) {
  SortedKeys s;
  s.keyLen = keyLen;
  // The keys come straight into the buffer a block at a time.
  constexpr size_t kBlock = 4096;
  RawBuf<char> in;
  RawBuf<uint32_t> rec;
  RawBuf<Entry> v;
  in.room((expected + kBlock) * keyLen, 0);
  rec.room(expected + kBlock, 0);
  size_t n = 0;
  uint64_t reported = 0;
  bool full = false;  // the first buffers were full before the stream's end
  // The next block of the stream; false at its end, or when `fixed` and the buffers would have
  // to move.
  auto readBlock = [&](bool fixed) {
    if (fixed && ((n + kBlock) * keyLen > in.cap || n + kBlock > rec.cap || n + kBlock > v.cap)) {
      full = true;
      return false;
    }
    in.room((n + kBlock) * keyLen, n * keyLen);
    rec.room(n + kBlock, n);
    const size_t got = std::min(next(in.get() + n * keyLen, rec.get() + n, kBlock), kBlock);
    if (got == 0) return false;
    n += got;
    if (progress.every && progress.callback)
      for (uint64_t k = reported + progress.every; k <= n; k += progress.every) progress.callback(reported = k);
    return true;
  };
  // Big enough, the keys are coded and dealt on the sort's threads as they are read (their
  // threads then started before the read); else, or when the first keys' plan does not hold for
  // all, once all are read.
  std::optional<SortPool> pool;  // its threads joined before the sorted keys are handed on
  Dealt dealt;
  bool early = false;
  std::optional<KeySort> sort;
  if (!unique && expected >= kEarlyKeys && sortThreads(expected) > 1) {
    pool.emplace(sortThreads(expected));
    v.room(expected + kBlock, 0);
    sort.emplace(reinterpret_cast<const uint8_t*>(in.get()), keyLen, byteMap);
    early = dealWhileReading(*pool, *sort, v.get(), rec.get(), expected, v.cap, n, [&] { return readBlock(true); },
                             dealt);
  }
  while (readBlock(false)) {
  }
  early = early && !full;
  if (early) ++dealtWhileRead;
  const auto* base = reinterpret_cast<const uint8_t*>(in.get());

  // The sorted record numbers go where the stream's were (all are read before the first is
  // written over); the sorted keys where the stream's were when the codes give them back (the
  // keys are not read again once coded), else to a buffer of their own.
  v.room(n, 0);
  RawBuf<char> apart;
  uint8_t* sorted = reinterpret_cast<uint8_t*>(in.get());
  uint32_t* const recnos = rec.get();
  if (!pool) pool.emplace(sortThreads(n));
  bool whole = true;
  if (!early) {
    sort.emplace(base, keyLen, byteMap);
    whole = sort->planAll(n, *pool);
    if (!whole && byteMap) {
      // Runs of one code are sorted by comparing their keys: the keys are mapped where they lie
      // first, and sorted as they then are.
      mapKeys(reinterpret_cast<uint8_t*>(in.get()), n * keyLen, byteMap, *pool);
      sort.emplace(base, keyLen);
      whole = sort->planAll(n, *pool);
    }
  }
  if (!whole) {
    apart.room(n * keyLen, 0);
    sorted = reinterpret_cast<uint8_t*>(apart.get());
  }
  constexpr size_t kAhead = 16;
  auto place = [&](const KeySort& k, const Entry* e, size_t count, size_t at) {
    if (whole) {
      k.keysOf(e, count, sorted + at * keyLen);
    } else {
      for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(base + size_t(e[i + kAhead].idx) * keyLen);
        copyKey(sorted + (at + i) * keyLen, base + size_t(e[i].idx) * keyLen, keyLen);
      }
    }
    for (size_t i = 0; i < count; ++i) recnos[at + i] = e[i].recno;
  };
  const size_t m = early ? sort->sortDealt(v.get(), dealt.starts, dealt.chunks, dealt.buckets, dealt.top,
                                           dealt.inOrder, *pool, place)
                         : sort->sortAll(v.get(), rec.get(), n, unique, place);
  pool.reset();
  storage[0] = apart.cap ? std::move(apart.mem) : std::move(in.mem);
  storage[1] = std::move(rec.mem);
  s.keys = static_cast<const char*>(storage[0].data());
  s.recnos = static_cast<const uint32_t*>(storage[1].data());
  s.count = m;
  return s;
}

void inParts(size_t n, size_t keys, const std::function<void(size_t, size_t)>& fn) {
  const unsigned threads = sortThreads(keys);
  const size_t parts = threads == 1 ? 1 : std::clamp<size_t>(n, 1, size_t(threads) * 4);
  if (parts == 1) {
    fn(0, n);
    return;
  }
  SortPool pool(std::min<size_t>(threads, parts));
  std::atomic<size_t> next{0};
  pool.run([&](unsigned) {
    for (size_t c; (c = next.fetch_add(1)) < parts;) fn(n * c / parts, n * (c + 1) / parts);
  });
}

void setSortThreads(unsigned threads) { fixedSortThreads = threads; }

// ---- pages and cache ----

void Node::makeFlat(size_t keyLen) const {
  const size_t n = items.size();
  flatKeys.assign(n * keyLen, '\0');
  flatRecnos.resize(n);
  flatChildren.clear();
  if (!leaf) flatChildren.resize(n);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(flatKeys.data() + i * keyLen, items[i].key.data(), std::min(keyLen, items[i].key.size()));
    flatRecnos[i] = items[i].recno;
    if (!leaf) flatChildren[i] = items[i].child;
  }
  flatValid = true;
}

void Node::makeItems(size_t keyLen) {
  const size_t n = flatRecnos.size();
  items.resize(n);
  for (size_t i = 0; i < n; ++i) {
    items[i].key.assign(flatKeys.data() + i * keyLen, keyLen);
    items[i].recno = flatRecnos[i];
    items[i].child = leaf ? 0 : flatChildren[i];
  }
  hasItems = true;
}

NodePtr TreeOrder::loaded(uint32_t off) {
  if (const NodePtr* p = cache_.find(off)) return *p;
  ++loads_;
  NodePtr n = loadNode(off);
  cache_.put(off, n);
  return n;
}

NodePtr TreeOrder::node(uint32_t off) {
  NodePtr n = loaded(off);
  if (!n->hasItems) n->makeItems(spec_.key.length);
  return n;
}

void TreeOrder::cacheNew(uint32_t off, NodePtr n) {
  n->dirty = true;
  n->flatValid = false;
  cache_.noteDirty(off);
  cache_.put(off, std::move(n));
  modified_ = true;
}

void TreeOrder::markDirty(uint32_t off, const NodePtr& n) {
  if (!n->dirty) cache_.noteDirty(off);
  n->dirty = true;
  n->flatValid = false;
  cache_.put(off, n);  // may have been evicted meanwhile
  modified_ = true;
}

void TreeOrder::dropPage(uint32_t off) {
  markUpdate();  // the page is written as free at once, while the tree on disk may still name it
  cache_.erase(off);
  freePage(off);
  modified_ = true;
}

void TreeOrder::dropCache() {
  cache_.clear();
  ++gen_;
}

void TreeOrder::flushOrder() {
  if (cache_.hasDirty() || modified_) beforeStore();
  // Readers (and the next opener, should this process die before the header goes out) know the
  // pages below from an unfinished update.
  if (modified_) markUpdate();
  cache_.takeDirty([&](uint32_t o, Node& n) {
    storeNode(o, n);
    n.dirty = false;
  });
  if (modified_) {
    seenCounter_ = storeHeader();
    modified_ = false;
  }
}

void TreeOrder::commit() {
  if (shared() && !updateHeld()) flushOrder();
}

void TreeOrder::checkFresh() {
  if (cache_.size() >= cacheLimit()) {
    // Keep memory bounded: write what is dirty and start over. Done between operations only, so
    // no operation ever holds a page that was evicted and loaded again.
    if (cache_.hasDirty()) {
      beforeStore();
      markUpdate();  // taken away when the header goes out
    }
    cache_.takeDirty([&](uint32_t o, Node& n) {
      storeNode(o, n);
      n.dirty = false;
    });
    cache_.clear();  // cursor paths name pages by offset and stay valid
  }
  if (!shared()) return;
  const uint64_t hold = guard_.hold ? *guard_.hold : 0;
  if (hold != 0 && hold == freshHold_) return;
  uint32_t c = diskCounter();
  if (c != seenCounter_) {
    dropCache();
    reloadHeader();
    seenCounter_ = c;
  }
  freshHold_ = hold;
  // Nobody else writes while this handle holds the writers' lock: a mark now is a dead writer's
  // (or one of this handle's own updates that failed half-way).
  if (hold != 0 && !replacing_ && (markSeen_ || deadAppend())) {
    freshHold_ = 0;
    repairInterrupted();
    freshHold_ = hold;  // read again whole by the repair: a mark met later in this hold is this handle's own
  }
}

void TreeOrder::repairInterrupted() {
  if (t_repairing) return;
  if (!guard_.repair) corruptHere("index update interrupted");
  t_repairing = true;
  try {
    guard_.repair();
  } catch (...) {
    t_repairing = false;
    throw;
  }
  t_repairing = false;
  reread();
  if (markSeen_) corruptHere("index update interrupted");
}

void TreeOrder::reread() {
  dropCache();
  reloadHeader();
  seenCounter_ = diskCounter();
}

template <class F>
auto TreeOrder::guarded(F&& f) -> decltype(f()) {
  if (!shared()) return f();
  struct Saved {
    Path cur;
    uint64_t curGen;
    bool onEntry, eof, bof, curValid;
    std::string curKey;
    uint32_t curRecno;
  } saved{cur_, curGen_, onEntry_, eof_, bof_, curValid_, curKey_, curRecno_};
  auto restore = [&] {
    cur_ = saved.cur;
    curGen_ = saved.curGen;
    onEntry_ = saved.onEntry;
    eof_ = saved.eof;
    bof_ = saved.bof;
    curValid_ = saved.curValid;
    curKey_ = saved.curKey;
    curRecno_ = saved.curRecno;
  };
  // Within a hold of the writers' lock nobody else writes: what was read stands.
  const bool held = guard_.hold && *guard_.hold != 0;
  // Otherwise a writer may have been at work meanwhile: the answer stands only when the file
  // shows no update begun, ended or in progress since the counter was read.
  constexpr int kTries = 8;
  // An answer from cached pages alone is the file as it was when they were read (an operation
  // that read pages was checked then).
  for (int attempt = 0; attempt < (held ? 1 : kTries); ++attempt) {
    try {
      const uint64_t loads = loads_;
      auto r = f();
      if (held || loads_ == loads || unchangedOnDisk()) return r;
    } catch (const rt::RuntimeError& e) {
      if (e.info().genCode != rt::EG_CORRUPTION) throw;
    }
    restore();
    try {
      reread();
    } catch (const rt::RuntimeError& e) {  // a header half-written: the next try, or the lock
      if (e.info().genCode != rt::EG_CORRUPTION) throw;
    }
  }
  if (!guard_.lock) {  // nothing to wait on: the last answer, under no one's word
    restore();
    reread();
    return f();
  }
  // Writers hold the lock for a whole update: under it every page is whole.
  restore();
  if (!guard_.lock()) {
    rt::ErrorInfo e = rt::makeError(rt::EG_LOCK, "INDEX", "Index lock failed", {}, engineOf(format_));
    e.fileName = fileName_;
    rt::throwError(std::move(e));
  }
  struct Unlock {
    const ReadGuard& g;
    ~Unlock() { g.unlock(); }
  } unlock{guard_};
  reread();
  if (markSeen_) {
    repairInterrupted();
    restore();
  }
  return f();
}

void TreeOrder::refresh() {
  uint32_t c = diskCounter();
  if (c != seenCounter_) {
    dropCache();
    reloadHeader();
    seenCounter_ = c;
  }
}

// ---- comparisons and descent ----

// Every leaf of a B-tree is at the same depth. Holding a damaged file to that keeps a walk
// through pages shared by several parents bounded, and ends a page cycle at once.
void TreeOrder::checkLevel(const Node& n, size_t level) {
  if (heightGen_ != gen_ || heightRoot_ != root_ || height_ == 0) {
    size_t h = 1;
    for (const Node* x = &nodeRef(root_); !x->leaf; ++h) {
      if (h > size_t(kMaxDepth)) corruptHere("page cycle");
      if (childCount(*x) == 0) corruptHere("empty branch page");
      x = &nodeRef(child(*x, 0));
    }
    height_ = h;
    heightGen_ = gen_;
    heightRoot_ = root_;
  }
  if (n.leaf ? level + 1 != height_ : level + 1 >= height_) corruptHere("leaves at different depths");
}

int TreeOrder::cmpAt(const Node& n, size_t i, const Target& t) const {
  const size_t klen = spec_.key.length;
  int c = std::memcmp(n.flatKeys.data() + i * klen, t.key.data(), std::min(t.key.size(), klen));
  if (c != 0) return c;
  switch (t.mode) {
    case Mode::Lower: return 0;
    case Mode::Upper: return -1;
    case Mode::Exact: return n.flatRecnos[i] < t.recno ? -1 : n.flatRecnos[i] > t.recno ? 1 : 0;
  }
  return 0;
}

size_t TreeOrder::lowerBound(const Node& n, const Target& t) const {
  if (!n.flatValid) n.makeFlat(spec_.key.length);
  size_t lo = 0, hi = n.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (cmpAt(n, mid, t) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::string TreeOrder::normKey(std::string_view key) const {
  std::string k(key.substr(0, spec_.key.length));
  if (k.size() < spec_.key.length) k.append(spec_.key.length - k.size(), spec_.key.type == 'C' ? ' ' : '\0');
  return k;
}

bool TreeOrder::descend(const Target& t, Path& path) {
  path.clear();
  uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) corruptHere("page cycle");
    const Node* n = &nodeRef(off);
    checkLevel(*n, size_t(depth));
    size_t i = lowerBound(*n, t);
    bool hit = i < n->size() && cmpAt(*n, i, t) == 0;
    if (n->leaf) {
      path.push_back({off, int(i)});
      return hit;
    }
    if (bplus()) {
      if (n->size() == 0) corruptHere("empty branch page");
      if (i == n->size()) i = n->size() - 1;
    } else if (hit && t.mode == Mode::Exact) {
      path.push_back({off, int(i)});
      return true;
    }
    path.push_back({off, int(i)});
    off = child(*n, i);
  }
}

// ---- physical navigation ----

bool TreeOrder::descendLeftmost(uint32_t off, Path& p) {
  for (;;) {
    if (int(p.size()) > kMaxDepth) corruptHere("page cycle");
    const Node* n = &nodeRef(off);
    checkLevel(*n, p.size());
    p.push_back({off, 0});
    if (n->leaf) {
      if (n->size() == 0) {
        if (p.size() == 1) return false;
        corruptHere("empty page");
      }
      return true;
    }
    if (childCount(*n) == 0) corruptHere("empty branch page");
    off = child(*n, 0);
  }
}

bool TreeOrder::descendRightmost(uint32_t off, Path& p) {
  for (;;) {
    if (int(p.size()) > kMaxDepth) corruptHere("page cycle");
    const Node* n = &nodeRef(off);
    checkLevel(*n, p.size());
    if (n->leaf) {
      if (n->size() == 0) {
        if (p.empty()) {
          p.push_back({off, 0});
          return false;
        }
        corruptHere("empty page");
      }
      p.push_back({off, int(n->size()) - 1});
      return true;
    }
    size_t cc = childCount(*n);
    if (cc == 0) corruptHere("empty branch page");
    p.push_back({off, int(cc - 1)});
    off = child(*n, cc - 1);
  }
}

bool TreeOrder::climbNext(Path& p) {
  p.pop_back();
  while (!p.empty()) {
    const Node* n = &nodeRef(p.back().page);
    int ci = p.back().idx;
    if (bplus()) {
      if (ci + 1 < int(n->size())) {
        p.back().idx = ci + 1;
        return descendLeftmost(child(*n, size_t(ci + 1)), p);
      }
    } else if (ci < int(n->size())) {
      return true;  // the branch entry after the child we leave
    }
    p.pop_back();
  }
  return false;
}

bool TreeOrder::climbPrev(Path& p) {
  p.pop_back();
  while (!p.empty()) {
    const Node* n = &nodeRef(p.back().page);
    int ci = p.back().idx;
    if (ci > 0) {
      if (bplus()) {
        p.back().idx = ci - 1;
        return descendRightmost(child(*n, size_t(ci - 1)), p);
      }
      p.back().idx = ci - 1;
      return true;
    }
    p.pop_back();
  }
  return false;
}

bool TreeOrder::pLocate(const Target& t, Path& p) {
  descend(t, p);
  const Node* n = &nodeRef(p.back().page);
  if (!n->leaf) return true;  // an exact hit in a branch page (NTX)
  if (p.back().idx < int(n->size())) return true;
  return climbNext(p);
}

bool TreeOrder::pFirst(Path& p) {
  p.clear();
  return descendLeftmost(root_, p);
}

bool TreeOrder::pLast(Path& p) {
  p.clear();
  return descendRightmost(root_, p);
}

bool TreeOrder::pNext(Path& p) {
  const Node* n = &nodeRef(p.back().page);
  int i = p.back().idx;
  if (!n->leaf) {  // NTX branch entry: next is the leftmost of the child to its right
    p.back().idx = i + 1;
    return descendLeftmost(child(*n, size_t(i + 1)), p);
  }
  if (i + 1 < int(n->size())) {
    p.back().idx = i + 1;
    return true;
  }
  return climbNext(p);
}

bool TreeOrder::pPrev(Path& p) {
  const Node* n = &nodeRef(p.back().page);
  int i = p.back().idx;
  if (!n->leaf) {
    return descendRightmost(child(*n, size_t(i)), p);
  }
  if (i > 0) {
    p.back().idx = i - 1;
    return true;
  }
  return climbPrev(p);
}

bool TreeOrder::entryAt(const Path& p, std::string_view& key, uint32_t& recno) {
  const Node* n = &nodeRef(p.back().page);
  size_t i = size_t(p.back().idx);
  if (i >= n->size()) return false;
  key = flatKey(*n, i);
  recno = n->flatRecnos[i];
  return true;
}

// ---- logical layer ----

void TreeOrder::setEof() {
  onEntry_ = false;
  eof_ = true;
  bof_ = false;
  curValid_ = false;
  cur_.clear();
  curKey_.clear();
  curRecno_ = 0;
}

bool TreeOrder::settle(bool ok) {
  std::string_view k;
  uint32_t r = 0;
  if (!ok || !entryAt(cur_, k, r)) {
    setEof();
    return false;
  }
  curKey_.assign(k);
  curRecno_ = r;
  onEntry_ = true;
  eof_ = bof_ = false;
  curValid_ = true;
  curGen_ = gen_;
  return true;
}

void TreeOrder::revalidate() {
  checkFresh();
  if (!onEntry_ || curGen_ == gen_) return;
  // The tree changed under the cursor: find the entry again (or its successor when it is gone).
  Target t{curKey_, curRecno_, Mode::Exact};
  Path p;
  bool ok = pLocate(t, p);
  std::string_view k;
  uint32_t r = 0;
  curValid_ = ok && entryAt(p, k, r) && k == curKey_ && r == curRecno_;
  cur_ = std::move(p);
  if (!ok) cur_.clear();
  curGen_ = gen_;
}

bool TreeOrder::firstImpl() {
  checkFresh();
  Path p;
  bool ok = descending() ? pLast(p) : pFirst(p);
  cur_ = std::move(p);
  return settle(ok);
}

bool TreeOrder::lastImpl() {
  checkFresh();
  Path p;
  bool ok = descending() ? pFirst(p) : pLast(p);
  cur_ = std::move(p);
  return settle(ok);
}

bool TreeOrder::nextImpl() {
  revalidate();
  if (!onEntry_) return false;
  bool ok;
  if (!descending()) {
    if (!curValid_) ok = !cur_.empty();  // the successor already stands there
    else ok = pNext(cur_);
  } else {
    if (!curValid_) ok = cur_.empty() ? pLast(cur_) : pPrev(cur_);
    else ok = pPrev(cur_);
  }
  return settle(ok);
}

bool TreeOrder::prevImpl() {
  revalidate();
  if (!onEntry_) {
    if (!eof_) return false;
    // From eof a step back lands on the last entry.
    bool ok = lastImpl();
    return ok;
  }
  bool ok;
  if (!descending()) {
    if (!curValid_) ok = cur_.empty() ? pLast(cur_) : pPrev(cur_);
    else ok = pPrev(cur_);
  } else {
    if (!curValid_) ok = !cur_.empty();
    else ok = pNext(cur_);
  }
  if (!ok) {
    // Ran off the beginning: stay on the first entry with bof set.
    firstImpl();
    bof_ = true;
    return false;
  }
  return settle(true);
}

bool TreeOrder::seekImpl(std::string_view key, bool soft, bool last) {
  checkFresh();
  key = key.substr(0, spec_.key.length);
  auto prefixEq = [&](const Path& p) {
    std::string_view k;
    uint32_t r;
    return entryAt(p, k, r) && k.substr(0, key.size()) == key;
  };
  Path p;
  bool found = false;
  // Ascending: first of equal = first >= key; last of equal = the one before the first > key.
  // Descending is the mirror image.
  bool wantPhysFirst = descending() ? last : !last;
  if (wantPhysFirst) {
    bool ok = pLocate({key, 0, Mode::Lower}, p);
    found = ok && prefixEq(p);
    if (!found) {
      if (!soft) {
        setEof();
        return false;
      }
      if (descending()) {
        // Next in descending order: the greatest key below `key`.
        ok = ok ? pPrev(p) : pLast(p);
      }
      cur_ = std::move(p);
      settle(ok);
      return false;
    }
  } else {
    bool ok = pLocate({key, 0, Mode::Upper}, p);
    ok = ok ? pPrev(p) : pLast(p);
    found = ok && prefixEq(p);
    if (!found) {
      if (!soft) {
        setEof();
        return false;
      }
      if (!descending()) {
        // Next in ascending order: the first key above `key`.
        ok = pLocate({key, 0, Mode::Upper}, p);
      }
      cur_ = std::move(p);
      settle(ok);
      return false;
    }
  }
  cur_ = std::move(p);
  return settle(true);
}

bool TreeOrder::gotoEntryImpl(std::string_view key, uint32_t recno) {
  checkFresh();
  // A walk comes back to the entry it stands on: no descent needed.
  if (onEntry_ && curValid_ && curGen_ == gen_ && curRecno_ == recno && key == curKey_) {
    eof_ = bof_ = false;
    return true;
  }
  std::string k = normKey(key);
  Path p;
  bool ok = pLocate({k, recno, Mode::Exact}, p);
  std::string_view fk;
  uint32_t fr = 0;
  if (ok && entryAt(p, fk, fr) && fk == k && fr == recno) {
    cur_ = std::move(p);
    return settle(true);
  }
  setEof();
  return false;
}

size_t TreeOrder::peek(bool forward, size_t max, std::string& keys, std::vector<uint32_t>& recnos) {
  keys.clear();
  recnos.clear();
  if (shared() || !onEntry_ || !curValid_ || curGen_ != gen_ || cur_.empty()) return 0;
  const bool physical = descending() ? !forward : forward;
  const size_t klen = spec_.key.length;
  Path p = cur_;
  try {
    for (;;) {
      // The rest of a leaf page in one go.
      const Node& n = nodeRef(p.back().page);
      const size_t i = size_t(p.back().idx);
      if (n.leaf && i < n.size()) {
        if (physical) {
          const size_t take = std::min(n.size() - i - 1, max - recnos.size());
          keys.append(n.flatKeys.data() + (i + 1) * klen, take * klen);
          recnos.insert(recnos.end(), n.flatRecnos.begin() + long(i + 1), n.flatRecnos.begin() + long(i + 1 + take));
          p.back().idx += int(take);
        } else {
          const size_t take = std::min(i, max - recnos.size());
          for (size_t k = 1; k <= take; ++k) {
            keys.append(flatKey(n, i - k));
            recnos.push_back(n.flatRecnos[i - k]);
          }
          p.back().idx -= int(take);
        }
      }
      if (recnos.size() >= max || !(physical ? pNext(p) : pPrev(p))) break;
      std::string_view k;
      uint32_t r = 0;
      if (!entryAt(p, k, r)) break;
      keys.append(k);
      recnos.push_back(r);
    }
  } catch (const rt::RuntimeError&) {  // a damaged page: the walk reports it when it gets there
  }
  return recnos.size();
}

bool TreeOrder::stepInLeaf(bool forward) {
  if (!onEntry_ || !curValid_ || curGen_ != gen_ || cur_.empty() || shared()) return false;
  const NodePtr* n = cache_.find(cur_.back().page);
  if (!n || !(*n)->leaf || !(*n)->flatValid) return false;
  const Node& node = **n;
  const int i = forward ? cur_.back().idx + 1 : cur_.back().idx - 1;
  if (i < 0 || i >= int(node.size())) return false;
  cur_.back().idx = i;
  curKey_.assign(flatKey(node, size_t(i)));
  curRecno_ = node.flatRecnos[size_t(i)];
  eof_ = bof_ = false;
  return true;
}

bool TreeOrder::first() { return guarded([&] { return firstImpl(); }); }
bool TreeOrder::last() { return guarded([&] { return lastImpl(); }); }
bool TreeOrder::next() { return stepInLeaf(!descending()) || guarded([&] { return nextImpl(); }); }
bool TreeOrder::prev() { return stepInLeaf(descending()) || guarded([&] { return prevImpl(); }); }
bool TreeOrder::seek(std::string_view key, bool soft, bool last) {
  return guarded([&] { return seekImpl(key, soft, last); });
}
bool TreeOrder::gotoEntry(std::string_view key, uint32_t recno) {
  // A walk comes back to the entry it stands on in a file nobody else changes: nothing to do.
  if (!shared() && onEntry_ && curValid_ && curGen_ == gen_ && curRecno_ == recno && key == curKey_) {
    eof_ = bof_ = false;
    return true;
  }
  return guarded([&] { return gotoEntryImpl(key, recno); });
}

// ---- relative position, from the pages ----

double TreeOrder::positionImpl() {
  revalidate();
  if (!onEntry_ || cur_.empty()) return 0;
  double fraction = 0, scale = 1;
  for (size_t level = 0; level < cur_.size(); ++level) {
    const Node& n = nodeRef(cur_[level].page);
    const double idx = cur_[level].idx;
    if (n.leaf) {
      const size_t cnt = n.size();
      fraction += cnt > 1 ? scale * idx / double(cnt - 1) : 0;
      break;
    }
    const double cc = double(childCount(n));
    if (level + 1 == cur_.size()) {  // on an entry of a branch page: it follows child idx
      fraction += scale * (idx + 1) / cc;
      break;
    }
    fraction += scale * idx / cc;
    scale /= cc;
  }
  fraction = std::clamp(fraction, 0.0, 1.0);
  return descending() ? 1 - fraction : fraction;
}

bool TreeOrder::goPositionImpl(double fraction) {
  checkFresh();
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (descending()) fraction = 1 - fraction;
  Path p;
  uint32_t off = root_;
  for (;;) {
    if (int(p.size()) > kMaxDepth) corruptHere("page cycle");
    const Node& n = nodeRef(off);
    checkLevel(n, p.size());
    if (n.leaf) {
      const size_t cnt = n.size();
      if (cnt == 0) {
        if (!p.empty()) corruptHere("empty page");
        cur_.clear();
        return settle(false);
      }
      p.push_back({off, int(std::lround(fraction * double(cnt - 1)))});
      break;
    }
    const size_t cc = childCount(n);
    if (cc == 0) corruptHere("empty branch page");
    const size_t i = std::min(size_t(fraction * double(cc)), cc - 1);
    fraction = std::clamp(fraction * double(cc) - double(i), 0.0, 1.0);
    p.push_back({off, int(i)});
    off = child(n, i);
  }
  cur_ = std::move(p);
  return settle(true);
}

double TreeOrder::position() { return guarded([&] { return positionImpl(); }); }
bool TreeOrder::goPosition(double fraction) { return guarded([&] { return goPositionImpl(fraction); }); }

bool TreeOrder::contains(std::string_view key, uint32_t recno) {
  return guarded([&] {
    checkFresh();
    std::string k = normKey(key);
    Path p;
    return descend({k, recno, Mode::Exact}, p);
  });
}

bool TreeOrder::insert(std::string_view key, uint32_t recno) {
  checkFresh();
  std::string k = normKey(key);
  Path p;
  if (spec_.unique) {
    if (pLocate({k, 0, Mode::Lower}, p)) {
      std::string_view fk;
      uint32_t fr;
      if (entryAt(p, fk, fr) && fk == k) return false;
    }
  } else if (descend({k, recno, Mode::Exact}, p)) {
    return false;
  }
  // Growth first: a full disk stops the insert before it has changed any page.
  reservePages(reserveNeed());
  insertEntry(k, recno);
  ++gen_;
  commit();
  return true;
}

void TreeOrder::reserve() {
  // The pages held already cover a split of the tree as last seen, even one level higher
  // (see reserveNeed): nothing to read. An insert tops the reserve up itself in any case.
  if (height_ > 0 && reservedPages() >= reserveNeed()) return;
  checkFresh();
  checkLevel(nodeRef(root_), 0);
  reservePages(reserveNeed());
  commit();  // pages taken from the free list are no longer free for others
}

void TreeOrder::release() {
  checkFresh();
  releaseReserved();
  commit();
}

bool TreeOrder::erase(std::string_view key, uint32_t recno) {
  checkFresh();
  std::string k = normKey(key);
  if (!eraseEntry(k, recno)) return false;
  ++gen_;
  commit();
  return true;
}

// Before a build or zap: the tree is replaced whole, so a dead writer's half-done update is
// nothing to repair first.
void TreeOrder::checkFreshReplacing() {
  replacing_ = true;
  try {
    checkFresh();
  } catch (...) {
    replacing_ = false;
    throw;
  }
  replacing_ = false;
}

void TreeOrder::build(const std::function<bool(std::string&, uint32_t&)>& next, const BuildProgress& progress) {
  const size_t keyLen = spec_.key.length;
  const char pad = spec_.key.type == 'C' ? ' ' : '\0';
  std::string key;
  buildBlocks(
      [&](char* keys, uint32_t* recnos, size_t room) {
        size_t got = 0;
        for (; got < room && next(key, recnos[got]); ++got) {
          char* to = keys + got * keyLen;
          const size_t have = std::min(key.size(), keyLen);
          std::memcpy(to, key.data(), have);
          std::memset(to + have, pad, keyLen - have);
        }
        return got;
      },
      0, progress, nullptr);
}

void TreeOrder::buildBlocks(const KeyBlocks& next, size_t expected, const BuildProgress& progress,
                            const uint8_t* byteMap) {
  checkFreshReplacing();
  std::array<BuildMemory, 2> storage;  // the sorted keys and their record numbers
  SortedKeys s = sortStream(next, expected, progress, spec_.key.length, spec_.unique, storage, byteMap);
  cache_.takeDirty([](uint32_t, Node& n) { n.dirty = false; });  // the old tree goes away whole
  markUpdate();
  clearTree();
  dropCache();
  pageFile().gatherWrites(true);
  try {
    bulkLoad(s);
    pageFile().gatherWrites(false);
  } catch (...) {
    pageFile().dropGathered();
    throw;
  }
  modified_ = true;
  setEof();
  flushOrder();
}

void TreeOrder::zap() {
  checkFreshReplacing();
  cache_.takeDirty([](uint32_t, Node& n) { n.dirty = false; });
  markUpdate();
  clearTree();
  dropCache();
  modified_ = true;
  setEof();
  commit();
}

VerifyResult TreeOrder::verify() { return guarded([&] { return verifyImpl(); }); }

VerifyResult TreeOrder::verifyImpl() {
  checkFresh();
  VerifyResult v;
  Path p;
  bool ok = pFirst(p);
  std::string prevKey;
  uint32_t prevRec = 0;
  const uint64_t limit = maxEntries();
  while (ok) {
    std::string_view k;
    uint32_t r;
    if (!entryAt(p, k, r)) break;
    if (v.keys > 0) {
      int c = std::memcmp(prevKey.data(), k.data(), std::min(prevKey.size(), k.size()));
      if (c > 0 || (c == 0 && (spec_.unique || prevRec >= r))) v.ordered = false;
    }
    prevKey.assign(k);
    prevRec = r;
    if (++v.keys > limit) corruptHere("more entries than pages can hold");
    ok = pNext(p);
  }
  return v;
}

}  // namespace vab::table::detail
