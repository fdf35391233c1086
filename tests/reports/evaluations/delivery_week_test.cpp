// The deliverable orders of a delivery week: the delivery year of a week, which orders may be
// delivered, and the list over the week's orders and supplements: its rows in address order,
// columns, title, the serial numbers under another order, the document behind a row, and the
// work table gone at the end.
#include <gtest/gtest.h>

#include <map>

#include "reports/evaluations/delivery_fixture.h"
#include "reports/evaluations/delivery_week.h"

namespace vab::evaluations::test {

TEST(DeliveryYear, EarlyWeeksAskedFromOctoberBelongToNextYear) {
  const struct {
    int month, week, year;
  } cases[] = {{11, 3, 2027}, {9, 3, 2026}, {11, 45, 2026}, {10, 9, 2027}, {10, 10, 2026}, {1, 3, 2026}};
  for (const auto& c : cases)
    EXPECT_EQ(deliveryYear(c.week, rt::Date::fromYmd(2026, c.month, 5)), c.year) << c.month << "/" << c.week;
}

class WeekList : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    makeSupplements();
    orders({{101, "SZ-1", 2, date(2027, 1, 15), 3, "  ", " ", 5000, 1000, "", "HK", "Első"},
            {102, "SZ-2", 1, date(2027, 1, 15), 3, "SL"},
            {103, "SZ-3", 3, date(2027, 1, 15), 3, "  ", "F"},
            {104, "SZ-4", 1, date(2027, 1, 16), 3, "S "},
            {105, "SZ-5", 2, date(2026, 1, 20), 3},
            {106, "SZ-6", 3, date(2027, 1, 22), 4},
            {107, "SZ-7", 3, Value(rt::Date()), 3}});
    supplements({{1, date(2027, 1, 3), 3, 1, "A-1", "", "", "SZ-9", "pótlás"},
                 {2, date(2026, 1, 3), 3, 2},
                 {3, date(2027, 2, 1), 5, 3}});
  }
};

