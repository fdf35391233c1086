#include "platform/table/cdx.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rt/codepage.h"
#include "platform/table/collation.h"
#include "platform/table/index_test_util.h"

namespace vab::table {
namespace {

using namespace testutil;

uint32_t be32s(const std::string& s, size_t off) {
  return uint32_t(uint8_t(s[off])) << 24 | uint32_t(uint8_t(s[off + 1])) << 16 | uint32_t(uint8_t(s[off + 2])) << 8 |
         uint32_t(uint8_t(s[off + 3]));
}

// Decodes one leaf page from its bytes as the published layout describes it.
Entries decodeLeaf(const std::string& b, uint32_t page, uint16_t keyLen, char pad) {
  Entries out;
  uint16_t count = le16(b, page + 2);
  uint32_t recMask = le32(b, page + 14);
  int recBits = uint8_t(b[page + 20]), dupBits = uint8_t(b[page + 21]), bytes = uint8_t(b[page + 23]);
  uint8_t dupMask = uint8_t(b[page + 18]), trailMask = uint8_t(b[page + 19]);
  size_t keyEnd = page + 512;
  std::string prev;
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | uint8_t(b[page + 24 + size_t(i) * bytes + size_t(k)]);
    uint32_t rec = uint32_t(v) & recMask;
    uint32_t dup = uint32_t(v >> recBits) & dupMask;
    uint32_t trail = uint32_t(v >> (recBits + dupBits)) & trailMask;
    size_t frag = keyLen - dup - trail;
    keyEnd -= frag;
    std::string key = prev.substr(0, dup) + b.substr(keyEnd, frag) + std::string(trail, pad);
    out.emplace_back(key, rec);
    prev = key;
  }
  return out;
}

// All entries of the tag whose header is at `hdr`: down the left edge, then along the leaves.
Entries readTagIndependently(const std::string& b, uint32_t hdr, char pad) {
  uint16_t keyLen = le16(b, hdr + 12);
  uint32_t page = le32(b, hdr);
  for (int depth = 0; !(le16(b, page) & 2); ++depth) {
    if (depth > 20) return {};
    page = be32s(b, page + 12 + keyLen + 4);  // first child
  }
  Entries out;
  for (int n = 0; page != 0xFFFFFFFFu && n < 100000; ++n) {
    Entries leaf = decodeLeaf(b, page, keyLen, pad);
    out.insert(out.end(), leaf.begin(), leaf.end());
    page = le32(b, page + 8);
  }
  return out;
}

OrderSpec spec(const std::string& tag, uint16_t len, bool unique = false, bool descending = false,
               std::string forExpr = "") {
  OrderSpec s;
  s.tag = tag;
  s.keyExpr = "UPPER(" + tag + ")";
  s.forExpr = std::move(forExpr);
  s.key = KeyType{'C', len, 0};
  s.unique = unique;
  s.descending = descending;
  return s;
}

TEST(CdxLayout, FileHeaderTagDirectoryAndCompressedLeaves) {
  TempDir tmp;
  std::string path = tmp.file("RAKTAR.CDX");
  Model a, b;
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    Order& ra = f->addOrder(spec("raktar_a", 14, false, false, "!Empty(FBIZSZAM)"));
    Order& rs = f->addOrder(spec("RAKTAR_S", 9, true, true));
    std::mt19937 rng(3);
    for (uint32_t r = 1; r <= 6000; ++r) {
      std::string k = randomKey(rng, 14, 10);
      ra.insert(k, r);
      a.emplace(k, r);
      std::string k2 = randomKey(rng, 9, 30);
      if (rs.insert(k2, r)) b.emplace(k2, r);
    }
  }
  std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size() % 512, 0u);
  // The file header describes the tag directory: names of 10 bytes, options compact+compound+directory.
  EXPECT_EQ(le16(bytes, 12), 10);
  EXPECT_EQ(uint8_t(bytes[14]) & 0xE0, 0xE0);
  Entries dir = readTagIndependently(bytes, 0, ' ');
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0].first, "RAKTAR_A  ");
  EXPECT_EQ(dir[1].first, "RAKTAR_S  ");
  uint32_t ha = dir[0].second, hs = dir[1].second;
  EXPECT_EQ(le16(bytes, ha + 12), 14);
  EXPECT_EQ(uint8_t(bytes[ha + 14]), 0x20 | 0x40 | 0x08);  // compact, compound, FOR
  EXPECT_EQ(uint8_t(bytes[hs + 14]), 0x20 | 0x40 | 0x01);  // compact, compound, unique
  EXPECT_EQ(le16(bytes, ha + 502), 0);
  EXPECT_EQ(le16(bytes, hs + 502), 1);  // descending
  // Expression pool at 512: key text, then the FOR text, each with its NUL; lengths at 510 and 506.
  EXPECT_EQ(bytes.substr(ha + 512, le16(bytes, ha + 510)), std::string("UPPER(raktar_a)") + '\0');
  EXPECT_EQ(bytes.substr(ha + 512 + le16(bytes, ha + 504), le16(bytes, ha + 506)),
            std::string("!Empty(FBIZSZAM)") + '\0');
  EXPECT_EQ(readTagIndependently(bytes, ha, ' '), modelEntries(a));
  EXPECT_EQ(readTagIndependently(bytes, hs, ' '), modelEntries(b));
  // Root pages carry the root mark; a multi-level tree has a branch root.
  uint32_t root = le32(bytes, ha);
  EXPECT_EQ(le16(bytes, root), 1);

  auto f = IndexFile::open(path, IndexFormat::Cdx);
  ASSERT_EQ(f->orderCount(), 2u);
  EXPECT_EQ(f->order(0).tag(), "RAKTAR_A");  // creation order
  Order* o = f->findOrder("raktar_s");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->tag(), "RAKTAR_S");
  EXPECT_EQ(o->keyExpr(), "UPPER(RAKTAR_S)");
  EXPECT_TRUE(o->unique());
  EXPECT_TRUE(o->descending());
  EXPECT_EQ(f->order(0).forExpr(), "!Empty(FBIZSZAM)");
  EXPECT_EQ(walkForward(*o), modelEntries(b, true));
}

