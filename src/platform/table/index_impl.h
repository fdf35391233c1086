// Shared machinery of the NTX and CDX orders: page file access, decoded pages with a cache, the
// cursor over a B-tree (NTX: entries in every page) or a B+tree (CDX: entries in leaves, each
// branch entry the greatest entry of its child), and the logical layer (prefix seeks, soft and
// last seeks, descending walks, unique orders, shared-mode refresh).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "platform/table/index.h"

namespace vab::table::detail {

constexpr uint32_t kNoPage = 0xFFFFFFFFu;
// Deeper than any real tree: a path longer than this is a page cycle.
constexpr int kMaxDepth = 48;

// The engine an index format belongs to, as errors name it: "DBFNTX" or "FOXCDX".
const char* engineOf(IndexFormat format);
[[noreturn]] void corrupt(IndexFormat format, const std::string& file, const std::string& what);
[[noreturn]] void fileError(IndexFormat format, int genCode, const std::string& file, const std::string& op,
                            int osCode);

class PageFile {
 public:
  PageFile(IndexFormat format, const std::string& path, bool create, bool readOnly);
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  // A short read is a damaged file (EG_CORRUPTION).
  void read(uint64_t off, void* buf, size_t n) const;
  void write(uint64_t off, const void* buf, size_t n);
  // Puts the update mark (see kUpdateMark) at `off`.
  void putMark(uint64_t off) { write(off, kUpdateMark, sizeof kUpdateMark); }
  uint64_t size() const;
  void truncate(uint64_t size);
  const std::string& path() const { return path_; }
  IndexFormat format() const { return format_; }
  bool readOnly() const { return readOnly_; }
  // See IndexFile::setBeforeStore.
  std::function<void()> beforeStore;
  // For a handle that alone uses the file: a read just beyond the one before (a walk through
  // the leaves of a bulk-loaded tree reads the file forwards) reads a run of pages at once and
  // serves the next reads from it.
  void setReadAhead(bool on) {
    readAhead_ = on;
    ahead_.clear();
  }
  // While on, a write that continues the gathered bytes or lands within them joins them; they go
  // out in one write when they grow large, when a write lands elsewhere, before the file is read,
  // sized or cut, and when gathering ends. A bulk load writes its pages in turn: one system call
  // per run of pages instead of two per page. dropGathered forgets them (a failed build).
  void gatherWrites(bool on);
  void dropGathered() {
    held_.clear();
    gather_ = false;
  }
  // For a handle that shares the file with others: writes land in a shared mapping of the
  // file, the page cache every reader reads from, without a system call each (an update of a
  // shared index writes its mark, pages and header one after another). Only bytes the file was
  // last seen to hold go that way; anything else, or a file cut short under the mapping by a
  // program that ignores the locks, is written as before.
  void mapWrites();

