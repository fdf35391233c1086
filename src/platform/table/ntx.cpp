#include "platform/table/ntx.h"

#include <algorithm>
#include <cstring>

#include "platform/rt/error.h"
#include "platform/table/index_impl.h"

namespace vab::table::ntx {

uint16_t maxItems(uint16_t keyLength) {
  int slots = int(kPageSize - 2) / (keyLength + 10);
  int m = slots - 1;
  if (m % 2) --m;  // even, so a split leaves two halves of equal size
  return static_cast<uint16_t>(std::max(m, 2));
}

}  // namespace vab::table::ntx

namespace vab::table::detail {

using namespace ntx;

namespace {

class NtxOrder : public TreeOrder {
 public:
  NtxOrder(PageFile& f, const OpenOptions& o) : TreeOrder(IndexFormat::Ntx, f.path(), kPageSize), f_(f), opts_(o) {}

  // A new order: writes the header and an empty root.
  void initNew(const OrderSpec& spec) {
    spec_ = spec;
    spec_.tag.clear();
    if (spec_.key.length == 0 || spec_.key.length > kMaxKeyLength) {
      rt::ErrorInfo e = rt::makeError(rt::EG_LIMIT, "INDEX", "Key too long", {}, engineOf(IndexFormat::Ntx));
      e.fileName = f_.path();
      rt::throwError(std::move(e));
    }
    setLayout();
    f_.truncate(0);
    fileSize_ = kPageSize;
    reserved_.clear();
    freeList_ = 0;
    version_ = 0;
    root_ = allocPage();
    storeNode(root_, Node{});
    seenCounter_ = storeHeader();
    modified_ = false;
  }

  void openExisting() {
    spec_.key.type = 0;  // not yet known: guessed from the decimals
    reloadHeader();
    seenCounter_ = counter();
  }

  // Whether the file on disk carries the update mark now, or waits for the keys of a record
  // whose appender is gone.
  bool interrupted() {
    uint8_t m[kAppendRec + 4 - kMark];
    f_.read(kMark, m, sizeof m);
    if (isMark(m)) return true;
    slot_ = isAppendMark(m);
    slotRec_ = slot_ ? le32(m + (kAppendRec - kMark)) : 0;
    return slot_ && !f_.readOnly() && deadAppend();
  }

  // See IndexFile::beginAppend.
  bool beginAppend(uint32_t recno) {
    checkBeforeUpdate();
    // A file waiting for a record not counted yet waits for a dead appender's (see
    // IndexFile::setAppendCheck): this append takes its place.
    if (markSeen_ || (slot_ && slotRec_ < recno) || holding_) return false;
    uint8_t r[4];
    put32(r, recno);
    f_.write(kAppendRec, r, 4);
    f_.write(kMark, kAppendMark, sizeof kAppendMark);
    slot_ = true;
    slotRec_ = mine_ = recno;
    return true;
  }
  void endAppend(uint32_t recno) {
    if (mine_ == recno) mine_ = 0;
    if (slot_ && slotRec_ == recno) clearSlot();
  }
  // The file waits for no record's keys (the mark itself goes with the next header write).
  void clearSlot() {
    if (!slot_) return;
    slot_ = false;
    const uint8_t none[4] = {};
    f_.write(kAppendRec, none, 4);
  }
  std::function<bool(uint32_t)> alive_;

  uint32_t maxItem() const { return maxItems_; }

 protected:
  bool bplus() const override { return false; }
  bool shared() const override { return opts_.shared; }
  size_t cacheLimit() const override { return opts_.cachePages; }

  void setLayout() {
    itemSize_ = uint16_t(spec_.key.length + 8);
    maxItems_ = maxItems(spec_.key.length);
    half_ = uint16_t(maxItems_ / 2);
  }

