// Reading the bill's tree: the row collection of a key, the has-a-bill and finished-product
// tests, the cycle check, the depth-first collection with its valuation written under the rows'
// locks, and a cycle stored by another program ending every walk with its articles named.
#include <unistd.h>

#include "stock/bom/consumption.h"
#include "stock/bom/costing.h"
#include "stock/bom/rows.h"
#include "stock/bom/core/bom_core_fixture.h"
#include "station_process.h"

namespace vab::testing {
namespace {

namespace bom = stock::bom;

class BomRows : public BomCoreTest {
 protected:
  static std::vector<std::string> components(const Value& rows) {
    std::vector<std::string> r;
    for (const Value& row : rows.asArray()->items) r.push_back(std::string(rt::rtrim(row.asArray()->at(2).stringOr(""))));
    return r;
  }
};

TEST_F(BomRows, CollectsByModeAndKeyLength) {
  bom({{"100", "200", 1}, {"100", "300", 2}, {"100", "400", 3}, {"150", "500", 1}, {"1000", "600", 1}});
  bom({{"100", "700", 9}}, true);
  const Value b = rt::publics::get("beepul");
  struct Case {
    const char* key;
    Value mode, deleted;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"100           ", Value(), Value(), {"200", "300", "400"}},
      {"100           ", Value("LAST"), Value(), {"400"}},
      {"100           ", Value("first"), Value(), {"200"}},
      {"100           ", Value("SOME"), Value(), {}},
      {"100           ", Value(), Value(true), {"200", "300", "400", "700"}},
      {"1", Value(), Value(), {"200", "300", "400", "600", "500"}},  // a short key: every number it begins
      {"9", Value(), Value(), {}},
  };
  for (const Case& c : cases) {
    const Value rows = bom::GYUJT(b, Value(1), Value(c.key), c.deleted, c.mode);
    EXPECT_EQ(components(rows), c.want) << c.key << " " << c.mode.stringOr("");
    for (const Value& row : rows.asArray()->items) EXPECT_EQ(row.asArray()->size(), 3u) << "three titled fields";
  }
  EXPECT_TRUE(rt::currentTask().settings.deleted) << "the deleted-records setting is put back";
}

TEST_F(BomRows, HasABillAndFinishedProductIgnoreDeletedRowsAndLongerNumbers) {
  bom({{"1000", "X", 1}, {"Q", "Y", 1}});
  bom({{"D", "Z", 1}}, true);
  EXPECT_TRUE(bom::VANBEE(Value("1000")));
  EXPECT_FALSE(bom::VANBEE(Value("100"))) << "another product's number that begins the same";
  EXPECT_FALSE(bom::VANBEE(Value("D"))) << "only deleted rows";
  EXPECT_FALSE(bom::KESZT(Value("Y")));
  EXPECT_TRUE(bom::KESZT(Value("Z"))) << "a component only of deleted rows";
  EXPECT_TRUE(bom::KESZT(Value("1000")));
  EXPECT_TRUE(bom::VANALABONT(Value("Q")));
  EXPECT_FALSE(bom::VANALABONT(Value("Y")));
}

TEST_F(BomRows, CycleCheckRefusesThePairThatWouldCloseATree) {
  bom({{"100", "200", 1}, {"200", "300", 1}});
  struct Case {
    bool swap;
    const char* product;
    const char* component;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{true, "100", "100", false},
                                         {true, "300", "100", false},  // 100 would go below 300, which it holds
                                         {true, "300", "200", false},
                                         {true, "100", "400", true},
                                         {true, "400", "100", true},
                                         {false, "100", "300", false},  // 300 is below 100
                                         {false, "300", "100", true}})
    EXPECT_EQ(bom::NEMKOR(Value(c.swap), Value(c.product), Value(c.component)), c.allowed)
        << c.swap << " " << c.product << " " << c.component;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BomRows, CollectsDepthFirstAndValuesEveryRowUnderItsLock) {
  article("400", 0, 0, 3);
  article("300", 0, 0, 10);
  bom({{"100", "200", 2}, {"100", "300", 1}, {"200", "400", 5}});
  const Value b = rt::publics::get("beepul");
  const uint32_t r12 = recordOf("100", "200"), r13 = recordOf("100", "300"), r24 = recordOf("200", "400");
  const auto walk = [&](bool leaves, Value* value) {
    Value save;
    EXPECT_TRUE(DBSET(b, save, Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_TRUE(wa->seek(Value(rt::padr("100", 14)), false));
    Value list = Value::array(std::vector<Value>(3)), count = Value(0);
    EXPECT_TRUE(bom::BEEPGYUJT(list, count, Value("100"), Value(leaves), value));
    EXPECT_EQ(rt::rtrim(wa->fieldGet(1).stringOr("")), "200") << "on the first row after the product's";
    std::vector<uint32_t> r;
    for (int i = 1; i <= count.numberOr(0); ++i) r.push_back(static_cast<uint32_t>(list.asArray()->at(i).numberOr(0)));
    DBREST(save);
    return r;
  };
  EXPECT_EQ(walk(false, nullptr), (std::vector<uint32_t>{r12, r24, r13}));
  EXPECT_EQ(walk(true, nullptr), (std::vector<uint32_t>{r24, r13}));
  EXPECT_DOUBLE_EQ(valueOf("100", "200"), 0) << "no valuation without the value argument";

  // A peer holds the row 100→300: it keeps its value and is counted, the others are written.
  const auto held = dir_ / "held", done = dir_ / "done";
  const pid_t peer = elsewhere([&] {
    rt::setTaskDataDir(data_.string());
    if (!DBSELECT(rt::publics::get("beepul"), Value(false), Value(0))) return 1;
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(r13);
    if (!wa->rlock()) return 2;
    touch(held);
    return waitFor(done) ? 0 : 3;
  });
  ASSERT_TRUE(waitFor(held));
  rt::PrivateScope scope;
  scope.declare("nErtek", Value::number(5));
  bom::beepgyujtResetRefused();
  Value value = Value(0);
  walk(false, &value);
  touch(done);
  EXPECT_EQ(reap(peer), 0);
  EXPECT_DOUBLE_EQ(value.numberOr(-1), 40);
  EXPECT_DOUBLE_EQ(util::varValue("nErtek").numberOr(0), 5 + 15 + 30 + 10) << "every value added, never reset";
  EXPECT_EQ(bom::beepgyujtRefused(), 1);
  EXPECT_DOUBLE_EQ(valueOf("200", "400"), 15);
  EXPECT_DOUBLE_EQ(valueOf("100", "200"), 30);
  EXPECT_DOUBLE_EQ(valueOf("100", "300"), 0) << "the held row is left as it was";
  walk(false, &value);
  EXPECT_DOUBLE_EQ(valueOf("100", "300"), 10);
}

TEST_F(BomRows, TheRecordListGrowsPastItsSize) {
  std::vector<BillRowSeed> rows;
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("L" + std::to_string(i));
  for (const std::string& n : names) rows.push_back({"BIG", n.c_str(), 1});
  bom(rows);
  Value save;
  ASSERT_TRUE(DBSET(rt::publics::get("beepul"), save, Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(rt::padr("BIG", 14)), false));
  Value list = Value::array(std::vector<Value>(500)), count = Value(0);
  EXPECT_TRUE(bom::BEEPGYUJT(list, count, Value("BIG"), Value()));
  DBREST(save);
  EXPECT_EQ(count.numberOr(0), 600);
  ASSERT_EQ(list.asArray()->size(), 600u);
  EXPECT_GT(list.asArray()->at(600).numberOr(0), 0);
}

TEST_F(BomRows, ArticleNumberAsTextAndNestedListTest) {
  EXPECT_EQ(bom::CIKK_TO_C(Value(12)), "12");
  EXPECT_EQ(bom::CIKK_TO_C(Value("  X-1  ")), "X-1");
  const auto asked = [] {
    VAB_PROC("BEEPT_LST");
    return bom::PROCHIV(Value("BEEPT_LST"));
  };
  EXPECT_FALSE(asked()) << "only the asking list itself";
  {
    VAB_PROC("BEEPT_LSTR");
    EXPECT_TRUE(asked());
  }
  {
    VAB_PROC("BEEPA_LST");
    EXPECT_FALSE(asked());
  }
  bom({{"P", "A", 1}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTop();
  ASSERT_TRUE(table::workAreas().currentArea()->rlock());  // the browse's new row is locked
  EXPECT_TRUE(bom::TTOLT(Value("NEW")));
  EXPECT_EQ(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr("")), "NEW");
}

// A cycle A→B→A written into the table by another program (python3-dbf): every walk ends, says
// which articles close it, and writes nothing.
class BomStoredCycle : public BomRows {
 protected:
  void extraTables() override {
    const std::string file = (data_ / "BEEPUL.DBF").string();
    const std::string script =
        "import dbf,sys\n"
        "t=dbf.Table(sys.argv[1],'BJASZAM C(14); BJAASZAM C(14); BJMENNY N(10,3); BJNEGY C(1); BJERTEK N(12,2)',"
        "dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('59 A','59 B',1,'',7))\nt.append(('59 B','59 A',2,'',7))\nt.append(('P','59 A',1,'',7))\nt.close()\n";
    std::ofstream(dir_ / "plant.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir_ / "plant.py").string() + " " + file).c_str()), 0);
  }
};

TEST_F(BomStoredCycle, EveryWalkEndsNamingTheArticlesAndWritesNothing) {
  article("59 A", 1, 1, 1);
  article("59 B", 1, 1, 1);
  seed("raktar", {opening(2, "59 A", 100, 100), opening(2, "59 B", 100, 100)});
  codes();
  const std::string named = "59 A -> 59 B -> 59 A";
  const auto saidCycle = [&] {
    const bool said = !boxes.empty() && boxes.back().find(named) != std::string::npos;
    boxes.clear();
    return said;
  };
  EXPECT_FALSE(bom::NEMKOR(Value(true), Value("X"), Value("59 A")));
  EXPECT_TRUE(saidCycle());
  std::vector<std::string> cycle;
  for (const Value& a : bom::cycleBelow(Value("P"))) cycle.push_back(bom::CIKK_TO_C(a));
  EXPECT_EQ(cycle, (std::vector<std::string>{"59 A", "59 B", "59 A"}));

  Value save;
  ASSERT_TRUE(DBSET(rt::publics::get("beepul"), save, Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(rt::padr("P", 14)), false));
  rt::PrivateScope scope;
  scope.declare("nErtek", Value(0));
  Value list = Value::array({}), count = Value(0), value = Value(0);
  EXPECT_FALSE(bom::BEEPGYUJT(list, count, Value("P"), Value(), &value));
  DBREST(save);
  EXPECT_TRUE(saidCycle());
  EXPECT_EQ(count.numberOr(-1), 0);
  for (const auto& [p, c] : std::vector<std::pair<const char*, const char*>>{{"59 A", "59 B"}, {"59 B", "59 A"}, {"P", "59 A"}})
    EXPECT_DOUBLE_EQ(valueOf(p, c), 7) << p << c;

  EXPECT_FALSE(bom::ANYAGOZ(Value(2), Value("P"), Value(10), Value(), Value("+"), Value("u"), Value(), Value(), Value(21),
                            Value(rt::clock::today())));
  EXPECT_TRUE(saidCycle());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(postings.empty());

  Value result = Value::array({Value(0), Value(0)});
  bom::KESZM(Value(true), Value(2), Value("P"), result, Value(1));
  EXPECT_TRUE(saidCycle());
  EXPECT_DOUBLE_EQ(result.asArray()->at(1).numberOr(-1), 0) << "nothing can be made of it";
  EXPECT_DOUBLE_EQ(bom::BEEPAR(Value("P")), 0);
  EXPECT_TRUE(saidCycle());

  bom::BEEPARBEALL();
  EXPECT_TRUE(saidCycle());
  EXPECT_DOUBLE_EQ(valueOf("P", "59 A"), 7) << "the job changed nothing";
}

}  // namespace
}  // namespace vab::testing