 private:
  void flushHeld() const;
  void put(uint64_t off, const char* p, size_t n) const;
  // Copies into the mapping; false when it cannot (the bytes then still have to be written).
  bool putMapped(uint64_t off, const char* p, size_t n);
  IndexFormat format_;
  std::string path_;
  int fd_ = -1;
  bool readOnly_ = false;
  bool readAhead_ = false;
  mutable std::vector<uint8_t> ahead_;  // the bytes from aheadOff_ on
  mutable uint64_t aheadOff_ = 0;
  mutable uint64_t lastRead_ = ~uint64_t(0);
  bool gather_ = false;
  mutable std::vector<uint8_t> held_;  // gathered writes: the bytes from heldOff_ on
  mutable uint64_t heldOff_ = 0;
  uint8_t* map_ = nullptr;  // see mapWrites
  size_t mapLen_ = 0;
  mutable uint64_t mapSafe_ = 0;  // bytes the file was last seen to hold
};

struct Item {
  std::string key;
  uint32_t recno = 0;
  uint32_t child = 0;  // page offset of the child (branch pages)
};

// A page of the tree. Its entries are held in one of two forms: flat (the keys side by side in
// one buffer, the record numbers and children in arrays: few allocations and cache lines per
// page, for the binary search and the walks), or as items, which the updates work on. A page read
// from the file is flat only; TreeOrder::node gives it items before a change. Items, where a page
// has them, are what the page holds: the flat form is rebuilt from them after a change
// (markDirty/cacheNew clear it).
struct Node {
  bool leaf = true;
  bool hasItems = true;  // false: the flat form alone holds the entries
  std::vector<Item> items;
  uint32_t rightChild = 0;  // NTX: the child after the last item
  uint32_t leftSib = kNoPage, rightSib = kNoPage;  // CDX: neighbours on the same level
  bool dirty = false;
  mutable std::string flatKeys;              // entry i at i * key length
  mutable std::vector<uint32_t> flatRecnos;  // one per entry
  mutable std::vector<uint32_t> flatChildren;  // branch pages: the child of each entry
  mutable bool flatValid = false;
  size_t size() const { return hasItems ? items.size() : flatRecnos.size(); }
  // The flat form (from the items when it is not valid).
  void makeFlat(size_t keyLen) const;
  // The items (from the flat form when the page has none).
  void makeItems(size_t keyLen);
};
using NodePtr = std::shared_ptr<Node>;

// Decoded pages by offset: a slot per page of the file (offsets are multiples of the page unit),
// and the list of pages changed since the last write.
class PageCache {
 public:
  // `unit`: a power of two.
  explicit PageCache(uint32_t unit) : shift_(static_cast<uint32_t>(__builtin_ctz(unit))) {}
  const NodePtr* find(uint32_t off) const {
    size_t i = off >> shift_;
    return i < v_.size() && v_[i] ? &v_[i] : nullptr;
  }
  void put(uint32_t off, NodePtr n) {
    size_t i = off >> shift_;
    if (i >= v_.size()) v_.resize(std::max(i + 1, v_.size() * 2));
    if (!v_[i]) ++count_;
    v_[i] = std::move(n);
  }
  void erase(uint32_t off) {
    size_t i = off >> shift_;
    if (i < v_.size() && v_[i]) {
      v_[i].reset();
      --count_;
    }
  }
  void clear() {
    v_.clear();
    dirty_.clear();
    count_ = 0;
  }
  size_t size() const { return count_; }
  void noteDirty(uint32_t off) { dirty_.push_back(off); }
  bool hasDirty() const { return !dirty_.empty(); }
  // Calls f(off, node) for each page still cached and dirty, then forgets the list.
  template <class F>
  void takeDirty(F&& f) {
    for (uint32_t off : dirty_)
      if (const NodePtr* p = find(off); p && (*p)->dirty) f(off, **p);
    dirty_.clear();
  }

 private:
  uint32_t shift_;
  std::vector<NodePtr> v_;
  std::vector<uint32_t> dirty_;
  size_t count_ = 0;
};

// Where a cursor stands: one (page, index) per level, root first. For every level but the last
// the index is the child taken; the last names the entry.
struct Pos {
  uint32_t page;
  int idx;
};
using Path = std::vector<Pos>;

enum class Mode { Lower, Upper, Exact };
struct Target {
  std::string_view key;  // may be a prefix (Lower/Upper)
  uint32_t recno = 0;
  Mode mode = Mode::Exact;
};

// A sorted run of entries for a bulk load.
struct SortedKeys {
  const char* keys = nullptr;  // the keys of keyLen bytes, concatenated, in sorted order
  uint16_t keyLen = 0;
  const uint32_t* recnos = nullptr;  // theirs, in the same order
  size_t count = 0;
  std::string_view key(size_t i) const { return {keys + i * keyLen, keyLen}; }
  uint32_t recno(size_t i) const { return recnos[i]; }
  size_t size() const { return count; }
};

// Memory for the sort of a build, not cleared: large blocks in pages of 2 MiB where the system
// gives them (a build touches tens of megabytes once; small pages cost a fault each), kept for
// the next build when they go (see KeptBlocks).
class BuildMemory {
 public:
  BuildMemory() = default;
  explicit BuildMemory(size_t bytes);
  ~BuildMemory();
  BuildMemory(BuildMemory&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), size_(std::exchange(o.size_, 0)), large_(std::exchange(o.large_, 0)) {}
  BuildMemory& operator=(BuildMemory&& o) noexcept;
  void* data() const { return p_; }
  size_t size() const { return size_; }

 private:
  void release();