  // The 16-bit counter other engines keep, with our 32-bit continuation: a cache survives
  // no number of changes short of 2^32 (the two move together; another engine moves only the
  // first, which changes the sum as well).
  static uint32_t counterOf(uint16_t version, uint32_t seq) { return seq ^ (uint32_t(version) << 16); }
  uint32_t counter() const { return counterOf(version_, seq_); }

  uint32_t diskCounter() override {
    uint8_t h[kAppendRec + 4];
    f_.read(0, h, sizeof h);
    noteMark(h);
    return counterOf(le16(h + kVersion), le32(h + kSeq));
  }
  // The marks of a header as read (under an update's mark, what it waits for is the updater's).
  void noteMark(const uint8_t* h) {
    markSeen_ = isMark(h + kMark);
    if (markSeen_) return;
    slot_ = isAppendMark(h + kMark);
    slotRec_ = slot_ ? le32(h + kAppendRec) : 0;
  }
  // Without a way to ask (a handle that holds the table alone), nobody else is at work.
  bool deadAppend() override { return slot_ && slotRec_ != mine_ && !(alive_ && alive_(slotRec_)); }
  // What the mark place holds when no update is under way.
  const char* restMark() const {
    static const char none[4] = {};
    return slot_ ? kAppendMark : none;
  }

  bool unchangedOnDisk() override {
    uint32_t c = diskCounter();
    return !markSeen_ && c == seenCounter_;
  }

  void markUpdate() override {
    if (!holding_) f_.putMark(kMark);
  }
  bool updateHeld() const override { return holding_ && shared(); }

 public:
  // See IndexFile::beginUpdate.
  void beginHold() {
    if (holding_) return;
    if (shared()) checkBeforeUpdate();
    f_.putMark(kMark);
    holding_ = true;
    markLeft_ = true;
  }
  // Shared: the update of the record's keys has ended (or failed half-way: the mark stays).
  // Exclusive: the flush has written every page.
  void endHold(bool clear) {
    if (!holding_) return;
    if (clear && shared()) {
      // What the update changed goes out now, under the mark; the header write that ends it
      // takes the mark away.
      ending_ = true;
      try {
        flushOrder();
      } catch (...) {
        ending_ = holding_ = false;
        throw;
      }
      ending_ = false;
      if (!markLeft_) {
        holding_ = false;
        return;
      }
    }
    holding_ = false;
    if (clear) f_.write(kMark, restMark(), 4);
  }

 protected:

  void reloadHeader() override {
    uint8_t h[kPageSize];
    fileSize_ = f_.size();
    dropLostReservations(reserved_, fileSize_, kPageSize);
    if (fileSize_ < 2 * kPageSize) corrupt(IndexFormat::Ntx, f_.path(), "file too short");
    f_.read(0, h, kPageSize);
    uint16_t sig = le16(h + kSig);
    if ((sig & 0xFF) != kSignature && (sig & 0xFF) != kSignature + 1) corrupt(IndexFormat::Ntx, f_.path(), "bad signature");
    version_ = le16(h + kVersion);
    seq_ = le32(h + kSeq);
    noteMark(h);
    root_ = le32(h + kRoot);
    freeList_ = le32(h + kFree);
    if (freeList_ == kNoPage) freeList_ = 0;  // -1 as well as 0 stands for "no free page"
    uint16_t itemSize = le16(h + kItemSize), keySize = le16(h + kKeySize);
    uint16_t maxItem = le16(h + kMaxItem), half = le16(h + kHalfPage);
    if (keySize == 0 || keySize > kMaxKeyLength || itemSize != keySize + 8) corrupt(IndexFormat::Ntx, f_.path(), "bad key size");
    if (maxItem < 2 || 2u + 2u * (maxItem + 1u) + (maxItem + 1u) * itemSize > kPageSize || half == 0 ||
        half > maxItem)
      corrupt(IndexFormat::Ntx, f_.path(), "bad page geometry");
    if (!validPage(root_)) corrupt(IndexFormat::Ntx, f_.path(), "bad root page");
    if (freeList_ != 0 && !validPage(freeList_)) corrupt(IndexFormat::Ntx, f_.path(), "bad free list");
    auto text = [&](uint32_t off) {
      const char* p = reinterpret_cast<const char*>(h + off);
      return std::string(p, strnlen(p, 256));
    };
    char type = spec_.key.type;  // kept across re-reads: the file does not store it
    spec_ = OrderSpec{};
    spec_.keyExpr = text(kKeyExpr);
    spec_.forExpr = text(kForExpr);
    spec_.unique = h[kUnique] != 0;
    spec_.descending = h[kDescend] != 0;
    spec_.key.length = keySize;
    spec_.key.decimals = le16(h + kKeyDec);
    char stored = h[kTypeMark] == 'K' && h[kTypeMark + 1] == 'T' ? char(h[kKeyType]) : 0;
    if (stored != 'C' && stored != 'N' && stored != 'D' && stored != 'L') stored = 0;
    spec_.key.type = type ? type : stored ? stored : (spec_.key.decimals ? 'N' : 'C');
    headerType_ = stored;
    itemSize_ = itemSize;
    maxItems_ = maxItem;
    half_ = half;
  }