TEST(CdxModel, RandomUpdatesMatchMultimap) {
  TempDir tmp;
  std::string path = tmp.file("M.CDX");
  std::mt19937 rng(4242);
  Model m;
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    Order& o = f->addOrder(spec("T1", 10));
    for (uint32_t r = 1; r <= 30000; ++r) {
      std::string k = randomKey(rng, 10, 6);
      ASSERT_TRUE(o.insert(k, r * 131));  // large record numbers widen the bit fields
      m.emplace(k, r * 131);
    }
    EXPECT_EQ(walkForward(o), modelEntries(m));
    EXPECT_EQ(walkBackward(o), modelEntries(m));
    Entries all = modelEntries(m);
    std::shuffle(all.begin(), all.end(), rng);
    for (size_t i = 0; i < all.size() * 3 / 4; ++i) {
      ASSERT_TRUE(o.erase(all[i].first, all[i].second));
      auto range = m.equal_range(all[i].first);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == all[i].second) {
          m.erase(it);
          break;
        }
    }
    EXPECT_EQ(walkForward(o), modelEntries(m));
    EXPECT_EQ(o.verify().keys, m.size());
    EXPECT_TRUE(o.verify().ordered);
  }
  size_t sizeBefore = readFile(path).size();
  auto f = IndexFile::open(path, IndexFormat::Cdx);
  Order& o = f->order(0);
  EXPECT_EQ(walkBackward(o), modelEntries(m));
  EXPECT_EQ(readTagIndependently(readFile(path), 0, ' ').size(), 1u);  // one tag in the directory
  // Freed pages are used again before the file grows.
  std::mt19937 rng2(1);
  for (uint32_t r = 1; r <= 2000; ++r) o.insert(randomKey(rng2, 10, 6), 5000000 + r);
  f->flush();
  EXPECT_EQ(readFile(path).size(), sizeBefore);
}

// A cache far smaller than the trees, two tags updated in turn.
TEST(CdxModel, SmallCacheKeepsEveryUpdate) {
  TempDir tmp;
  std::string path = tmp.file("C.CDX");
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    f->addOrder(spec("ONE", 12));
    f->addOrder(spec("TWO", 20));
  }
  std::mt19937 rng(78);
  Model m1, m2;
  uint32_t rec1 = 1, rec2 = 1;
  for (bool shared : {false, true}) {
    auto f = IndexFile::open(path, IndexFormat::Cdx, OpenOptions{false, shared, 4});
    for (int round = 0; round < 4; ++round) {
      randomUpdates(f->order(0), m1, rng, 1500, 12, rec1);
      randomUpdates(f->order(1), m2, rng, 1500, 20, rec2);
    }
    EXPECT_EQ(walkForward(f->order(0)), modelEntries(m1));
    EXPECT_EQ(walkBackward(f->order(1)), modelEntries(m2));
  }
  std::string bytes = readFile(path);
  Entries dir = readTagIndependently(bytes, 0, ' ');
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(readTagIndependently(bytes, dir[0].second, ' '), modelEntries(m1));
  EXPECT_EQ(readTagIndependently(bytes, dir[1].second, ' '), modelEntries(m2));
}

