// The header-table fast path of item queries: which documents a date or number criterion on a
// header field collects, in which order, and every case where the path stays out of the way.
#include "print/lists/fast_range.h"

#include "platform/rt/strings.h"
#include "print/lists/query_fixture.h"

namespace vab::test {
namespace {

using Names = std::vector<std::string>;

class FastRangeTest : public InvoiceQueryTest {
 protected:
  void SetUp() override {
    InvoiceQueryTest::SetUp();
    makeSampleInvoices(2);
  }
  // The criteria with `r` in row `at` (1 CIKK, 2 date, 3 amount, 4 customer) and `also` in row 1.
  Value criteria(int at, const Value& r, const Value& also = row({})) {
    std::vector<Value> rows{also, row({}), row({}), row({})};
    rows[static_cast<size_t>(at - 1)] = r;
    return arr(rows);
  }
  Names run(const Value& crit, int& nDel) { return texts(TGGYORSIT(crit, itemFields(), nDel)); }
};

TEST_F(FastRangeTest, AHeaderDateRangeGivesTheInvoiceNumbersInDateOrder) {
  int nDel = -1;
  EXPECT_EQ(run(criteria(2, row(date(2024, 2, 1), date(2024, 3, 31))), nDel), (Names{"S003", "S006", "S002"}));
  EXPECT_EQ(nDel, 1);
  nDel = -1;
  EXPECT_EQ(run(criteria(2, row(date(2024, 2, 1), date(2024, 3, 31)), row(Value("C1"))), nDel), (Names{"S003", "S006", "S002"}));
  EXPECT_EQ(nDel, 2);
  // The item table and the header stay as they were.
  EXPECT_EQ(table::workAreas().current(), itemArea);
  EXPECT_EQ(table::workAreas().area(headArea)->order(), 1);
}

TEST_F(FastRangeTest, ValuesFurtherValuesAndDeletedHeaders) {
  struct Case {
    const char* what;
    Value row;
    Names want;
  } cases[] = {
      {"one date", row(date(2024, 2, 1)), {"S003", "S006"}},
      {"deleted header left out", row(date(2024, 2, 20)), {}},
      {"further values after the first", row(date(2024, 4, 1), {}, {}, arr({arr({date(2024, 1, 1), date(2024, 1, 31)}), arr({date(2024, 2, 1), date(2024, 2, 28)})})),
       {"S005", "S001", "S003", "S006"}},
      {"a document found twice is listed once", row(date(2024, 2, 1), {}, {}, arr({arr({date(2024, 1, 1), date(2024, 12, 31)})})),
       {"S003", "S006", "S001", "S002", "S005"}},
      {"a first value past every key", row(date(2025, 1, 1), {}, {}, arr({arr({date(2024, 1, 1), date(2024, 12, 31)})})), {}},
      {"only a to value", row({}, date(2024, 3, 1)), {}},
      {"a further value with only a to side", row(date(2024, 2, 1), {}, {}, arr({arr({{}, date(2024, 1, 31)})})), {}},
      {"negated", row(date(2024, 2, 1), {}, {}, Value("!")), {}},
      {"a date given as text", row(Value("2024.02.01")), {}},
  };
  for (auto& c : cases) {
    int nDel = -1;
    EXPECT_EQ(run(criteria(2, c.row), nDel), c.want) << c.what;
    EXPECT_EQ(nDel, c.want.empty() ? -1 : 1) << c.what;
  }
}

TEST_F(FastRangeTest, TheScanKeepsWhatThePathCannotApplyExactly) {
  int nDel = -1;
  // A text criterion compares by prefix and exact flag in the scan: it stays there.
  EXPECT_EQ(run(criteria(4, row(Value("VS001"))), nDel), Names{});
  // No header index on the amount.
  EXPECT_EQ(run(criteria(3, row(Value(300))), nDel), Names{});
  // Two header criteria: the first one in row order that yields documents is used.
  Value two = arr({row({}), row(date(2024, 3, 5)), row({}), row(Value("VS00"))});
  EXPECT_EQ(run(two, nDel), Names{"S002"});
  EXPECT_EQ(nDel, 1);
  nDel = -1;
  // The item table in an order other than its first.
  table::workAreas().area(itemArea)->setOrder(2);
  EXPECT_EQ(run(criteria(2, row(date(2024, 2, 1))), nDel), Names{});
  table::workAreas().area(itemArea)->setOrder(1);
  // No descriptor.
  const Value desc = rt::publics::get("SZLAFEJ");
  rt::publics::release("SZLAFEJ");
  EXPECT_EQ(texts(TGGYORSIT(criteria(2, row(date(2024, 2, 1))), arr({Value(2), arr({desc, Value(1), Value(2)})}), nDel)), Names{});
  rt::publics::set("SZLAFEJ", desc);
  // The header not open in this task.
  table::workAreas().close(headArea);
  table::workAreas().select(itemArea);
  EXPECT_EQ(run(criteria(2, row(date(2024, 2, 1))), nDel), Names{});
  EXPECT_EQ(nDel, -1);
}

TEST_F(InvoiceQueryTest, ALargeHeaderTableGivesUpPastHalfItsRecords) {
  std::vector<Header> heads;
  for (int i = 1; i <= 30000; ++i)
    heads.push_back({rt::padl(std::to_string(i), 6, "0"), Value(rt::addDays(rt::Date::fromYmd(2000, 1, 1), i)), 1});
  makeInvoices(heads, 0);
  table::workAreas().select(itemArea);
  const Value first = Value(rt::addDays(rt::Date::fromYmd(2000, 1, 1), 1));
  int nDel = -1;
  Value upTo15500 = arr({row({}), row(first, Value(rt::addDays(rt::Date::fromYmd(2000, 1, 1), 15500)))});
  EXPECT_EQ(TGGYORSIT(upTo15500, itemFields(), nDel).asArray()->size(), 15500u);
  EXPECT_EQ(nDel, 1);
  nDel = -1;
  Value upTo15501 = arr({row({}), row(first, Value(rt::addDays(rt::Date::fromYmd(2000, 1, 1), 15501)))});
  EXPECT_TRUE(TGGYORSIT(upTo15501, itemFields(), nDel).asArray()->items.empty());
  EXPECT_EQ(nDel, -1);
  EXPECT_EQ(table::workAreas().area(headArea)->order(), 1);
}

}  // namespace
}  // namespace vab::test
