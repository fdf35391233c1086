// The due date of a header from its payment mode and the total check of a closed document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rt/registry.h"
#include "sales/invoices/due_date.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;

class DueDate : public SalesTest {
 protected:
  void SetUp() override {
    openData("duedate");
    sales::due_date_detail::reset();
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value(" 8 banki nap ")}, {"FINAP", Value(8)}},
                                         {{"FIKOD", Value("H3")}, {"FINEV", Value("Halasztott")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}},
                                         {{"FIKOD", Value("B0")}, {"FINEV", Value("Azonnal")}, {"FISZOVEG", Value("banki")}, {"FINAP", Value(0)}},
                                         {{"FIKOD", Value("AG")}, {"FINEV", Value("Agrár")}, {"FISZOVEG", Value("")}, {"FINAP", Value(5)}},
                                         {{"FIKOD", Value("FO")}, {"FINEV", Value("Folyamatos")}, {"FISZOVEG", Value("")}, {"FINAP", Value(15)}}});
    rt::registerFunction("WEEKDAYS", weekdays);
    active = fakeObj({{"pos", Value(10)}, {"changed", Value(false)}});
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return val(active); });
    aGet = headerValues();
  }
  void holidays(std::vector<std::pair<Date, bool>> days) {
    std::vector<Row> rows;
    for (auto [d, working] : days) rows.push_back({{"KIVNAP", Value(d)}, {"MUNKANAP", Value(working)}});
    seedTable("UNNEP", rows);
  }
  Value& at(int n) { return aGet.asArray()->items[static_cast<size_t>(n - 1)]; }
  Date due(Date perf, const char* mode) {
    at(2) = Value(perf);
    at(3) = Value(perf);
    at(4) = Value(Date());
    at(10) = Value(mode);
    EXPECT_TRUE(sales::FIZHATGEN(aGet));
    return at(4).asDate();
  }

  std::shared_ptr<FakeObj> active;
  Value aGet;
};

TEST_F(DueDate, BankDaysSkipWeekendsAndFollowTheExceptionalDays) {
  const Date wed = ymd(2025, 3, 5);
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("AT")), ymd(2025, 3, 17));
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("H3")), wed + 30);
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("??")), wed);
  holidays({{ymd(2025, 3, 14), false}});
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("AT")), ymd(2025, 3, 18));
  holidays({{ymd(2025, 3, 18), false}, {ymd(2025, 3, 5), false}, {ymd(2025, 3, 29), true}});
  // The 14th, the 18th met on the way and the start day itself; the 29th lies beyond.
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("AT")), ymd(2025, 3, 20));
  EXPECT_EQ(sales::FIZHATSZAM(ymd(2025, 3, 12), Value("B0")), ymd(2025, 3, 12));
  EXPECT_EQ(sales::FIZHATSZAM(ymd(2025, 3, 18), Value("B0")), ymd(2025, 3, 19));
  holidays({{ymd(2025, 3, 19), true}});
  EXPECT_EQ(sales::FIZHATSZAM(wed, Value("AT")), ymd(2025, 3, 19));
}

TEST_F(DueDate, TheModeDecidesTheDueDate) {
  rt::registerFunction("SUTU", [](rt::Args) { return Value(true); });
  rt::clock::setFixedLocal(2025, 4, 1, 10);
  lastKey(13);
  const Date today = rt::clock::today();
  struct Case {
    Date perf;
    const char* mode;
    Date expected;
  } cases[] = {{today + 3, "H3", today + 3},
               {ymd(2025, 3, 1), "FOL", ymd(2025, 3, 1)},
               {ymd(2025, 3, 1), "H3", ymd(2025, 3, 31)},
               {ymd(2025, 3, 15), "AGR", ymd(2025, 5, 10)},
               {ymd(2024, 12, 31), "AGR", ymd(2025, 2, 10)},
               {ymd(2025, 3, 1), "", ymd(2025, 3, 1)}};
  for (const auto& c : cases) EXPECT_EQ(due(c.perf, c.mode), c.expected) << c.mode << " " << c.perf.dtos();
}

TEST_F(DueDate, AFilledDueDateIsRecomputedOnlyWhenItsBaseChanged) {
  lastKey(13);
  at(2) = Value(ymd(2025, 3, 1));
  at(3) = Value(ymd(2025, 3, 2));
  at(10) = Value("H3");
  const Date kept = ymd(2025, 4, 4);
  struct Case {
    bool marker;
    int field;
    bool recomputed;
  } cases[] = {{false, 10, true}, {false, 2, true}, {false, 3, false}, {true, 3, true}, {true, 2, false}};
  for (const auto& c : cases) {
    sales::due_date_detail::reset();
    const std::string marker = (data_ / "SZAMLDAT.TXT").string();
    if (c.marker) std::ofstream(marker) << "1";
    else std::filesystem::remove(marker);
    active->members["POS"] = Value(c.field);
    active->members["CHANGED"] = Value(true);
    at(4) = Value(kept);
    sales::FIZHATGEN(aGet);
    const Date base = at(c.marker ? 3 : 2).asDate();
    EXPECT_EQ(at(4).asDate(), c.recomputed ? base + 30 : kept) << c.marker << " " << c.field;
  }
}

TEST_F(DueDate, TheDateFieldPullsAnEarlierInvoiceDateUpExceptOnPgDn) {
  at(2) = Value(ymd(2025, 3, 5));
  at(3) = Value(ymd(2025, 3, 1));
  at(4) = Value(ymd(2025, 4, 4));
  at(10) = Value("H3");
  lastKey(3);
  sales::FIZHATGEN(aGet, Value(1));
  EXPECT_EQ(at(3).asDate(), ymd(2025, 3, 1));
  lastKey(13);
  sales::FIZHATGEN(aGet, Value(1));
  EXPECT_EQ(at(3).asDate(), ymd(2025, 3, 5));
  EXPECT_EQ(at(4).asDate(), ymd(2025, 4, 4));
}

TEST_F(DueDate, TheTotalCheckWantsAPositiveInvoiceAndANegativeCreditNote) {
  double total = 0;
  bool folitpek = false;
  rt::registerFunction("SZLAOSSZ", [&](rt::Args a) {
    EXPECT_TRUE(a[2].logicalOr(false));
    EXPECT_TRUE(a[4].logicalOr(false));
    return Value::number(total, 2);
  });
  rt::registerFunction("FOLITPEK", [&](rt::Args) { return Value(folitpek); });
  struct Case {
    bool credit, folitpek;
    double total;
    bool wrong;
  } cases[] = {{false, false, 0, true}, {false, false, 0.01, false}, {true, false, 0, true},
               {true, false, -0.01, false}, {true, true, 5, false}};
  for (const auto& c : cases) {
    rt::PrivateScope scope;
    scope.declare("lJovair", Value(c.credit));
    total = c.total;
    folitpek = c.folitpek;
    Value got;
    EXPECT_EQ(sales::OSSZELL(got), c.wrong) << c.credit << c.folitpek << c.total;
    EXPECT_EQ(got.numberOr(-99), c.total);
  }
}

}  // namespace
}  // namespace vab::testing
