// The working-day routines as stored texts reach them by name, against one table of cases:
// weekend starts, whole weeks and remainders, both directions, and the counts between dates.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::testing::currencies {
namespace {

using rt::Value;

rt::Date mar(int day) { return rt::Date::fromYmd(2019, 3, day); }  // 2019-03-04 is a Monday

TEST(CurWorkingDays, CasesByName) {
  struct Moved {
    const char* name;
    rt::Date from;
    int days;
    rt::Date to;
  } moved[] = {
      {"Saturday, 0: itself", mar(2), 0, mar(2)},
      {"Sunday, 1: Monday", mar(3), 1, mar(4)},
      {"Saturday, 1: Monday", mar(2), 1, mar(4)},
      {"Sunday, 5: Friday of the coming week", mar(3), 5, mar(8)},
      {"Friday, 1: Monday", mar(1), 1, mar(4)},
      {"Monday, -1: Friday", mar(4), -1, mar(1)},
      {"Wednesday, 5: Wednesday", mar(6), 5, mar(13)},
      {"Wednesday, 12: Friday two weeks on", mar(6), 12, mar(22)},
      {"Sunday, -1: Friday", mar(3), -1, mar(1)},
      {"Saturday, -1: Friday", mar(2), -1, mar(1)},
      {"a public holiday counts (15 March)", mar(14), 1, mar(15)},
      {"Wednesday, -7", mar(13), -7, mar(4)},
  };
  for (const Moved& c : moved) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::callFunction("WEEKDAYS", {Value(c.from), Value(c.days)}).asDate(), c.to);
  }
  struct Counted {
    const char* name;
    rt::Date a, b;
    int count;
  } counted[] = {
      {"a weekend", mar(2), mar(3), 0},
      {"one Wednesday", mar(6), mar(6), 1},
      {"one Saturday", mar(9), mar(9), 0},
      {"Wednesday to the Friday two weeks on", mar(6), mar(22), 13},
      {"Friday to Thursday, six days apart", mar(1), mar(7), 5},
      {"Saturday to the Sunday a week on", mar(2), mar(10), 5},
      {"first after last", mar(7), mar(6), -1},
  };
  for (const Counted& c : counted) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::callFunction("INWKDAYS", {Value(c.a), Value(c.b)}).numberOr(-99), c.count);
  }
  for (int day = 1; day <= 10; ++day)
    EXPECT_EQ(rt::callFunction("ISWKEND", {Value(mar(day))}).logicalOr(false), day == 2 || day == 3 || day == 9 || day == 10)
        << day;
}

}  // namespace
}  // namespace vab::testing::currencies
