#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

// Two tables: PARTNER (area 1, two orders) and AGTOR (area 2, one order), five records each whose
// NEV runs backwards, so that record order and name order differ.
class WorkAreaSaveTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    partner_ = make("PARTNER", {"NEV", "KOD"}, 1);
    agtor_ = make("AGTOR", {"NEV"}, 2);
  }

  int make(const std::string& name, const std::vector<std::string>& keys, int areaNo) {
    const std::string file = (dir_ / (name + ".DBF")).string();
    table::createTable(file, {{"NEV", 'C', 10, 0}, {"KOD", 'N', 3, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    int n = table::workAreas().use(spec, areaNo);
    table::WorkArea& a = *table::workAreas().area(n);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_TRUE(a.append());
      a.fieldPut("NEV", Value(std::string(1, static_cast<char>('F' - i))));
      a.fieldPut("KOD", Value(i));
      a.unlockAll();
    }
    for (const auto& k : keys) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / (name + "_" + k)).string();
      ic.keyText = k;
      a.createIndex(ic);
    }
    a.setOrder(0);
    a.goTo(1);
    return n;
  }

  // A descriptor: {{alias, file, lock flag}, fields, title, index specs...}.
  static Value descriptor(const std::string& alias, int indexes) {
    std::vector<Value> d = {Value::array({Value(alias), Value(alias + ".DBF"), Value(false)}), Value::array(),
                            Value("title")};
    for (int i = 0; i < indexes; ++i) d.push_back(Value::array({Value("key")}));
    return Value::array(std::move(d));
  }

  static table::WorkArea& wa(int n) { return *table::workAreas().area(n); }
  static int current() { return table::workAreas().current(); }
  static std::vector<std::string> elems(const Value& save) {
    std::vector<std::string> v;
    for (const auto& e : save.asArray()->items) v.push_back(rt::debugString(e));
    return v;
  }
  static std::vector<std::string> want(std::vector<Value> v) {
    std::vector<std::string> s;
    for (const auto& e : v) s.push_back(rt::debugString(e));
    return s;
  }

  int partner_ = 0, agtor_ = 0;
};

}  // namespace

TEST_F(WorkAreaSaveTest, ExcursionIntoAnOpenTableAndBack) {
  table::workAreas().select(partner_);
  wa(partner_).setOrder(2);
  wa(partner_).goTo(3);
  wa(agtor_).goTo(4);
  Value save, area;
  ASSERT_TRUE(DBSET(descriptor("AGTOR", 1), save, Value(), &area));
  EXPECT_EQ(area.asNumber(), agtor_);
  EXPECT_EQ(current(), agtor_);
  EXPECT_EQ(wa(agtor_).order(), 1);  // order omitted: 1
  EXPECT_EQ(elems(save), want({Value(partner_), Value(3), Value(2), Value(4), Value(0)}));
  // Wander about in both tables.
  wa(agtor_).goTo(1);
  wa(partner_).setOrder(1);
  wa(partner_).goTo(5);
  DBREST(save);
  EXPECT_EQ(current(), partner_);
  EXPECT_EQ(wa(partner_).order(), 2);
  EXPECT_EQ(wa(partner_).recNo(), 3u);
  EXPECT_EQ(wa(agtor_).recNo(), 4u);
  EXPECT_EQ(wa(agtor_).order(), 0);
}

TEST_F(WorkAreaSaveTest, TargetAlreadyCurrentInItsOrder) {
  table::workAreas().select(agtor_);
  wa(agtor_).setOrder(1);
  wa(agtor_).goTo(2);
  Value save;
  ASSERT_TRUE(DBSET(descriptor("agtor", 1), save, Value(1)));
  EXPECT_EQ(elems(save), want({Value(agtor_), Value(), Value(), Value(2), Value()}));
  wa(agtor_).goTo(5);
  wa(agtor_).setOrder(0);
  DBREST(save);
  EXPECT_EQ(wa(agtor_).recNo(), 2u);
  EXPECT_EQ(wa(agtor_).order(), 0);  // no saved order: left as it is
  EXPECT_EQ(current(), agtor_);
}

TEST_F(WorkAreaSaveTest, KeepPositionLeavesOnlyTheTargetRecord) {
  for (const Value& keep : {Value(true), Value(false)}) {
    SCOPED_TRACE(rt::debugString(keep));
    table::workAreas().select(partner_);
    wa(partner_).setOrder(0);
    wa(partner_).goTo(2);
    wa(agtor_).setOrder(0);
    wa(agtor_).goTo(1);
    Value save;
    ASSERT_TRUE(DBSET(descriptor("AGTOR", 1), save, Value(1)));
    wa(agtor_).goTo(5);
    wa(partner_).goTo(4);
    DBREST(save, keep);
    EXPECT_EQ(wa(agtor_).recNo(), 5u);
    EXPECT_EQ(wa(agtor_).order(), 0);
    EXPECT_EQ(current(), partner_);
    EXPECT_EQ(wa(partner_).recNo(), 2u);
  }
}

