// The fixed-answer routines that other subsystems call by name: any arguments, the same answer,
// no file written; and the contract list's used and repaid columns through them.
#include <filesystem>

#include "currency_fixture.h"

namespace vab::testing::currencies {
namespace {

TEST(CurOneLine, AnyArgumentsTheFixedAnswer) {
  const std::vector<std::vector<Value>> argLists = {
      {}, {Value(2)}, {Value("x"), Value(rt::Date::fromYmd(2019, 3, 4)), Value::array({Value(1)}), Value(), Value(true)}};
  struct Case {
    const char* name;
    Value answer;
  } cases[] = {{"NYELVVALT", Value()}, {"KT", Value()},          {"BRFORM", Value()},     {"__KEYBOARD", Value()},
               {"VKODNYOM", Value()},  {"SETREADER", Value(true)}, {"NETAR_K", Value()},   {"ASZFELTOLT", Value()},
               {"BSZLAOSSZ", Value()}, {"SETLASTKEY", Value()},  {"RPRINTSET", Value()},  {"SZFELH", Value(0)},
               {"BSZFELH", Value(0)},  {"PSZERELL", Value(0)},   {"PBSZERELL", Value(0)}, {"__DBDELIM", Value()}};
  for (const Case& c : cases) {
    for (const auto& args : argLists) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(args.size()));
      const Value r = rt::callFunction(c.name, args);
      ASSERT_EQ(r.type(), c.answer.type());
      if (r.isNumeric()) {
        EXPECT_EQ(r.asNumeric().value, c.answer.asNumeric().value);
      }
      if (r.isLogical()) {
        EXPECT_EQ(r.asLogical(), c.answer.asLogical());
      }
    }
  }
  // The amount in large letters: one line of its text.
  const Value big = rt::callFunction("NAGYSZAM1", {Value::number(12345.5), Value("x")});
  ASSERT_TRUE(big.isArray());
  ASSERT_EQ(big.asArray()->size(), 1u);
  EXPECT_EQ(big.asArray()->at(1).stringOr(""), "12345.50");
  EXPECT_TRUE(rt::callFunction("NAGYSZAM1").isArray());
}

TEST(CurOneLine, DelimitedCopiesWriteNoFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("vab-curdelim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  rt::setTaskDataDir(dir.string());
  const std::string out = (dir / "FORG.TXT").string();
  rt::callFunction("__DBDELIM", {Value(true), Value(out), Value(""), Value::array(), Value(), Value(), Value(100000),
                                 Value(), Value(false)});
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  rt::setTaskDataDir("");
  std::filesystem::remove_all(dir);
}

class CurContracts : public ::testing::Test {
 protected:
  void TearDown() override { dir.close(); }
  CurrencyDir dir;
};

TEST_F(CurContracts, UsedAndRepaidShowZero) {
  dir.make({});
  table::createTable(dir.file("SZERZOD.DBF"), layoutFields("SZERZOD"));
  dir.open();
  dir.seed("szerzod", {{{"SZSORSZAM", Value(1)}}, {{"SZSORSZAM", Value(2)}}});
  const Value fo = rt::publics::get("SzerzFoSp");
  ASSERT_TRUE(fo.isArray());
  ASSERT_TRUE(DBSELECT(rt::publics::get("szerzod"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  int rows = 0;
  for (w->goTop(); !w->eof(); w->skip(1), ++rows) {
    for (int col : {8, 9}) {
      const rt::Array& c = *fo.asArray()->at(col).asArray();
      const Value v = (*c.at(2).asBlock())();
      const Value shown = rt::callFunction("TRANSFORM", {v, c.at(4)});
      EXPECT_EQ(shown.stringOr(""), "        0.00") << c.at(1).stringOr("");
    }
  }
  EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace vab::testing::currencies
