// Browse navigation: bounded and appending skips, skips through a work table and in another
// order, filtered skips and jumps, and the record list.
#include "ui/browse/skipper.h"

#include <map>

#include "db/data_dir_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

// The members of a browse state that navigation reads and writes; Set selects NFILE.
class FakeState : public rt::Object {
 public:
  std::string className() const override { return "BrowseData"; }
  Value getMember(std::string_view name) override {
    auto it = m.find(rt::upperName(name));
    return it == m.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const Value& v) override { m[rt::upperName(name)] = v; }
  Value callMethod(std::string_view name, rt::Args) override {
    if (rt::upperName(name) == "SET") {
      ++sets;
      table::workAreas().select(static_cast<int>(m["NFILE"].asInt()));
    }
    return {};
  }
  std::map<std::string, Value> m;
  int sets = 0;
};

Value block(std::function<Value()> f) {
  return Value(rt::CodeBlock::fromFunction([f](rt::Args) { return f(); }));
}

class SkipperTest : public DataDirTest {
 protected:
  SkipperTest() : DataDirTest("skipper", "I", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    // KODOK: codes 1..10 in record order, NEV runs backwards; orders on KOD and NEV.
    table::createTable(root_ + "/KODOK.DBF", {{"KOD", 'N', 3, 0}, {"NEV", 'C', 4, 0}});
    codes = table::workAreas().use(openSpec(root_ + "/KODOK.DBF"), 1);
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(w().append());
      w().fieldPut("KOD", Value(i));
      w().fieldPut("NEV", Value(std::string(1, static_cast<char>('Z' - i))));
      w().unlockAll();
    }
    for (const char* k : {"KOD", "NEV"}) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = root_ + "/KODOK_" + k;
      ic.keyText = k;
      w().createIndex(ic);
    }
    w().setOrder(1);
    state.m["NFILE"] = Value(codes);
    state.m["NDBWORK"] = Value(codes);
    state.m["BBOF"] = block([] { return Value(table::workAreas().need("t").bof()); });
    state.m["BEOF"] = block([] { return Value(table::workAreas().need("t").eof()); });
  }
  table::WorkArea& w() { return *table::workAreas().area(codes); }
  int kod() { return static_cast<int>(w().fieldGet(1).asInt()); }
  // Bounds 3..8 on KOD.
  void bounded() {
    state.m["BBOF"] = block([this] { return Value(w().bof() || kod() < 3); });
    state.m["BEOF"] = block([this] { return Value(w().eof() || kod() > 8); });
  }
  int codes = 0;
  FakeState state;
};

TEST_F(SkipperTest, BoundedSkips) {
  bounded();
  w().seek(Value(6));
  EXPECT_EQ(SKIPPER(5, false, state), 2);
  EXPECT_EQ(kod(), 8);
  w().seek(Value(4));
  EXPECT_EQ(SKIPPER(-3, false, state), -1);
  EXPECT_EQ(kod(), 3);
  EXPECT_EQ(SKIPPER(0, false, state), 0);
  EXPECT_EQ(kod(), 3);
  // Unbounded: the top stays on the first record.
  state.m["BBOF"] = Value();
  w().goTop();
  EXPECT_EQ(SKIPPER(-1, false, state), 0);
  EXPECT_EQ(kod(), 1);
}

TEST_F(SkipperTest, AppendReachesTheEndRowOnce) {
  w().goBottom();
  EXPECT_EQ(SKIPPER(1, true, state), 1);
  EXPECT_TRUE(w().eof());
  EXPECT_EQ(SKIPPER(1, true, state), 0);
  EXPECT_TRUE(w().eof());
  w().goBottom();
  EXPECT_EQ(SKIPPER(3, false, state), 0);
  EXPECT_EQ(kod(), 10);
}

TEST_F(SkipperTest, OtherOrderAndSelection) {
  const int other = 5;
  table::workAreas().select(other);
  w().goTop();  // KOD 1, NEV "Y"
  // Order 2 (NEV) runs backwards by code: one step from code 1 is not code 2.
  EXPECT_EQ(SKIPPER(-1, false, state, Value(2)), -1);
  EXPECT_EQ(kod(), 2);
  EXPECT_EQ(w().order(), 1);
  EXPECT_EQ(state.sets, 1);
  EXPECT_EQ(table::workAreas().current(), codes);
}

TEST_F(SkipperTest, ThroughAWorkTable) {
  // WORK lists records 9, 4, 7 of KODOK.
  table::createTable(root_ + "/WORK.DBF", {{"REC", 'N', 5, 0}});
  const int work = table::workAreas().use(openSpec(root_ + "/WORK.DBF"), 2);
  table::WorkArea& wt = *table::workAreas().area(work);
  for (int r : {9, 4, 7}) {
    ASSERT_TRUE(wt.append());
    wt.fieldPut(1, Value(r));
    wt.unlockAll();
  }
  table::workAreas().select(codes);
  state.m["NDBWORK"] = Value(work);
  state.m["LWORKGEN"] = Value(true);
  wt.goTop();
  EXPECT_EQ(SKIPPER(1, false, state), 1);
  EXPECT_EQ(w().recNo(), 4u);
  EXPECT_EQ(state.m["NREKPOS"].asNumber(), 4);
  EXPECT_EQ(state.m["NDBREKPOS"].asNumber(), 2);
  EXPECT_EQ(SKIPPER(5, false, state), 1);
  EXPECT_EQ(w().recNo(), 7u);
  EXPECT_EQ(SKIPPER(-5, false, state), -2);
  EXPECT_EQ(w().recNo(), 9u);
  EXPECT_EQ(state.m["NDBREKPOS"].asNumber(), 1);
}

