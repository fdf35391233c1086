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

INSTANTIATE_TEST_SUITE_P(Engines, IndexBuild, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
