// The criteria window's memories: a saved report's criteria handed over through the thread's run
// context, the previous criteria of a call site (one store for all threads), the query log.
#include "print/lists/criteria_memory.h"

#include <atomic>
#include <thread>

#include "lists_test_support.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;

// A function thread object with the query log member, as the menu system's threads have.
class ListThread : public gui::FunctionThread {
 public:
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "ALEKERD") return aLekerd;
    return FunctionThread::getMember(name);
  }
  void setMember(std::string_view name, const Value& v) override {
    if (rt::upper(name) == "ALEKERD") aLekerd = v;
    else FunctionThread::setMember(name, v);
  }
  Value aLekerd;
};

class CriteriaMemoryTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    gui::test::app();
    UtilTest::SetUp();
    criteria_memory_detail::reset();
  }
  void TearDown() override {
    criteria_memory_detail::reset();
    table::workAreas().closeAll();
    UtilTest::TearDown();
  }
  // Runs fn in a function thread whose cargo carries `context` as its element 3.
  std::shared_ptr<ListThread> run(const Value& context, std::function<void()> fn) {
    auto t = std::make_shared<ListThread>();
    t->cargo = arr({Value(), Value(""), context});
    const std::string dir = dir_.string();
    t->start([fn, dir] {
      rt::setTaskDataDir(dir);
      fn();
    });
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return t;
  }
  static std::string dump(const Value& v) { return rt::debugString(v); }
  void openTable(const std::string& name) {
    if (!std::filesystem::exists(dir_ / (name + ".DBF"))) table::createTable((dir_ / (name + ".DBF")).string(), {{"KOD", 'C', 5, 0}});
    table::OpenSpec s;
    s.file = (dir_ / name).string();
    table::workAreas().use(s, 0);
  }
};

const Value kSpecs = arr({101, 102, 103, 104});
const Value kControls = arr({"c1", "c2", "c3", "c4"});
Value emptyRows(int n) {
  Value r = Value::array();
  for (int i = 0; i < n; ++i) r.asArray()->items.push_back(arr({Value(), Value()}));
  return r;
}

// Items then headers of one saved report: each window keeps its own criteria, numbered on from
// the earlier windows; the saved values land in rows and fields; the caller gets its rows back
// at their positions and its list fields after the window.
TEST_F(CriteriaMemoryTest, SavedReportCriteriaAcrossTwoWindows) {
  const Value context = arr({"1,2", "SZLATET2SZLAFEJ3,1", "Lista", Value::array(), Value(), "5:X\r\n1:12", 0});
  run(context, [&] {
    rt::PrivateScope scope;
    takeOverSavedList(scope);
    ASSERT_TRUE(savedListMode());

    Value specs = kSpecs, controls = kControls, rows = emptyRows(4);
    const Value callerRows = rows;
    SavedListMapping items = mapSavedList("SZLATET", specs, controls, rows, Value());
    ASSERT_TRUE(items.mapped);
    EXPECT_EQ(dump(specs), "{102}");
    EXPECT_EQ(dump(items.numbers), "{1}");
    EXPECT_EQ(items.lowest, 2);
    EXPECT_EQ(items.highest, 2);
    Value v;
    rt::findVar("cKimFldSpec", v);
    EXPECT_EQ(v.stringOr("?"), "");  // blanked while the window runs
    rows.asArray()->at(1) = arr({"A", "A"});
    undoSavedListMapping(items, specs, rows);
    EXPECT_EQ(rows.asArray(), callerRows.asArray());
    EXPECT_EQ(dump(rows), "{{NIL, NIL}, {\"A\", \"A\"}, {NIL, NIL}, {NIL, NIL}}");
    EXPECT_EQ(specs.asArray(), kSpecs.asArray());
    rt::findVar("cKimFldSpec", v);
    EXPECT_EQ(v.stringOr("?"), "1,2");

    // The headers' window: offset 4, its criteria numbered 2 and 3 on screen.
    specs = kSpecs;
    controls = kControls;
    rows = emptyRows(4);
    SavedListMapping headers = mapSavedList("SZLAFEJ", specs, controls, rows, Value(4));
    ASSERT_TRUE(headers.mapped);
    EXPECT_EQ(dump(specs), "{101, 103}");
    EXPECT_EQ(dump(controls), "{\"c1\", \"c3\"}");
    EXPECT_EQ(dump(headers.numbers), "{2, 3}");
    EXPECT_EQ(headers.lowest, 5);
    EXPECT_EQ(headers.highest, 7);
    rt::findVar("aSortEltol", v);
    EXPECT_EQ(dump(v), "{{1, 2, 1}, {1, 5, 2}, {2, 7, 3}}");
    rt::findVar("nFeltDb", v);
    EXPECT_EQ(v.numberOr(-1), 3);
    // The run context carries the count and the translations to the next window and the sort dialog.
    EXPECT_EQ(dump(context.asArray()->at(7)), "3");
    EXPECT_EQ(len(context.asArray()->at(4)), 3u);

    // The saved values: criterion 5 of the query is this window's first.
    rt::PrivateScope window;
    window.declare("aFelt", arr({arr({"  ", "  "}), arr({"  ", "  "})}));
    auto g = std::make_shared<FakeGet>(1, 1);
    fillSavedCriteria(headers, arr({getValue(g)}));
    EXPECT_EQ(g->data.stringOr("?"), "X ");
  });
}

