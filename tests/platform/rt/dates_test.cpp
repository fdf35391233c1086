#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {
// Each test works on a task of its own, so SET values never leak between tests.
class Dates : public ::testing::Test {
 protected:
  Task task{"dates"};
  TaskScope scope{task};
  void TearDown() override { clock::setFixed(std::nullopt); }
};
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }
}  // namespace

TEST_F(Dates, DtocFollowsTheFormat) {
  struct Case {
    const char* format;
    const char* full;
    const char* empty;
  } cases[] = {
      {"yyyy.mm.dd", "2024.05.01", "    .  .  "}, {"yy.mm.dd", "24.05.01", "  .  .  "},
      {"dd.mm.yyyy", "01.05.2024", "  .  .    "}, {"mm/dd/yy", "05/01/24", "  /  /  "},
      {"YYYY-MM-DD", "2024-05-01", "    -  -  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dtoc(ymd(2024, 5, 1), c.format), c.full) << c.format;
    EXPECT_EQ(dtoc(Date(), c.format), c.empty) << c.format;
    // Every format reads back what it writes.
    // Dates inside the hundred years from epoch 1920, so two-digit years read back too.
    for (Date d : {ymd(2016, 2, 29), ymd(1999, 12, 31), ymd(2019, 1, 1), ymd(1920, 6, 15)})
      EXPECT_EQ(ctod(dtoc(d, c.format), c.format, 1920), d) << c.format << " " << d.dtos();
  }
  EXPECT_EQ(dtoc(ymd(2024, 5, 1)), "2024.05.01");  // the start-up default
}

TEST_F(Dates, CtodUnderEpochAndFormats) {
  struct Case {
    const char* text;
    const char* format;
    int epoch;
    const char* want;  // DTOS, blanks for the empty date
  } cases[] = {
      {"2024.05.01", "yyyy.mm.dd", 1920, "20240501"},
      {"2024.5.1", "yyyy.mm.dd", 1920, "20240501"},
      {"20240501", "yyyy.mm.dd", 1920, "20240501"},
      {"93.04.13", "yyyy.mm.dd", 1920, "19930413"},
      {"19.05.01", "yy.mm.dd", 1920, "20190501"},
      {"20.05.01", "yy.mm.dd", 1920, "19200501"},
      {"00.01.01", "yy.mm.dd", 1920, "20000101"},
      {"99.12.31", "yy.mm.dd", 1920, "19991231"},
      {"2024.05.01", "yy.mm.dd", 1920, "20240501"},
      {"49.01.01", "yy.mm.dd", 1950, "20490101"},
      {"50.01.01", "yy.mm.dd", 1950, "19500101"},
      {"01.05.2024", "dd.mm.yyyy", 1920, "20240501"},
      {"05/01/19", "mm/dd/yy", 1920, "20190501"},
      {"05/01/24", "mm/dd/yy", 1920, "19240501"},
      {"2024.02.30", "yyyy.mm.dd", 1920, "        "},
      {"2023.02.29", "yyyy.mm.dd", 1920, "        "},
      {"2024.13.01", "yyyy.mm.dd", 1920, "        "},
      {"", "yyyy.mm.dd", 1920, "        "},
      {"    .  .  ", "yyyy.mm.dd", 1920, "        "},
      {"abc", "yyyy.mm.dd", 1920, "        "},
      {"2024.05", "yyyy.mm.dd", 1920, "        "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ctod(c.text, c.format, c.epoch).dtos(), c.want) << c.text << " " << c.format << " " << c.epoch;
  EXPECT_EQ(expandYear(19, 1920), 2019);
  EXPECT_EQ(expandYear(20, 1920), 1920);
}

TEST_F(Dates, TaskSettingsDriveDtocAndCtod) {
  setDateFormat(task.settings, "yy.mm.dd");
  EXPECT_FALSE(task.settings.century);
  EXPECT_EQ(dtoc(ymd(2019, 5, 1)), "19.05.01");
  EXPECT_EQ(ctod("20.05.01"), ymd(1920, 5, 1));
  task.settings.epoch = 1950;
  EXPECT_EQ(ctod("20.05.01"), ymd(2020, 5, 1));
  setCentury(task.settings, true);
  EXPECT_EQ(task.settings.dateFormat, "yyyy.mm.dd");
  setCentury(task.settings, false);
  EXPECT_EQ(task.settings.dateFormat, "yy.mm.dd");
  setDateFormat(task.settings, "dd.mm.yyyy");
  EXPECT_TRUE(task.settings.century);
  EXPECT_EQ(callFunction("DTOC", {Value(ymd(2024, 5, 1))}).asString(), "01.05.2024");
  EXPECT_EQ(callFunction("CTOD", {Value("01.05.2024")}).asDate(), ymd(2024, 5, 1));
}

TEST_F(Dates, PartsNamesAndArithmetic) {
  Date d = ymd(2026, 12, 17);
  EXPECT_EQ(cmonth(d), "December");
  EXPECT_EQ(cdow(d), "Thursday");
  EXPECT_EQ(cmonth(Date()), "");
  EXPECT_EQ(cdow(Date()), "");
  EXPECT_EQ(addDays(ymd(2024, 2, 28), 1), ymd(2024, 2, 29));
  EXPECT_EQ(addDays(ymd(2024, 2, 28), 2), ymd(2024, 3, 1));
  EXPECT_EQ(addDays(ymd(2024, 3, 1), -366), ymd(2023, 3, 1));
  EXPECT_TRUE(addDays(Date(), 5).empty());
  EXPECT_EQ(daysBetween(ymd(2025, 1, 1), ymd(2024, 1, 1)), 366);
  EXPECT_EQ(callFunction("YEAR", {Value(d)}).asNumber(), 2026);
  EXPECT_EQ(callFunction("MONTH", {Value(d)}).asNumber(), 12);
  EXPECT_EQ(callFunction("DAY", {Value(d)}).asNumber(), 17);
  EXPECT_EQ(callFunction("DOW", {Value(d)}).asNumber(), 5);
  EXPECT_EQ(callFunction("YEAR", {Value(Date())}).asNumber(), 0);
  EXPECT_EQ(callFunction("DTOS", {Value(d)}).asString(), "20261217");
  EXPECT_EQ(callFunction("STOD", {Value("20261217")}).asDate(), d);
  EXPECT_EQ(callFunction("CDOW", {Value(d)}).asString(), "Thursday");
}

TEST_F(Dates, ClockFunctionsReadTheSettableClock) {
  clock::setFixedLocal(2026, 12, 17, 9, 5, 30);
  EXPECT_EQ(callFunction("DATE").asDate(), ymd(2026, 12, 17));
  EXPECT_EQ(callFunction("TIME").asString(), "09:05:30");
  Value s = callFunction("SECONDS");
  EXPECT_EQ(s.asNumber(), 9 * 3600 + 5 * 60 + 30);
  EXPECT_EQ(s.decimals(), 2);
}

// DTOS text is what index keys of dates hold: eight digits, zero-padded, for every year an
// index can hold, and the printf form beyond; the empty date is eight blanks. Every day of a
// span of years crossing leap years gives the digits of its own parts.
TEST_F(Dates, DtosDigitsOfEveryYear) {
  const struct {
    int y, m, d;
    const char* want;
  } cases[] = {{1, 1, 1, "00010101"},       {9, 12, 31, "00091231"},     {99, 2, 28, "00990228"},
               {999, 10, 9, "09991009"},    {1900, 2, 28, "19000228"},   {2000, 2, 29, "20000229"},
               {2024, 12, 31, "20241231"},  {9999, 12, 31, "99991231"}};
  for (const auto& c : cases) EXPECT_EQ(ymd(c.y, c.m, c.d).dtos(), c.want);
  EXPECT_EQ(Date().dtos(), "        ");
  for (Date d = ymd(1999, 1, 1); d <= ymd(2004, 12, 31); d = d + 1) {
    char want[16];
    std::snprintf(want, sizeof want, "%04d%02d%02d", d.year(), d.month(), d.day());
    ASSERT_EQ(d.dtos(), want);
  }
}
