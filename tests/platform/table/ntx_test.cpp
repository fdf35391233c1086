#include "platform/table/ntx.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/table/index_test_util.h"

namespace vab::table {
namespace {

using namespace testutil;

OrderSpec textSpec(uint16_t len, bool unique = false, bool descending = false) {
  OrderSpec s;
  s.keyExpr = "Str(RAKSZAM,3)+RASZAM";
  s.key = KeyType{'C', len, 0};
  s.unique = unique;
  s.descending = descending;
  return s;
}

// The fewest items of any page but the root, and the number of pages in the tree.
std::pair<int, int> ntxFill(const std::string& bytes) {
  int least = 1 << 30, pages = 0;
  uint32_t root = le32(bytes, 4);
  std::function<void(uint32_t)> walk = [&](uint32_t page) {
    ++pages;
    uint16_t count = le16(bytes, page);
    if (page != root) least = std::min(least, int(count));
    for (uint16_t i = 0; i <= count; ++i) {
      uint32_t left = le32(bytes, page + le16(bytes, page + 2 + 2u * i));
      if (left) walk(left);
    }
  };
  walk(root);
  return {least, pages};
}

TEST(NtxLayout, HeaderFieldsAndPagesAsPublished) {
  TempDir tmp;
  std::string path = tmp.file("RAKTAR_S.NTX");
  OrderSpec spec = textSpec(17, true, true);
  spec.forExpr = "RAKSZAM=nTaroloRak";
  spec.key.decimals = 0;
  Model m;
  {
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(spec);
    std::mt19937 rng(7);
    for (uint32_t r = 1; r <= 3000; ++r) {
      std::string k = randomKey(rng, 17, 26);
      if (o.insert(k, r)) m.emplace(k, r);
    }
  }
  std::string b = readFile(path);
  ASSERT_EQ(b.size() % 1024, 0u);
  EXPECT_EQ(le16(b, 0), 6);                            // signature
  EXPECT_EQ(le16(b, 12), 25);                          // item size: key + 8
  EXPECT_EQ(le16(b, 14), 17);                          // key size
  EXPECT_EQ(le16(b, 16), 0);                           // decimals
  EXPECT_EQ(le16(b, 18), ntx::maxItems(17));           // items per page
  EXPECT_EQ(le16(b, 20), ntx::maxItems(17) / 2);       // half page
  EXPECT_EQ(le32(b, 4) % 1024, 0u);                    // root page
  EXPECT_EQ(b.substr(22, spec.keyExpr.size() + 1), spec.keyExpr + std::string(1, '\0'));
  EXPECT_EQ(b[278], 1);  // unique
  EXPECT_EQ(b[280], 1);  // descending
  EXPECT_EQ(b.substr(282, spec.forExpr.size() + 1), spec.forExpr + std::string(1, '\0'));
  // 1022 bytes of a page hold the count, max+1 offsets and max+1 items.
  EXPECT_LE(2 + (ntx::maxItems(17) + 1) * (2 + 25), 1024);
  EXPECT_EQ(readNtxIndependently(b), modelEntries(m));

  auto f = IndexFile::open(path, IndexFormat::Ntx);
  Order& o = f->order(0);
  EXPECT_EQ(o.keyExpr(), spec.keyExpr);
  EXPECT_EQ(o.forExpr(), spec.forExpr);
  EXPECT_TRUE(o.unique());
  EXPECT_TRUE(o.descending());
  EXPECT_EQ(o.keyType().length, 17);
}

TEST(NtxLayout, NumericKeysKeepDecimalsAndExpressionReadBack) {
  TempDir tmp;
  std::string path = tmp.file("A.NTX");
  OrderSpec s;
  s.keyExpr = "FMENNY";
  s.key = keyTypeOf(rt::Value(12.5, 2), IndexFormat::Ntx, 10);
  {
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(s);
    for (double v : {3.25, -1.5, 100.0, -20.75, 0.0})
      o.insert(encodeKey(rt::Value(v, 2), o.keyType(), IndexFormat::Ntx), uint32_t(v * 4 + 100));
  }
  std::string b = readFile(path);
  EXPECT_EQ(le16(b, 14), 10);
  EXPECT_EQ(le16(b, 16), 2);
  auto f = IndexFile::open(path, IndexFormat::Ntx);
  Order& o = f->order(0);
  EXPECT_EQ(o.keyType().type, 'N');
  EXPECT_EQ(b.substr(1020, 3), "KTN");
  std::vector<double> got;
  for (bool ok = o.first(); ok; ok = o.next())
    got.push_back(decodeKey(o.currentKey(), o.keyType(), IndexFormat::Ntx).asNumber());
  EXPECT_EQ(got, (std::vector<double>{-20.75, -1.5, 0.0, 3.25, 100.0}));
}

// Random inserts and deletes against a multimap, with page splits and merges, for both the
// update path and a reopened file.
TEST(NtxModel, RandomUpdatesMatchMultimap) {
  TempDir tmp;
  std::string path = tmp.file("M.NTX");
  std::mt19937 rng(12345);
  Model m;
  {
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(textSpec(10));
    for (uint32_t r = 1; r <= 30000; ++r) {
      std::string k = randomKey(rng, 10, 6);  // many equal keys
      ASSERT_TRUE(o.insert(k, r));
      m.emplace(k, r);
    }
    EXPECT_FALSE(o.insert(m.begin()->first, m.begin()->second));  // same entry twice
    EXPECT_EQ(walkForward(o), modelEntries(m));
    EXPECT_EQ(walkBackward(o), modelEntries(m));
    // Delete about two thirds, in random order: pages merge and the tree shrinks.
    Entries all = modelEntries(m);
    std::shuffle(all.begin(), all.end(), rng);
    for (size_t i = 0; i < all.size() * 2 / 3; ++i) {
      ASSERT_TRUE(o.erase(all[i].first, all[i].second));
      auto range = m.equal_range(all[i].first);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == all[i].second) {
          m.erase(it);
          break;
        }
    }
    EXPECT_FALSE(o.erase(all[0].first, all[0].second));
    EXPECT_EQ(walkForward(o), modelEntries(m));
    VerifyResult v = o.verify();
    EXPECT_EQ(v.keys, m.size());
    EXPECT_TRUE(v.ordered);
    EXPECT_TRUE(o.contains(all.back().first, all.back().second));
    EXPECT_FALSE(o.contains(all[0].first, all[0].second));
  }
  auto f = IndexFile::open(path, IndexFormat::Ntx);
  EXPECT_EQ(walkForward(f->order(0)), modelEntries(m));
  EXPECT_EQ(readNtxIndependently(readFile(path)), modelEntries(m));
  // Deletes borrow from and merge with neighbours: every page but the root stays half full, and
  // the freed pages are on the free list.
  auto [least, pages] = ntxFill(readFile(path));
  EXPECT_GE(least, le16(readFile(path), 20));
  EXPECT_LT(pages, int(readFile(path).size() / 1024) - 1);
  EXPECT_NE(le32(readFile(path), 8), 0u);
  // Emptying the order leaves a valid empty file.
  for (auto& [k, r] : modelEntries(m)) ASSERT_TRUE(f->order(0).erase(k, r));
  EXPECT_FALSE(f->order(0).first());
  EXPECT_TRUE(f->order(0).eof());
  EXPECT_EQ(f->order(0).count(), 0u);
}

// A cache far smaller than the tree: pages are dropped and read again between operations.
TEST(NtxModel, SmallCacheKeepsEveryUpdate) {
  TempDir tmp;
  std::string path = tmp.file("C.NTX");
  { IndexFile::create(path, IndexFormat::Ntx)->addOrder(textSpec(12)); }
  std::mt19937 rng(77);
  Model m;
  uint32_t rec = 1;
  for (bool shared : {false, true}) {
    auto f = IndexFile::open(path, IndexFormat::Ntx, OpenOptions{false, shared, 4});
    randomUpdates(f->order(0), m, rng, 6000, 12, rec);
    EXPECT_EQ(walkForward(f->order(0)), modelEntries(m));
  }
  EXPECT_EQ(readNtxIndependently(readFile(path)), modelEntries(m));
}

TEST(NtxModel, BuildEqualsInsertsAndReportsProgress) {
  TempDir tmp;
  std::mt19937 rng(99);
  Entries input;
  for (uint32_t r = 1; r <= 25000; ++r) input.emplace_back(randomKey(rng, 12, 20), r);
  for (bool unique : {false, true}) {
    std::string path = tmp.file(unique ? "U.NTX" : "B.NTX");
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(textSpec(12, unique));
    size_t pos = 0;
    std::vector<uint64_t> calls;
    o.build(
        [&](std::string& k, uint32_t& r) {
          if (pos == input.size()) return false;
          k = input[pos].first;
          r = input[pos].second;
          ++pos;
          return true;
        },
        BuildProgress{10000, [&](uint64_t n) { calls.push_back(n); }});
    EXPECT_EQ(calls, (std::vector<uint64_t>{10000, 20000}));
    Model m;
    for (auto& [k, r] : input)
      if (!unique || !m.count(k)) m.emplace(k, r);
    EXPECT_EQ(walkForward(o), modelEntries(m));
    EXPECT_EQ(readNtxIndependently(readFile(path)), modelEntries(m));
    EXPECT_GE(ntxFill(readFile(path)).first, le16(readFile(path), 20));  // no page under half
    // Further updates on a built tree.
    for (uint32_t r = 30001; r <= 32000; ++r) {
      std::string k = randomKey(rng, 12, 20);
      bool added = o.insert(k, r);
      EXPECT_EQ(added, !unique || !m.count(k));
      if (added) m.emplace(k, r);
    }
    EXPECT_EQ(walkBackward(o), modelEntries(m));
  }
}

// Seek cases over duplicate keys; each row: seek key, soft, last, found, expected recno (0: eof).
TEST(NtxSeek, ExactSoftLastOnDuplicates) {
  TempDir tmp;
  for (bool descending : {false, true}) {
    auto f = IndexFile::create(tmp.file(descending ? "D.NTX" : "A.NTX"), IndexFormat::Ntx);
    Order& o = f->addOrder(textSpec(4, false, descending));
    // Keys: "AA" x3 (1,2,3), "AB" (4), "BB" x2 (5,6), "CA" (7)
    const Entries data = {{"AA  ", 1}, {"AA  ", 2}, {"AA  ", 3}, {"AB  ", 4}, {"BB  ", 5}, {"BB  ", 6}, {"CA  ", 7}};
    for (auto& [k, r] : data) o.insert(k, r);
    struct Case {
      const char* key;
      bool soft, last, found;
      uint32_t asc, desc;  // recno expected in ascending / descending orders
    };
    const Case cases[] = {
        {"AA", false, false, true, 1, 3},  {"AA", false, true, true, 3, 1},   {"A", false, false, true, 1, 4},
        {"A", false, true, true, 4, 1},    {"BB  ", false, false, true, 5, 6}, {"BA", false, false, false, 0, 0},
        {"BA", true, false, false, 5, 4},  {"BA", true, true, false, 5, 4},   {"D", true, false, false, 0, 7},
        {"0", true, false, false, 1, 0},   {"CA", false, true, true, 7, 7},   {"", false, false, true, 1, 7},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("key '") + c.key + "' soft " + std::to_string(c.soft) + " last " +
                   std::to_string(c.last) + " desc " + std::to_string(descending));
      EXPECT_EQ(o.seek(c.key, c.soft, c.last), c.found);
      uint32_t want = descending ? c.desc : c.asc;
      EXPECT_EQ(o.currentRecno(), want);
      EXPECT_EQ(o.eof(), want == 0);
    }
    // Walking on after a seek, and bof at the start.
    ASSERT_TRUE(o.seek("BB", false, false));
    EXPECT_TRUE(o.next());
    EXPECT_EQ(o.currentRecno(), descending ? 5u : 6u);
    ASSERT_TRUE(o.first());
    EXPECT_FALSE(o.prev());
    EXPECT_TRUE(o.bof());
    EXPECT_EQ(o.currentRecno(), descending ? 7u : 1u);
  }
}