  uint32_t storeHeader() override {
    uint8_t h[kPageSize] = {};
    ++version_;
    put16(h + kSig, kSignature);
    put16(h + kVersion, version_);
    put32(h + kRoot, root_);
    put32(h + kFree, freeList_);
    put16(h + kItemSize, itemSize_);
    put16(h + kKeySize, spec_.key.length);
    put16(h + kKeyDec, spec_.key.decimals);
    put16(h + kMaxItem, maxItems_);
    put16(h + kHalfPage, half_);
    std::memcpy(h + kKeyExpr, spec_.keyExpr.data(), std::min<size_t>(spec_.keyExpr.size(), 255));
    h[kUnique] = spec_.unique ? 1 : 0;
    h[kDescend] = spec_.descending ? 1 : 0;
    std::memcpy(h + kForExpr, spec_.forExpr.data(), std::min<size_t>(spec_.forExpr.size(), 255));
    h[kTypeMark] = 'K';
    h[kTypeMark + 1] = 'T';
    h[kKeyType] = static_cast<uint8_t>(spec_.key.type);
    // Once the file holds this header, updates change only the counter, root and free list.
    if (headerType_ == spec_.key.type) {
      f_.write(0, h, kKeyDec);
    } else {  // all of it but the marks' place, which the end write below and the appends keep
      f_.write(0, h, kMark);
      f_.write(kAppendRec + 4, h + kAppendRec + 4, kPageSize - kAppendRec - 4);
    }
    headerType_ = spec_.key.type;
    // Then the update ends: the mark goes (but while a shared handle changes a record's keys:
    // see IndexFile::beginUpdate), the long counter moves on.
    uint8_t end[8] = {};
    const bool keep = holding_ && shared() && !ending_;
    std::memcpy(end, keep ? kUpdateMark : restMark(), 4);
    if (!keep) holding_ = false;
    markLeft_ = keep;
    put32(end + 4, ++seq_);
    f_.write(kMark, end, sizeof end);
    return counter();
  }

  bool validPage(uint32_t off) const {
    return off >= kPageSize && off % kPageSize == 0 && uint64_t(off) + kPageSize <= fileSize_;
  }

  uint32_t itemBase() const { return 2u + 2u * (maxItems_ + 1u); }