TEST_F(SkipperTest, FilteredSkipsAndJumps) {
  // Even codes only.
  Value even = block([this] { return Value(!w().eof() && kod() % 2 == 0); });
  state.m["BFILTER"] = even;
  FGOTOP(even);
  EXPECT_EQ(kod(), 2);
  EXPECT_EQ(FSKIPPER(2, state), 2);
  EXPECT_EQ(kod(), 6);
  EXPECT_EQ(state.m["NREKPOS"].asNumber(), 6);
  EXPECT_EQ(FSKIPPER(5, state), 2);  // 8, 10, then the end
  EXPECT_EQ(kod(), 10);
  EXPECT_EQ(FSKIPPER(1, state), 0);  // the last match stays current
  EXPECT_EQ(kod(), 10);
  FGOBOTTOM(even);
  EXPECT_EQ(kod(), 10);
  EXPECT_EQ(FSKIPPER(1, state), 0);  // also straight after the jump, with nothing remembered
  EXPECT_EQ(kod(), 10);
  EXPECT_EQ(FSKIPPER(-9, state), -4);
  EXPECT_EQ(kod(), 2);
  // From a scroll position: below 33 backwards, else (and at 0) forwards.
  for (auto [pos, want] : {std::pair{10, 4}, {50, 6}, {0, 6}}) {
    w().goTo(5);
    FGOPOS(even, Value(), Value(pos));
    EXPECT_EQ(kod(), want) << pos;
  }
  // Nothing matches: the top is the end of file, the bottom the first record, skips go nowhere.
  Value none = block([] { return Value(false); });
  state.m["BFILTER"] = none;
  FGOTOP(none);
  EXPECT_TRUE(w().eof());
  FGOBOTTOM(none);
  EXPECT_EQ(kod(), 1);
}

// A refresh (a skip of 0) on a record another workstation has deleted since it was read moves
// on to the next record shown, or back to the one before at the end of the range.
TEST_F(SkipperTest, ARefreshLeavesARecordDeletedElsewhere) {
  auto elsewhere = [this](int code, bool del) {
    rt::Task other("station 2");
    rt::TaskScope in(other);
    table::WorkArea& t = *table::workAreas().area(table::workAreas().use(openSpec(root_ + "/KODOK.DBF"), 0));
    t.goTo(static_cast<uint32_t>(code));
    ASSERT_TRUE(t.rlock());
    if (del) t.deleteRecord();
    else t.recall();
    t.unlockAll();
    table::workAreas().closeAll();
  };
  Value even = block([this] { return Value(!w().eof() && kod() % 2 == 0); });
  struct Case {
    const char* what;
    int on;
    bool bounds, filtered;
    int landed;
  } cases[] = {
      {"unbounded", 4, false, false, 5},
      {"at the end of the range", 8, true, false, 7},
      {"filtered", 4, false, true, 6},
      {"filtered, the last match", 10, false, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.m["BBOF"] = block([] { return Value(table::workAreas().need("t").bof()); });
    state.m["BEOF"] = block([] { return Value(table::workAreas().need("t").eof()); });
    if (c.bounds) bounded();
    state.m["BFILTER"] = c.filtered ? even : Value();
    w().seek(Value(c.on));
    ASSERT_EQ(kod(), c.on);
    elsewhere(c.on, true);
    EXPECT_EQ(c.filtered ? FSKIPPER(0, state) : SKIPPER(0, false, state), 0);
    EXPECT_EQ(kod(), c.landed);
    EXPECT_FALSE(w().deleted());
    elsewhere(c.on, false);
  }
}

TEST_F(SkipperTest, RecordList) {
  state.m["CWBFILENEV"] = Value::array({Value(9), Value(4), Value(7), Value(2), Value(5)});
  state.m["NROW"] = Value(3);
  const int other = 6;
  table::workAreas().select(other);
  EXPECT_EQ(ASKIPPER(state, 10), 2);
  EXPECT_EQ(w().recNo(), 5u);
  EXPECT_EQ(ASKIPPER(state, -10), -2);
  EXPECT_EQ(w().recNo(), 9u);
  EXPECT_EQ(ASKIPPER(state, 1), 1);
  EXPECT_EQ(w().recNo(), 2u);
  EXPECT_EQ(state.m["NROW"].asNumber(), 3);  // the block adds the result, not ASKIPPER
  EXPECT_EQ(table::workAreas().current(), other);
  state.m["CWBFILENEV"] = Value::array();
  EXPECT_EQ(ASKIPPER(state, 4), -2);
  EXPECT_EQ(ASKIPPER(state, -4), -2);
  state.m["NROW"] = Value(1);
  EXPECT_EQ(ASKIPPER(state, 4), 0);
  EXPECT_EQ(w().recNo(), 2u);  // an empty list moves nothing
}

TEST_F(SkipperTest, CalledFromTheGeneratorsBlocks) {
  rt::PrivateScope scope;
  scope.declare("oBrowseData", Value(rt::ObjectPtr(std::shared_ptr<rt::Object>(&state, [](rt::Object*) {}))));
  w().goTop();
  EXPECT_EQ(rt::macroEval("Skipper(3,.F.,oBrowseData,IndexOrd())").asNumber(), 3);
  EXPECT_EQ(kod(), 4);
}

}  // namespace
}  // namespace vab::testing
