// A station killed (SIGKILL) before each of its writes while it builds an index file the table
// does not have yet: the file it leaves is either refused on the next open (the access layer
// builds it again), missing (built again too) or whole, never a part of the keys taken for all of them.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "platform/rt/error.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

constexpr int kRecords = 2500;  // keys over many pages

class IndexBuildKilled : public TableTest, public ::testing::WithParamInterface<Engine> {
 protected:
  std::string bag() const { return path(GetParam() == Engine::FoxCdx ? "B.CDX" : "B.NTX"); }

  void TearDown() override {
    DbfFile::setWriteHook({});
    IndexFile::setWriteHook({});
    TableTest::TearDown();
  }

  int build(int killAt) {
    return writesOfChild(killAt, [this] {
      WorkArea& w = open("B", true, GetParam(), "W");
      WorkArea::IndexCreate c;
      c.bagPath = bag();
      c.tag = "KOD";
      c.keyText = "KOD";
      w.createIndex(c);
    });
  }

  // What the next station finds: -1 when the file is refused, else the keys the order walks.
  int keysFound() {
    WorkArea& a = open("B", true, GetParam(), "S");
    int walked = -1;
    try {
      a.addIndexFile(bag());
      a.setOrder(1);
      walked = 0;
      std::set<uint32_t> seen;
      for (a.goTop(); !a.eof() && walked <= kRecords; a.skip()) {
        ++walked;
        seen.insert(a.recNo());
      }
      if (seen.size() != static_cast<size_t>(walked)) walked = -2;
    } catch (const rt::RuntimeError& e) {
      EXPECT_TRUE(e.info().genCode == rt::EG_CORRUPTION || e.info().genCode == rt::EG_OPEN) << e.what();
    }
    workAreas().closeAll();
    return walked;
  }
};

TEST_P(IndexBuildKilled, LeavesAFileRefusedOrWholeNeverAShortOne) {
  createTable(path("B"), {{"KOD", 'N', 8, 0}}, GetParam());
  {
    WorkArea& a = open("B", false, GetParam());
    for (int k = 0; k < kRecords; ++k) add(a, {Value((k * 7919) % 100000)});
    workAreas().closeAll();
  }
  const int writes = build(0);
  ASSERT_GT(writes, 2);
  ASSERT_EQ(keysFound(), kRecords);
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(writes));
    std::remove(bag().c_str());
    ASSERT_EQ(build(k), -1);
    const int found = keysFound();
    EXPECT_TRUE(found == -1 || found == kRecords) << "the next open took " << found << " keys";
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexBuildKilled, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