  NodePtr loadNode(uint32_t off) override {
    if (!validPage(off)) {
      fileSize_ = f_.size();  // another handle may have grown the file
      if (!validPage(off)) corrupt(IndexFormat::Ntx, f_.path(), "page offset out of the file");
    }
    uint8_t pg[kPageSize];
    f_.read(off, pg, kPageSize);
    auto n = std::make_shared<Node>();
    uint16_t count = le16(pg);
    if (count > maxItems_) corrupt(IndexFormat::Ntx, f_.path(), "bad item count");
    const size_t klen = spec_.key.length;
    n->hasItems = false;
    n->flatKeys.resize(count * klen);
    n->flatRecnos.resize(count);
    uint32_t children[kPageSize / 2];  // the header bounds the items well below this
    int withChild = 0;
    for (uint16_t i = 0; i <= count; ++i) {
      uint16_t io = le16(pg + 2 + 2 * i);
      if (io < 2 || uint32_t(io) + itemSize_ > kPageSize) corrupt(IndexFormat::Ntx, f_.path(), "bad item offset");
      uint32_t childOff = le32(pg + io);
      if (childOff != 0) {
        if (childOff == off) corrupt(IndexFormat::Ntx, f_.path(), "page names itself");
        if (!validPage(childOff)) {
          fileSize_ = f_.size();
          if (!validPage(childOff) || childOff == off) corrupt(IndexFormat::Ntx, f_.path(), "bad child page");
        }
        ++withChild;
      }
      children[i] = childOff;
      if (i < count) {
        n->flatRecnos[i] = le32(pg + io + 4);
        std::memcpy(n->flatKeys.data() + i * klen, pg + io + 8, klen);
      }
    }
    if (withChild != 0 && withChild != count + 1) corrupt(IndexFormat::Ntx, f_.path(), "mixed page");
    n->leaf = withChild == 0;
    n->rightChild = children[count];
    if (!n->leaf) n->flatChildren.assign(children, children + count);
    n->flatValid = true;
    return n;
  }

  void storeNode(uint32_t off, const Node& n) override {
    uint8_t pg[kPageSize];
    layNode(pg, n);
    f_.write(off, pg, kPageSize);
  }

  // Lays out node `n` at `pg`.
  void layNode(uint8_t* pg, const Node& n) const {
    std::memset(pg, 0, kPageSize);
    const uint32_t base = itemBase();
    put16(pg, uint16_t(n.items.size()));
    for (uint32_t i = 0; i <= maxItems_; ++i) put16(pg + 2 + 2 * i, uint16_t(base + i * itemSize_));
    for (size_t i = 0; i < n.items.size(); ++i) {
      uint8_t* p = pg + base + i * itemSize_;
      put32(p, n.items[i].child);
      put32(p + 4, n.items[i].recno);
      std::memcpy(p + 8, n.items[i].key.data(), std::min<size_t>(n.items[i].key.size(), spec_.key.length));
    }
    put32(pg + base + n.items.size() * itemSize_, n.leaf ? 0 : n.rightChild);
  }

  // A page the caller writes at once: a page at the end of the file is not written empty first.
  uint32_t allocLoaded() {
    if (freeList_ != 0 || !reserved_.empty()) return allocPage();
    modified_ = true;
    uint32_t off = static_cast<uint32_t>(fileSize_);
    fileSize_ += kPageSize;
    return off;
  }

  // Lays out at `pg` a leaf of the bulk load, entries [from, from + count) of the sorted keys,
  // as storeNode lays it out.
  void layLeaf(uint8_t* pg, const SortedKeys& s, size_t from, size_t count) const {
    std::memset(pg, 0, kPageSize);
    const uint32_t base = itemBase();
    put16(pg, uint16_t(count));
    for (uint32_t i = 0; i <= maxItems_; ++i) put16(pg + 2 + 2 * i, uint16_t(base + i * itemSize_));
    const size_t len = spec_.key.length;
    uint8_t* p = pg + base;
    for (size_t i = from; i < from + count; ++i, p += itemSize_) {
      put32(p + 4, s.recno(i));
      copyKey(p + 8, s.keys + i * len, len);
    }
  }

  uint32_t popFree() {
    uint32_t off = freeList_;
    uint8_t b[4];
    f_.read(off + itemBase(), b, 4);
    uint32_t next = le32(b);
    freeList_ = (next == 0 || validPage(next)) && next != off ? next : 0;
    return off;
  }

