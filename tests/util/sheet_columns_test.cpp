// Spreadsheet column letters both ways, field positions by name with the work area put back,
// and the insertion of a field column with its edit block.
#include <gtest/gtest.h>

#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/sheet_columns.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class SheetColumnsTest : public UtilTest {
 protected:
  static Value nums(std::vector<int> v) {
    std::vector<Value> out(v.begin(), v.end());
    return Value::array(std::move(out));
  }
  static std::vector<int> ints(const Value& a) {
    std::vector<int> out;
    for (const Value& v : a.asArray()->items) out.push_back(static_cast<int>(v.numberOr(-1)));
    return out;
  }
};

TEST_F(SheetColumnsTest, LettersAndNumbers) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"A", 1}, {"Z", 26}, {"AA", 27}, {"ZZ", 702}, {"BR", 70}, {"CU", 99}, {"CV", 100}, {"DF", 110}, {"", 0}, {"a", 0},
  };
  for (const auto& [s, n] : cases) EXPECT_EQ(EXCOSZLOPN(s), n) << s;
  EXPECT_EQ(EXCOSZLOPC(26).value_or("?"), "Z");
  EXPECT_EQ(EXCOSZLOPC(27).value_or("?"), "AA");
  EXPECT_EQ(EXCOSZLOPC(52).value_or("?"), "AZ");
  EXPECT_EQ(EXCOSZLOPC(53).value_or("?"), "BA");
  EXPECT_EQ(EXCOSZLOPC(702).value_or("?"), "ZZ");
  EXPECT_FALSE(EXCOSZLOPC(703).has_value());
  for (int64_t n = 1; n <= 702; ++n) ASSERT_EQ(EXCOSZLOPN(EXCOSZLOPC(n).value_or("")), n) << n;
}

TEST_F(SheetColumnsTest, FieldPositionsKeepTheWorkArea) {
  table::setDefaultEngine(table::Engine::DbfNtx);
  auto make = [&](const std::string& name, int area) {
    const std::string file = (dir_ / (name + ".DBF")).string();
    table::createTable(file, {{"NEV", 'C', 10, 0}, {"KOD", 'N', 3, 0}, {"DATUM", 'D', 8, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    const int n = table::workAreas().use(spec, area);
    table::WorkArea& a = *table::workAreas().area(n);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(a.append());
      a.fieldPut("NEV", Value(std::string(1, static_cast<char>('D' - i))));
      a.unlockAll();
    }
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir_ / (name + "_NEV")).string();
    ic.keyText = "NEV";
    a.createIndex(ic);
    return n;
  };
  const int partner = make("PARTNER", 1);
  const int other = make("AGTOR", 2);
  table::workAreas().area(partner)->setOrder(0);
  table::workAreas().select(other);
  table::workAreas().area(other)->setOrder(0);
  table::workAreas().area(other)->goTo(2);

  const Value desc = Value::array({Value::array({Value("PARTNER"), Value("PARTNER.DBF"), Value(false)}),
                                   Value::array(), Value("t"), Value::array({Value("NEV")})});
  EXPECT_EQ(DBFLDPOS(desc, Value("kod")).numberOr(-1), 2);
  EXPECT_EQ(DBFLDPOS(desc, Value("NINCS")).numberOr(-1), 0);
  EXPECT_EQ(ints(DBFLDPOS(Value(partner), Value::array({Value("DATUM"), Value("NEV"), Value("X")}))),
            (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(DBFLDPOS(desc, Value(5)).isNil());
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_EQ(table::workAreas().area(other)->recNo(), 2u);
  EXPECT_EQ(table::workAreas().area(other)->order(), 0);
  EXPECT_EQ(table::workAreas().area(partner)->order(), 0);
}

TEST_F(SheetColumnsTest, ColumnInsertedMovedAndEditBlockSet) {
  provide("PARTSZERK", [](rt::Args) { return Value("szerk"); });
  // Not a column yet, no position: the second column.
  Value cols = nums({1, 2, 3}), edits = Value::array({Value(), Value(), Value(), Value()});
  MODFLDSET(7, Value(), cols, edits, Value("PARTSZERK"));
  EXPECT_EQ(ints(cols), (std::vector<int>{1, 7, 2, 3}));
  ASSERT_TRUE(edits.asArray()->at(2).isBlock());
  EXPECT_EQ(rt::evalBlock(edits.asArray()->at(2)).stringOr("?"), "szerk");
  EXPECT_EQ(edits.asArray()->size(), 4u);  // the edit list is not grown

  // Already third, position 1: moved to the front; an expression with "(" runs as written.
  cols = nums({1, 2, 7, 4});
  edits = Value::array({Value(), Value(), Value(), Value()});
  MODFLDSET(7, Value(1), cols, edits, Value("PARTSZERK() + '!'"));
  EXPECT_EQ(ints(cols), (std::vector<int>{7, 1, 2, 4}));
  EXPECT_EQ(rt::evalBlock(edits.asArray()->at(1)).stringOr("?"), "szerk!");

  // Present, no position: the columns stay, only the edit entry at its place changes.
  cols = nums({1, 2, 7});
  edits = Value::array({Value(true), Value(true), Value(true)});
  MODFLDSET(7, Value(), cols, edits, Value());
  EXPECT_EQ(ints(cols), (std::vector<int>{1, 2, 7}));
  EXPECT_TRUE(edits.asArray()->at(3).isNil());
  EXPECT_TRUE(edits.asArray()->at(2).logicalOr(false));
}

}  // namespace
