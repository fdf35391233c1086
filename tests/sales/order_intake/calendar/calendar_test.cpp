// The delivery deadline of an order (five working days corrected by the exceptional days) and the
// month-end working days the order intake moves late orders by.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "sales/order_intake/calendar.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;
namespace oi = sales::order_intake;

class OrderCalendar : public SalesTest {
 protected:
  void SetUp() override { openData("ordcal"); }
  // The exceptional days as listed, nothing else; `deleted` writes them deleted.
  void days(std::vector<std::pair<Date, bool>> list, bool deleted = false) {
    const Value unnep = rt::publics::get("UNNEP");
    ASSERT_TRUE(DBSELECT(unnep) && DB_IO(unnep, DBIO_FLOCK));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) w->deleteRecord();
    DB_IO(unnep, DBIO_COMMIT);
    DB_IO(unnep, DBIO_UNLOCK);
    DB_IO(unnep, DBIO_CLOSE);
    std::vector<Row> rows;
    for (auto [d, working] : list) rows.push_back({{"KIVNAP", Value(d)}, {"MUNKANAP", Value(working)}});
    seedTable("UNNEP", rows, deleted);
  }
  Date deadline(Date start) {
    const Value v = rt::callFunction("SZALLHATGEN", {Value(start)});
    EXPECT_TRUE(v.isDate());
    return v.isDate() ? v.asDate() : Date();
  }
};

TEST_F(OrderCalendar, FiveWorkingDaysThenEachExceptionalDayMovesTheDeadline) {
  const Date wed = ymd(2019, 10, 16);
  // The fixed holiday of 23 October is not this calendar's: only the table counts.
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 23));
  EXPECT_EQ(deadline(ymd(2019, 10, 19)), ymd(2019, 10, 25));  // Saturday
  EXPECT_EQ(deadline(ymd(2019, 10, 20)), ymd(2019, 10, 25));  // Sunday
  EXPECT_EQ(deadline(ymd(2019, 10, 14)), ymd(2019, 10, 21));  // Monday → next Monday
  EXPECT_EQ(deadline(ymd(2019, 10, 18)), ymd(2019, 10, 25));  // Friday → next Friday

  days({{ymd(2019, 10, 23), false}});
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 24));
  days({{ymd(2019, 10, 19), true}});  // a working Saturday on the way
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 22));
  days({{ymd(2019, 10, 16), false}});  // the start day itself counts
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 24));
}

TEST_F(OrderCalendar, ADayBeyondTheDeadlineCountsOnlyWhenAnEarlierHolidayBringsItInRange) {
  const Date wed = ymd(2019, 10, 16);
  days({{ymd(2019, 10, 24), false}});
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 23));
  days({{ymd(2019, 10, 17), false}, {ymd(2019, 10, 24), false}});
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 25));
  // A deleted record moves nothing; the moved deadline is not checked for weekends again.
  days({{ymd(2019, 10, 18), false}}, true);
  EXPECT_EQ(deadline(wed), ymd(2019, 10, 23));
  days({{ymd(2019, 10, 24), false}, {ymd(2019, 10, 25), false}});
  EXPECT_EQ(deadline(ymd(2019, 10, 21)), ymd(2019, 10, 30));  // 28 + 1 + 1: Wednesday
}

TEST_F(OrderCalendar, TheWriteFlagPutsTheDeadlineIntoTheFormAndLeavesTheWorkAreaAsFound) {
  auto f8 = fakeObj({{"pos", Value(8)}});
  auto f3 = fakeObj({{"pos", Value(3)}});
  form::SETAGETLIST(Value::array({val(f3), val(f8)}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  const int here = table::workAreas().current();
  const Value r = rt::callFunction("SZALLHATGEN", {Value(ymd(2019, 10, 16)), Value(true)});
  EXPECT_TRUE(r.isLogical() && r.asLogical());
  ASSERT_TRUE(f8->members["VALUE"].isDate());
  EXPECT_EQ(f8->members["VALUE"].asDate(), ymd(2019, 10, 23));
  EXPECT_TRUE(f3->members["VALUE"].isNil());
  EXPECT_EQ(table::workAreas().current(), here);
  form::SETAGETLIST(Value());
}

TEST_F(OrderCalendar, MonthEndWorkingDaysSkipWeekendsAndPublicHolidaysNotTheTable) {
  days({{ymd(2019, 12, 31), false}, {ymd(2020, 1, 2), false}});  // never read here
  struct Case {
    Date in, last, nextFirst;
  };
  for (const Case& c : {Case{ymd(2019, 12, 1), ymd(2019, 12, 31), ymd(2020, 1, 2)},
                        Case{ymd(2019, 12, 31), ymd(2019, 12, 31), ymd(2020, 1, 2)},
                        Case{ymd(2019, 8, 15), ymd(2019, 8, 30), ymd(2019, 9, 2)},
                        Case{ymd(2020, 2, 3), ymd(2020, 2, 28), ymd(2020, 3, 2)},
                        Case{ymd(2019, 10, 9), ymd(2019, 10, 31), ymd(2019, 11, 4)},
                        Case{ymd(2019, 3, 20), ymd(2019, 3, 29), ymd(2019, 4, 1)},
                        // Easter Monday 2019 is 22 April; Whit Monday 10 June.
                        Case{ymd(2019, 5, 2), ymd(2019, 5, 31), ymd(2019, 6, 3)},
                        Case{ymd(2019, 4, 2), ymd(2019, 4, 30), ymd(2019, 5, 2)}}) {
    SCOPED_TRACE(c.in.dtos());
    EXPECT_EQ(oi::HOUTMUNKANAP(c.in), c.last);
    EXPECT_EQ(oi::KOVHOELSOMNAP(c.in), c.nextFirst);
    EXPECT_EQ(rt::callFunction("HOUTMUNKANAP", {Value(c.in)}).asDate(), c.last);
  }
  // 2021: 1 May a Saturday, 30 April a Friday; 2022 March ends on a Thursday; Whit Monday 2024
  // is 20 May, Easter Monday 2025 is 21 April.
  EXPECT_EQ(oi::KOVHOELSOMNAP(ymd(2024, 4, 10)), ymd(2024, 5, 2));
  EXPECT_EQ(oi::HOUTMUNKANAP(ymd(2021, 4, 1)), ymd(2021, 4, 30));
  EXPECT_EQ(oi::KOVHOELSOMNAP(ymd(2025, 3, 5)), ymd(2025, 4, 1));
  EXPECT_TRUE(oi::HOUTMUNKANAP(Date()).empty());
}

}  // namespace
}  // namespace vab::testing
