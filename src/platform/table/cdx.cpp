#include "platform/table/cdx.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_set>

#include "platform/rt/error.h"
#include "platform/table/index_impl.h"

namespace vab::table::detail {

using namespace cdx;

namespace {

constexpr uint32_t kLeafSpace = kPageSize - kLeafItems;  // 488

int bitsFor(uint32_t v) { return std::max(int(std::bit_width(v)), 1); }

// What the whole file shares: the pages, the free list and the update counter.
struct CdxStore {
  CdxStore(const std::string& path, bool create, const OpenOptions& o) : f(IndexFormat::Cdx, path, create, o.readOnly), opts(o) {
    f.setReadAhead(!o.shared);
    if (o.shared) f.mapWrites();
  }
  PageFile f;
  OpenOptions opts;
  uint64_t fileSize = 0;
  uint32_t freeList = kNoPage;
  uint32_t counter = 0;
  uint32_t epoch = 0;  // bumped whenever another handle is found to have written
  std::vector<uint32_t> reserved;  // pages set aside for inserts, known only to this handle
  bool leaking = false;            // repairing: the old trees' pages are left unused (see beginRepair)

  // Notices writes by other handles: re-reads the file header and moves the epoch on. Within
  // one hold of the writers' lock (see Order::ReadGuard) nobody else writes: one look is enough.
  uint32_t poll() {
    const uint64_t h = hold ? *hold : 0;
    if (h != 0 && h == polledHold) return epoch;
    if (diskCounter() != counter) {
      reload();
      ++epoch;
    }
    polledHold = h;
    return epoch;
  }
  const uint64_t* hold = nullptr;
  uint64_t polledHold = 0;

  // 0 and -1 both stand for "no page" in the pointers of this format (page 0 is the header).
  static uint32_t noPage(uint32_t off) { return off == 0 ? kNoPage : off; }
  bool validPage(uint32_t off) const {
    return off >= kHeaderSize && off % kPageSize == 0 && uint64_t(off) + kPageSize <= fileSize;
  }
  void reload() {
    fileSize = f.size();
    dropLostReservations(reserved, fileSize, kPageSize);
    if (fileSize < kHeaderSize + kPageSize) corrupt(IndexFormat::Cdx, f.path(), "file too short");
    uint8_t b[12];
    f.read(0, b, 12);
    // Engines of this format write 0 as well as -1 for "no free page"; page 0 is the header.
    freeList = noPage(le32(b + kFree));
    counter = le32(b + kCounter);
    if (freeList != kNoPage && !validPage(freeList)) corrupt(IndexFormat::Cdx, f.path(), "bad free list");
  }
  // The counter on disk now; `marked` tells whether the file carried the update mark.
  uint32_t diskCounter() {
    uint8_t h[kAppendRec + 4];
    f.read(0, h, sizeof h);
    marked = isMark(h + kMark);
    if (!marked) {  // under an update's mark, what the file waits for is the updater's
      slot = isAppendMark(h + kMark);
      slotRec = slot ? le32(h + kAppendRec) : 0;
    }
    return le32(h + kCounter);
  }
  bool marked = false;
  // The file waits for the keys of record slotRec (see IndexFile::beginAppend), as last seen or
  // written under the writers' lock; mine: a record this handle appended so.
  bool slot = false;
  uint32_t slotRec = 0, mine = 0;
  std::function<bool(uint32_t)> alive;
  // Without a way to ask (a handle that holds the table alone), nobody else is at work.
  bool deadAppend() const { return slot && slotRec != mine && !(alive && alive(slotRec)); }
  void clearSlot() {
    if (!slot) return;
    slot = false;
    const uint8_t none[4] = {};
    f.write(kAppendRec, none, 4);
  }
  // The mark on the file is this handle's, and stays until the update of the record's keys
  // ends (see IndexFile::beginUpdate): the tags' header writes leave it.
  bool holding = false;
  void putMark() { f.putMark(kMark); }
  // The update has ended: what the mark place holds when none is under way.
  void clearMark() {
    const uint8_t none[4] = {};
    f.write(kMark, slot ? kAppendMark : reinterpret_cast<const char*>(none), 4);
    marked = false;
  }
  // Bumps the counter in the file header (with the free list) and returns it.
  uint32_t bump() {
    ++counter;
    uint8_t b[8];
    put32(b, freeList);
    put32(b + 4, counter);
    f.write(kFree, b, 8);
    return counter;
  }
  void reserve(size_t pages) {
    while (reserved.size() < pages && freeList != kNoPage) reserved.push_back(alloc(kPageSize));
    fileSize = std::max<uint64_t>(fileSize, f.size());
    growReserved(f, reserved, fileSize, pages, kPageSize);
  }
  // True when pages went back (the header has to be written).
  bool releaseReserved() {
    return giveBackReserved(f, reserved, fileSize, kPageSize, [&](uint32_t off) { release(off); });
  }
  uint32_t alloc(uint32_t bytes) {
    if (bytes == kPageSize && freeList != kNoPage) {
      uint32_t off = freeList;
      uint8_t b[4];
      f.read(off, b, 4);
      uint32_t next = le32(b);
      next = noPage(next);
      freeList = (next == kNoPage || validPage(next)) && next != off ? next : kNoPage;
      return off;
    }
    if (bytes == kPageSize)
      if (uint32_t off = takeReserved(f, reserved, kPageSize)) return off;
    uint32_t off = static_cast<uint32_t>(fileSize);
    fileSize += bytes;
    std::vector<uint8_t> zero(bytes, 0);
    f.write(off, zero.data(), bytes);
    return off;
  }
  void release(uint32_t off) {
    uint8_t pg[kPageSize] = {};
    put32(pg, freeList);
    f.write(off, pg, kPageSize);
    freeList = off;
  }
};

class CdxTag : public TreeOrder {
 public:
  CdxTag(CdxStore& s, uint32_t headerOff) : TreeOrder(IndexFormat::Cdx, s.f.path(), kPageSize), s_(s), hdr_(headerOff) {}

  uint32_t headerOffset() const { return hdr_; }
  void setReadGuard(ReadGuard guard) override {
    s_.hold = guard.hold;
    TreeOrder::setReadGuard(std::move(guard));
  }