  void* p_ = nullptr;
  size_t size_ = 0;
  size_t large_ = 0;  // a large block: the bytes it has
};

class TreeOrder : public Order {
 public:
  const OrderSpec& spec() const final { return spec_; }
  void setKeyType(char type) override { spec_.key.type = type; }

  bool insert(std::string_view key, uint32_t recno) override;
  void reserve() override;
  // Gives back the pages reserved for inserts (under the update lock in shared use).
  void release();
  bool erase(std::string_view key, uint32_t recno) override;
  bool contains(std::string_view key, uint32_t recno) override;
  bool seek(std::string_view key, bool soft, bool last) override;
  bool first() override;
  bool last() override;
  bool next() override;
  bool prev() override;
  bool gotoEntry(std::string_view key, uint32_t recno) override;
  double position() override;
  bool goPosition(double fraction) override;
  bool eof() const override { return eof_; }
  bool bof() const override { return bof_; }
  std::string_view currentKey() const override { return onEntry_ ? std::string_view(curKey_) : std::string_view(); }
  uint32_t currentRecno() const override { return onEntry_ ? curRecno_ : 0; }
  size_t peek(bool forward, size_t max, std::string& keys, std::vector<uint32_t>& recnos) override;
  uint64_t changes() const override { return gen_; }
  void build(const std::function<bool(std::string&, uint32_t&)>& next, const BuildProgress& progress) override;
  void buildBlocks(const KeyBlocks& next, size_t expected, const BuildProgress& progress,
                   const uint8_t* byteMap) override;
  void zap() override;
  VerifyResult verify() override;
  void refresh() override;
  void setReadGuard(ReadGuard guard) override { guard_ = std::move(guard); }

  // Writes dirty pages and the header.
  virtual void flushOrder();
  // Before IndexFile::beginUpdate puts its mark: the file as it is now read under the writers'
  // lock (a dead writer's mark repaired), so that the reads within this hold of the lock do not
  // take the mark for another's.
  void checkBeforeUpdate() { checkFresh(); }

 protected:
  TreeOrder(IndexFormat format, std::string fileName, uint32_t pageUnit)
      : format_(format), fileName_(std::move(fileName)), cache_(pageUnit) {}
  [[noreturn]] void corruptHere(const std::string& what) const { corrupt(format_, fileName_, what); }

  // Format hooks.
  virtual bool bplus() const = 0;
  virtual NodePtr loadNode(uint32_t off) = 0;  // read and decode, validating
  virtual void storeNode(uint32_t off, const Node& n) = 0;
  virtual uint32_t allocPage() = 0;
  // Sets pages aside for allocPage (free ones first, then empty ones written at the end of the
  // file) until `pages` are reserved.
  virtual void reservePages(size_t pages) = 0;
  // Gives the reserved pages back: those at the end of the file are cut off, the others freed.
  virtual void releaseReserved() = 0;
  virtual size_t reservedPages() const = 0;
  virtual void freePage(uint32_t off) = 0;
  virtual bool shared() const = 0;
  virtual size_t cacheLimit() const = 0;
  // The file's update counter as it is on disk now.
  virtual uint32_t diskCounter() = 0;
  // Re-reads the header (root, free list...) after another handle changed the file.
  virtual void reloadHeader() = 0;
  // Writes the header with a bumped counter, which ends an update (and takes its mark away);
  // returns the new counter.
  virtual uint32_t storeHeader() = 0;
  // Marks the file as being updated, before the first page write of an update.
  virtual void markUpdate() = 0;
  // A shared handle in the middle of a record's key update (see IndexFile::beginUpdate): its
  // file carries the mark, so the pages and the header go out once, when the update ends.
  virtual bool updateHeld() const = 0;
  // False when the file on disk now carries the update mark or another counter than the one
  // last read: pages may have changed since.
  virtual bool unchangedOnDisk() = 0;
  // Set by diskCounter: the file carried the update mark.
  bool markSeen_ = false;
  // Under the writers' lock: the file waits for the keys of a record whose appender is gone.
  virtual bool deadAppend() { return false; }
  bool replacing_ = false;  // build/zap: the tree goes away whole, marked or not
  virtual void insertEntry(std::string_view key, uint32_t recno) = 0;  // not present yet
  virtual bool eraseEntry(std::string_view key, uint32_t recno) = 0;
  // Replaces the tree with the sorted keys (the cache is already empty).
  virtual void bulkLoad(const SortedKeys& keys) = 0;
  // Frees every page of the tree and makes an empty root.
  virtual void clearTree() = 0;
  virtual uint64_t maxEntries() = 0;  // bound for walks of a damaged file
  virtual PageFile& pageFile() = 0;