TEST_F(CriteriaMemoryTest, TablesTheSavedReportDoesNotName) {
  struct Case {
    std::string spec, table;
    bool mapped, atOnce;
    std::string specs, sort;
  } cases[] = {
      // Named first but without criteria: the first criterion only, sorted by it.
      {"SZLAFEJ,SZLATET1", "SZLAFEJ", true, false, "{101}", "{{1, 1, 1}}"},
      // Named later without criteria: no window at all.
      {"SZLATET1SZLAFEJ", "SZLAFEJ", false, true, "{101, 102, 103, 104}", "{}"},
      // Not named: the window is the caller's own.
      {"SZLATET1", "SZLAFEJ", false, false, "{101, 102, 103, 104}", "{}"},
  };
  for (const Case& c : cases) {
    run(arr({"", c.spec, "L", Value::array(), Value(), "", 0}), [&] {
      rt::PrivateScope scope;
      takeOverSavedList(scope);
      Value specs = kSpecs, controls = kControls, rows = emptyRows(4);
      const SavedListMapping m = mapSavedList(c.table, specs, controls, rows, Value(0));
      EXPECT_EQ(m.mapped, c.mapped) << c.spec;
      EXPECT_EQ(m.returnAtOnce, c.atOnce) << c.spec;
      EXPECT_EQ(dump(specs), c.specs) << c.spec;
      Value sort;
      rt::findVar("aSortEltol", sort);
      EXPECT_EQ(dump(sort), c.sort) << c.spec;
    });
  }
  // Outside a saved run there is no saved-list mode.
  run(Value(), [] { EXPECT_FALSE(savedListMode()); });
}

TEST_F(CriteriaMemoryTest, QueryLogOfTheThread) {
  const auto t = run(Value(), [] {
    logQuery(arr({1}), arr({arr({"a", "a"})}), "SZLATET");
    logQuery(arr({2}), arr({arr({"b", "b"})}), "SZLAFEJ");
  });
  ASSERT_EQ(len(t->aLekerd), 2u);
  EXPECT_EQ(at(at(t->aLekerd, 2), 3).asString(), "SZLAFEJ");
  // The sort dialog's entry does not start a new query; the items' window again does.
  t->aLekerd.asArray()->items.push_back(arr({"Sort", arr({"1", "  ", "  "})}));
  auto again = std::make_shared<ListThread>();
  again->aLekerd = t->aLekerd;
  again->start([] { logQuery(arr({1}), arr({arr({"c", "c"})}), "SZLATET"); });
  ASSERT_TRUE(gui::test::waitThreadEnd(*again));
  ASSERT_EQ(len(again->aLekerd), 1u);
  EXPECT_EQ(at(at(again->aLekerd, 1), 3).asString(), "SZLATET");
  // The main thread keeps no log.
  logQuery(arr({1}), arr({arr({"a", "a"})}), "SZLATET");
}

