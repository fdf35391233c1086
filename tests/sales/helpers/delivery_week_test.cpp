// Delivery weeks as dates, day numbers within a year, and the week carried from an order to its
// delivery note and invoice.
#include "sales/helpers/delivery_week.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "named_stand_in.h"
#include "platform/rt/clock.h"
#include "platform/table/table.h"

namespace vab::sales::delivery_week_test {

using rt::Value;
using testing::NamedStandIn;

class DeliveryWeek : public vab::testing::HelpersTest {
 protected:
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
  }
  static rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

  // A header table of 27 fields: 1 number (C10), 9 invoice number (C12), 27 week (N2).
  Value header(const char* file, const char* var, const std::vector<std::tuple<const char*, const char*, int>>& rows) {
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 27; ++i) {
      if (i == 1) f.push_back({"SZAM", 'C', 10, 0});
      else if (i == 9) f.push_back({"SZLA", 'C', 12, 0});
      else if (i == 27) f.push_back({"HET", 'N', 2, 0});
      else f.push_back({"F" + std::to_string(i), 'N', 2, 0});
    }
    std::vector<std::vector<Value>> r;
    for (const auto& [num, inv, week] : rows) {
      std::vector<Value> row(27);
      row[0] = Value(num);
      row[8] = Value(inv);
      row[26] = Value(week);
      r.push_back(row);
    }
    return makeTable(file, var, f, {"SZAM"}, r);
  }
  // The week of each header in record order.
  std::vector<int> weeks(const Value& desc) {
    std::vector<int> out;
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      out.push_back(static_cast<int>(w.fieldGet(27).numberOr(-1)));
    }
    return out;
  }
  // The customer order as the current record: field 36 the kind, 37 the document made from it.
  void order(const char* kind, const char* doc) {
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 37; ++i) f.push_back({"R" + std::to_string(i), 'C', i >= 36 ? 10 : 1, 0});
    const Value desc = makeTable("RENDFEJ", "rendfej", f, {"R1"}, {});
    std::vector<Value> row(37);
    row[35] = Value(kind);
    row[36] = Value(doc);
    append(desc, {row});
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::workAreas().currentArea()->goTo(1);
  }
};

TEST_F(DeliveryWeek, DayNumbersCountTheLeapDayOnlyInYearsDivisibleByFour) {
  struct Case {
    rt::Date date;
    int day;
  } cases[] = {
      {ymd(2024, 3, 1), 61}, {ymd(2025, 3, 1), 60}, {ymd(2025, 1, 1), 1}, {ymd(2024, 12, 31), 366}, {ymd(2025, 12, 31), 365},
      {ymd(2024, 2, 29), 60},
  };
  for (const auto& c : cases) EXPECT_EQ(DAYOFYEAR1(Value(c.date)).numberOr(-1), c.day) << c.date.dtos();
  EXPECT_EQ(DAYOFYEAR1(Value(rt::Date())).numberOr(-1), 0);
}

