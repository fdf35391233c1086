// Building an order sorts its keys without comparing pairs: keys that share long prefixes, keys
// as short as the prefix sorted at once, and equal keys (in record order) come out as a plain
// sort of the encoded keys would put them, in both formats.
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>

#include "index_test_util.h"
#include "platform/table/index.h"
#include "platform/table/index_impl.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class IndexBuild : public TableTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(IndexBuild, WalkMatchesAReferenceSort) {
  const Engine e = GetParam();
  const IndexFormat fmt = e == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx;
  createTable(path("T"), {{"HOSSZU", 'C', 14, 0}, {"ROVID", 'C', 5, 0}}, e);
  std::mt19937 rng(45);
  std::vector<std::pair<std::string, std::string>> rows;
  WorkArea& a = open("T", false, e);
  for (int i = 0; i < 3000; ++i) {
    // Long keys: one of three 11-letter prefixes (past the 8 bytes sorted first), then few
    // letters, so many are equal; short keys: few values, mixed case and accents.
    std::string lng = std::string(i % 3 == 0 ? "KOZOSELOTAG" : i % 3 == 1 ? "KOZOSELOTAH" : "KOZOSELOTAGX").substr(0, 11);
    lng += char('A' + rng() % 3);
    lng += char('a' + rng() % 2);
    const char* shorts[] = {"alma", "Alma", "ÁRVA", "arva", "b", "", "zöld", "Zold"};
    std::string sh = shorts[rng() % 8];
    rows.push_back({lng, sh});
    add(a, {Value(lng), Value(sh)});
  }
  for (const char* field : {"HOSSZU", "ROVID"}) {
    SCOPED_TRACE(field);
    WorkArea::IndexCreate c;
    c.bagPath = path(std::string(field) + (e == Engine::FoxCdx ? ".CDX" : ".NTX"));
    c.tag = field;
    c.keyText = field;
    a.createIndex(c);
    OpenOptions ro;
    ro.readOnly = true;
    const KeyType kt = IndexFile::open(c.bagPath, fmt, ro)->findOrder(field)->keyType();
    std::vector<std::pair<std::string, uint32_t>> ref;
    for (size_t i = 0; i < rows.size(); ++i)
      ref.push_back({encodeKey(Value(std::string(field) == "HOSSZU" ? rows[i].first : rows[i].second), kt, fmt),
                     uint32_t(i + 1)});
    std::stable_sort(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    size_t n = 0;
    for (a.goTop(); !a.eof() && n < ref.size(); a.skip(), ++n) ASSERT_EQ(a.recNo(), ref[n].second) << "entry " << n;
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(n, ref.size());
  }
}