// A built tag marks its root page alone as the root: every other page of the tree, down to
// the first leaf, carries the leaf mark or none.
TEST(CdxLayout, BuiltTreeMarksItsRootPageAlone) {
  TempDir tmp;
  std::string path = tmp.file("R.CDX");
  std::mt19937 rng(12);
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    Order& o = f->addOrder(spec("R", 10));
    uint32_t r = 0;
    o.build([&](std::string& k, uint32_t& rec) {
      if (r == 20000) return false;
      k = randomKey(rng, 10, 12);
      rec = ++r;
      return true;
    });
  }
  std::string b = readFile(path);
  Entries dir = readTagIndependently(b, 0, ' ');
  ASSERT_EQ(dir.size(), 1u);
  const uint32_t hdr = dir[0].second, root = le32(b, hdr);
  const uint16_t keyLen = le16(b, hdr + 12);
  size_t pages = 0, leaves = 0;
  std::function<void(uint32_t, int)> visit = [&](uint32_t page, int depth) {
    ASSERT_LT(depth, 10);
    ++pages;
    const uint16_t attr = le16(b, page);
    EXPECT_EQ(attr & 1, page == root ? 1 : 0) << "page " << page;
    if (attr & 2) {
      ++leaves;
      return;
    }
    for (uint16_t i = 0; i < le16(b, page + 2); ++i) visit(be32s(b, page + 12 + i * (keyLen + 8u) + keyLen + 4), depth + 1);
  };
  visit(root, 0);
  EXPECT_GT(leaves, 2u);
  EXPECT_GT(pages, leaves);  // a branch root above them
  EXPECT_EQ(readTagIndependently(b, hdr, ' ').size(), 20000u);
}

TEST(CdxModel, BuildUniqueDescendingAndTagReplace) {
  TempDir tmp;
  std::string path = tmp.file("B.CDX");
  std::mt19937 rng(8);
  Entries input;
  for (uint32_t r = 1; r <= 40000; ++r) input.emplace_back(randomKey(rng, 10, 12), r);
  auto f = IndexFile::create(path, IndexFormat::Cdx);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass replaces the tags in place
    for (bool unique : {false, true}) {
      for (bool desc : {false, true}) {
        std::string tag = std::string(unique ? "U" : "N") + (desc ? "D" : "A");
        Order& o = f->addOrder(spec(tag, 10, unique, desc));
        size_t pos = 0;
        uint64_t last = 0;
        o.build(
            [&](std::string& k, uint32_t& r) {
              if (pos == input.size()) return false;
              k = input[pos].first;
              r = input[pos].second;
              ++pos;
              return true;
            },
            BuildProgress{1000, [&](uint64_t n) { last = n; }});
        EXPECT_EQ(last, 40000u);
        Model m;
        for (auto& [k, r] : input)
          if (!unique || !m.count(k)) m.emplace(k, r);
        EXPECT_EQ(walkForward(o), modelEntries(m, desc)) << tag;
        EXPECT_EQ(walkBackward(o), modelEntries(m, desc)) << tag;
      }
    }
  }
  EXPECT_EQ(f->orderCount(), 4u);
  // Orders are numbered as created; a replaced tag becomes the last.
  EXPECT_EQ(f->order(0).tag(), "NA");
  EXPECT_EQ(f->order(3).tag(), "UD");
  size_t sizeAfter = readFile(path).size();
  EXPECT_TRUE(f->removeOrder("ud"));
  EXPECT_FALSE(f->removeOrder("ud"));
  EXPECT_EQ(f->orderCount(), 3u);
  f.reset();
  auto g = IndexFile::open(path, IndexFormat::Cdx);
  EXPECT_EQ(g->orderCount(), 3u);
  EXPECT_EQ(g->findOrder("UD"), nullptr);
  EXPECT_EQ(g->order(0).tag(), "NA");
  EXPECT_EQ(g->order(2).tag(), "UA");
  EXPECT_EQ(g->findOrder("NA")->count(), 40000u);
  EXPECT_LT(sizeAfter, 2 * 3 * 1024 * 1024u);  // the first pass's pages were reused
}

TEST(CdxModel, TwoHandlesSeeEachOthersTagsAndKeys) {
  TempDir tmp;
  std::string path = tmp.file("S.CDX");
  { IndexFile::create(path, IndexFormat::Cdx)->addOrder(spec("FIRST", 5)); }
  auto a = IndexFile::open(path, IndexFormat::Cdx, {false, true});
  auto b = IndexFile::open(path, IndexFormat::Cdx, {false, true});
  for (uint32_t r = 1; r <= 3000; ++r) a->order(0).insert("K" + std::to_string(10000 + r).substr(1), r);
  EXPECT_EQ(b->order(0).count(), 3000u);
  a->addOrder(spec("SECOND", 3)).insert("XYZ", 7);
  ASSERT_EQ(b->orderCount(), 2u);
  ASSERT_NE(b->findOrder("SECOND"), nullptr);
  EXPECT_TRUE(b->findOrder("SECOND")->seek("XY"));
  EXPECT_EQ(b->findOrder("SECOND")->currentRecno(), 7u);
}