  void initNew(const OrderSpec& spec, uint8_t extraOptions) {
    spec_ = spec;
    extraOptions_ = extraOptions;
    if (spec_.key.length == 0 || spec_.key.length > kMaxKeyLength) {
      rt::ErrorInfo e = rt::makeError(rt::EG_LIMIT, "INDEX", "Key too long", {}, "FOXCDX");
      e.fileName = s_.f.path();
      rt::throwError(std::move(e));
    }
    if (spec_.keyExpr.size() + spec_.forExpr.size() + 2 > kHeaderSize - kPool) {
      rt::ErrorInfo e = rt::makeError(rt::EG_LIMIT, "INDEX", "Expression too long", {}, "FOXCDX");
      e.fileName = s_.f.path();
      rt::throwError(std::move(e));
    }
    setLayout();
    root_ = s_.alloc(kPageSize);
    storeNode(root_, Node{});
    writeTagHeader();
    modified_ = false;
  }

  void openExisting() {
    readTagHeader();
    seenCounter_ = s_.epoch;
  }

  void setTagName(const std::string& n) { spec_.tag = n; }

  // Called before the tag re-reads its header after another handle wrote: the file re-reads its
  // directory, which may move this tag to a new header or find it removed.
  void setDirectoryCheck(std::function<void()> check) { dirCheck_ = std::move(check); }
  // The tag of this name now lives at another header (another handle replaced it).
  void retarget(uint32_t headerOff) {
    hdr_ = headerOff;
    removed_ = false;
    dropCache();
    readTagHeader();
    seenCounter_ = s_.epoch;
  }
  void markRemoved() { removed_ = true; }
  bool removed() const { return removed_; }

  void reread() override {
    s_.reload();
    ++s_.epoch;
    TreeOrder::reread();
  }

  void setKeyType(char type) override {
    if (type == spec_.key.type) return;
    flushOrder();
    spec_.key.type = type;
    setLayout();
    dropCache();
  }

  // Frees the tag's pages and its header.
  void destroy() {
    markUpdate();  // until the directory without the tag is written
    clearTreePages();
    s_.release(hdr_);
    s_.release(hdr_ + kPageSize);
  }

  uint32_t storeHeader() override {
    writeTagHeader();
    s_.bump();
    if (!s_.holding) s_.clearMark();  // the update has ended
    return s_.epoch;
  }

 protected:
  bool bplus() const override { return true; }
  bool shared() const override { return s_.opts.shared; }
  size_t cacheLimit() const override { return s_.opts.cachePages; }
  // Tags share the file's counter; only writes by other handles make a tag's pages stale.
  uint32_t diskCounter() override {
    uint32_t e = s_.poll();
    markSeen_ = s_.marked;
    return e;
  }
  bool unchangedOnDisk() override {
    uint32_t c = s_.diskCounter();
    markSeen_ = s_.marked;
    return !s_.marked && c == s_.counter && s_.epoch == seenCounter_;
  }
  void markUpdate() override {
    if (!s_.holding) s_.putMark();
  }
  bool updateHeld() const override { return s_.holding && shared(); }
  bool deadAppend() override { return s_.deadAppend(); }
  void reloadHeader() override {
    if (dirCheck_) dirCheck_();
    if (removed_) {
      rt::ErrorInfo e = rt::makeError(rt::EG_NOORDER, "ORDER", "Order removed by another user", {}, "FOXCDX");
      e.fileName = s_.f.path();
      rt::throwError(std::move(e));
    }
    readTagHeader();
  }

  void setLayout() {
    k_ = spec_.key.length;
    trail_ = spec_.key.type == 'C' ? ' ' : '\0';
    dBits_ = bitsFor(k_);
    maxBranch_ = (kPageSize - kBranchItems) / (k_ + 8u);
  }

  void writeTagHeader() {
    uint8_t h[kHeaderSize] = {};
    put32(h + kRoot, root_);
    put32(h + kFree, hdr_ == 0 ? s_.freeList : kNoPage);
    put32(h + kCounter, s_.counter + 1);
    put16(h + kKeyLen, k_);
    uint8_t opt = kCompact | kCompound | extraOptions_;
    if (spec_.unique) opt |= kUnique;
    if (!spec_.forExpr.empty()) opt |= kFor;
    h[kOptions] = opt;
    h[kSignature] = 1;
    h[kKeyType] = static_cast<uint8_t>(spec_.key.type);
    put16(h + kDescending, spec_.descending ? 1 : 0);
    uint16_t keyPool = uint16_t(spec_.keyExpr.size() + 1);
    std::memcpy(h + kPool, spec_.keyExpr.data(), spec_.keyExpr.size());
    put16(h + kKeyPos, 0);
    put16(h + kKeyExprLen, keyPool);
    put16(h + kForPos, keyPool);
    if (!spec_.forExpr.empty()) {
      std::memcpy(h + kPool + keyPool, spec_.forExpr.data(), spec_.forExpr.size());
      put16(h + kForLen, uint16_t(spec_.forExpr.size() + 1));
    }
    if (hdr_ == 0) {
      // The file header's mark place belongs to the updates and appends (see CdxStore): kept.
      s_.f.write(0, h, kMark);
      s_.f.write(kAppendRec + 4, h + kAppendRec + 4, kHeaderSize - kAppendRec - 4);
    } else {
      s_.f.write(hdr_, h, kHeaderSize);
    }
  }

