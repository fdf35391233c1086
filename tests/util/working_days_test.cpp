// Working days: the date n working days from a date (weekend starts, whole weeks, backwards),
// the working days between two dates by both of its counting methods, and the weekend test.
#include "util/working_days.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"

namespace vab {
namespace {

using rt::Date;
using rt::Value;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// 2025-03-08 is a Saturday.
const Date kSat = ymd(2025, 3, 8), kSun = ymd(2025, 3, 9), kMon = ymd(2025, 3, 10), kWed = ymd(2025, 3, 12),
           kFri = ymd(2025, 3, 14);

TEST(WorkingDays, WeekdaysStepsOverWeekends) {
  struct Case {
    const char* name;
    Date from;
    int n;
    Date expected;
  } cases[] = {
      {"Saturday, 0", kSat, 0, kSat},
      {"Sunday, 1", kSun, 1, kMon},
      {"Saturday, 1", kSat, 1, kMon},
      {"Sunday, 5", kSun, 5, kFri},
      {"Saturday, 2", kSat, 2, ymd(2025, 3, 11)},
      {"Friday, 1", kFri, 1, ymd(2025, 3, 17)},
      {"Friday, 3", kFri, 3, ymd(2025, 3, 19)},
      {"Monday, -1", kMon, -1, ymd(2025, 3, 7)},
      {"Wednesday, 5", kWed, 5, ymd(2025, 3, 19)},
      {"Wednesday, 8", kWed, 8, ymd(2025, 3, 24)},
      {"Wednesday, 12", kWed, 12, ymd(2025, 3, 28)},
      {"Sunday, -1", kSun, -1, ymd(2025, 3, 7)},
      {"Saturday, -1", kSat, -1, ymd(2025, 3, 7)},
      {"Saturday, -2", kSat, -2, ymd(2025, 3, 6)},
      {"Wednesday, -7", kWed, -7, ymd(2025, 3, 3)},
      {"Monday, -10", kMon, -10, ymd(2025, 2, 24)},
      {"over the year's end", ymd(2025, 12, 31), 2, ymd(2026, 1, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WEEKDAYS(c.from, c.n), c.expected);
  }
  EXPECT_TRUE(WEEKDAYS(Date(), 3).empty());
}

// Stepping day by day: the count the routine's shortcut must agree with.
Date stepped(Date d, int n) {
  const int step = n > 0 ? 1 : -1;
  if (n == 0) return d;
  if (ISWKEND(d)) {
    while (ISWKEND(d)) d = d + step;
    n -= step;
  }
  while (n != 0) {
    d = d + step;
    if (!ISWKEND(d)) n -= step;
  }
  return d;
}

TEST(WorkingDays, WeekdaysAgreesWithStepping) {
  for (int start = 0; start < 7; ++start)
    for (int n = -23; n <= 23; ++n) {
      const Date d = kSat + start;
      EXPECT_EQ(WEEKDAYS(d, n), stepped(d, n)) << d.dtos() << " " << n;
    }
}

TEST(WorkingDays, InWkDaysCountsBothEnds) {
  struct Case {
    const char* name;
    Date a, b;
    int64_t expected;
  } cases[] = {
      {"Saturday to Sunday", kSat, kSun, 0},
      {"one Wednesday", kWed, kWed, 1},
      {"one Saturday", kSat, kSat, 0},
      {"Wednesday to Friday two weeks on", kWed, ymd(2025, 3, 28), 13},
      {"Friday to the Thursday after", kFri, ymd(2025, 3, 20), 5},
      {"Sunday to the Saturday after", kSun, ymd(2025, 3, 15), 5},
      {"first after last", kFri, kWed, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(INWKDAYS(c.a, c.b), c.expected);
  }
  // The long method against a plain count, from every weekday over several spans.
  for (int start = 0; start < 7; ++start)
    for (int span = 6; span < 40; ++span) {
      const Date a = kSat + start, b = a + span;
      int64_t plain = 0;
      for (Date d = a; d <= b; d = d + 1) plain += ISWKEND(d) ? 0 : 1;
      EXPECT_EQ(INWKDAYS(a, b), plain) << a.dtos() << " " << span;
    }
}

TEST(WorkingDays, ReachedByName) {
  EXPECT_TRUE(rt::callFunction("ISWKEND", {Value(kSun)}).asLogical());
  EXPECT_FALSE(rt::callFunction("ISWKEND", {Value(kFri)}).asLogical());
  EXPECT_EQ(rt::callFunction("WEEKDAYS", {Value(kFri), Value(1)}).asDate(), ymd(2025, 3, 17));
  EXPECT_EQ(rt::callFunction("INWKDAYS", {Value(kMon), Value(kFri)}).numberOr(0), 5);
}

}  // namespace
}  // namespace vab