  uint32_t allocPage() override {
    modified_ = true;
    if (freeList_ != 0) return popFree();
    if (uint32_t off = takeReserved(f_, reserved_, kPageSize)) return off;
    uint32_t off = static_cast<uint32_t>(fileSize_);
    fileSize_ += kPageSize;
    // Reserve the page on disk at once, so the file never ends before a page it names.
    uint8_t zero[kPageSize] = {};
    f_.write(off, zero, kPageSize);
    return off;
  }

  void reservePages(size_t pages) override {
    if (reserved_.size() >= pages) return;
    modified_ = true;
    while (reserved_.size() < pages && freeList_ != 0) reserved_.push_back(popFree());
    fileSize_ = std::max<uint64_t>(fileSize_, f_.size());
    growReserved(f_, reserved_, fileSize_, pages, kPageSize);
  }

  size_t reservedPages() const override { return reserved_.size(); }
  void releaseReserved() override {
    if (giveBackReserved(f_, reserved_, fileSize_, kPageSize, [&](uint32_t off) { freePage(off); })) modified_ = true;
  }

  void freePage(uint32_t off) override {
    // A free page is an empty page whose first item slot names the next free page.
    Node empty;
    storeNode(off, empty);
    uint8_t b[4];
    put32(b, freeList_);
    f_.write(off + itemBase(), b, 4);
    freeList_ = off;
    modified_ = true;
  }

  uint64_t maxEntries() override { return (fileSize_ / kPageSize) * maxItems_ + 1; }

  void setChild(Node& n, size_t i, uint32_t off) {
    if (i == n.items.size()) n.rightChild = off;
    else n.items[i].child = off;
  }

  void insertEntry(std::string_view key, uint32_t recno) override {
    Path p;
    descend({key, recno, Mode::Exact}, p);
    {
      NodePtr leaf = node(p.back().page);
      leaf->items.insert(leaf->items.begin() + p.back().idx, Item{std::string(key), recno, 0});
      markDirty(p.back().page, leaf);
    }
    for (int level = int(p.size()) - 1; level >= 0; --level) {
      uint32_t off = p[size_t(level)].page;
      NodePtr x = node(off);
      if (x->items.size() <= maxItems_) break;
      size_t m = x->items.size() / 2;
      auto r = std::make_shared<Node>();
      r->leaf = x->leaf;
      r->items.assign(x->items.begin() + long(m) + 1, x->items.end());
      r->rightChild = x->rightChild;
      Item mid = x->items[m];
      x->rightChild = mid.child;
      x->items.resize(m);
      markDirty(off, x);
      uint32_t rOff = allocPage();
      cacheNew(rOff, r);
      mid.child = off;
      if (level == 0) {
        auto nr = std::make_shared<Node>();
        nr->leaf = false;
        nr->items.push_back(mid);
        nr->rightChild = rOff;
        uint32_t nrOff = allocPage();
        cacheNew(nrOff, nr);
        root_ = nrOff;
        break;
      }
      NodePtr parent = node(p[size_t(level) - 1].page);
      size_t ci = size_t(p[size_t(level) - 1].idx);
      parent->items.insert(parent->items.begin() + long(ci), mid);
      setChild(*parent, ci + 1, rOff);
      markDirty(p[size_t(level) - 1].page, parent);
    }
  }