  void readTagHeader() {
    if (hdr_ % kPageSize != 0 || uint64_t(hdr_) + kHeaderSize > s_.fileSize) corrupt(IndexFormat::Cdx, s_.f.path(), "bad tag header offset");
    uint8_t h[kHeaderSize];
    s_.f.read(hdr_, h, kHeaderSize);
    root_ = le32(h + kRoot);
    uint16_t kl = le16(h + kKeyLen);
    if (kl == 0 || kl > kMaxKeyLength) corrupt(IndexFormat::Cdx, s_.f.path(), "bad key length");
    if (!s_.validPage(root_)) corrupt(IndexFormat::Cdx, s_.f.path(), "bad root page");
    uint8_t opt = h[kOptions];
    if (!(opt & kCompact)) corrupt(IndexFormat::Cdx, s_.f.path(), "not a compact index");
    // The layout puts the key expression at the start of the pool and the FOR expression after
    // it; the words at kKeyPos and kForPos are reserved (other engines leave them 0), so the
    // positions are taken from the lengths.
    uint16_t keyLen = le16(h + kKeyExprLen), forLen = le16(h + kForLen);
    uint16_t keyPos = 0, forPos = keyLen;
    auto pool = [&](uint16_t pos, uint16_t len) -> std::string {
      if (len == 0) return {};
      if (uint32_t(pos) + len > kHeaderSize - kPool) corrupt(IndexFormat::Cdx, s_.f.path(), "bad expression pool");
      const char* p = reinterpret_cast<const char*>(h + kPool + pos);
      return std::string(p, strnlen(p, len));
    };
    // Our note of the key type sits alone in reserved bytes where other engines may keep a
    // collating-sequence name: a type letter that is part of a longer text is not ours.
    char type = h[kKeyType];
    bool alone = h[kKeyType + 1] == 0 && std::all_of(h + kKeyType - 4, h + kKeyType, [](uint8_t c) { return c == 0; });
    if (!alone || (type != 'C' && type != 'N' && type != 'D' && type != 'L')) type = spec_.key.type ? spec_.key.type : 'C';
    spec_.keyExpr = pool(keyPos, keyLen);
    spec_.forExpr = (opt & kFor) ? pool(forPos, forLen) : std::string();
    spec_.unique = (opt & kUnique) != 0;
    spec_.descending = le16(h + kDescending) != 0;
    spec_.key.length = kl;
    spec_.key.type = type;
    extraOptions_ = opt & kDirectory;
    setLayout();
  }

  // ---- pages ----

