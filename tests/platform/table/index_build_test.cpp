// Building an order sorts its keys without comparing pairs: keys that share long prefixes, keys
// as short as the prefix sorted at once, and equal keys (in record order) come out as a plain
// sort of the encoded keys would put them, in both formats.
#include <algorithm>
#include <random>

#include "platform/table/index.h"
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

}  // namespace