  // Cache and helpers for the formats.
  // A page to change: with its items (see Node).
  NodePtr node(uint32_t off);
  // A page to read, in its flat form, without the reference count, for reading within one
  // operation (pages are only evicted between operations).
  const Node& nodeRef(uint32_t off) {
    const NodePtr* p = cache_.find(off);
    const Node& n = p ? **p : *loaded(off);
    if (!n.flatValid) n.makeFlat(spec_.key.length);
    return n;
  }
  void cacheNew(uint32_t off, NodePtr n);
  void markDirty(uint32_t off, const NodePtr& n);
  void dropPage(uint32_t off);
  void dropCache();
  size_t childCount(const Node& n) const { return bplus() ? n.size() : n.size() + 1; }
  uint32_t child(const Node& n, size_t i) const {
    if (!bplus() && i == n.size()) return n.rightChild;
    return n.hasItems ? n.items[i].child : n.flatChildren[i];
  }
  // Entry i of a page in its flat form (see nodeRef).
  std::string_view flatKey(const Node& n, size_t i) const {
    return {n.flatKeys.data() + i * spec_.key.length, spec_.key.length};
  }
  // Entry i of a page against a target (<0, 0, >0) on the flat copy, which lowerBound builds.
  int cmpAt(const Node& n, size_t i, const Target& t) const;
  size_t lowerBound(const Node& n, const Target& t) const;
  // Descends to the leaf where (key, recno) belongs; path gets one Pos per level, the last the
  // insertion index in the leaf. Returns true when the exact entry exists (its Pos is last).
  bool descend(const Target& t, Path& path);
  std::string normKey(std::string_view key) const;
  // After an operation in shared mode: write through and note the new counter.
  void commit();
  void checkFresh();
  void checkFreshReplacing();  // checkFresh before the tree is replaced whole
  // Forgets every cached page and the header, as after a write by another handle.
  virtual void reread();
  // Pages an insert may take: a split takes one new page per level (two when a CDX page is cut
  // in three), a new root one more; the rest is margin.
  size_t reserveNeed() const { return 2 * height_ + 4; }
  // Before pages holding keys go out: the hook of the file (see IndexFile::setBeforeStore).
  void beforeStore() {
    if (pageFile().beforeStore) pageFile().beforeStore();
  }

  OrderSpec spec_;
  IndexFormat format_;
  std::string fileName_;
  uint32_t root_ = 0;
  uint32_t seenCounter_ = 0;
  bool modified_ = false;

 private:
  // The page as cached (read when it is not), in whatever form it is.
  NodePtr loaded(uint32_t off);
  void checkLevel(const Node& n, size_t level);
  bool pLocate(const Target& t, Path& p);
  bool pFirst(Path& p);
  bool pLast(Path& p);
  bool pNext(Path& p);
  bool pPrev(Path& p);
  bool descendLeftmost(uint32_t off, Path& p);
  bool descendRightmost(uint32_t off, Path& p);
  bool climbNext(Path& p);
  bool climbPrev(Path& p);
  bool entryAt(const Path& p, std::string_view& key, uint32_t& recno);
  // Brings the cursor path up to date after changes; false when the cursor is off any entry.
  void revalidate();
  bool settle(bool ok);  // copies the current entry, sets eof
  // A handle that alone uses the file, standing on an entry nothing has moved since: one step
  // within the leaf page (`forward` in the page's order). False when the step needs the full way.
  bool stepInLeaf(bool forward);
  void setEof();
  // Runs a reading operation; see ReadGuard.
  template <class F>
  auto guarded(F&& f) -> decltype(f());
  // Under the writers' lock, the mark of a writer that died half-way: repairs through the guard
  // or reports the damage.
  void repairInterrupted();
  bool firstImpl();
  bool lastImpl();
  bool nextImpl();
  bool prevImpl();
  bool seekImpl(std::string_view key, bool soft, bool last);
  bool gotoEntryImpl(std::string_view key, uint32_t recno);
  VerifyResult verifyImpl();
  double positionImpl();
  bool goPositionImpl(double fraction);

