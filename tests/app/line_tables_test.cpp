// The line-table field lists, the quantity and price checks, the statistical-code picker of
// the partner list and the one-off widening of the invoice header.
#include "app/start/line_tables.h"
#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/engine/engine.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;
using testing::ix;

class LineTablesTest : public testing::DataDirTest {
 protected:
  LineTablesTest() : DataDirTest("linetables", "I", [](int) {}) {}
  void SetUp() override {
    gui::test::app();
    DataDirTest::SetUp();
    for (const char* f : {"KODKERES", "DBCONV"})
      if (const rt::FunctionInfo* fi = rt::findFunction(f)) saved_.push_back(*fi);
  }
  void TearDown() override {
    // Stand-ins go; the program's own routines come back for the tests that follow.
    for (const char* f : {"KODKERES", "DBCONV"}) rt::unregisterFunction(f);
    for (const auto& fi : saved_) rt::registerFunction(fi.name, fi.fn, fi.minArgs, fi.maxArgs, fi.pure);
    DataDirTest::TearDown();
  }
  std::vector<rt::FunctionInfo> saved_;
};

TEST_F(LineTablesTest, QuantityAndPriceChecks) {
  struct Case {
    Value v;
    bool credit, meell, arell;
  } cases[] = {{Value(0), false, false, true},  {Value(0), true, true, true},   {Value(-1), false, false, false},
               {Value(-1), true, true, true},   {Value(2.5, 1), false, true, true}};
  for (const auto& c : cases) {
    rt::PrivateScope scope;
    scope.declare("lJovair", Value(c.credit));
    EXPECT_EQ(MEELL(c.v), c.meell) << c.v.numberOr(0) << " " << c.credit;
    EXPECT_EQ(ARELL(c.v), c.arell) << c.v.numberOr(0) << " " << c.credit;
  }
  EXPECT_FALSE(MEELL(Value(0)));  // no credit-note variable at all
}

TEST_F(LineTablesTest, FieldListsAreFreshArrays) {
  Value a = SZTSTRU();
  ASSERT_EQ(a.asArray()->size(), 14u);
  EXPECT_EQ(a.asArray()->at(14).asArray()->at(1).stringOr(""), "SZTERMSZAM");
  a.asArray()->at(1).asArray()->at(3) = Value(99);
  EXPECT_EQ(SZTSTRU().asArray()->at(1).asArray()->at(3).numberOr(0), 10);
  EXPECT_EQ(BSZTSTRU().asArray()->size(), 9u);
  EXPECT_EQ(FORGSTRU().asArray()->at(8).asArray()->at(3).numberOr(0), 12);
}

TEST_F(LineTablesTest, StatisticalCodePickerOnlyInTheCodeOrder) {
  table::createTable(root_ + "/PARTNER.DBF", {{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 20, 0}, {"PKSH", 'C', 4, 0}});
  table::createTable(root_ + "/KSHKOD.DBF", {{"KKOD", 'C', 4, 0}, {"KNEV", 'C', 20, 0}});
  const Value partner = makeDescriptor({"PARTNER", "Partnerek", false, {}}, {}, {}, {ix("PART_NEV", "PNEV"), ix("PART_KSH", "PKSH")});
  rt::publics::set("kshkod", makeDescriptor({"KSHKOD", "Statisztikai kódok", false, {}}, {}, {}, {ix("KSH", "KKOD")}));
  std::string title;
  Value answer = Value::array({Value("1234")});
  rt::registerFunction("KODKERES", [&](rt::Args a) {
    title = a[2].stringOr("");
    return answer;
  }, 0, 8);
  ASSERT_TRUE(DBSELECT(partner, Value(false), Value(1)));
  const int area = table::workAreas().current();
  OSZTKODKER();  // ordered by name: nothing
  EXPECT_EQ(title, "");
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(gui::pendingEvents(), 0u);

  ASSERT_TRUE(DBSELECT(partner, Value(false), Value(2)));
  OSZTKODKER();
  EXPECT_EQ(title, "Statisztikai kódok");
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(gui::pendingEvents(), 4u);  // "1234" typed
  gui::clearEvents();

  answer = Value::array();
  OSZTKODKER();
  EXPECT_EQ(gui::pendingEvents(), 0u);
  EXPECT_EQ(table::workAreas().current(), area);
}