TEST(NtxModel, DescendingWalksFromTheGreatestKey) {
  TempDir tmp;
  auto f = IndexFile::create(tmp.file("D.NTX"), IndexFormat::Ntx);
  Order& o = f->addOrder(textSpec(6, false, true));
  std::mt19937 rng(5);
  Model m;
  for (uint32_t r = 1; r <= 5000; ++r) {
    std::string k = randomKey(rng, 6, 8);
    o.insert(k, r);
    m.emplace(k, r);
  }
  EXPECT_EQ(walkForward(o), modelEntries(m, true));
  EXPECT_EQ(walkBackward(o), modelEntries(m, true));
}

TEST(NtxModel, CursorSurvivesUpdatesAndOtherHandles) {
  TempDir tmp;
  std::string path = tmp.file("S.NTX");
  { IndexFile::create(path, IndexFormat::Ntx)->addOrder(textSpec(4)); }
  auto a = IndexFile::open(path, IndexFormat::Ntx, {false, true});
  auto b = IndexFile::open(path, IndexFormat::Ntx, {false, true});
  Order& oa = a->order(0);
  Order& ob = b->order(0);
  for (uint32_t r = 1; r <= 400; ++r) oa.insert("K" + std::to_string(1000 + r).substr(1), r);
  EXPECT_EQ(ob.count(), 400u);  // b sees a's pages
  ASSERT_TRUE(ob.seek("K200"));
  // a deletes the entry b stands on and adds others: b goes on with the following entry.
  ASSERT_TRUE(oa.erase("K200", 200));
  oa.insert("K200", 999);
  EXPECT_TRUE(ob.next());
  EXPECT_EQ(ob.currentKey(), "K200");
  EXPECT_EQ(ob.currentRecno(), 999u);
  EXPECT_TRUE(ob.next());
  EXPECT_EQ(ob.currentKey(), "K201");
  EXPECT_TRUE(ob.contains("K200", 999));
}

