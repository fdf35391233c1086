// The totals of a supply from its stored items, the footers of the item browses and the check
// of the total's sign before a new supply is accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "purchase/bcalc/bcalc_fixture.h"
#include "purchase/supplies/supply_totals.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BcalcTotals : public BcalcTest {
 protected:
  void SetUp() override { start(); }
  static std::string four(const ps::SupplyTotals& t) {
    return two(t.net) + " " + two(t.vat) + " " + two(t.gross) + " " + two(t.settlement);
  }
};

// Each item rounded to the line decimals of the supply's currency, its VAT to whole forints;
// a deleted item and the items of the neighbouring supplies count nothing; the work area stays
// on its record.
TEST_F(BcalcTotals, TheTotalsOfASupply) {
  header(10);
  item(10, 1, "A", 1, 1);
  header(11);
  const uint32_t first = item(11, 1, "A27", 3, 1.35, 1.33);  // 4.05 -> 4.1, VAT 1.107 -> 1
  item(11, 2, "B5", 1, 30.1, 20);                          // 30.1, VAT 1.505 -> 2
  item(11, 3, "A27", 5, 1000, 900, true);
  header(12, "EUR", 400);
  item(12, 1, "A27", 3, 1.35, 1.333);  // 4.05; the field keeps 1.33: 3.99 at settlement
  item(12, 2, "B5", -1, 2.5);
  header(13, "", 0);  // a rate of 0 counts as forints
  item(13, 1, "A27", 3, 1.35);
  header(14);
  item(15, 1, "A27", 1, 1);
  struct Case {
    double number;
    const char* totals;
  } cases[] = {{11, "34.20 3.00 37.20 24.00"}, {12, "1.55 1.00 2.55 3.99"}, {13, "4.10 1.00 5.10 0.00"},
               {14, "0.00 0.00 0.00 0.00"},    {99, "0.00 0.00 0.00 0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    table::WorkArea* w = onItems(11, first);
    EXPECT_EQ(four(ps::BBSZLAOSSZ(Value::number(c.number))), c.totals);
    EXPECT_EQ(w->recNo(), first);
    EXPECT_EQ(w->order(), 1);
  }
}

// Mode 1: the entry's work copy holds one supply, summed from its first record whatever the
// order and the record stood on.
TEST_F(BcalcTotals, TheWorkCopyIsSummedFromItsFirstRecord) {
  header(20);
  item(20, 2, "A27", 1, 10);
  const uint32_t last = item(20, 1, "A27", 2, 10);
  table::WorkArea* w = onItems(20, last);
  w->setOrder(0);
  w->goTo(last);
  EXPECT_EQ(four(ps::BBSZLAOSSZ(Value::number(20), Value(1))), "30.00 8.00 38.00 0.00");
  EXPECT_EQ(w->recNo(), last);
}

// Kind 1 sums the current record's supply and keeps it for the other footers of the refresh;
// kind 2 is the VAT, or with a multiplier the forint value of the net.
TEST_F(BcalcTotals, TheFootersOfTheItemBrowse) {
  header(30, "EUR", 400.5);
  const uint32_t rec = item(30, 1, "A27", 3, 1.11);  // 3.33, VAT 0.8991 -> 1
  header(31);
  const uint32_t other = item(31, 1, "B5", 1, 500);
  auto footer = [](int kind, const Value& m) { return std::string(rt::alltrim(ps::BTETSUMSTR(Value(kind), m, Value()))); };
  onItems(30, rec);
  EXPECT_EQ(footer(1, Value()), "3.33");
  onItems(31, other);
  // Until the next kind-1 footer the others show what it summed.
  struct Case {
    int kind;
    Value multiplier;
    const char* text;
  } cases[] = {{2, Value(), "1.00"}, {2, Value(0), "1.00"}, {2, Value::number(400.5), "1333.67"}, {3, Value(), "4.33"}, {4, Value(), "0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(footer(c.kind, c.multiplier), c.text);
  }
  EXPECT_EQ(footer(1, Value()), "500.00");
  EXPECT_EQ(footer(2, Value()), "25.00");
}

// The sign a supply's net must have: a credit note negative; an ordinary supply not negative,
// and at least 0.1 under exact settlement prices.
TEST_F(BcalcTotals, TheCheckOfTheTotalsSign) {
  struct Case {
    const char* what;
    bool credit, femir;
    double qty, price;  // qty 0: no item at all
    bool wrong;
    const char* currency = "";  // a euro total keeps its hundredths
  } cases[] = {{"no items", false, false, 0, 0, false},      {"no items, exact prices", false, true, 0, 0, true},
               {"credit, no items", true, false, 0, 0, true}, {"credit at 0", true, false, -1, 0, true},
               {"credit", true, false, -1, 5, false},         {"ordinary 0.05", false, false, 1, 0.05, false, "EUR"},
               {"ordinary 0.05, exact", false, true, 1, 0.05, true, "EUR"}, {"ordinary 0.1, exact", false, true, 1, 0.1, false},
               {"ordinary negative", false, false, 1, -3, true}};
  double number = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++number;
    header(number, c.currency, *c.currency ? 300 : 1);
    if (c.qty != 0) item(number, 1, "A27", c.qty, c.price);
    setVar("lJovair", Value(c.credit));
    rt::publics::set("lFemir", Value(c.femir));
    table::WorkArea* w = onItems(number);
    if (c.qty == 0) w->goTo(w->lastRec() + 1);
    EXPECT_EQ(ps::OSSZELL(Value(4)), c.wrong);
  }
}

}  // namespace
}  // namespace vab::testing