TEST_F(DeliveryWeek, WeeksAndDayNumbersBecomeDatesOfTheDeliveryYear) {
  struct Case {
    rt::Date today;
    int week;     // 0: the day number below is converted instead
    int day;
    rt::Date want;  // empty: NIL
  } cases[] = {
      {ymd(2025, 3, 10), 1, 0, ymd(2025, 1, 5)},
      {ymd(2025, 3, 10), 52, 0, ymd(2025, 12, 28)},
      // Week 53 runs past the year's end into January.
      {ymd(2025, 3, 10), 53, 0, ymd(2026, 1, 4)},
      {ymd(2024, 3, 10), 53, 0, ymd(2025, 1, 3)},
      // From November on a small day number is in the next year.
      {ymd(2025, 11, 15), 2, 0, ymd(2026, 1, 12)},
      {ymd(2025, 12, 31), 2, 0, ymd(2026, 1, 12)},
      {ymd(2025, 10, 31), 2, 0, ymd(2025, 1, 12)},
      {ymd(2025, 11, 15), 20, 0, ymd(2025, 5, 18)},
      {ymd(2024, 6, 1), 0, 60, ymd(2024, 2, 29)},
      {ymd(2025, 6, 1), 0, 60, ymd(2025, 3, 1)},
      {ymd(2025, 6, 1), 0, 365, ymd(2025, 12, 31)},
      {ymd(2025, 6, 1), 0, 0, rt::Date()},
      {ymd(2025, 6, 1), 0, -3, rt::Date()},
  };
  for (const auto& c : cases) {
    rt::clock::setFixedLocal(c.today.year(), c.today.month(), c.today.day(), 9);
    const Value got = c.week ? HETTODAT(Value(c.week)) : DAYOFYEAR1(Value(c.day), Value(true));
    if (c.want.empty()) {
      EXPECT_TRUE(got.isNil()) << c.today.dtos() << " " << c.week << "/" << c.day;
    } else {
      ASSERT_TRUE(got.isDate()) << c.today.dtos() << " " << c.week << "/" << c.day;
      EXPECT_EQ(got.asDate(), c.want) << c.today.dtos() << " " << c.week << "/" << c.day;
    }
  }
}

TEST_F(DeliveryWeek, AChangedWeekReachesTheDocumentsMadeFromTheOrder) {
  NamedStandIn week("GETVAR", [](rt::Args) { return Value(33); });
  struct Case {
    const char* kind;
    const char* doc;
    std::vector<int> notes, invoices;
  } cases[] = {
      {"SL", "", {5, 5}, {7, 7}},                  // no linked document: nothing changes
      {"SL", "SL0000001", {33, 5}, {7, 33}},       // an invoiced delivery note: both headers
      {"SL", "SL0000002", {5, 33}, {7, 7}},        // a delivery note not invoiced yet
      {"SZ", "SZ0000002", {5, 5}, {7, 33}},        // an invoice made straight from the order
      {"SZ", "SZ0000009", {5, 5}, {7, 7}},         // a document that is gone: passed over
  };
  for (const auto& c : cases) {
    const Value notes = header("SZALLFEJ", "szallfej", {{"SL0000001", "SZ0000002  ", 5}, {"SL0000002", "", 5}});
    const Value invoices = header("SZLAFEJ", "szlafej", {{"SZ0000001", "", 7}, {"SZ0000002", "", 7}});
    order(c.kind, c.doc);
    const int orderArea = table::workAreas().current();
    EXPECT_TRUE(ZASETHET());
    EXPECT_EQ(table::workAreas().current(), orderArea) << c.doc;
    EXPECT_EQ(weeks(notes), c.notes) << c.doc;
    EXPECT_EQ(weeks(invoices), c.invoices) << c.doc;
    table::workAreas().closeAll();
  }
}

TEST_F(DeliveryWeek, AHeaderHeldByAnotherWorkstationKeepsItsWeek) {
  NamedStandIn week("GETVAR", [](rt::Args) { return Value(33); });
  NamedStandIn giveUp("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  const Value notes = header("SZALLFEJ", "szallfej", {{"SL0000001", "SZ0000002", 5}});
  const Value invoices = header("SZLAFEJ", "szlafej", {{"SZ0000001", "", 7}, {"SZ0000002", "", 7}});
  // A second handle holds the delivery note, as another workstation would.
  const int other = table::workAreas().use(vab::testing::openSpec(root_ + "/SZALLFEJ.DBF", "MASIK"));
  ASSERT_GT(other, 0);
  table::workAreas().area(other)->goTo(1);
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  order("SL", "SL0000001");
  EXPECT_TRUE(ZASETHET());
  table::workAreas().close(other);
  EXPECT_EQ(weeks(notes), std::vector<int>{5});
  EXPECT_EQ(weeks(invoices), (std::vector<int>{7, 33}));  // its invoice still follows
}

}  // namespace vab::sales::delivery_week_test
