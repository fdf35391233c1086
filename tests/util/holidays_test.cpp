// Holidays and Easter on fixed dates, Easter against the Gauss rule over the years that rule
// covers, the calendar colours; the call-stack test.
#include <gtest/gtest.h>

#include "platform/rt/task.h"
#include "util/callstack.h"
#include "util/holidays.h"

namespace vab {
namespace {

using rt::Date;
using rt::Value;

// Gauss's Easter Sunday with the constants of the years 1900 to 2199, written out separately.
Date gaussEasterSunday(int y) {
  const int m = 24, n = y <= 2099 ? 5 : 6;
  const int a = y % 19, b = y % 4, c = y % 7;
  const int d = (19 * a + m) % 30, e = (2 * b + 4 * c + 6 * d + n) % 7;
  int day = 22 + d + e, month = 3;
  if (day > 31) {
    day -= 31;
    month = 4;
    if (day == 26) day = 19;
    if (day == 25 && d == 28 && a > 10) day = 18;
  }
  return Date::fromYmd(y, month, day);
}

TEST(HolidaysTest, EasterMondayAgreesWithGaussForItsYears) {
  for (int y = 1900; y <= 2199; ++y) ASSERT_EQ(HUSVETHETFO(y), gaussEasterSunday(y) + 1) << y;
  EXPECT_EQ(HUSVETHETFO(2019), Date::fromYmd(2019, 4, 22));
  EXPECT_EQ(HUSVETHETFO(2024), Date::fromYmd(2024, 4, 1));
  EXPECT_EQ(HUSVETHETFO(1981), Date::fromYmd(1981, 4, 20));
  EXPECT_EQ(HUSVETHETFO(2049), Date::fromYmd(2049, 4, 19));
  // Outside those years too: 1818 had Easter on 22 March, 2285 on 22 March.
  EXPECT_EQ(HUSVETHETFO(1818), Date::fromYmd(1818, 3, 23));
  EXPECT_EQ(HUSVETHETFO(2285), Date::fromYmd(2285, 3, 23));
}

TEST(HolidaysTest, PublicHolidays) {
  struct Case {
    int y, m, d;
    bool want;
  } cases[] = {
      {2024, 3, 15, true},  {2023, 8, 20, true},  {2021, 10, 23, true}, {2024, 12, 24, false},
      {2024, 4, 1, true},   {2024, 5, 20, true},  {2024, 3, 31, false},  // Easter Sunday
      {2024, 3, 29, true},  {2016, 3, 25, false},                       // Good Friday from 2017
      {2017, 4, 14, true},  {2024, 1, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SPECUNNEP(Date::fromYmd(c.y, c.m, c.d)), c.want) << c.y << "-" << c.m << "-" << c.d;
}

TEST(HolidaysTest, CalendarColoursAndYearEnds) {
  auto pair = [](const Value& v) {
    return std::to_string(v.asArray()->items[0].asInt()) + "," + std::to_string(v.asArray()->items[1].asInt());
  };
  EXPECT_EQ(pair(NAPSZIN(Date::fromYmd(2022, 8, 20))), "12,15");  // a Saturday holiday: Saturday first
  EXPECT_EQ(pair(NAPSZIN(Date::fromYmd(2024, 6, 16))), "11,15");  // Sunday
  EXPECT_EQ(pair(NAPSZIN(Date::fromYmd(2024, 3, 15))), "11,15");  // Friday holiday
  EXPECT_EQ(pair(NAPSZIN(Date::fromYmd(2024, 6, 12))), "3,4");
  Value given = Value::array({1, 2});
  EXPECT_EQ(NAPSZIN(Date::fromYmd(2024, 6, 12), given).asArray(), given.asArray());  // the same array
  EXPECT_EQ(BOY(Date::fromYmd(2019, 9, 17)), Date::fromYmd(2019, 1, 1));
  EXPECT_EQ(EOY(Date::fromYmd(2019, 9, 17)), Date::fromYmd(2019, 12, 31));
}

bool inner(const Value& names, const Value& level) {
  VAB_PROC("GENLEV");
  return VOLTPROC(names, level);
}

TEST(CallStackTest, RoutineOnTheStack) {
  VAB_PROC("SZTETKARB");
  EXPECT_TRUE(VOLTPROC(Value("SZTETKARB")));
  EXPECT_FALSE(VOLTPROC(Value("SzTetKarb")));  // letter case counts
  EXPECT_FALSE(VOLTPROC(Value("SZTETKARBX")));  // the entry must begin with the name
  EXPECT_TRUE(VOLTPROC(Value("SZTET")));
  // A routine asking whether it is active further up: level 2 skips VOLTPROC and itself.
  EXPECT_FALSE(inner(Value("GENLEV"), Value(2)));
  {
    VAB_PROC("GENLEV");
    EXPECT_TRUE(inner(Value("GENLEV"), Value(2)));
  }
  EXPECT_TRUE(VOLTPROC(Value::array({Value("X"), Value("SZTETKARB")})));
  EXPECT_FALSE(VOLTPROC(Value::array({Value("SZTET")})));  // the list compares whole names
}

}  // namespace
}  // namespace vab
