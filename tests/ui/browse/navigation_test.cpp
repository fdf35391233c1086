#include "ui/browse/navigation.h"

#include <filesystem>

#include "platform/rt/strings.h"
#include "platform/rt/task.h"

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

// A second workstation: its own task, with its own handles of table NAME and its index.
void elsewhere(const std::filesystem::path& dir, const std::string& name, const std::string& bag,
               const std::function<void(table::WorkArea&)>& change) {
  rt::Task other("station 2");
  rt::TaskScope in(other);
  table::OpenSpec spec;
  spec.file = (dir / (name + ".DBF")).string();
  table::WorkArea& t = *table::workAreas().area(table::workAreas().use(spec, 0));
  if (!bag.empty()) {
    t.addIndexFile(bag);
    t.setOrder(1);
  }
  change(t);
  table::workAreas().closeAll();
}

class BrowseBesideAStation : public NavigationTest {
 protected:
  // A grid of five rows over field N of `area`, on the navigation blocks (bounded: a row list).
  gui::Browse& grid(int area, Value lower = {}, Value upper = {}) {
    gui::test::app();
    win = gui::Window::createDialog("t", {0, 0}, {400, 300});
    ctl = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 40}, {400, 250});
    d = create(area);
    (*d)[BrowseData::oBrowse] = Value(rt::ObjectPtr(ctl));
    gui::BrowseColumn c;
    c.heading = "N";
    c.dataBlock = rt::CodeBlock::fromFunction([area](rt::Args) { return wa(area).fieldGet(1); });
    ctl->browse().addColumn(c);
    nav = browse::navBuild(*d, area, lower, upper);
    ctl->browse().setRowCount(5);
    ctl->browse().goTop();
    ctl->browse().stabilize();
    return ctl->browse();
  }
  static std::string rows(gui::Browse& b) {
    std::string out;
    for (int r = 1; r <= b.filledRows(); ++r) out += (r > 1 ? " " : "") + std::string(rt::alltrim(b.cellText(r, 1)));
    return out;
  }
  // The highlighted row's text and the record the table stands on (what Enter picks).
  static std::pair<std::string, std::string> cursor(gui::Browse& b, int area) {
    return {std::string(rt::alltrim(b.cellText(b.rowPos(), 1))), std::to_string(wa(area).fieldGet(1).asInt())};
  }
  void TearDown() override {
    if (win) win->destroy();
    table::workAreas().closeAll();
    NavigationTest::TearDown();
  }
  Value nav;
};

// After a refresh the page leaves a record deleted at another workstation: it shows the next
// records, and the table stands on the highlighted one.
TEST_F(BrowseBesideAStation, ARefreshLeavesARecordDeletedElsewhere) {
  const int area = makeTable("T", 8, {}, 0, [](int i) { return 10.0 * i; });
  gui::Browse& b = grid(area);
  ASSERT_EQ(rows(b), "10 20 30 40 50");
  ASSERT_EQ(wa(area).recNo(), 1u);
  elsewhere(dir_, "T", {}, [](table::WorkArea& t) {
    t.goTo(1);
    ASSERT_TRUE(t.rlock());
    t.deleteRecord();
    t.unlockAll();
  });
  b.refreshAll();
  b.stabilize();
  EXPECT_EQ(rows(b), "20 30 40 50 60");
  EXPECT_EQ(cursor(b, area), std::make_pair(std::string("20"), std::string("20")));
}

// Moves over rows already read, after another workstation deleted, added or re-keyed records
// in the page: the highlighted row is the record the table stands on.
TEST_F(BrowseBesideAStation, MovesOverReadRowsLandOnTheRecordShown) {
  struct Case {
    const char* what;
    std::function<void(table::WorkArea&)> change;
    int from;  // the cursor row before the move
    std::function<void(gui::Browse&)> move;
    std::string landed;
  } cases[] = {
      {"20 deleted, Down", [](table::WorkArea& t) { t.goTo(2); t.rlock(); t.deleteRecord(); }, 1,
       [](gui::Browse& b) { b.down(); }, "30"},
      {"20 deleted, Up", [](table::WorkArea& t) { t.goTo(2); t.rlock(); t.deleteRecord(); }, 3,
       [](gui::Browse& b) { b.up(); }, "10"},
      {"20 deleted, a click on the row below", [](table::WorkArea& t) { t.goTo(2); t.rlock(); t.deleteRecord(); }, 1,
       [](gui::Browse& b) { b.setRowPos(2); }, "30"},
      {"15 added, Down", [](table::WorkArea& t) { t.append(); t.fieldPut(1, Value::number(15, 0)); }, 1,
       [](gui::Browse& b) { b.down(); }, "15"},
      {"20 re-keyed to 99, Down", [](table::WorkArea& t) { t.goTo(2); t.rlock(); t.fieldPut(1, Value::number(99, 0)); },
       1, [](gui::Browse& b) { b.down(); }, "30"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    const std::string name = "T" + std::to_string(++n);
    const int area = makeTable(name, 8, "N", 0, [](int i) { return 10.0 * i; });
    gui::Browse& b = grid(area);
    ASSERT_EQ(rows(b), "10 20 30 40 50");
    b.setRowPos(c.from);
    ASSERT_EQ(b.rowPos(), c.from);
    elsewhere(dir_, name, wa(area).orderBag(1), [&](table::WorkArea& t) {
      c.change(t);
      t.unlockAll();
    });
    c.move(b);
    EXPECT_EQ(cursor(b, area), std::make_pair(c.landed, c.landed));
    win->destroy();
    win.reset();
  }
}

// A row list (the marked records, a header's lines) passes over a listed record deleted at
// another workstation: a refresh moves off it, and skips count it as no row.
TEST_F(BrowseBesideAStation, ARowListPassesOverARecordDeletedElsewhere) {
  const int area = makeTable("T", 4, {}, 0, [](int i) { return 10.0 * i; });
  Value lower = blk([](rt::Args) { return Value(false); });
  Value upper = blk([area](rt::Args) { return Value(wa(area).fieldGet(1).asNumber() > 30); });
  gui::Browse& b = grid(area, lower, upper);
  ASSERT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{1, 2, 3}");
  ASSERT_EQ(rows(b), "10 20 30");
  b.setRowPos(2);
  ASSERT_EQ(wa(area).recNo(), 2u);
  elsewhere(dir_, "T", {}, [](table::WorkArea& t) {
    t.goTo(2);
    ASSERT_TRUE(t.rlock());
    t.deleteRecord();
    t.unlockAll();
  });
  b.refreshAll();
  b.stabilize();
  EXPECT_EQ(rows(b), "10 30");
  EXPECT_EQ(cursor(b, area), std::make_pair(std::string("30"), std::string("30")));
  // From the top, one row down is 30; there is none after it.
  run(nav, browse::kGoTop);
  EXPECT_EQ(run(nav, browse::kSkip, Value(1)).asNumber(), 1);
  EXPECT_EQ(wa(area).recNo(), 3u);
  EXPECT_EQ(run(nav, browse::kSkip, Value(1)).asNumber(), 0);
  EXPECT_EQ(wa(area).recNo(), 3u);
  EXPECT_EQ(run(nav, browse::kSkip, Value(-5)).asNumber(), -1);
  EXPECT_EQ(wa(area).recNo(), 1u);
}

}  // namespace