  struct LeafShape {
    int recBits, bytes;
    uint32_t used;
  };
  uint32_t trailCount(const std::string& key) const {
    uint32_t t = 0;
    while (t < k_ && static_cast<uint8_t>(key[k_ - 1 - t]) == static_cast<uint8_t>(trail_)) ++t;
    return t;
  }
  uint32_t dupCount(const std::string& prev, const std::string& key, uint32_t trail) const {
    uint32_t d = 0, lim = k_ - trail;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time: the first differing byte is the lowest differing one of the word.
      const size_t whole = std::min({size_t(lim), prev.size(), key.size()});
      for (; d + 8 <= whole; d += 8) {
        uint64_t a, b;
        std::memcpy(&a, prev.data() + d, 8);
        std::memcpy(&b, key.data() + d, 8);
        if (a != b) return d + uint32_t(std::countr_zero(a ^ b) / 8);
      }
    }
    while (d < lim && prev[d] == key[d]) ++d;
    return d;
  }
  // A page for the bulk load, which writes it soon: one at the end of the file is not written
  // empty first.
  uint32_t allocLoaded() {
    if (s_.freeList != kNoPage || !s_.reserved.empty()) return s_.alloc(kPageSize);
    const uint32_t off = static_cast<uint32_t>(s_.fileSize);
    s_.fileSize += kPageSize;
    return off;
  }
  // Leading bytes two keys share, up to `lim`.
  static uint32_t sharedBytes(const char* prev, const char* key, uint32_t lim) {
    uint32_t d = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; d + 8 <= lim; d += 8) {
        uint64_t a, b;
        std::memcpy(&a, prev + d, 8);
        std::memcpy(&b, key + d, 8);
        if (a != b) return d + uint32_t(std::countr_zero(a ^ b) / 8);
      }
    }
    while (d < lim && prev[d] == key[d]) ++d;
    return d;
  }
  LeafShape shape(const std::vector<Item>& items, size_t from, size_t to) const {
    uint32_t maxRec = 1;
    uint32_t frag = 0;
    for (size_t i = from; i < to; ++i) {
      maxRec = std::max(maxRec, items[i].recno);
      uint32_t t = trailCount(items[i].key);
      uint32_t d = i > from ? dupCount(items[i - 1].key, items[i].key, t) : 0;
      frag += k_ - d - t;
    }
    int need = bitsFor(maxRec) + 2 * dBits_;
    int bytes = (need + 7) / 8;
    return {bytes * 8 - 2 * dBits_, bytes, uint32_t(bytes) * uint32_t(to - from) + frag};
  }
  bool fits(const Node& n) const {
    if (!n.leaf) return n.items.size() <= maxBranch_;
    return shape(n.items, 0, n.items.size()).used <= kLeafSpace;
  }
  bool underfull(const Node& n) const {
    if (!n.leaf) return n.items.size() < maxBranch_ / 2;
    return shape(n.items, 0, n.items.size()).used < kLeafSpace / 2;
  }

  NodePtr loadNode(uint32_t off) override {
    if (!s_.validPage(off)) {
      s_.fileSize = s_.f.size();
      if (!s_.validPage(off)) corrupt(IndexFormat::Cdx, s_.f.path(), "page offset out of the file");
    }
    uint8_t pg[kPageSize];
    s_.f.read(off, pg, kPageSize);
    auto n = std::make_shared<Node>();
    uint16_t attr = le16(pg + kAttr), count = le16(pg + kCount);
    if (attr > 3) corrupt(IndexFormat::Cdx, s_.f.path(), "bad page attribute");
    n->leaf = (attr & 2) != 0;
    n->leftSib = CdxStore::noPage(le32(pg + kLeft));
    n->rightSib = CdxStore::noPage(le32(pg + kRight));
    n->hasItems = false;
    if (!n->leaf) {
      if (count == 0 || count > maxBranch_) corrupt(IndexFormat::Cdx, s_.f.path(), "bad item count");
      n->flatKeys.resize(size_t(count) * k_);
      n->flatRecnos.resize(count);
      n->flatChildren.resize(count);
      for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* p = pg + kBranchItems + i * (k_ + 8u);
        std::memcpy(n->flatKeys.data() + size_t(i) * k_, p, k_);
        n->flatRecnos[i] = be32(p + k_);
        const uint32_t child = be32(p + k_ + 4);
        n->flatChildren[i] = child;
        if (child == off || !s_.validPage(child)) {
          s_.fileSize = s_.f.size();
          if (child == off || !s_.validPage(child)) corrupt(IndexFormat::Cdx, s_.f.path(), "bad child page");
        }
      }
      n->flatValid = true;
      return n;
    }
    int recBits = pg[kRecBits], dupBits = pg[kDupBits], trailBits = pg[kTrailBits], bytes = pg[kEntryBytes];
    if (bytes < 1 || bytes > 8 || recBits < 1 || recBits > 32 || dupBits > 16 || trailBits > 16 ||
        recBits + dupBits + trailBits > bytes * 8)
      corrupt(IndexFormat::Cdx, s_.f.path(), "bad leaf layout");
    if (uint32_t(count) * uint32_t(bytes) > kLeafSpace) corrupt(IndexFormat::Cdx, s_.f.path(), "bad item count");
    n->flatKeys.resize(size_t(count) * k_);
    n->flatRecnos.resize(count);
    char* keys = n->flatKeys.data();
    uint32_t keyEnd = kPageSize;
    const uint32_t entriesEnd = kLeafItems + uint32_t(count) * uint32_t(bytes);
    const uint64_t recMask = (uint64_t(1) << recBits) - 1, dupMask = (uint64_t(1) << dupBits) - 1,
                   trailMask = (uint64_t(1) << trailBits) - 1;
    for (uint16_t i = 0; i < count; ++i) {
      uint64_t v = 0;
      const uint8_t* p = pg + kLeafItems + i * bytes;
      for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | p[b];
      uint32_t recno = uint32_t(v & recMask);
      uint32_t dup = uint32_t((v >> recBits) & dupMask);
      uint32_t trail = uint32_t((v >> (recBits + dupBits)) & trailMask);
      if (dup + trail > k_ || (i == 0 && dup != 0)) corrupt(IndexFormat::Cdx, s_.f.path(), "bad key compression");
      uint32_t frag = k_ - dup - trail;
      if (keyEnd < entriesEnd + frag) corrupt(IndexFormat::Cdx, s_.f.path(), "keys overlap entries");
      keyEnd -= frag;
      n->flatRecnos[i] = recno;
      char* key = keys + size_t(i) * k_;
      if (dup) std::memcpy(key, key - k_, dup);
      std::memcpy(key + dup, pg + keyEnd, frag);
      std::memset(key + dup + frag, trail_, trail);
    }
    n->flatValid = true;
    return n;
  }

  void storeNode(uint32_t off, const Node& n) override {
    uint8_t pg[kPageSize] = {};
    put16(pg + kAttr, uint16_t((n.leaf ? 2 : 0) | (off == root_ ? 1 : 0)));
    put16(pg + kCount, uint16_t(n.items.size()));
    put32(pg + kLeft, n.leftSib);
    put32(pg + kRight, n.rightSib);
    if (!n.leaf) {
      if (n.items.size() > maxBranch_) corrupt(IndexFormat::Cdx, s_.f.path(), "branch page overflow");
      for (size_t i = 0; i < n.items.size(); ++i) {
        uint8_t* p = pg + kBranchItems + i * (k_ + 8u);
        std::memcpy(p, n.items[i].key.data(), k_);
        putBe32(p + k_, n.items[i].recno);
        putBe32(p + k_ + 4, n.items[i].child);
      }
    } else {
      // Trailing and shared bytes worked out once per entry: for the page's shape and its entries.
      const size_t cnt = n.items.size();
      std::vector<std::pair<uint32_t, uint32_t>> td(cnt);
      uint32_t maxRec = 1, fragAll = 0;
      for (size_t i = 0; i < cnt; ++i) {
        maxRec = std::max(maxRec, n.items[i].recno);
        uint32_t t = trailCount(n.items[i].key);
        uint32_t d = i ? dupCount(n.items[i - 1].key, n.items[i].key, t) : 0;
        td[i] = {t, d};
        fragAll += k_ - d - t;
      }
      LeafShape sh;
      sh.bytes = (bitsFor(maxRec) + 2 * dBits_ + 7) / 8;
      sh.recBits = sh.bytes * 8 - 2 * dBits_;
      sh.used = uint32_t(sh.bytes) * uint32_t(cnt) + fragAll;
      if (sh.used > kLeafSpace) corrupt(IndexFormat::Cdx, s_.f.path(), "leaf page overflow");
      put16(pg + kLeafFree, uint16_t(kLeafSpace - sh.used));
      put32(pg + kRecMask, uint32_t((uint64_t(1) << std::min(sh.recBits, 32)) - 1));
      pg[kDupMask] = uint8_t((1u << dBits_) - 1);
      pg[kTrailMask] = uint8_t((1u << dBits_) - 1);
      pg[kRecBits] = uint8_t(sh.recBits);
      pg[kDupBits] = uint8_t(dBits_);
      pg[kTrailBits] = uint8_t(dBits_);
      pg[kEntryBytes] = uint8_t(sh.bytes);
      uint32_t keyEnd = kPageSize;
      for (size_t i = 0; i < n.items.size(); ++i) {
        const std::string& key = n.items[i].key;
        const auto [t, d] = td[i];
        uint32_t frag = k_ - d - t;
        keyEnd -= frag;
        std::memcpy(pg + keyEnd, key.data() + d, frag);
        uint64_t v = uint64_t(n.items[i].recno) | (uint64_t(d) << sh.recBits) | (uint64_t(t) << (sh.recBits + dBits_));
        uint8_t* p = pg + kLeafItems + i * size_t(sh.bytes);
        for (int b = 0; b < sh.bytes; ++b) p[b] = uint8_t(v >> (8 * b));
      }
    }
    s_.f.write(off, pg, kPageSize);
  }

  uint32_t allocPage() override {
    modified_ = true;
    return s_.alloc(kPageSize);
  }
  PageFile& pageFile() override { return s_.f; }
  void reservePages(size_t pages) override {
    if (s_.reserved.size() >= pages) return;
    modified_ = true;
    s_.reserve(pages);
  }
  size_t reservedPages() const override { return s_.reserved.size(); }
  void releaseReserved() override {
    if (s_.releaseReserved()) modified_ = true;
  }
  void freePage(uint32_t off) override {
    s_.release(off);
    modified_ = true;
  }
  // An entry takes at least one byte of a leaf.
  uint64_t maxEntries() override { return (s_.fileSize / kPageSize) * kLeafSpace + 1; }

  // ---- updates ----

  void setSib(uint32_t off, bool left, uint32_t value) {
    if (off == kNoPage) return;
    NodePtr n = node(off);
    (left ? n->leftSib : n->rightSib) = value;
    markDirty(off, n);
  }

  // Makes parent entries name the greatest entry of their child, from `level` upwards.
  void fixMax(const Path& p, int level) {
    for (; level > 0; --level) {
      NodePtr c = node(p[size_t(level)].page);
      if (c->items.empty()) return;
      NodePtr par = node(p[size_t(level) - 1].page);
      Item& e = par->items[size_t(p[size_t(level) - 1].idx)];
      const Item& last = c->items.back();
      if (e.key == last.key && e.recno == last.recno) return;
      e.key = last.key;
      e.recno = last.recno;
      markDirty(p[size_t(level) - 1].page, par);
    }
  }

  // Cuts an over-full page into pages that fit: halves, or greedy runs when halves do not fit.
  std::vector<std::vector<Item>> cut(const Node& n) const {
    size_t m = n.items.size() / 2;
    std::vector<std::vector<Item>> parts{{n.items.begin(), n.items.begin() + long(m)},
                                         {n.items.begin() + long(m), n.items.end()}};
    auto ok = [&](const std::vector<Item>& v) {
      return n.leaf ? shape(v, 0, v.size()).used <= kLeafSpace : v.size() <= maxBranch_;
    };
    if (ok(parts[0]) && ok(parts[1])) return parts;
    parts.clear();
    std::vector<Item> cur;
    for (const Item& it : n.items) {
      cur.push_back(it);
      if (!ok(cur)) {
        cur.pop_back();
        parts.push_back(std::move(cur));
        cur = {it};
      }
    }
    parts.push_back(std::move(cur));
    return parts;
  }

  void insertEntry(std::string_view key, uint32_t recno) override {
    Path p;
    descend({key, recno, Mode::Exact}, p);
    NodePtr leaf = node(p.back().page);
    leaf->items.insert(leaf->items.begin() + p.back().idx, Item{std::string(key), recno, 0});
    markDirty(p.back().page, leaf);
    fixMax(p, int(p.size()) - 1);
    for (int level = int(p.size()) - 1; level >= 0; --level) {
      uint32_t off = p[size_t(level)].page;
      NodePtr x = node(off);
      if (fits(*x)) break;
      auto parts = cut(*x);
      std::vector<uint32_t> offs{off};
      for (size_t i = 1; i < parts.size(); ++i) offs.push_back(allocPage());
      uint32_t oldRight = x->rightSib;
      std::vector<Item> up;
      for (size_t i = 0; i < parts.size(); ++i) {
        NodePtr nn = i == 0 ? x : std::make_shared<Node>();
        nn->leaf = x->leaf;
        nn->items = std::move(parts[i]);
        if (i > 0) nn->leftSib = offs[i - 1];
        nn->rightSib = i + 1 < parts.size() ? offs[i + 1] : oldRight;
        up.push_back(Item{nn->items.back().key, nn->items.back().recno, offs[i]});
        if (i == 0) markDirty(off, nn);
        else cacheNew(offs[i], nn);
      }
      setSib(oldRight, true, offs.back());
      if (level == 0) {
        auto nr = std::make_shared<Node>();
        nr->leaf = false;
        nr->items = std::move(up);
        uint32_t nrOff = allocPage();
        root_ = nrOff;
        cacheNew(nrOff, nr);
        markDirty(off, x);  // it lost the root mark
        break;
      }
      uint32_t pOff = p[size_t(level) - 1].page;
      NodePtr par = node(pOff);
      size_t ci = size_t(p[size_t(level) - 1].idx);
      par->items[ci] = up[0];
      par->items.insert(par->items.begin() + long(ci) + 1, up.begin() + 1, up.end());
      markDirty(pOff, par);
    }
  }

  bool eraseEntry(std::string_view key, uint32_t recno) override {
    Path p;
    if (!descend({key, recno, Mode::Exact}, p)) return false;
    {
      NodePtr leaf = node(p.back().page);
      leaf->items.erase(leaf->items.begin() + p.back().idx);
      markDirty(p.back().page, leaf);
    }
    for (int level = int(p.size()) - 1; level >= 0; --level) {
      uint32_t off = p[size_t(level)].page;
      NodePtr x = node(off);
      if (level == 0) {
        if (!x->leaf && x->items.size() == 1) {  // a root with one child: the child is the root
          uint32_t c = x->items[0].child;
          dropPage(off);
          root_ = c;
          NodePtr cn = node(c);
          cn->leftSib = cn->rightSib = kNoPage;
          markDirty(c, cn);
        } else if (!x->leaf && x->items.empty()) {
          corrupt(IndexFormat::Cdx, s_.f.path(), "empty root");
        }
        break;
      }
      uint32_t pOff = p[size_t(level) - 1].page;
      NodePtr par = node(pOff);
      size_t ci = size_t(p[size_t(level) - 1].idx);
      if (x->items.empty()) {
        setSib(x->leftSib, false, x->rightSib);
        setSib(x->rightSib, true, x->leftSib);
        par->items.erase(par->items.begin() + long(ci));
        markDirty(pOff, par);
        dropPage(off);
        continue;
      }
      Item& e = par->items[ci];
      if (e.key != x->items.back().key || e.recno != x->items.back().recno) {
        e.key = x->items.back().key;
        e.recno = x->items.back().recno;
        markDirty(pOff, par);
      }
      if (!underfull(*x)) continue;
      // Merge with a neighbour under the same parent when the two fit in one page.
      if (ci > 0) {
        uint32_t lOff = par->items[ci - 1].child;
        NodePtr l = node(lOff);
        Node merged = *l;
        merged.items.insert(merged.items.end(), x->items.begin(), x->items.end());
        if (l->leaf == x->leaf && fits(merged)) {
          l->items = std::move(merged.items);
          l->rightSib = x->rightSib;
          setSib(x->rightSib, true, lOff);
          markDirty(lOff, l);
          par->items[ci].child = lOff;
          par->items.erase(par->items.begin() + long(ci) - 1);
          markDirty(pOff, par);
          dropPage(off);
          continue;
        }
      }
      if (ci + 1 < par->items.size()) {
        uint32_t rOff = par->items[ci + 1].child;
        NodePtr r = node(rOff);
        Node merged = *x;
        merged.items.insert(merged.items.end(), r->items.begin(), r->items.end());
        if (r->leaf == x->leaf && fits(merged)) {
          x->items = std::move(merged.items);
          x->rightSib = r->rightSib;
          setSib(r->rightSib, true, off);
          markDirty(off, x);
          par->items[ci + 1].child = off;
          par->items.erase(par->items.begin() + long(ci));
          markDirty(pOff, par);
          dropPage(rOff);
        }
      }
    }
    return true;
  }

  // Every page of the tree, each once; a page met twice is a damaged file.
  void collectPages(uint32_t off, std::vector<uint32_t>& out, std::unordered_set<uint32_t>& seen, int depth) {
    if (depth > kMaxDepth) corrupt(IndexFormat::Cdx, s_.f.path(), "page cycle");
    if (!seen.insert(off).second) corrupt(IndexFormat::Cdx, s_.f.path(), "page used twice");
    out.push_back(off);
    NodePtr n = node(off);
    if (n->leaf) return;
    std::vector<uint32_t> kids;
    for (const Item& it : n->items) kids.push_back(it.child);
    for (uint32_t c : kids) collectPages(c, out, seen, depth + 1);
  }

  void clearTreePages() {
    if (s_.leaking) {
      dropCache();
      modified_ = true;
      return;
    }
    std::vector<uint32_t> pages;
    std::unordered_set<uint32_t> seen;
    collectPages(root_, pages, seen, 0);
    dropCache();
    for (uint32_t pg : pages) s_.release(pg);
    modified_ = true;
  }

  void clearTree() override {
    clearTreePages();
    root_ = s_.alloc(kPageSize);
    storeNode(root_, Node{});
  }

  void bulkLoad(const SortedKeys& s) override {
    const size_t n = s.size();
    if (n == 0) return;
    s_.release(root_);
    // Leaves: filled greedily, linked left to right; each closed leaf names its successor. The
    // work is split: each key's trailing blanks and the bytes it shares with the key before
    // (on the build's threads), where each leaf starts (in one pass: a leaf's field width follows
    // its greatest record number), the leaves laid out (on the threads), then written in order.
    struct Up {
      uint32_t off;
      std::string key;
      uint32_t recno;
    };
    const size_t kl = s.keyLen;
    const uint32_t k = k_;
    const uint8_t trail = static_cast<uint8_t>(trail_);
    const int dBits = dBits_;
    BuildMemory shapeMem(n * 2 * sizeof(uint16_t));
    auto* const trails = static_cast<uint16_t*>(shapeMem.data());
    uint16_t* const dups = trails + n;  // shared with the key before, whatever leaf it is on
    inParts(n, n, [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        const char* key = s.keys + i * kl;
        uint32_t t = 0;
        while (t < k && static_cast<uint8_t>(key[k - 1 - t]) == trail) ++t;
        trails[i] = uint16_t(t);
        dups[i] = uint16_t(i ? sharedBytes(key - kl, key, k - t) : 0);
      }
    });
    auto entryBytes = [dBits](uint32_t maxRec) { return uint32_t(bitsFor(maxRec) + 2 * dBits + 7) / 8; };
    std::vector<size_t> starts{0};  // the first entry of each leaf, then n
    {
      uint32_t frag = 0, maxRec = 1, cnt = 0, bytes = entryBytes(1);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t rec = s.recno(i);
        uint32_t f = k - dups[i] - trails[i];
        if (cnt) {
          const uint32_t b = rec > maxRec ? entryBytes(rec) : bytes;
          if (b * (cnt + 1) + frag + f > kLeafSpace) {
            starts.push_back(i);
            frag = cnt = 0;
            maxRec = 1;
            bytes = entryBytes(1);
            f = k - trails[i];
          }
        }
        frag += f;
        if (rec > maxRec) bytes = entryBytes(maxRec = rec);
        ++cnt;
      }
      starts.push_back(n);
    }
    const size_t leaves = starts.size() - 1;
    std::vector<uint32_t> leafOffs(leaves);
    leafOffs[0] = s_.alloc(kPageSize);
    for (size_t p = 1; p < leaves; ++p) leafOffs[p] = allocLoaded();
    BuildMemory pageMem(leaves * kPageSize);
    auto* const leafPages = static_cast<uint8_t*>(pageMem.data());
    std::atomic<bool> overflow{false};
    inParts(leaves, n, [&](size_t from, size_t to) {
      for (size_t p = from; p < to; ++p) {
        uint8_t* const pg = leafPages + p * kPageSize;
        std::memset(pg, 0, kPageSize);
        const size_t first = starts[p], end = starts[p + 1], cnt = end - first;
        uint32_t keyEnd = kPageSize, frag = 0, maxRec = 1;
        for (size_t i = first; i < end; ++i) {
          const uint32_t d = i == first ? 0 : dups[i], f = k - d - trails[i];
          keyEnd -= f;
          std::memcpy(pg + keyEnd, s.keys + i * kl + d, f);
          frag += f;
          maxRec = std::max(maxRec, s.recno(i));
        }
        // The leaf's head and entry fields, as storeNode lays them out.
        put16(pg + kAttr, uint16_t(2 | (leaves == 1 ? 1 : 0)));
        put16(pg + kCount, uint16_t(cnt));
        put32(pg + kLeft, p ? leafOffs[p - 1] : kNoPage);
        put32(pg + kRight, p + 1 < leaves ? leafOffs[p + 1] : kNoPage);
        const int bytes = int(entryBytes(maxRec));
        const int recBits = bytes * 8 - 2 * dBits;
        const uint32_t use = uint32_t(bytes) * uint32_t(cnt) + frag;
        if (use > kLeafSpace) {
          overflow = true;
          continue;
        }
        put16(pg + kLeafFree, uint16_t(kLeafSpace - use));
        put32(pg + kRecMask, uint32_t((uint64_t(1) << std::min(recBits, 32)) - 1));
        pg[kDupMask] = uint8_t((1u << dBits) - 1);
        pg[kTrailMask] = uint8_t((1u << dBits) - 1);
        pg[kRecBits] = uint8_t(recBits);
        pg[kDupBits] = uint8_t(dBits);
        pg[kTrailBits] = uint8_t(dBits);
        pg[kEntryBytes] = uint8_t(bytes);
        uint8_t* at = pg + kLeafItems;
        const uint8_t* const fieldsEnd = at + cnt * size_t(bytes);
        for (size_t i = first; i < end; ++i) {
          const uint64_t d = i == first ? 0 : dups[i];
          const uint64_t v = uint64_t(s.recno(i)) | (d << recBits) | (uint64_t(trails[i]) << (recBits + dBits));
          if (std::endian::native == std::endian::little && at + 8 <= fieldsEnd) {
            std::memcpy(at, &v, 8);  // the bytes past the field are the next entries', written next
          } else {
            for (int b = 0; b < bytes; ++b) at[b] = uint8_t(v >> (8 * b));
          }
          at += bytes;
        }
      }
    });
    if (overflow) corrupt(IndexFormat::Cdx, s_.f.path(), "leaf page overflow");
    // Out in order, a run of adjoining leaves a write.
    for (size_t p = 0; p < leaves;) {
      size_t q = p + 1;
      while (q < leaves && leafOffs[q] == leafOffs[q - 1] + kPageSize) ++q;
      s_.f.write(leafOffs[p], leafPages + p * kPageSize, (q - p) * kPageSize);
      p = q;
    }
    std::vector<Up> level;
    level.reserve(leaves);
    for (size_t p = 0; p < leaves; ++p) {
      const size_t last = starts[p + 1] - 1;
      level.push_back({leafOffs[p], std::string(s.keys + last * kl, kl), s.recno(last)});
    }
    if (leaves == 1) root_ = leafOffs[0];
    // Branch levels until one page holds them all.
    while (level.size() > 1) {
      std::vector<Up> upper;
      size_t pages = (level.size() + maxBranch_ - 1) / maxBranch_;
      std::vector<uint32_t> offs(pages);
      for (auto& o : offs) o = s_.alloc(kPageSize);
      if (pages == 1) root_ = offs[0];
      size_t per = level.size() / pages, rem = level.size() % pages, pos = 0;
      for (size_t pgi = 0; pgi < pages; ++pgi) {
        Node b;
        b.leaf = false;
        size_t cnt = per + (pgi < rem ? 1 : 0);
        for (size_t j = 0; j < cnt; ++j, ++pos) b.items.push_back(Item{level[pos].key, level[pos].recno, level[pos].off});
        b.leftSib = pgi ? offs[pgi - 1] : kNoPage;
        b.rightSib = pgi + 1 < pages ? offs[pgi + 1] : kNoPage;
        storeNode(offs[pgi], b);
        upper.push_back({offs[pgi], b.items.back().key, b.items.back().recno});
      }
      level = std::move(upper);
    }
  }

 private:
  CdxStore& s_;
  uint32_t hdr_;
  uint16_t k_ = 0;
  char trail_ = ' ';
  int dBits_ = 4;
  uint32_t maxBranch_ = 0;
  uint8_t extraOptions_ = 0;
  std::function<void()> dirCheck_;
  bool removed_ = false;
};

