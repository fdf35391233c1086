// Marking lists in the work area's cargo: slots reused in place, the opener's veto, supplement
// and reactions, the cursor step, the result pair at the end and the hand-over to the criteria.
#include "ui/browse/marking.h"

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

// A grid that records what it was asked to do.
class Grid : public rt::Object {
 public:
  std::string className() const override { return "XbpBrowse"; }
  Value callMethod(std::string_view name, rt::Args) override {
    calls.push_back(rt::upperName(name));
    return {};
  }
  std::vector<std::string> calls;
};

rt::BlockPtr block(std::function<Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

class MarkingTest : public DataDirTest {
 protected:
  MarkingTest() : DataDirTest("marking", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    table::createTable(root_ + "/JEL.DBF", {{"KOD", 'C', 3, 0}, {"NEV", 'C', 8, 0}});
    area = table::workAreas().use(openSpec(root_ + "/JEL.DBF"), 0);
    for (auto [k, n] : {std::pair{"A", "alma"}, {"B", "banán"}, {"C", "citrom"}}) {
      ASSERT_TRUE(w().append());
      w().fieldPut(1, Value(k));
      w().fieldPut(2, Value(n));
      w().unlockAll();
    }
    for (const char* key : {"KOD", "NEV"}) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = root_ + "/JEL_" + key;
      ic.keyText = key;
      w().createIndex(ic);
    }
    w().setOrder(1);
    w().cargo = Value::array();
  }
  table::WorkArea& w() { return *table::workAreas().area(area); }
  void on(const char* code) { ASSERT_TRUE(w().seek(Value(code))); }
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    for (const Value& v : w().cargo.asArray()->items) out.push_back(v.isNil() ? "-" : std::string(rt::rtrim(v.asString())));
    return out;
  }
  Value gridValue() { return Value(rt::ObjectPtr(grid)); }
  int area = 0;
  std::shared_ptr<Grid> grid = std::make_shared<Grid>();
};

TEST_F(MarkingTest, SlotsAreReusedInPlace) {
  rt::PrivateScope scope;
  std::vector<int> added, removed;
  scope.declare("bCargoEllA", Value(block([&](rt::Args a) { added.push_back(static_cast<int>(a[1].asInt())); return Value(); })));
  scope.declare("bCargoEllK", Value(block([&](rt::Args a) { removed.push_back(static_cast<int>(a[1].asInt())); return Value(); })));
  on("A");
  GLBEVESZ(gridValue());
  on("B");
  GLBEVESZ(gridValue());
  on("A");
  EXPECT_TRUE(GLBENNVAN());
  GLKIVESZ(gridValue());
  EXPECT_FALSE(GLBENNVAN());
  on("C");
  GLBEVESZ(gridValue());
  EXPECT_EQ(marks(), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(added, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(removed, (std::vector<int>{1}));
  // Marked twice: one entry, no reaction, no redraw.
  grid->calls.clear();
  GLBEVESZ(gridValue());
  EXPECT_EQ(marks(), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(added.size(), 3u);
  EXPECT_TRUE(grid->calls.empty());
  // An unlisted record is not unmarked.
  on("A");
  GLKIVESZ(gridValue());
  EXPECT_TRUE(grid->calls.empty());
}

TEST_F(MarkingTest, VetoSupplementAndCursorStep) {
  rt::PrivateScope scope;
  bool allow = false;
  scope.declare("bCargoEllB", Value(block([&](rt::Args) { return Value(allow); })));
  scope.declare("bCargoSkip", Value());
  on("B");
  GLBEVESZ(gridValue());
  EXPECT_TRUE(marks().empty());
  EXPECT_TRUE(grid->calls.empty());
  allow = true;
  scope.declare("bCargoKieg", Value(block([](rt::Args) { return Value("x"); })));
  GLBEVESZ(gridValue());
  EXPECT_EQ(marks(), (std::vector<std::string>{"B  x"}));
  EXPECT_EQ(grid->calls, (std::vector<std::string>{"REFRESHCURRENT", "DOWN", "FORCESTABLE"}));
  EXPECT_FALSE(GLBENNVAN());  // membership looks for field 1 alone
  GLKIVESZ(gridValue());      // the supplement applies to unmarking
  EXPECT_EQ(marks(), (std::vector<std::string>{"-"}));
}

TEST_F(MarkingTest, ResultPairAndCriteria) {
  w().setOrder(2);
  on("citrom");
  const uint32_t rec = w().recNo();
  w().cargo = Value::array({Value("A  "), Value("B  ")});
  Value result = Value::array({Value("X"), Value("y")});
  GLKODCSERE(result, Value(2));
  EXPECT_EQ(result.asArray()->at(1).asString(), "B  ");
  EXPECT_EQ(result.asArray()->at(2).asString(), "banán   ");
  EXPECT_EQ(w().order(), 2);
  EXPECT_EQ(w().recNo(), rec);

  // The criteria row the active field edits gets the marked codes with their empty values.
  rt::PrivateScope scope;
  Value felt = Value::array({Value::array({Value(1), Value(2)}), Value::array({Value(1), Value(2)})});
  scope.declare("aFelt", felt);
  class Sub : public rt::Object {
   public:
    std::string className() const override { return "tdcXget"; }
    Value getMember(std::string_view) override { return Value::array({Value::array({Value(2)}), Value(3)}); }
  };
  form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<Sub>())));
  w().cargo = Value::array({Value(), Value("ABC")});
  GLFELDOLG();
  const Value row = felt.asArray()->at(2);
  ASSERT_EQ(row.asArray()->size(), 4u);
  EXPECT_TRUE(row.asArray()->at(3).isNil());
  const Value pairs = row.asArray()->at(4);
  ASSERT_EQ(pairs.asArray()->size(), 1u);
  EXPECT_EQ(pairs.asArray()->at(1).asArray()->at(1).asString(), "ABC");
  EXPECT_EQ(pairs.asArray()->at(1).asArray()->at(2).asString(), "   ");
  EXPECT_EQ(felt.asArray()->at(1).asArray()->size(), 2u);
  // Empty slots only: the criteria stay.
  w().cargo = Value::array({Value()});
  row.asArray()->items[3] = Value("kept");
  GLFELDOLG();
  EXPECT_EQ(row.asArray()->at(4).asString(), "kept");
  form::SETOGETACTIVE(Value());

  // Codes to record numbers.
  SETDBCARGO(Value::array({Value::array({Value("C")}), Value::array({Value("Q")}), Value::array({Value("A")})}));
  EXPECT_EQ(w().cargo.asArray()->size(), 2u);
  EXPECT_EQ(w().cargo.asArray()->at(1).asNumber(), 3);
  EXPECT_EQ(w().cargo.asArray()->at(2).asNumber(), 1);
  EXPECT_EQ(w().order(), 2);
}

}  // namespace
}  // namespace vab::testing