// Enough keys for the sort to deal buckets within buckets and for the pages to go out in several
// runs; few letters, so keys repeat and share prefixes of every length, some end in blanks.
// Plain, unique, descending and FOR orders walk as a sort of the encoded keys puts them.
TEST_P(IndexBuild, ManyKeysInEveryKindOfOrderMatchAReferenceSort) {
  const Engine e = GetParam();
  const IndexFormat fmt = e == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx;
  createTable(path("M"), {{"KULCS", 'C', 10, 0}}, e);
  std::mt19937 rng(4545);
  std::vector<std::string> rows;
  WorkArea& a = open("M", false, e);
  for (int i = 0; i < 40000; ++i) {
    std::string k;
    for (size_t n = 6 + rng() % 5; k.size() < n;) k += "ABCD"[rng() % 4];
    rows.push_back(k);
    add(a, {Value(k)});
  }
  struct Case {
    const char* tag;
    bool unique, descending;
    const char* forText;
  };
  for (const Case& c : {Case{"SIMA", false, false, ""}, Case{"EGYEDI", true, false, ""},
                        Case{"FORDITOTT", false, true, ""}, Case{"SZURT", false, false, "KULCS >= \"B\""}}) {
    SCOPED_TRACE(c.tag);
    WorkArea::IndexCreate ic;
    ic.bagPath = path(std::string(c.tag) + (e == Engine::FoxCdx ? ".CDX" : ".NTX"));
    ic.tag = c.tag;
    ic.keyText = "KULCS";
    ic.unique = c.unique;
    ic.descending = c.descending;
    ic.forText = c.forText;
    a.createIndex(ic);
    OpenOptions ro;
    ro.readOnly = true;
    const KeyType kt = IndexFile::open(ic.bagPath, fmt, ro)->findOrder(c.tag)->keyType();
    std::vector<std::pair<std::string, uint32_t>> ref;
    for (size_t i = 0; i < rows.size(); ++i)
      if (!*c.forText || rows[i] >= "B") ref.push_back({encodeKey(Value(rows[i]), kt, fmt), uint32_t(i + 1)});
    std::stable_sort(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    if (c.unique)
      ref.erase(std::unique(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                ref.end());
    if (c.descending) std::reverse(ref.begin(), ref.end());
    size_t n = 0;
    for (a.goTop(); !a.eof() && n < ref.size(); a.skip(), ++n) ASSERT_EQ(a.recNo(), ref[n].second) << "entry " << n;
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(n, ref.size());
  }
}

// Keys read straight from the records, a block at a time, come out as the evaluated key
// expression gives them: each order walks as the same order built through a FOR condition
// that holds for every record (which takes the general way). Keys joined from several fields,
// under UPPER(), numbers and their STR(), keys shorter than eight bytes, accents and blanks.
TEST_P(IndexBuild, KeysReadStraightFromRecordsMatchTheEvaluatedKeys) {
  const Engine e = GetParam();
  const char* ext = e == Engine::FoxCdx ? ".CDX" : ".NTX";
  createTable(path("D"), {{"KOD", 'C', 10, 0}, {"NEV", 'C', 20, 0}, {"ERTEK", 'N', 10, 2}, {"R", 'C', 3, 0}}, e);
  std::mt19937 rng(454545);
  WorkArea& a = open("D", false, e);
  const char* names[] = {"alma", "ÁRVÍZTŰRŐ", "tükörfúrógép", "Zöld", "zold", "", "KOZOS ELOTAG", "b"};
  for (int i = 0; i < 6000; ++i) {
    std::string k;
    for (size_t n = rng() % 11; k.size() < n;) k += "AB01É "[rng() % 6];
    add(a, {Value(k), Value(std::string(names[rng() % 8]) + std::to_string(rng() % 30)),
            Value(double(int(rng() % 20000) - 10000) / 100, 2), Value(std::string(1, "xyz"[rng() % 3]))});
  }
  int n = 0;
  for (const char* key : {"KOD", "UPPER(NEV)", "KOD+NEV", "UPPER(NEV)+KOD", "ERTEK", "STR(ERTEK,10,2)+R", "R"}) {
    SCOPED_TRACE(key);
    std::vector<std::vector<uint32_t>> walks;
    for (const char* forText : {"", ".T."}) {
      WorkArea::IndexCreate ic;
      ic.bagPath = path("K" + std::to_string(n++) + ext);
      ic.tag = "K";
      ic.keyText = key;
      ic.forText = forText;
      a.createIndex(ic);
      walks.emplace_back();
      for (a.goTop(); !a.eof(); a.skip()) walks.back().push_back(a.recNo());
      a.clearIndexes();
    }
    EXPECT_EQ(walks[0].size(), 6000u);
    EXPECT_EQ(walks[0], walks[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexBuild, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

// Keys handed to an order's build straight, in shapes a work area seldom gives: keys that differ
// in more places than one 64-bit code holds, with long stretches alike in large runs of them and
// differences only near the end; two-letter alphabets; one key throughout; record numbers out of
// order. Each order walks as a stable sort of the entries (in record order) by key puts them;
// unique keeps the lowest record of a key, descending walks the same backwards.
// `n` characters drawn from `letters`.
std::string randomText(std::mt19937& rng, const std::string& letters, size_t n) {
  std::string s(n, ' ');
  for (char& c : s) c = letters[rng() % letters.size()];
  return s;
}

// Builds in a folder of their own, with random keys; the sort's threads back to the machine's
// when a test that fixed them ends.
class OrderBuild : public ::testing::TestWithParam<IndexFormat> {
 protected:
  ~OrderBuild() override { detail::setSortThreads(0); }
  std::string pick(const std::string& letters, size_t n) { return randomText(rng, letters, n); }

  testutil::TempDir tmp;
  std::mt19937 rng;
};

// A file `name` in `tmp` (of the format's extension) with one empty order "T" of text keys of
// `len` bytes.
std::unique_ptr<IndexFile> orderFile(testutil::TempDir& tmp, const std::string& name, IndexFormat fmt, uint16_t len,
                                     bool unique, bool descending) {
  auto f = IndexFile::create(tmp.file(name + (fmt == IndexFormat::Cdx ? ".CDX" : ".NTX")), fmt);
  OrderSpec spec;
  spec.tag = "T";
  spec.keyExpr = "K";
  spec.key = KeyType{'C', len, 0};
  spec.unique = unique;
  spec.descending = descending;
  f->addOrder(spec);
  return f;
}

// The order walks forward through exactly the entries of `ref`.
void expectWalk(Order& o, const testutil::Entries& ref) {
  const testutil::Entries walked = testutil::walkForward(o);
  ASSERT_EQ(walked.size(), ref.size());
  for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(walked[i], ref[i]) << "entry " << i;
}

TEST_P(OrderBuild, KeysOfEveryShapeWalkAsAReferenceSort) {
  const IndexFormat fmt = GetParam();
  rng.seed(4546);
  struct Case {
    const char* name;
    size_t count;
    bool shuffled;  // record numbers not in the order the keys come
    std::function<std::string()> key;
  };
  // Pools of long leading stretches: runs of keys alike over them.
  std::vector<std::string> heads, middles, bits;
  for (int i = 0; i < 8; ++i) heads.push_back(pick("ABCDE", 30));
  for (int i = 0; i < 40; ++i) middles.push_back(pick("ABCDE", 25));
  for (int i = 0; i < 4; ++i) bits.push_back(pick("AB", 80));
  std::string wide;  // every byte but the pad
  for (int b = 1; b < 256; ++b)
    if (b != ' ') wide += char(b);
  const std::vector<Case> cases = {
      {"long", 12000, false, [&] { return heads[rng() % 8] + middles[rng() % 40] + pick("AB", 5); }},
      {"long_shuffled", 6000, true, [&] { return heads[rng() % 8] + middles[rng() % 40] + pick("AB", 5); }},
      {"two_letters", 12000, false, [&] { return bits[rng() % 4] + pick("AB", 20); }},
      {"two_letters_random", 3000, true, [&] { return pick("AB", 100); }},
      {"short", 40000, false, [&] { return pick("ABC", 3); }},
      {"short_shuffled", 40000, true, [&] { return pick("ABC ", 3); }},
      {"one_key", 5000, false, [&] { return std::string(10, 'K'); }},
      {"few", 20, true, [&] { return pick("AB", 12); }},
      // Keys of 8 to 16 bytes: the first 8 bytes alike in large runs; places of many byte values
      // (more differing bits than one code holds); a few places that differ between alike ones.
      {"sixteen_shared_head", 20000, false, [&] { return heads[rng() % 8].substr(0, 8) + pick(wide, 8); }},
      {"sixteen_shared_head_shuffled", 8000, true,
       [&] { return heads[rng() % 3].substr(0, 8) + pick("ABC", 5) + pick(wide, 3); }},
      {"twelve_wide", 20000, false, [&] { return pick(wide, 12); }},
      {"nine_wide_shuffled", 8000, true, [&] { return pick(wide, 9); }},
      {"eight", 20000, false, [&] { return pick("0123456789 .-", 8); }},
      {"ten_middle", 20000, true, [&] { return "AAA" + pick("XYZ", 4) + "BBB"; }},
  };
  int file = 0;
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, uint32_t>> input;  // in the order the build gets them
    for (size_t i = 0; i < c.count; ++i) input.push_back({c.key(), uint32_t(i + 1)});
    if (c.shuffled) {
      std::vector<uint32_t> recnos(c.count);
      std::iota(recnos.begin(), recnos.end(), 1u);
      std::shuffle(recnos.begin(), recnos.end(), rng);
      for (size_t i = 0; i < c.count; ++i) input[i].second = recnos[i];
    }
    const uint16_t len = uint16_t(input[0].first.size());
    std::vector<std::pair<std::string, uint32_t>> byRecord = input;
    std::sort(byRecord.begin(), byRecord.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    std::stable_sort(byRecord.begin(), byRecord.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (bool unique : {false, true})
      for (bool descending : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (unique ? " unique" : "") + (descending ? " descending" : ""));
        testutil::Entries ref(byRecord.begin(), byRecord.end());
        if (unique)
          ref.erase(std::unique(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                    ref.end());
        if (descending) std::reverse(ref.begin(), ref.end());
        auto f = orderFile(tmp, "O" + std::to_string(file++), fmt, len, unique, descending);
        Order& o = f->order(0);
        size_t pos = 0;
        o.build([&](std::string& k, uint32_t& r) {
          if (pos == input.size()) return false;
          k = input[pos].first;
          r = input[pos++].second;
          return true;
        });
        expectWalk(o, ref);
        EXPECT_TRUE(o.verify().ordered);
      }
  }
}


// The entries an order over `input` walks: a stable sort by key of the entries in record order,
// the first of each key when unique, backwards when descending.
testutil::Entries referenceWalk(testutil::Entries input, bool unique, bool descending) {
  std::sort(input.begin(), input.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
  std::stable_sort(input.begin(), input.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  if (unique)
    input.erase(std::unique(input.begin(), input.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                input.end());
  if (descending) std::reverse(input.begin(), input.end());
  return input;
}

// A file `name` in `tmp` with the order "T" of keys of `len` bytes built from `input` (key,
// record number) through blocks of keys, the bytes put through `map` by the builder when given;
// the stream says it brings `expected` keys (else as many as there are).
std::unique_ptr<IndexFile> builtOrder(testutil::TempDir& tmp, const std::string& name, IndexFormat fmt, uint16_t len,
                                      bool unique, bool descending, const testutil::Entries& input,
                                      const uint8_t* map = nullptr, std::optional<size_t> expected = {}) {
  auto f = orderFile(tmp, name, fmt, len, unique, descending);
  Order& o = f->order(0);
  size_t pos = 0;
  o.buildBlocks(
      [&](char* keys, uint32_t* recnos, size_t room) {
        size_t got = 0;
        for (; got < room && pos < input.size(); ++got, ++pos) {
          std::memcpy(keys + got * len, input[pos].first.data(), len);
          recnos[got] = input[pos].second;
        }
        return got;
      },
      expected.value_or(input.size()), {}, map);
  return f;
}

// The sort split among threads (its threads fixed, whatever the machine has): shares of the keys
// dealt side by side, buckets sorted by whichever thread takes them, a bucket too big to share
// sorted alone afterwards, unique kept across buckets sorted apart, record numbers rising in each
// share but not across them, more threads than keys. Every split walks as a stable sort by key.
TEST_P(OrderBuild, KeysSplitAmongThreadsWalkAsAReferenceSort) {
  const IndexFormat fmt = GetParam();
  rng.seed(4547);
  std::string wide;
  for (int b = 1; b < 256; ++b)
    if (b != ' ') wide += char(b);
  enum class Recnos { rising, shuffled, rotated };  // rotated: the later half of the keys has the lower records
  struct Case {
    const char* name;
    size_t count;
    Recnos recnos;
    std::function<std::string()> key;
  };
  const std::vector<Case> cases = {
      {"wide", 30000, Recnos::rising, [&] { return pick(wide, 12); }},
      {"repeating_shuffled", 30000, Recnos::shuffled, [&] { return pick("ABC", 3) + "  "; }},
      {"repeating_rotated", 30000, Recnos::rotated, [&] { return pick("ABCD", 4); }},
      {"one_bucket_big", 30000, Recnos::shuffled,
       [&] { return rng() % 10 ? "KK" + pick("0123456789", 6) : pick("ABCDEFGHKLMNOPQRSTUV", 8); }},
      {"one_key", 3000, Recnos::rotated, [&] { return std::string(6, 'Q'); }},
      {"fewer_than_threads", 5, Recnos::shuffled, [&] { return pick("AB", 3); }},
  };
  int file = 0;
  for (const Case& c : cases) {
    testutil::Entries input;
    for (size_t i = 0; i < c.count; ++i) input.push_back({c.key(), uint32_t(i + 1)});
    if (c.recnos == Recnos::shuffled) {
      std::vector<uint32_t> recnos(c.count);
      std::iota(recnos.begin(), recnos.end(), 1u);
      std::shuffle(recnos.begin(), recnos.end(), rng);
      for (size_t i = 0; i < c.count; ++i) input[i].second = recnos[i];
    } else if (c.recnos == Recnos::rotated) {
      for (size_t i = 0; i < c.count; ++i) input[i].second = uint32_t((i + c.count / 2) % c.count + 1);
    }
    testutil::Entries sorted = input;
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (unsigned threads : {1u, 2u, 3u, 7u})
      for (const auto& [unique, descending] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(threads) + " threads" + (unique ? " unique" : "") +
                     (descending ? " descending" : ""));
        testutil::Entries ref = sorted;
        if (unique)
          ref.erase(std::unique(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                    ref.end());
        if (descending) std::reverse(ref.begin(), ref.end());
        detail::setSortThreads(threads);
        auto f = IndexFile::create(tmp.file("S" + std::to_string(file++) + (fmt == IndexFormat::Cdx ? ".CDX" : ".NTX")),
                                   fmt);
        OrderSpec spec;
        spec.tag = "T";
        spec.keyExpr = "K";
        spec.key = KeyType{'C', uint16_t(input[0].first.size()), 0};
        spec.unique = unique;
        spec.descending = descending;
        Order& o = f->addOrder(spec);
        size_t pos = 0;
        o.build([&](std::string& k, uint32_t& r) {
          if (pos == input.size()) return false;
          k = input[pos].first;
          r = input[pos++].second;
          return true;
        });
        expectWalk(o, ref);
      }
  }
}

// Builds big enough that their sort memory is kept for the next build, which then sorts over
// what the one before left there: keys sharing a long head, with few letters after it so that
// many are equal; a first build of wider keys than the later ones; plain, unique and descending
// orders, on one thread and split among threads, record numbers rising and shuffled (many
// chunks of keys each counted and dealt apart). Each walks as a stable sort of the same pairs.
TEST_P(OrderBuild, BuildsOverTheMemoryOfTheBuildBeforeWalkAsAReferenceSort) {
  const IndexFormat fmt = GetParam();
  rng.seed(4548);
  struct Case {
    const char* name;
    size_t count;
    uint16_t len;
    bool unique, descending, shuffled;
    unsigned threads;
  };
  // Sort entries (16 bytes each) of 4 MiB and more: blocks the sort keeps.
  const Case cases[] = {
      {"wide_first", 280000, 16, false, false, false, 3},
      {"unique_shuffled", 270000, 12, true, false, true, 3},
      {"descending", 270000, 12, false, true, false, 7},
      {"descending_unique_shuffled", 270000, 12, true, true, true, 1},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::Entries input;
    input.reserve(c.count);
    const std::string head = std::string("KOZOS ELOTAG XYZ").substr(0, c.len - 4);
    for (size_t i = 0; i < c.count; ++i) input.push_back({head + pick("AB C", 4), uint32_t(i + 1)});
    if (c.shuffled) {
      std::vector<uint32_t> recnos(c.count);
      std::iota(recnos.begin(), recnos.end(), 1u);
      std::shuffle(recnos.begin(), recnos.end(), rng);
      for (size_t i = 0; i < c.count; ++i) input[i].second = recnos[i];
    }
    const testutil::Entries ref = referenceWalk(input, c.unique, c.descending);
    detail::setSortThreads(c.threads);
    auto f = builtOrder(tmp, "R" + std::to_string(file++), fmt, c.len, c.unique, c.descending, input);
    Order& o = f->order(0);
    // What the build gave back stays for the next one.
    EXPECT_GT(detail::keptBuildMemory(), size_t(4) << 20);
    expectWalk(o, ref);
  }
}

// Keys whose bytes the builder puts through a map as it sorts (a work area hands a text field's
// bytes so, for the compound index's weights or UPPER()): the order holds the mapped keys, in the
// order a sort of the mapped keys gives, with a map that turns the bytes' order round and gives
// two bytes one value. Few distinct bytes (the codes tell the keys apart) and many in many places
// (runs of one code compared key by key), plain and unique, on one thread and split among three.
TEST_P(OrderBuild, KeysMappedAsTheyAreSortedWalkAsTheMappedKeysSorted) {
  const IndexFormat fmt = GetParam();
  rng.seed(4549);
  std::array<uint8_t, 256> map;
  for (size_t b = 0; b < 256; ++b) map[b] = uint8_t(255 - b);
  map['a'] = map['A'];  // two bytes, one value
  map[' '] = 1;
  const std::string few = "AaB C", many = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
  struct Case {
    const char* name;
    const std::string* letters;
    size_t count;
    uint16_t len;
    bool unique;
    unsigned threads;
  };
  const Case cases[] = {
      {"few", &few, 200000, 10, false, 3},     {"few_unique", &few, 200000, 10, true, 3},
      {"many", &many, 150000, 24, false, 3},   {"many_unique_one_thread", &many, 3000, 24, true, 1},
      {"few_one_thread", &few, 5000, 10, false, 1},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::Entries input;
    for (size_t i = 0; i < c.count; ++i) {
      // A shared head, so that many keys differ only late.
      std::string k = randomText(rng, *c.letters, c.len);
      if (i % 3) k.replace(0, c.len / 2, std::string(c.len / 2, 'K'));
      input.push_back({k, uint32_t(i + 1)});
    }
    testutil::Entries mapped = input;
    for (auto& e : mapped)
      for (char& ch : e.first) ch = char(map[uint8_t(ch)]);
    const testutil::Entries ref = referenceWalk(mapped, c.unique, false);
    detail::setSortThreads(c.threads);
    auto f = builtOrder(tmp, "M" + std::to_string(file++), fmt, c.len, c.unique, false, input, map.data());
    Order& o = f->order(0);
    expectWalk(o, ref);
  }
}

// Keys big enough in count are coded and dealt on the sort's threads while the stream is still
// read, under the plan the first keys give; where a later key breaks that plan (a byte the first
// keys lack in some place, a place alike in them that changes: rising numbers), where the stream
// brings more keys than it said, or fewer, the sort still comes out right. Equal keys in record
// order or not (one key for all), one bucket holding most keys, codes that fill all 64 bits, a
// map giving two bytes one value in a place alike in the first keys (and a byte they lack the
// value of one they have); 2, 3 and 7 threads.
TEST_P(OrderBuild, KeysDealtWhileReadWalkAsAReferenceSort) {
  const IndexFormat fmt = GetParam();
  rng.seed(4550);
  std::array<uint8_t, 256> fold;  // lower-case letters as upper-case ones
  for (size_t b = 0; b < 256; ++b) fold[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 32 : b);
  struct Case {
    const char* name;
    size_t count, expected;
    unsigned threads;
    bool shuffled, dealt;  // dealt: every key dealt while read
    std::function<std::string(size_t)> key;
    const uint8_t* map = nullptr;
  };
  const std::string hex = "0123456789ABCDEF";
  const Case cases[] = {
      {"random", 100000, 100000, 3, false, true, [&](size_t) { return pick("ABCDEFGHIJ0123456789", 10); }},
      {"equal_keys_shuffled", 90000, 90000, 7, true, true, [&](size_t) { return pick("AB", 3) + "  "; }},
      {"one_bucket_most", 90000, 90000, 2, true, true,
       [&](size_t) { return rng() % 10 ? "KK" + pick("0123456789", 6) : pick("ABCDEFGHKLMNOPQRSTUV", 8); }},
      {"all_64_bits", 80000, 80000, 3, false, true, [&](size_t) { return pick(hex, 16); }},
      {"one_key_shuffled", 50000, 50000, 3, true, true, [&](size_t) { return std::string("EGY KULCS"); }},
      {"fewer_than_said", 40000, 200000, 3, false, true, [&](size_t) { return pick("XYZ", 6); }},
      {"late_byte", 100000, 100000, 3, false, false,
       [&](size_t i) { return pick("ABC", 4) + (i == 70000 ? "Z" : pick("ABC", 1)) + pick("ABC", 3); }},
      {"rising_numbers", 100000, 100000, 7, false, false,
       [&](size_t i) { return std::string(6 - std::to_string(i).size(), '0') + std::to_string(i); }},
      {"more_than_said", 100000, 40000, 3, false, false, [&](size_t) { return pick("ABCDEF", 8); }},
      {"map_two_bytes_one_value", 60000, 60000, 3, false, true,
       [&](size_t i) { return pick("ABC", 5) + (i % 2 ? "Q" : "q") + (i < 50000 ? "A" : "a"); }, fold.data()},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::Entries input;
    for (size_t i = 0; i < c.count; ++i) input.push_back({c.key(i), uint32_t(i + 1)});
    if (c.shuffled) {
      std::vector<uint32_t> recnos(c.count);
      std::iota(recnos.begin(), recnos.end(), 1u);
      std::shuffle(recnos.begin(), recnos.end(), rng);
      for (size_t i = 0; i < c.count; ++i) input[i].second = recnos[i];
    }
    testutil::Entries mapped = input;
    if (c.map)
      for (auto& e : mapped)
        for (char& ch : e.first) ch = char(c.map[uint8_t(ch)]);
    const testutil::Entries ref = referenceWalk(mapped, false, false);
    detail::setSortThreads(c.threads);
    const size_t before = detail::sortsDealtWhileRead();
    auto f = builtOrder(tmp, "D" + std::to_string(file++), fmt, uint16_t(input[0].first.size()), false, false, input,
                        c.map, c.expected);
    Order& o = f->order(0);
    EXPECT_EQ(detail::sortsDealtWhileRead() - before, c.dealt ? 1u : 0u);
    expectWalk(o, ref);
  }
}

// A stream that fails part way while its keys are being dealt: the failure comes back out of the
// build (the threads that wait for keys are not left waiting), and the order keeps what it held.
TEST_P(OrderBuild, AStreamFailingWhileItsKeysAreDealtLeavesTheOrderAsItWas) {
  const IndexFormat fmt = GetParam();
  detail::setSortThreads(3);
  rng.seed(4551);
  testutil::Entries input;
  for (size_t i = 0; i < 60000; ++i) input.push_back({randomText(rng, "ABCDEF", 8), uint32_t(i + 1)});
  auto f = builtOrder(tmp, "F", fmt, 8, false, false, input);
  Order& o = f->order(0);
  size_t pos = 0;
  EXPECT_THROW(o.buildBlocks(
                   [&](char* keys, uint32_t* recnos, size_t room) {
                     if (pos >= 50000) throw std::runtime_error("read error");
                     size_t got = 0;
                     for (; got < room; ++got, ++pos) {
                       std::memset(keys + got * 8, 'Z', 8);
                       recnos[got] = uint32_t(pos + 1);
                     }
                     return got;
                   },
                   200000, {}, nullptr),
               std::runtime_error);
  expectWalk(o, referenceWalk(input, false, false));
}

INSTANTIATE_TEST_SUITE_P(Formats, OrderBuild, ::testing::Values(IndexFormat::Ntx, IndexFormat::Cdx),
                         [](const auto& info) { return std::string(info.param == IndexFormat::Cdx ? "Cdx" : "Ntx"); });

}  // namespace