std::string tagKey(std::string_view name) {
  std::string k;
  for (char c : name) {
    if (k.size() == kTagNameLength) break;
    k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!k.empty() && k.back() == ' ') k.pop_back();
  k.resize(kTagNameLength, ' ');
  return k;
}

class CdxFile : public IndexFile {
 public:
  CdxFile(const std::string& path, bool create, const OpenOptions& o) : path_(path), store_(path, create, o) {
    if (create) {
      store_.fileSize = 0;
      store_.freeList = kNoPage;
      store_.counter = 0;
      uint32_t h = store_.alloc(kHeaderSize);  // 0
      dir_ = std::make_unique<CdxTag>(store_, h);
      OrderSpec ds;
      ds.key = KeyType{'C', kTagNameLength, 0};
      dir_->initNew(ds, kDirectory);
      store_.bump();
      dir_->openExisting();
    } else {
      store_.reload();
      dir_ = std::make_unique<CdxTag>(store_, 0);
      dir_->openExisting();
      if (dir_->keyType().length != kTagNameLength) corrupt(IndexFormat::Cdx, path, "bad tag directory");
    }
    loadTags();
  }
  ~CdxFile() override {
    try {
      if (!store_.f.readOnly()) flush();
    } catch (...) {
    }
  }

  IndexFormat format() const override { return IndexFormat::Cdx; }
  const std::string& path() const override { return path_; }