TEST_F(WorkAreaSaveTest, FromAnEmptyWorkArea) {
  table::workAreas().select(9);
  Value save;
  ASSERT_TRUE(DBSET(Value(partner_), save, Value(2)));
  EXPECT_EQ(elems(save), want({Value(9), Value(), Value(), Value(1), Value(0)}));
  EXPECT_EQ(wa(partner_).order(), 2);
  DBREST(save);
  EXPECT_EQ(current(), 9);
  EXPECT_EQ(wa(partner_).order(), 0);
}

TEST_F(WorkAreaSaveTest, NestedExcursionsRestoredInnerFirst) {
  table::workAreas().select(9);
  table::workAreas().select(partner_);
  wa(partner_).setOrder(1);
  wa(partner_).goTo(2);
  wa(agtor_).goTo(3);
  Value outer, inner;
  ASSERT_TRUE(DBSET(descriptor("AGTOR", 1), outer, Value(1)));
  wa(agtor_).goTo(1);
  ASSERT_TRUE(DBSET(descriptor("PARTNER", 2), inner, Value(2)));
  wa(partner_).goTo(5);
  DBREST(inner);
  EXPECT_EQ(current(), agtor_);
  EXPECT_EQ(wa(agtor_).recNo(), 1u);
  DBREST(outer);
  EXPECT_EQ(current(), partner_);
  EXPECT_EQ(wa(partner_).order(), 1);
  EXPECT_EQ(wa(partner_).recNo(), 2u);
  EXPECT_EQ(wa(agtor_).recNo(), 3u);
  EXPECT_EQ(wa(agtor_).order(), 0);
}

TEST_F(WorkAreaSaveTest, TableNotOpenGoesThroughTheAccessLayer) {
  table::workAreas().select(partner_);
  wa(partner_).goTo(4);
  Value save, area;
  // No access layer: the table cannot be opened.
  EXPECT_FALSE(DBSET(descriptor("RAKTAR", 1), save, Value(), &area));
  std::vector<std::string> calls;
  provide("DBSELECT", [this, &calls](rt::Args a) {
    calls.push_back(rt::debugString(a[2]) + " " + rt::debugString(a[3]) + " " + rt::debugString(a[4]));
    table::OpenSpec spec;
    spec.file = (dir_ / "AGTOR.DBF").string();
    spec.alias = "AGTOR2";
    int n = table::workAreas().use(spec, 5);
    return Value(n == 5);
  });
  std::vector<Value> args = {descriptor("AGTOR2", 1), Value(), Value(2), Value(), Value("arg")};
  ASSERT_TRUE(rt::callFunction("DBSET", rt::Args(std::span<Value>(args))).asLogical());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], ".F. 2 \"arg\"");
  EXPECT_EQ(args[3].asNumber(), 5);
  EXPECT_EQ(current(), 5);
  // Elements 4 and 5 stay empty: the opened table is not moved back.
  EXPECT_EQ(elems(args[1]), want({Value(partner_), Value(4), Value(0), Value(), Value()}));
  wa(5).goTo(3);
  wa(partner_).goTo(1);
  rt::callFunction("DBREST", {args[1]});
  EXPECT_EQ(current(), partner_);
  EXPECT_EQ(wa(partner_).recNo(), 4u);
  EXPECT_EQ(wa(5).recNo(), 3u);
  // Open now: found without the access layer.
  EXPECT_TRUE(DBSET(descriptor("AGTOR2", 1), save));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WorkAreaSaveTest, AnAliasServesAsTheTable) {
  table::workAreas().select(agtor_);
  wa(agtor_).goTo(2);
  wa(partner_).goTo(3);
  // Open: the area by its alias, by name as stored texts call it.
  std::vector<Value> args = {Value("PARTNER"), Value(), Value(2), Value()};
  ASSERT_TRUE(rt::callFunction("DBSET", rt::Args(std::span<Value>(args))).asLogical());
  EXPECT_EQ(current(), partner_);
  EXPECT_EQ(args[3].asNumber(), partner_);
  EXPECT_EQ(wa(partner_).order(), 2);  // an open table's own orders stand for its indexes
  EXPECT_EQ(elems(args[1]), want({Value(agtor_), Value(2), Value(0), Value(3), Value(0)}));
  rt::callFunction("DBREST", {args[1]});
  EXPECT_EQ(current(), agtor_);
  EXPECT_EQ(wa(partner_).order(), 0);

  // Not open: the descriptor named after the alias goes to the access layer.
  std::vector<std::string> opened;
  provide("DBSELECT", [&opened](rt::Args a) {
    opened.push_back(rt::debugString(a[1].asArray()->at(1).asArray()->at(1)));
    return Value(false);
  });
  Value save;
  EXPECT_THROW(DBSET(Value("RAKTAR"), save), rt::RuntimeError);  // no table, no descriptor
  EXPECT_TRUE(opened.empty());
  rt::publics::set("RAKTAR", descriptor("RAKTAR", 1));
  EXPECT_FALSE(DBSET(Value(" raktar "), save));
  EXPECT_EQ(opened, (std::vector<std::string>{"\"RAKTAR\""}));
}
