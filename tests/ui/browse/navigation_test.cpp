#include "ui/browse/navigation.h"

#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

class NavigationTest : public BrowseTest {
 protected:
  // Evaluates navigation block `which` of `nav`.
  static Value run(const Value& nav, int which, Value arg = {}) {
    const Value& b = nav.asArray()->at(which);
    return arg.isNil() ? rt::evalBlock(b, {}) : rt::evalBlock(b, std::span<Value>(&arg, 1));
  }
  std::shared_ptr<BrowseData> create(int area) {
    auto d = std::make_shared<BrowseData>();
    d->Create(Value(), Value(area), Value(), arr({}), Value());
    return d;
  }
};

TEST_F(NavigationTest, TableModeMapsRelativePositionsOntoTheScrollUnit) {
  for (std::string key : {"", "N"}) {
    SCOPED_TRACE("key " + key);
    const int area = makeTable(key.empty() ? "P" : "Q", 400, key, 0, [](int i) { return 401 - i; });
    auto d = create(area);
    Value nav = browse::navBuild(*d, area, Value(), Value());
    EXPECT_EQ(d->num(BrowseData::nHScrollUnit), 400);
    EXPECT_EQ(run(nav, browse::kFirstPos).asNumber(), 0);
    EXPECT_EQ(run(nav, browse::kLastPos).asNumber(), 400);
    // The 201st row of the order stands at 50 percent.
    run(nav, browse::kGoTop);
    wa(area).skip(200);
    EXPECT_DOUBLE_EQ(run(nav, browse::kPos).asNumber(), 200);
    run(nav, browse::kGoPos, Value(100));
    EXPECT_DOUBLE_EQ(browse::relativePosition(area), 25);
    // In an order the place comes from the index pages (no key is counted): a row either side.
    EXPECT_NEAR(wa(area).fieldGet(1).asNumber(), key.empty() ? 300 : 101, key.empty() ? 0 : 1);
    run(nav, browse::kGoPos, Value(400));
    run(nav, browse::kGoBottom);
    const uint32_t last = wa(area).recNo();
    run(nav, browse::kGoPos, Value(400));
    EXPECT_EQ(wa(area).recNo(), last) << "the end of the range is the last row";
    EXPECT_EQ(run(nav, browse::kPhyPos).asNumber(), last);
    EXPECT_TRUE(rt::evalBlock((*d)[BrowseData::bBof], {}).isLogical());
  }
}

TEST_F(NavigationTest, TableModeSkipsThroughTheBrowseSkipRoutine) {
  const int area = makeTable("T", 10, "N");
  std::vector<std::string> calls;
  provide("SKIPPER", [&](rt::Args a) {
    calls.push_back(rt::debugString(a[1]) + "," + rt::debugString(a[2]) + "," + rt::debugString(a[4]));
    EXPECT_TRUE(browse::asBrowseData(a[3]));
    return Value(2);
  });
  auto d = create(area);
  Value nav = browse::navBuild(*d, area, Value(), Value());
  EXPECT_EQ(run(nav, browse::kSkip, Value(3)).asNumber(), 2);
  wa(area).setOrder(0);
  run(nav, browse::kSkip, Value(-1));
  EXPECT_EQ(calls, (std::vector<std::string>{"3,.F.,1", "-1,.F.,0"})) << "the order active when the block runs";
}

TEST_F(NavigationTest, WorkTableModeKeepsTheTableOnTheNamedRecord) {
  const int own = makeTable("T", 9, {}, 1);
  // The work table's field 1 names records 7, 3, 5 of the table.
  const int work = makeTable("W", 3, {}, 2, [](int i) { return i == 1 ? 7 : i == 2 ? 3 : 5; });
  table::workAreas().select(own);
  auto d = create(work);
  Value nav = browse::navBuild(*d, own, Value(), Value());
  EXPECT_EQ(d->num(BrowseData::nHScrollUnit), 5);
  run(nav, browse::kGoBottom);
  EXPECT_EQ(wa(work).recNo(), 3u);
  EXPECT_EQ(wa(own).recNo(), 5u);
  run(nav, browse::kGoTop);
  EXPECT_EQ(wa(work).recNo(), 1u);
  EXPECT_EQ(wa(own).recNo(), 7u);
  EXPECT_EQ(run(nav, browse::kPhyPos).asNumber(), 1);
  EXPECT_EQ(table::workAreas().current(), own);
  EXPECT_FALSE(rt::evalBlock((*d)[BrowseData::bEof], {}).asLogical());
}

TEST_F(NavigationTest, RowListModeOverABoundedRange) {
  const int area = makeTable("T", 8);
  wa(area).goTo(3);
  Value lower = blk([](rt::Args) { return Value(false); });
  Value upper = blk([area](rt::Args) { return Value(wa(area).fieldGet(1).asNumber() > 5); });
  auto d = create(area);
  Value nav = browse::navBuild(*d, area, lower, upper);
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{3, 4, 5}");
  EXPECT_EQ((*d)[BrowseData::bEof].asBlock(), upper.asBlock());
  EXPECT_EQ(run(nav, browse::kSkip, Value(5)).asNumber(), 2);
  EXPECT_EQ(d->num(BrowseData::nRow), 3);
  EXPECT_EQ(wa(area).recNo(), 5u);
  EXPECT_EQ(run(nav, browse::kSkip, Value(-10)).asNumber(), -2);
  EXPECT_EQ(d->num(BrowseData::nRow), 1);
  EXPECT_EQ(wa(area).recNo(), 3u);
  EXPECT_EQ(run(nav, browse::kLastPos).asNumber(), 3);
  EXPECT_EQ(run(nav, browse::kFirstPos).asNumber(), 1);
  run(nav, browse::kGoBottom);
  EXPECT_EQ(run(nav, browse::kPos).asNumber(), 3);
  EXPECT_EQ(wa(area).recNo(), 5u);
  EXPECT_TRUE((*d)[BrowseData::nHScrollUnit].isNil());

  // An empty range: nothing listed, nothing moves.
  wa(area).goTo(7);
  auto empty = create(area);
  Value none = browse::navBuild(*empty, area, lower, upper);
  EXPECT_EQ(run(none, browse::kLastPos).asNumber(), 0);
  EXPECT_EQ(run(none, browse::kSkip, Value(1)).asNumber(), 0);
  run(none, browse::kGoTop);
  EXPECT_EQ(wa(area).recNo(), 7u);
}

}  // namespace