  size_t orderCount() override {
    sync();
    return tags_.size();
  }
  Order& order(size_t index0) override {
    sync();
    if (index0 >= tags_.size())
      rt::throwError(rt::makeError(rt::EG_NOORDER, "ORDER", "No such order", {}, "FOXCDX"));
    return *tags_[index0];
  }
  Order* findOrder(std::string_view tag) override {
    sync();
    std::string k = tagKey(tag);
    for (auto& t : tags_)
      if (tagKey(t->tag()) == k) return t.get();
    return nullptr;
  }

  Order& addOrder(const OrderSpec& specIn) override {
    sync();
    OrderSpec spec = specIn;
    std::string k = tagKey(spec.tag);
    spec.tag = k.substr(0, k.find_last_not_of(' ') + 1);
    if (spec.tag.empty()) rt::throwError(rt::makeError(rt::EG_ARG, "ORDCREATE", "Argument error", {}, "FOXCDX"));
    removeOrder(spec.tag);
    uint32_t h = store_.alloc(kHeaderSize);
    auto t = std::make_unique<CdxTag>(store_, h);
    t->initNew(spec, 0);
    t->setTagName(spec.tag);
    dir_->insert(k, h);
    dir_->flushOrder();
    t->openExisting();
    t->setTagName(spec.tag);
    t->setDirectoryCheck([this] { sync(); });
    // Orders are numbered in creation order (ascending header offset): the new tag is the last.
    tags_.push_back(std::move(t));
    return *tags_.back();
  }