  bool eraseEntry(std::string_view key, uint32_t recno) override {
    Path p;
    if (!descend({key, recno, Mode::Exact}, p)) return false;
    NodePtr x = node(p.back().page);
    size_t i = size_t(p.back().idx);
    if (!x->leaf) {
      // Replace the branch entry by its predecessor, the last entry of the left subtree's leaf.
      uint32_t xOff = p.back().page;
      uint32_t off = child(*x, i);
      for (;;) {
        if (int(p.size()) > kMaxDepth) corrupt(IndexFormat::Ntx, f_.path(), "page cycle");
        NodePtr n = node(off);
        if (n->leaf) {
          if (n->items.empty()) corrupt(IndexFormat::Ntx, f_.path(), "empty page");
          p.push_back({off, int(n->items.size()) - 1});
          break;
        }
        p.push_back({off, int(n->items.size())});
        off = n->rightChild;
      }
      NodePtr leaf = node(p.back().page);
      Item pred = leaf->items.back();
      leaf->items.pop_back();
      markDirty(p.back().page, leaf);
      x->items[i].key = pred.key;
      x->items[i].recno = pred.recno;
      markDirty(xOff, x);
    } else {
      x->items.erase(x->items.begin() + long(i));
      markDirty(p.back().page, x);
    }
    fixUnderflow(p);
    return true;
  }

  void fixUnderflow(const Path& p) {
    for (int level = int(p.size()) - 1; level >= 0; --level) {
      uint32_t off = p[size_t(level)].page;
      NodePtr y = node(off);
      if (level == 0) {
        if (!y->leaf && y->items.empty()) {
          root_ = y->rightChild;
          dropPage(off);
        }
        return;
      }
      if (y->items.size() >= half_) return;
      uint32_t pOff = p[size_t(level) - 1].page;
      NodePtr parent = node(pOff);
      size_t ci = size_t(p[size_t(level) - 1].idx);
      if (ci > 0) {
        uint32_t lOff = child(*parent, ci - 1);
        NodePtr left = node(lOff);
        if (left->items.size() > half_) {
          Item& sep = parent->items[ci - 1];
          y->items.insert(y->items.begin(), Item{sep.key, sep.recno, left->rightChild});
          Item last = left->items.back();
          left->items.pop_back();
          left->rightChild = last.child;
          sep.key = last.key;
          sep.recno = last.recno;
          markDirty(off, y);
          markDirty(lOff, left);
          markDirty(pOff, parent);
          return;
        }
      }
      if (ci < parent->items.size()) {
        uint32_t rOff = child(*parent, ci + 1);
        NodePtr right = node(rOff);
        if (right->items.size() > half_) {
          Item& sep = parent->items[ci];
          y->items.push_back(Item{sep.key, sep.recno, y->rightChild});
          Item firstR = right->items.front();
          right->items.erase(right->items.begin());
          y->rightChild = firstR.child;
          sep.key = firstR.key;
          sep.recno = firstR.recno;
          markDirty(off, y);
          markDirty(rOff, right);
          markDirty(pOff, parent);
          return;
        }
      }
      if (ci > 0) {  // merge into the left neighbour
        uint32_t lOff = child(*parent, ci - 1);
        NodePtr left = node(lOff);
        Item sep = parent->items[ci - 1];
        left->items.push_back(Item{sep.key, sep.recno, left->rightChild});
        left->items.insert(left->items.end(), y->items.begin(), y->items.end());
        left->rightChild = y->rightChild;
        parent->items.erase(parent->items.begin() + long(ci) - 1);
        setChild(*parent, ci - 1, lOff);
        markDirty(lOff, left);
        markDirty(pOff, parent);
        dropPage(off);
      } else if (ci < parent->items.size()) {  // take the right neighbour in
        uint32_t rOff = child(*parent, ci + 1);
        NodePtr right = node(rOff);
        Item sep = parent->items[ci];
        y->items.push_back(Item{sep.key, sep.recno, y->rightChild});
        y->items.insert(y->items.end(), right->items.begin(), right->items.end());
        y->rightChild = right->rightChild;
        parent->items.erase(parent->items.begin() + long(ci));
        setChild(*parent, ci, off);
        markDirty(off, y);
        markDirty(pOff, parent);
        dropPage(rOff);
      } else {
        return;  // a lone child: nothing to balance with
      }
    }
  }