TEST(NtxModel, TwoProcessesUpdateOneFile) {
  TempDir tmp;
  std::string path = tmp.file("P.NTX");
  { IndexFile::create(path, IndexFormat::Ntx)->addOrder(textSpec(12)); }
  auto [got, expected] = twoProcessInserts(path, tmp.file("P.LCK"), IndexFormat::Ntx, 1500);
  EXPECT_EQ(got, expected);
}

// Damaged files: every one is refused with a corruption error, never a crash or a hang.
TEST(NtxDamaged, RefusedWithCorruptionError) {
  TempDir tmp;
  std::string path = tmp.file("G.NTX");
  {
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(textSpec(8));
    for (uint32_t r = 1; r <= 2000; ++r) o.insert("K" + std::to_string(100000 + r * 7919 % 2000), r);
  }
  const std::string good = readFile(path);
  const uint32_t root = le32(good, 4);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated header", [](std::string& s) { s.resize(600); }},
      {"bad signature", [](std::string& s) { put16(s, 0, 0x4242); }},
      {"key size zero", [](std::string& s) { put16(s, 14, 0); }},
      {"root beyond end", [](std::string& s) { put32(s, 4, uint32_t(s.size()) + 1024); }},
      {"root misaligned", [](std::string& s) { put32(s, 4, 1500); }},
      {"free list misaligned", [](std::string& s) { put32(s, 8, 1500); }},
      {"item count too big", [root](std::string& s) { put16(s, root, 60000); }},
      {"item offset outside page", [root](std::string& s) { put16(s, root + 2, 1020); }},
      {"child is the page itself", [root](std::string& s) { put32(s, root + le16(s, root + 2), root); }},
      {"page cycle", [root](std::string& s) {
         // Point a grandchild back at the root.
         uint32_t child = le32(s, root + le16(s, root + 2));
         put32(s, child + le16(s, child + 2), root);
       }},
      {"file cut in a page", [](std::string& s) { s.resize(s.size() - 512); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.damage(bad);
    writeFile(path, bad);
    rt::ErrorInfo e = errorInfo([&] {
      auto f = IndexFile::open(path, IndexFormat::Ntx);
      Order& o = f->order(0);
      o.verify();
      walkBackward(o);
      o.seek("K1010");
    });
    EXPECT_EQ(e.genCode, rt::EG_CORRUPTION);
    EXPECT_EQ(e.subSystem, "DBFNTX");
  }
  EXPECT_EQ(errorCode([&] { IndexFile::open(tmp.file("none.ntx"), IndexFormat::Ntx); }), rt::EG_OPEN);
}

// A branch that points at a leaf of a deeper level: every leaf of a B-tree is at one depth.
TEST(NtxDamaged, LeafAtWrongDepthRefused) {
  TempDir tmp;
  std::string path = tmp.file("W.NTX");
  {
    auto f = IndexFile::create(path, IndexFormat::Ntx);
    Order& o = f->addOrder(textSpec(200));  // two items a page: a deep tree from few keys
    for (uint32_t r = 1; r <= 60; ++r) o.insert("K" + std::to_string(1000 + r), r);
  }
  std::string b = readFile(path);
  uint32_t root = le32(b, 4);
  auto firstChild = [&](uint32_t page) { return le32(b, page + le16(b, page + 2)); };
  uint32_t leaf = root;
  int depth = 0;
  while (firstChild(leaf) != 0) {
    leaf = firstChild(leaf);
    ++depth;
  }
  ASSERT_GE(depth, 3);
  put32(b, root + le16(b, root + 2), leaf);
  writeFile(path, b);
  EXPECT_EQ(errorCode([&] {
              auto f = IndexFile::open(path, IndexFormat::Ntx);
              walkForward(f->order(0));
            }),
            rt::EG_CORRUPTION);
}

}  // namespace
}  // namespace vab::table