TEST_F(LineTablesTest, InvoiceHeaderWidenedOnce) {
  std::vector<table::FieldDef> fields;
  for (int i = 1; i <= 24; ++i) fields.push_back({"F" + std::to_string(i), 'C', i == 24 || i == 17 ? 30 : 5, 0});
  table::createTable(root_ + "/SZLAFEJ.DBF", fields);
  rt::publics::set("szlafej", makeDescriptor({"SZLAFEJ", "Számlák", false, {}}, {}, {}, {ix("SZLAF_SZ", "F1")}));
  int calls = 0;
  Value structure;
  rt::registerFunction("DBCONV", [&](rt::Args a) {
    ++calls;
    structure = a[2];
    return Value();
  }, 0, 2);
  KPVEVOCONV();
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(structure.asArray()->at(17).asArray()->at(3).numberOr(0), 60);
  EXPECT_EQ(structure.asArray()->at(24).asArray()->at(3).numberOr(0), 60);
  EXPECT_EQ(structure.asArray()->at(1).asArray()->at(3).numberOr(0), 5);

  table::workAreas().closeAll();
  fields[23].len = 60;
  std::filesystem::remove(root_ + "/SZLAFEJ.DBF");
  table::createTable(root_ + "/SZLAFEJ.DBF", fields);
  KPVEVOCONV();
  EXPECT_EQ(calls, 1);
}

// The real conversion: field 24 (and 17) of the invoice header from 30 characters to 60, every
// record's values kept; the next start finds it done and converts nothing.
TEST_F(LineTablesTest, InvoiceHeaderWidenedByTheRealConversion) {
  ASSERT_NE(rt::findFunction("DBCONV"), nullptr);
  std::vector<table::FieldDef> fields;
  for (int i = 1; i <= 24; ++i) fields.push_back({"F" + std::to_string(i), 'C', i == 24 || i == 17 ? 30 : 5, 0});
  table::createTable(root_ + "/SZLAFEJ.DBF", fields);
  const Value szlafej = makeDescriptor({"SZLAFEJ", "Számlák", false, {}}, {}, {}, {ix("SZLAF_SZ", "F1")});
  rt::publics::set("szlafej", szlafej);
  auto value = [](int rec, int field) {
    std::string v = "r" + std::to_string(rec) + "f" + std::to_string(field);
    if (field == 24 || field == 17)  // the whole 30 characters, accented ones among them
      while (rt::utf8Length(v) < 29) v += "ő";
    if (field == 24 || field == 17) v += "x";
    return v;
  };
  {
    ASSERT_TRUE(DBSELECT(szlafej));
    table::WorkArea& w = table::workAreas().need("test");
    for (int r = 1; r <= 17; ++r) {
      ASSERT_TRUE(w.append());
      for (int f = 1; f <= 24; ++f) w.fieldPut(f, Value(value(r, f).substr(0, f == 24 || f == 17 ? std::string::npos : 5)));
    }
    w.commit();
    DB_IO(szlafej, DBIO_CLOSE);
  }
  int steps = 0;
  engine_detail::setConvertStepHook([&](int) { ++steps; });
  KPVEVOCONV();
  EXPECT_GT(steps, 0);
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(szlafej));
  {
    table::WorkArea& w = table::workAreas().need("test");
    const auto st = w.structure();
    ASSERT_EQ(st.size(), 24u);
    EXPECT_EQ(st[23].len, 60);
    EXPECT_EQ(st[16].len, 60);
    EXPECT_EQ(st[0].len, 5);
    ASSERT_EQ(w.lastRec(), 17u);
    for (int r = 1; r <= 17; ++r) {
      w.goTo(static_cast<uint32_t>(r));
      EXPECT_EQ(w.fieldGet(24).asString(), rt::padr(value(r, 24), 60)) << r;
      EXPECT_EQ(w.fieldGet(17).asString(), rt::padr(value(r, 17), 60)) << r;
      EXPECT_EQ(w.fieldGet(1).asString(), rt::padr(value(r, 1).substr(0, 5), 5)) << r;
    }
  }
  DB_IO(szlafej, DBIO_CLOSE);
  steps = 0;
  KPVEVOCONV();
  engine_detail::setConvertStepHook({});
  EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace vab