  bool removeOrder(std::string_view tag) override {
    sync();
    std::string k = tagKey(tag);
    for (size_t i = 0; i < tags_.size(); ++i) {
      if (tagKey(tags_[i]->tag()) != k) continue;
      uint32_t h = tags_[i]->headerOffset();
      tags_[i]->destroy();
      tags_[i]->markRemoved();
      dir_->erase(k, h);
      dir_->flushOrder();
      retired_.push_back(std::move(tags_[i]));
      tags_.erase(tags_.begin() + long(i));
      return true;
    }
    return false;
  }

  void flush() override {
    if (discarded_) return;
    if (!store_.opts.shared) release();
    for (auto& t : tags_) t->flushOrder();
    dir_->flushOrder();
    store_.leaking = false;
    // An exclusive handle's mark goes once every tag is on disk.
    if (store_.holding && !store_.opts.shared) {
      store_.clearMark();
      store_.holding = false;
    }
  }
  void beginUpdate() override {
    if (discarded_ || store_.f.readOnly()) return;
    if (!store_.opts.shared) {
      if (!store_.holding) store_.putMark();
      store_.holding = true;
      return;
    }
    sync();
    for (auto& t : tags_) t->checkBeforeUpdate();
    store_.putMark();
    store_.holding = true;
  }
  void endUpdate(bool ended) override {
    if (!store_.opts.shared || !store_.holding) return;
    if (ended && !discarded_) {
      // What the update changed goes out now, under the mark, which goes last.
      try {
        for (auto& t : tags_) t->flushOrder();
      } catch (...) {
        store_.holding = false;
        throw;
      }
      store_.holding = false;
      store_.clearMark();
      return;
    }
    store_.holding = false;
  }
  void release() override {
    if (!discarded_) dir_->release();
  }
  void discard() override {
    discarded_ = true;
    store_.f.truncate(0);
  }
  void setBeforeStore(std::function<void()> hook) override { store_.f.beforeStore = std::move(hook); }
  bool interrupted() override {
    store_.diskCounter();
    return store_.marked || (!store_.f.readOnly() && store_.deadAppend());
  }
  bool beginAppend(uint32_t recno) override {
    if (discarded_ || !store_.opts.shared || store_.f.readOnly() || store_.holding) return false;
    sync();
    for (auto& t : tags_) t->checkBeforeUpdate();
    // A file waiting for a record not counted yet waits for a dead appender's (see
    // setAppendCheck): this append takes its place.
    if (store_.marked || (store_.slot && store_.slotRec < recno)) return false;
    uint8_t r[4];
    put32(r, recno);
    store_.f.write(kAppendRec, r, 4);
    store_.f.write(kMark, kAppendMark, sizeof kAppendMark);
    store_.slot = true;
    store_.slotRec = store_.mine = recno;
    return true;
  }
  void endAppend(uint32_t recno) override {
    if (store_.mine == recno) store_.mine = 0;
    if (store_.slot && store_.slotRec == recno) store_.clearSlot();
  }
  void setAppendCheck(std::function<bool(uint32_t)> alive) override { store_.alive = std::move(alive); }
  void beginRepair() override {
    store_.clearSlot();  // the builds hold every record the table has
    store_.freeList = kNoPage;
    store_.reserved.clear();
    store_.leaking = true;
  }