  void clearTree() override {
    f_.truncate(kPageSize);
    fileSize_ = kPageSize;
    reserved_.clear();
    freeList_ = 0;
    root_ = allocPage();
    storeNode(root_, Node{});
    modified_ = true;
  }

  // Bottom-up load: subtrees filled evenly so every page but the root is at least half full.
  void bulkLoad(const SortedKeys& s) override {
    size_t n = s.size();
    if (n == 0) return;
    freePage(root_);
    std::vector<uint64_t> cap{0};  // cap[h]: entries a full tree of height h holds
    while (cap.back() < n) cap.push_back((cap.back() + 1) * (maxItems_ + 1u) - 1);
    size_t pos = 0;
    // The tree's shape first, its pages taken in turn; then the pages laid out on the build's
    // threads and written in the order they were taken, a run of adjoining ones a write.
    std::vector<BulkPage> pages;
    std::vector<Node> branches;
    root_ = buildSub(s, pos, n, int(cap.size()) - 1, cap, pages, branches);
    BuildMemory mem(pages.size() * kPageSize);
    auto* const image = static_cast<uint8_t*>(mem.data());
    inParts(pages.size(), n, [&](size_t from, size_t to) {
      for (size_t p = from; p < to; ++p) {
        const BulkPage& bp = pages[p];
        if (bp.branch < 0)
          layLeaf(image + p * kPageSize, s, bp.from, bp.count);
        else
          layNode(image + p * kPageSize, branches[size_t(bp.branch)]);
      }
    });
    for (size_t p = 0; p < pages.size();) {
      size_t q = p + 1;
      while (q < pages.size() && pages[q].off == pages[q - 1].off + kPageSize) ++q;
      f_.write(pages[p].off, image + p * kPageSize, (q - p) * kPageSize);
      p = q;
    }
  }

  // A page of the bulk load: a leaf of entries [from, from + count) of the sorted keys, or the
  // branch node `branch`.
  struct BulkPage {
    uint32_t off;
    size_t from, count;
    ptrdiff_t branch;
  };

  uint32_t buildSub(const SortedKeys& s, size_t& pos, size_t n, int h, const std::vector<uint64_t>& cap,
                    std::vector<BulkPage>& pages, std::vector<Node>& branches) {
    Node nd;
    if (h == 1) {
      uint32_t off = allocLoaded();
      pages.push_back({off, pos, n, -1});
      pos += n;
      return off;
    } else {
      nd.leaf = false;
      uint64_t c = cap[size_t(h) - 1];
      size_t k = size_t((n + 1 + c) / (c + 1));  // ceil((n+1)/(c+1))
      if (k < 2) k = 2;
      size_t childTotal = n - (k - 1), base = childTotal / k, rem = childTotal % k;
      for (size_t j = 0; j < k; ++j) {
        uint32_t co = buildSub(s, pos, base + (j < rem ? 1 : 0), h - 1, cap, pages, branches);
        if (j + 1 < k) {
          nd.items.push_back(Item{std::string(s.key(pos)), s.recno(pos), co});
          ++pos;
        } else {
          nd.rightChild = co;
        }
      }
    }
    const uint32_t off = allocLoaded();
    branches.push_back(std::move(nd));
    pages.push_back({off, 0, 0, ptrdiff_t(branches.size() - 1)});
    return off;
  }

