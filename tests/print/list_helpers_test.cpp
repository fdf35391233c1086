// The list printers' small helpers.
#include "print/job/job.h"
#include "print/job/list_helpers.h"

#include "platform/rt/error.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

class ListHelpersTest : public PrintTest {};

TEST_F(ListHelpersTest, SpacingAndPaperDefaults) {
  for (const Value& v : {Value(0), Value(-1), Value("2"), Value()}) EXPECT_EQ(SOREMELL(v).asNumber(), 1);
  EXPECT_EQ(SOREMELL(Value(2)).asNumber(), 2);
  for (const Value& v : {Value(4), Value(0), Value()}) EXPECT_EQ(PAPIRELL(v).asNumber(), 1);
  EXPECT_EQ(PAPIRELL(Value(3)).asNumber(), 3);
}

TEST_F(ListHelpersTest, TitleWordsKeepTheirColumns) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  R_P_ROW(Value(2));
  const double y = TR_Y(4), x5 = TR_X(5), x10 = TR_X(10), x13 = TR_X(13);
  CIMFELD("LIST OF ITEMS", Value(5));
  EXPECT_EQ(R_P_ROW().asNumber(), 3);
  CIMFELD("");
  EXPECT_EQ(R_P_ROW().asNumber(), 4);
  EXPECT_EQ(R_P_COL().asNumber(), 0);
  RPAGECLOSE();
  auto t = texts(1);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "LIST");
  EXPECT_NEAR(t[0].xTenthMm, x5, 0.01);
  EXPECT_EQ(t[1].text, "OF");
  EXPECT_NEAR(t[1].xTenthMm, x10, 0.01);
  EXPECT_EQ(t[2].text, "ITEMS");
  EXPECT_NEAR(t[2].xTenthMm, x13, 0.01);
  EXPECT_NEAR(t[2].yTenthMm, y, 0.01);
}

TEST_F(ListHelpersTest, ExtraColumnsAndColumnSpecs) {
  EXPECT_FALSE(VANSEMICOLUMN());
  rt::PrivateScope scope;
  Value& v = scope.declare("aSemiColumn", Value("x"));
  EXPECT_FALSE(VANSEMICOLUMN());
  v = Value::array();
  EXPECT_FALSE(VANSEMICOLUMN());
  v = Value::array({Value(1)});
  EXPECT_TRUE(VANSEMICOLUMN());
  EXPECT_TRUE(FLDEGYEZIK(Value(3), Value(3)));
  EXPECT_FALSE(FLDEGYEZIK(Value(3), Value("3")));
  Value a = Value::array({Value(1)}), b = Value::array({Value(1)});
  EXPECT_FALSE(FLDEGYEZIK(a, b));
  EXPECT_TRUE(FLDEGYEZIK(a, a));
  EXPECT_FALSE(FLDEGYEZIK(Value("AB"), Value("A")));
}

TEST_F(ListHelpersTest, RunningTotalsReadGuarded) {
  const Value before(rt::errorHandlerBlock([](rt::ErrorInfo&) { return Value(false); }));
  rt::setErrorBlock(before);
  auto row = [](int a, int b) { return Value::array({Value(a), Value(b)}); };
  const Value table = Value::array({row(1, 2), row(3, 4), row(5, 6)});
  struct Case {
    Value table;
    int keyLevels, level;
    int column;
    double want;
  };
  const Case cases[] = {
      {table, 1, 2, 2, 6},  // key column first: summed column 2 is row 3
      {table, 0, 1, 1, 1},
      {table, 1, 3, 1, 0},  // no such level
      {table, 2, 1, 2, 0},  // no such column
      {Value("x"), 0, 1, 1, 0},
      {Value(), 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    setListTotals(c.table, c.keyLevels, c.level);
    EXPECT_EQ(LSTSUMARRAY(Value(c.column)).asNumber(), c.want) << c.keyLevels << " " << c.level << " " << c.column;
    EXPECT_EQ(rt::setErrorBlock(before).asBlock(), before.asBlock());
  }
  // By name, as a print expression calls it; the second argument plays no part.
  setListTotals(table, 1, 2);
  EXPECT_EQ(rt::callFunction("LSTSUMARRAY", {Value(1), Value(99)}).asNumber(), 4);
  rt::setErrorBlock(Value());
  setListTotals(Value(), 0, 0);
}

}  // namespace
}  // namespace vab::test