 private:
  // Tags are matched by name: a handle holding a tag that another handle replaced follows it to
  // its new header instead of reading freed pages.
  void loadTags() {
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (bool ok = dir_->first(); ok; ok = dir_->next())
      entries.emplace_back(std::string(dir_->currentKey()), dir_->currentRecno());
    if (entries.size() > 4096) corrupt(IndexFormat::Cdx, path_, "too many tags");
    // Until every tag has read its header the old list stays whole: work areas hold its tags.
    std::vector<std::unique_ptr<CdxTag>> fresh(entries.size());
    std::vector<CdxTag*> kept(entries.size(), nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& [name, off] = entries[i];
      if (off % kPageSize != 0 || off < kHeaderSize) corrupt(IndexFormat::Cdx, path_, "bad tag header offset");
      // A tag found removed in passing (another handle replacing it) comes back to its holders.
      for (auto* list : {&retired_, &tags_})
        for (auto& t : *list)
          if (t && tagKey(t->tag()) == tagKey(name)) kept[i] = t.get();
      if (kept[i]) {
        if (kept[i]->headerOffset() != off || kept[i]->removed()) kept[i]->retarget(off);
        else kept[i]->refresh();
      } else {
        fresh[i] = std::make_unique<CdxTag>(store_, off);
        fresh[i]->openExisting();
        fresh[i]->setDirectoryCheck([this] { sync(); });
      }
    }
    std::vector<std::unique_ptr<CdxTag>> next;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::unique_ptr<CdxTag> t = std::move(fresh[i]);
      for (auto* list : {&tags_, &retired_})
        for (auto& old : *list)
          if (!t && old && old.get() == kept[i]) t = std::move(old);
      const std::string& name = entries[i].first;
      t->setTagName(name.substr(0, name.find_last_not_of(' ') + 1));
      next.push_back(std::move(t));
    }
    for (auto& t : tags_) {
      if (!t) continue;
      t->markRemoved();
      retired_.push_back(std::move(t));
    }
    tags_ = std::move(next);
    retired_.erase(std::remove(retired_.begin(), retired_.end(), nullptr), retired_.end());
    std::sort(tags_.begin(), tags_.end(),
              [](const auto& a, const auto& b) { return a->headerOffset() < b->headerOffset(); });
    seen_ = store_.epoch;
  }

  // Another handle may have added or removed tags.
  void sync() {
    if (!store_.opts.shared || syncing_) return;
    if (store_.poll() == seen_) return;
    syncing_ = true;  // the tags refreshed by loadTags come back here
    try {
      dir_->refresh();
      loadTags();
    } catch (...) {
      syncing_ = false;
      throw;
    }
    syncing_ = false;
  }

  std::string path_;
  CdxStore store_;
  std::unique_ptr<CdxTag> dir_;
  bool discarded_ = false;
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::vector<std::unique_ptr<CdxTag>> retired_;  // removed tags stay valid objects for holders
  uint32_t seen_ = 0;
  bool syncing_ = false;
};

}  // namespace

std::unique_ptr<IndexFile> createCdx(const std::string& path) {
  return std::make_unique<CdxFile>(path, true, OpenOptions{false, false});
}

std::unique_ptr<IndexFile> openCdx(const std::string& path, const OpenOptions& o) {
  return std::make_unique<CdxFile>(path, false, o);
}

}  // namespace vab::table::detail