TEST_F(WeekList, ListsTheWeeksOpenOrdersAndSupplementsInAddressOrder) {
  weeks = {3};
  std::map<std::string, std::string> serialByContract, serialAfterF8;
  std::vector<std::string> contracts, customers, amounts, keys;
  inside = [&] {
    contracts = columnRows(2);
    customers = columnRows(17);
    amounts = columnRows(8);
    keys = columnRows(4);
    const std::vector<std::string> serials = columnRows(1);
    for (size_t i = 0; i < contracts.size(); ++i) serialByContract[contracts[i]] = serials[i];
    table::workAreas().area(work)->setOrder(2);
    const std::vector<std::string> c2 = columnRows(2), s2 = columnRows(1);
    for (size_t i = 0; i < c2.size(); ++i) serialAfterF8[c2[i]] = s2[i];
    table::workAreas().area(work)->setOrder(1);
  };
  SZIRLIST();
  ASSERT_EQ(browsed, 1);
  // "SL" and the special mark "F" are closed, "S " is open; order 105 is of another year and
  // 107 has no delivery date; the supplement of another year or week is not listed.
  EXPECT_EQ(contracts, (std::vector<std::string>{"SZ-1", "SZ-4", "SZ-9", "SZ-7"}));
  EXPECT_EQ(customers, (std::vector<std::string>{"1111 BU", "8200 PE", "8200 PE", "9021 GY"}));
  EXPECT_EQ(amounts, (std::vector<std::string>{"5000", "0", "0", "0"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(serialByContract, (std::map<std::string, std::string>{{"SZ-1", "1"}, {"SZ-4", "2"}, {"SZ-9", "3"}, {"SZ-7", "4"}}));
  EXPECT_EQ(serialAfterF8, serialByContract);
  EXPECT_EQ(title, "Szállítható megrendelések listája (4 darab)" + rt::chr(255) + " 3.hét");
  EXPECT_NE(help.find("F5:Ügynök beállítás eddig,F6:Ügynök beállítás törlés,F7:Ügynöki termékösszesítő,"), std::string::npos);
  EXPECT_EQ(at(columns, 3).isArray() ? at(at(columns, 3), 1).stringOr("") : "", "Vevő adatai");
  ASSERT_EQ(sums.asArray()->size(), 8u);
  EXPECT_EQ(at(at(sums, 1), 1).stringOr(""), "Érték");
  EXPECT_EQ(at(at(sums, 8), 1).stringOr(""), "Részlet");
  for (const Value& e : edits.asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  EXPECT_TRUE(workTablesLeft().empty());
}

TEST_F(WeekList, ASupplementRowShowsItsOwnDataAndOpensTheSupplementEditor) {
  weeks = {3};
  std::map<int, std::string> cells;
  inside = [&] {
    table::WorkArea* w = table::workAreas().area(work);
    // Work records after the three order headers are supplements: supplement 1 is the fourth.
    w->goTo(4);
    ASSERT_EQ(w->fieldGet(1).asInt(), 1);
    for (int n : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
      const Value v = rt::evalBlock(at(at(columns, n), 2));
      cells[n] = v.isString() ? std::string(rt::rtrim(v.asString())) : v.isDate() ? std::string(rt::rtrim(v.asDate().dtos())) : std::to_string(v.asInt());
    }
    rt::evalBlock(enter);
    w->goTop();
    rt::evalBlock(enter);
  };
  SZIRLIST();
  EXPECT_EQ(cells[3], "Alfa Bt.,  Veszprém, Fő u. 1., 88/123");
  EXPECT_EQ(cells[5], "3");
  EXPECT_EQ(cells[6], "");
  EXPECT_EQ(cells[7], "");
  for (int n = 8; n <= 15; ++n) EXPECT_EQ(cells[n], "0") << n;
  EXPECT_EQ(cells[16], "pótlás");
  EXPECT_EQ(opened, (std::vector<std::string>{"supplement 1/4 in POTLAS", "order 101/4F"}));
}

TEST_F(WeekList, OrderRowsShowTheirHeaderAndOneRowAloneIsAnOrderRow) {
  weeks = {4};
  std::vector<std::string> contracts, types, comments, dates;
  inside = [&] {
    contracts = columnRows(2);
    types = columnRows(7);
    comments = columnRows(16);
    dates = columnRows(6);
  };
  SZIRLIST();
  EXPECT_EQ(contracts, (std::vector<std::string>{"SZ-6"}));
  EXPECT_EQ(dates, (std::vector<std::string>{"20270122"}));
  rt::clock::setFixedLocal(2026, 11, 5, 10, 11, 13);
  weeks = {3};
  SZIRLIST();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types[0], "Hite");
  EXPECT_EQ(comments[0], "Első");
}

TEST_F(WeekList, EscOrNoMatchShowsNothingAndLeavesNoWorkTable) {
  weeks = {-1};
  SZIRLIST();
  weeks = {9};
  SZIRLIST();
  EXPECT_EQ(browsed, 0);
  EXPECT_TRUE(weeks.empty());
  EXPECT_TRUE(workTablesLeft().empty());
}

TEST_F(WeekList, ZarkellComparesWholeStatusCodes) {
  const struct {
    const char *status, *special;
    bool open;
  } cases[] = {{"SL", " ", false}, {"S ", " ", true},  {"  ", " ", true}, {"SN", " ", false},
               {"L ", " ", true},  {"SP", " ", false}, {"  ", "F", false}, {"  ", "P", false}, {"  ", "X", true}};
  std::vector<Order> list;
  for (const auto& c : cases) list.push_back({900, "", 1, Value(rt::Date()), 1, c.status, c.special});
  orders(list);
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (size_t i = 0; i < std::size(cases); ++i) {
    w->goTo(static_cast<uint32_t>(8 + i));
    EXPECT_EQ(ZARKELL(), cases[i].open) << "'" << cases[i].status << "' '" << cases[i].special << "'";
  }
}

}  // namespace vab::evaluations::test