TEST(CdxModel, TwoProcessesUpdateOneFile) {
  TempDir tmp;
  std::string path = tmp.file("P.CDX");
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    f->addOrder(spec("KEY", 12));
  }
  auto [got, expected] = twoProcessInserts(path, tmp.file("P.LCK"), IndexFormat::Cdx, 1500);
  EXPECT_EQ(got, expected);
}

TEST(CdxCollation, HungarianWordsInCollationOrder) {
  TempDir tmp;
  auto f = IndexFile::create(tmp.file("H.CDX"), IndexFormat::Cdx);
  Order& o = f->addOrder(spec("NEV", 8));
  // In collation order; case does not count.
  const std::vector<std::string> words = {"abc", "Ábel", "ágy", "Äpfel", "bab", "csak", "cukor", "dió", "egér",
                                          "él", "éva", "fa", "íz", "olló", "óra", "öröm", "őz", "pap",
                                          "uborka", "új", "ügy", "űr", "zab", "[x"};
  std::vector<std::string> shuffled = words;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(2));
  uint32_t r = 0;
  for (auto& w : shuffled) o.insert(encodeKey(rt::Value(w), o.keyType(), IndexFormat::Cdx), ++r);
  std::vector<std::string> got;
  for (bool ok = o.first(); ok; ok = o.next()) {
    uint32_t rec = o.currentRecno();
    got.push_back(shuffled[rec - 1]);
  }
  EXPECT_EQ(got, words);
  // A seek in any case finds the word; the key reads back in capitals.
  ASSERT_TRUE(o.seek(encodeSeekKey(rt::Value("ŐZ"), o.keyType(), IndexFormat::Cdx)));
  EXPECT_EQ(decodeKey(o.currentKey(), o.keyType(), IndexFormat::Cdx).asString(), "ŐZ      ");
}

TEST(CdxDamaged, RefusedWithCorruptionError) {
  TempDir tmp;
  std::string path = tmp.file("G.CDX");
  {
    auto f = IndexFile::create(path, IndexFormat::Cdx);
    Order& o = f->addOrder(spec("T", 8));
    for (uint32_t r = 1; r <= 3000; ++r) o.insert("K" + std::to_string(100000 + r * 7919 % 3000), r);
  }
  const std::string good = readFile(path);
  const uint32_t dirRoot = le32(good, 0);
  const uint32_t hdr = decodeLeaf(good, dirRoot, 10, ' ')[0].second;
  const uint32_t root = le32(good, hdr);
  uint32_t firstLeaf = root;
  while (!(le16(good, firstLeaf) & 2)) firstLeaf = be32s(good, firstLeaf + 12 + 8 + 4);
  ASSERT_NE(firstLeaf, root);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated", [](std::string& s) { s.resize(700); }},
      {"directory root beyond end", [](std::string& s) { put32(s, 0, uint32_t(s.size())); }},
      {"free list beyond end", [](std::string& s) { put32(s, 4, uint32_t(s.size()) + 512); }},
      {"free list inside the header", [](std::string& s) { put32(s, 4, 512); }},
      {"tag key length zero", [hdr](std::string& s) { put16(s, hdr + 12, 0); }},
      {"tag root misaligned", [hdr](std::string& s) { put32(s, hdr, 1030); }},
      {"bad page attribute", [root](std::string& s) { put16(s, root, 77); }},
      {"branch count too big", [root](std::string& s) { put16(s, root + 2, 500); }},
      {"branch child is itself", [root](std::string& s) {
         for (int i = 0; i < 4; ++i) s[root + 12 + 8 + 4 + size_t(i)] = char(root >> (24 - 8 * i));
       }},
      {"leaf entry bytes zero", [firstLeaf](std::string& s) { s[firstLeaf + 23] = 0; }},
      {"leaf counts overflow", [firstLeaf](std::string& s) { put16(s, firstLeaf + 2, 400); }},
      {"leaf duplicate count on first key", [firstLeaf](std::string& s) {
         uint32_t leaf = firstLeaf;
         int recBits = uint8_t(s[leaf + 20]);
         uint32_t v = le32(s, leaf + 24) | (3u << recBits);
         put32(s, leaf + 24, v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.damage(bad);
    writeFile(path, bad);
    rt::ErrorInfo e = errorInfo([&] {
      auto f = IndexFile::open(path, IndexFormat::Cdx);
      for (size_t i = 0; i < f->orderCount(); ++i) {
        f->order(i).verify();
        walkBackward(f->order(i));
      }
    });
    EXPECT_EQ(e.genCode, rt::EG_CORRUPTION);
    EXPECT_EQ(e.subSystem, "FOXCDX");
  }
}

}  // namespace
}  // namespace vab::table