TEST_F(CriteriaMemoryTest, PreviousCriteriaOfACallSite) {
  const std::string key = "LISTA      12";
  EXPECT_FALSE(canOfferPrevious(key, 2));
  storePreviousCriteria(arr({arr({"  ", "  "}), arr({0, 0})}), key, 3);  // nothing filled
  EXPECT_FALSE(canOfferPrevious(key, 2));
  storePreviousCriteria(arr({arr({"AB", "AB"}), arr({0, 0})}), key, 3);
  EXPECT_TRUE(canOfferPrevious(key, 2));
  EXPECT_FALSE(canOfferPrevious(key, 3));               // another number of criteria
  EXPECT_FALSE(canOfferPrevious("LISTA      14", 2));   // another call site

  // Thread 4 has no set of its own: it is offered what thread 3 stored last.
  loadPreviousCriteria(4);
  EXPECT_TRUE(canOfferPrevious(key, 2));
  storePreviousCriteria(arr({arr({"CD", "CD"}), arr({1, 1})}), key, 4);
  // Thread 3 comes back to its own set.
  loadPreviousCriteria(3);
  EXPECT_EQ(dump(previousCriteria().rows), "{{\"AB\", \"AB\"}, {0, 0}}");
  // Stored rows are a copy: later edits of the window's rows do not reach them.
  const Value rows = arr({arr({"EF", "EF"}), arr({0, 0})});
  storePreviousCriteria(rows, key, 3);
  rows.asArray()->at(1).asArray()->at(1) = Value("XX");
  EXPECT_EQ(dump(previousCriteria().rows), "{{\"EF\", \"EF\"}, {0, 0}}");
}

// Accepting keeps and clears the marked records (cargo) of this task's work areas only; F3 puts
// them back with the rows.
TEST_F(CriteriaMemoryTest, MarksTravelWithTheCriteria) {
  openTable("ARU");
  openTable("PARTNER");
  table::workAreas().area(1)->cargo = arr({7});
  // Another task (another window's thread) with marks of its own.
  rt::Task other("other");
  {
    rt::TaskScope in(other);
    rt::setTaskDataDir(dir_.string());
    openTable("ARU");
    table::workAreas().area(1)->cargo = arr({9});
  }
  storePreviousCriteria(arr({arr({"AB", "AB"})}), "K     1", 1);
  EXPECT_TRUE(table::workAreas().area(1)->cargo.isNil());
  {
    rt::TaskScope in(other);
    EXPECT_EQ(dump(table::workAreas().area(1)->cargo), "{9}");
    table::workAreas().closeAll();
  }
  const Value rows = arr({arr({"  ", "  "})});
  auto g = std::make_shared<FakeGet>(1, 1);
  rt::evalBlock(previousCriteriaBlock(rows, arr({getValue(g)})));
  EXPECT_EQ(g->data.stringOr("?"), "AB");
  EXPECT_EQ(dump(table::workAreas().area(1)->cargo), "{7}");
}

// Windows of several threads store and read at once: a reader always sees one whole set.
TEST_F(CriteriaMemoryTest, StoreIsReadAndWrittenWhole) {
  std::atomic<int> torn{0};
  std::vector<std::thread> workers;
  for (int id = 1; id <= 4; ++id)
    workers.emplace_back([id, &torn] {
      rt::Task task("w");
      rt::TaskScope in(task);
      for (int i = 0; i < 300; ++i) {
        Value rows = Value::array();
        for (int r = 0; r < id; ++r) rows.asArray()->items.push_back(arr({Value(id), Value(id)}));
        storePreviousCriteria(rows, "K" + std::to_string(id), id);
        loadPreviousCriteria(id);
        const PreviousCriteria c = previousCriteria();
        const int who = c.thread;
        bool ok = c.key == "K" + std::to_string(who) && c.count == static_cast<size_t>(who) && len(c.rows) == c.count;
        for (size_t r = 1; ok && r <= len(c.rows); ++r) ok = at(at(c.rows, r), 1).numberOr(0) == who;
        if (!ok) ++torn;
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(CriteriaMemoryTest, CallSiteKey) {
  VAB_PROC("LISTAFUNC");
  const std::string key = criteriaCallSite(0);
  EXPECT_EQ(key.substr(0, 9), "LISTAFUNC");
  EXPECT_EQ(key.size(), 15u);
  EXPECT_FALSE(criteriaWindowNested());
}

}  // namespace
}  // namespace vab::test