 private:
  PageFile& f_;
  OpenOptions opts_;
  PageFile& pageFile() override { return f_; }
  uint64_t fileSize_ = 0;
  uint32_t freeList_ = 0;
  std::vector<uint32_t> reserved_;  // pages set aside for inserts, known only to this handle
  uint16_t version_ = 0;
  uint32_t seq_ = 0;
  bool holding_ = false;  // the mark on the file is this handle's (see beginHold)
  // The file waits for the keys of record slotRec_ (see IndexFile::beginAppend), as last seen
  // or written under the writers' lock; mine_: a record this handle appended so.
  bool slot_ = false;
  uint32_t slotRec_ = 0, mine_ = 0;
  bool markLeft_ = false;  // the last header write of this handle left the mark
  bool ending_ = false;    // endHold: the header write ends the update
  char headerType_ = 0;  // the key type the header on disk notes (0: none, or not known)
  uint16_t itemSize_ = 0, maxItems_ = 0, half_ = 0;
};

class NtxFile : public IndexFile {
 public:
  NtxFile(const std::string& path, bool create, const OpenOptions& o)
      : path_(path), opts_(o), file_(IndexFormat::Ntx, path, create, o.readOnly) {
    file_.setReadAhead(!o.shared);
    if (o.shared) file_.mapWrites();
    if (!create) {
      order_ = std::make_unique<NtxOrder>(file_, opts_);
      order_->openExisting();
    }
  }
  ~NtxFile() override {
    try {
      if (!file_.readOnly()) flush();
    } catch (...) {
    }
  }
  IndexFormat format() const override { return IndexFormat::Ntx; }
  const std::string& path() const override { return path_; }
  size_t orderCount() override { return order_ ? 1 : 0; }
  Order& order(size_t index0) override {
    if (!order_ || index0 != 0) rt::throwError(rt::makeError(rt::EG_NOORDER, "ORDER", "No such order", {}, engineOf(IndexFormat::Ntx)));
    return *order_;
  }
  Order* findOrder(std::string_view) override { return order_.get(); }
  Order& addOrder(const OrderSpec& spec) override {
    order_ = std::make_unique<NtxOrder>(file_, opts_);
    order_->alive_ = alive_;
    order_->initNew(spec);
    return *order_;
  }
  bool removeOrder(std::string_view) override {
    rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, "ORDDESTROY", "Operation not supported", {}, engineOf(IndexFormat::Ntx)));
  }
  void flush() override {
    if (!order_ || discarded_) return;
    if (!opts_.shared) order_->release();
    order_->flushOrder();
    if (!opts_.shared) order_->endHold(true);  // nothing changed since the mark: it goes all the same
  }
  void beginUpdate() override {
    if (order_ && !discarded_ && !file_.readOnly()) order_->beginHold();
  }
  void endUpdate(bool ended) override {
    if (order_ && opts_.shared) order_->endHold(ended && !discarded_);
  }
  void release() override {
    if (order_ && !discarded_) order_->release();
  }
  void discard() override {
    discarded_ = true;
    file_.truncate(0);
  }
  void setBeforeStore(std::function<void()> hook) override { file_.beforeStore = std::move(hook); }
  bool interrupted() override { return order_ && !discarded_ && order_->interrupted(); }
  // A build starts the file afresh; it waits for no record, holding every one.
  void beginRepair() override {
    if (order_) order_->clearSlot();
  }
  bool beginAppend(uint32_t recno) override {
    return order_ && !discarded_ && opts_.shared && !file_.readOnly() && order_->beginAppend(recno);
  }
  void endAppend(uint32_t recno) override {
    if (order_ && !discarded_) order_->endAppend(recno);
  }
  void setAppendCheck(std::function<bool(uint32_t)> alive) override {
    alive_ = alive;
    if (order_) order_->alive_ = std::move(alive);
  }

 private:
  std::string path_;
  OpenOptions opts_;
  PageFile file_;
  std::unique_ptr<NtxOrder> order_;
  std::function<bool(uint32_t)> alive_;
  bool discarded_ = false;
};

}  // namespace

std::unique_ptr<IndexFile> createNtx(const std::string& path) {
  return std::make_unique<NtxFile>(path, true, OpenOptions{false, false});
}

std::unique_ptr<IndexFile> openNtx(const std::string& path, const OpenOptions& o) {
  return std::make_unique<NtxFile>(path, false, o);
}

}  // namespace vab::table::detail