  ReadGuard guard_;
  uint64_t loads_ = 0;  // pages read from the file so far
  uint64_t freshHold_ = 0;  // the hold of the writers' lock in which the counter was last read

  PageCache cache_;
  Path cur_;
  uint64_t gen_ = 1, curGen_ = 0;
  size_t height_ = 0;
  uint64_t heightGen_ = 0;
  uint32_t heightRoot_ = kNoPage;
  bool onEntry_ = false, eof_ = true, bof_ = false;
  bool curValid_ = false;  // cur_ still names curKey_/curRecno_ exactly
  std::string curKey_;
  uint32_t curRecno_ = 0;
  friend class TreeOrderAccess;
};

inline bool isMark(const uint8_t* p) { return std::memcmp(p, kUpdateMark, sizeof kUpdateMark) == 0; }
inline bool isAppendMark(const uint8_t* p) { return std::memcmp(p, kAppendMark, sizeof kAppendMark) == 0; }

// Little-endian and big-endian field access.
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
inline uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); }
inline void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
inline void putBe32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }

// Pages reserved ahead of inserts (see Order::reserve): taken off the free list or written empty
// at the end of the file, known only to the reserving handle. growReserved writes the missing
// ones in one go and moves `fileSize` past them; on failure the file is cut back, so it never
// ends within a page. takeReserved gives the lowest one (0 when none is left);
// dropLostReservations forgets them when another handle cut the file below them.
void growReserved(PageFile& f, std::vector<uint32_t>& reserved, uint64_t& fileSize, size_t pages, uint32_t pageSize);
uint32_t takeReserved(PageFile& f, std::vector<uint32_t>& reserved, uint32_t pageSize);
void dropLostReservations(std::vector<uint32_t>& reserved, uint64_t fileSize, uint32_t pageSize);
// Gives the reserved pages back: those that end the file are cut off, the others go to
// `freePage`. False when there were none.
bool giveBackReserved(PageFile& f, std::vector<uint32_t>& reserved, uint64_t& fileSize, uint32_t pageSize,
                      const std::function<void(uint32_t)>& freePage);

// Sorts (key, recno) pairs that come a block at a time (see Order::buildBlocks); unique keeps
// the first record of each key. The sorted keys and their record numbers live in `storage`;
// with a `byteMap`, the keys sorted and given back are the mapped ones. With many keys
// `expected`, the sort's threads start on the keys while the stream is still read.
SortedKeys sortStream(const Order::KeyBlocks& next, size_t expected, const BuildProgress& progress, uint16_t keyLen,
                      bool unique, std::array<BuildMemory, 2>& storage, const uint8_t* byteMap = nullptr);
// The bytes of sort memory that builds gave back and the next build may take (see KeptBlocks).
size_t keptBuildMemory();
// How many sorts so far had every key dealt while the stream was read (see sortStream).
size_t sortsDealtWhileRead();
// Runs fn(from, to) over parts of [0, n), items that hold `keys` keys in all, which the build's
// threads (as many as a sort of that many keys takes) take in turn; returns when all are done,
// then throws the first exception a part threw.
void inParts(size_t n, size_t keys, const std::function<void(size_t from, size_t to)>& fn);
// Fixes the threads the sort runs on (0: as the machine and the count of keys suggest), so
// tests can split small sorts among threads; the sorted result is the same whatever they are.
void setSortThreads(unsigned threads);

// Copies a key of `n` bytes: keys of 8 to 16 bytes as two overlapping words, without a call.
inline void copyKey(void* to, const void* from, size_t n) {
  auto* d = static_cast<char*>(to);
  const auto* s = static_cast<const char*>(from);
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else {
    std::memcpy(d, s, n);
  }
}

std::unique_ptr<IndexFile> createNtx(const std::string& path);
std::unique_ptr<IndexFile> openNtx(const std::string& path, const OpenOptions& o);
std::unique_ptr<IndexFile> createCdx(const std::string& path);
std::unique_ptr<IndexFile> openCdx(const std::string& path, const OpenOptions& o);

}  // namespace vab::table::detail
