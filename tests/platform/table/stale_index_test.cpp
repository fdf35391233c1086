// An index that no longer fits its table (a crash between the index and the table writes, a
// change made without the index open): a walk in index order always ends. Entries whose record
// does not carry their key are passed over; an entry beyond the table's end is a damaged index.
#include <unistd.h>

#include <cstdio>

#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class StaleIndex : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  std::string indexPath() const { return path(GetParam() == Engine::FoxCdx ? "S.CDX" : "S.NTX"); }

  // S.DBF with `n` records keyed "A01".."Ann", indexed on KOD.
  void makeIndexed(int n) {
    createTable(path("S.DBF"), {{"KOD", 'C', 3, 0}, {"SEQ", 'N', 5, 0}}, GetParam());
    WorkArea& a = open("S", false, GetParam());
    WorkArea::IndexCreate ic;
    ic.bagPath = indexPath();
    ic.tag = "KOD";
    ic.keyText = "KOD";
    a.createIndex(ic);
    for (int i = 1; i <= n; ++i) add(a, {Value(code(i)), Value(i)});
    workAreas().close(a.number());
  }
  static std::string code(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "A%02d", i);
    return b;
  }
  WorkArea& openIndexed() {
    WorkArea& a = open("S", true, GetParam());
    a.addIndexFile(indexPath());
    return a;
  }
  // The keys of a walk in index order; fails instead of hanging when the walk does not end.
  static std::vector<std::string> walk(WorkArea& a, bool forward) {
    std::vector<std::string> seen;
    forward ? a.goTop() : a.goBottom();
    for (int steps = 0; !a.eof() && !a.bof(); a.skip(forward ? 1 : -1)) {
      if (++steps > 200) {
        ADD_FAILURE() << "the walk does not end (on record " << a.recNo() << ")";
        break;
      }
      seen.push_back(rtrim(a.fieldGet("KOD").asString()));
    }
    return seen;
  }
};

TEST_P(StaleIndex, EntriesWhoseRecordsChangedArePassedOver) {
  makeIndexed(20);
  {
    // Changed without the index: record 5 moves after every key, record 15 before them all.
    WorkArea& a = open("S", false, GetParam());
    a.goTo(5);
    a.fieldPut("KOD", Value("Z"));
    a.goTo(15);
    a.fieldPut("KOD", Value("A00"));
    workAreas().close(a.number());
  }
  WorkArea& a = openIndexed();
  std::vector<std::string> want;
  for (int i = 1; i <= 20; ++i)
    if (i != 5 && i != 15) want.push_back(code(i));
  EXPECT_EQ(walk(a, true), want);
  std::vector<std::string> back(want.rbegin(), want.rend());
  EXPECT_EQ(walk(a, false), back);
  // A seek on a stale entry does not land on the record that no longer carries the key.
  EXPECT_FALSE(a.seek(Value("A15")));
  EXPECT_FALSE(a.seek(Value("A05"), true));
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recNo(), 6u);
  // From record 14 the next entry is record 15's stale one: passed over.
  a.goTo(14);
  a.skip(1);
  EXPECT_EQ(a.recNo(), 16u);
}

TEST_P(StaleIndex, EntriesBeyondTheEndAreReportedAsDamage) {
  makeIndexed(40);
  {
    // A crash after the index pages went out but before the table counted its records.
    auto b = readBytes(path("S.DBF"));
    uint16_t headerLen = uint16_t(b[8] | (b[9] << 8)), recordLen = uint16_t(b[10] | (b[11] << 8));
    b[4] = 10;
    b[5] = b[6] = b[7] = 0;
    b.resize(size_t(headerLen) + 10u * recordLen);
    b.push_back(0x1A);
    FILE* f = std::fopen(path("S.DBF").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  WorkArea& a = openIndexed();
  for (int how = 0; how < 3; ++how) {
    try {
      if (how == 0) walk(a, true);
      if (how == 1) walk(a, false);
      if (how == 2) a.seek(Value("A30"));
      ADD_FAILURE() << "no error, way " << how;
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_CORRUPTION) << e.what();
      EXPECT_EQ(e.info().fileName, indexPath());
    }
  }
  // Rebuilt, the order walks the table as it is.
  a.reindex();
  EXPECT_EQ(walk(a, true).size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Engines, StaleIndex, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
