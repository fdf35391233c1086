// The arithmetic of one incoming item: the computed entries of the item form while a line is
// typed (the supply's running totals hold the change of the line only), the item's value as
// browse text, its VAT, the discounted price and the credit note's quantity checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "purchase/bcalc/bcalc_fixture.h"
#include "purchase/supplies/item_values.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BcalcItemValues : public BcalcTest {
 protected:
  void SetUp() override { start(); }
  // TESZAM of the form's line in supply `number`.
  double te(int mode, double number, const char* kind, const Value& multiplier = Value(0)) {
    return ps::TESZAM(Value(mode), Value::number(number), Value(kind), multiplier, Value("999,999,999.99")).numberOr(-1);
  }
};

// The computed entries of the field table: each entry's value lands in its aGet slot, the field
// entries are skipped, first > last changes nothing; the answer is always .T.
TEST_F(BcalcItemValues, RecomputingTheComputedEntries) {
  int calls = 0;
  auto computed = [&calls](int slot, double value) {
    std::vector<Value> e(10);
    e[0] = Value::array({Value("h"), Value(), Value("N"), Value(slot), Value("")});
    e[4] = lookup::common::block([&calls, value] { return ++calls, Value::number(value); }, "{||1}");
    return Value::array(std::move(e));
  };
  std::vector<Value> field(10);
  field[0] = Value(4);
  scope_->declare("TBFldVez", Value::array({Value::array(field), computed(20, 11), computed(21, 22)}));
  struct Case {
    Value first, last;
    int calls;
    double slot20, slot21;
  } cases[] = {{Value(), Value(), 2, 11, 22}, {Value(3), Value(), 1, 0, 22}, {Value(2), Value(2), 1, 11, 0},
               {Value(3), Value(2), 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(calls);
    auto& g = rt::varRef("aGet")->asArray()->items;
    g[19] = g[20] = Value(0);
    g[3] = Value(7);
    calls = 0;
    EXPECT_TRUE(ps::BSTETSZAM(c.first, c.last));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(g[19].numberOr(-1), c.slot20);
    EXPECT_EQ(g[20].numberOr(-1), c.slot21);
    EXPECT_EQ(g[3].numberOr(-1), 7);  // a field entry is never overwritten
  }
}

// Supply 1 (forints): A27 2 x 100 and B5 3 x 10.05 (net 30.2 at one decimal, VAT 2); stored net
// 230.2, VAT 56, gross 286.2. Line values and running totals by kind and mode.
TEST_F(BcalcItemValues, TheRunningTotalsHoldTheChangeOfTheLineOnly) {
  header(1);
  item(1, 1, "A27", 2, 100, 120);
  item(1, 2, "B5", 3, 10.05);
  struct Step {
    const char* what;
    int mode;
    int no;
    double qty, price;
    double n, a, b, sn, sa, sb;
  } steps[] = {
      // A stored line opened and left unchanged leaves the totals as they are.
      {"line 1 as stored", 1, 1, 2, 100, 200, 54, 254, 230.2, 56, 286.2},
      // Raising its quantity raises them by the difference only.
      {"line 1 raised", 1, 1, 3, 100, 300, 81, 381, 330.2, 83, 413.2},
      // A new line (all zero at take-up) adds its whole value.
      {"new line taken up", 1, 3, 0, 0, 0, 0, 0, 230.2, 56, 286.2},
      {"new line typed", 1, 3, 1, 1000, 1000, 270, 1270, 1230.2, 326, 1556.2},
      // View mode shows the stored totals whatever the form holds.
      {"view", 4, 2, 9, 9, 81, 4, 85, 230.2, 56, 286.2},
  };
  ps::TESZAM(Value(0));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    onItems(1);
    form(s.no, s.no == 2 ? "B5" : "A27", s.qty, s.price);
    if (std::string(s.what) == "view") ps::TESZAM(Value(0));
    EXPECT_EQ(two(te(s.mode, 1, "N")), two(s.n));
    EXPECT_EQ(two(te(s.mode, 1, "A")), two(s.a));
    EXPECT_EQ(two(te(s.mode, 1, "B")), two(s.b));
    EXPECT_EQ(two(te(s.mode, 1, "SN")), two(s.sn));
    EXPECT_EQ(two(te(s.mode, 1, "SA")), two(s.sa));
    EXPECT_EQ(two(te(s.mode, 1, "SB")), two(s.sb));
  }
  EXPECT_EQ(ps::TESZAM(Value(0)).logicalOr(false), true);
}

// What one entry took up is its own: an entry in another window takes up its own line and
// leaves this one's base alone.
TEST_F(BcalcItemValues, EachTaskKeepsItsOwnLine) {
  header(1);
  item(1, 1, "A27", 2, 100);
  ps::TESZAM(Value(0));
  onItems(1);
  form(1, "A27", 2, 100);
  EXPECT_EQ(two(te(1, 1, "SN")), "200.00");
  double other = -1;
  auto t = gui::test::startThread([&other] {
    rt::PrivateScope sc;
    sc.declare("aGet", Value::array(std::vector<Value>(30)));
    auto& g = rt::varRef("aGet")->asArray()->items;
    g[1] = Value(5);
    g[2] = Value("A27");
    g[3] = Value(1.0, 2);
    g[4] = Value(10.0, 2);
    ps::TESZAM(Value(0));
    EXPECT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
    // Taken up at 10: its running total is the stored 200 and no change.
    other = ps::TESZAM(Value(1), Value::number(1), Value("SN"), Value(0)).numberOr(-1);
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(two(other), "200.00");
  onItems(1);
  form(1, "A27", 3, 100);
  EXPECT_EQ(two(te(1, 1, "SN")), "300.00");
}

// A euro supply at 400: the line in euro (2 decimals), its forint value, the unit price in
// forints, the supply in euro and in forints; a multiplier of 1 rounds "N" to the domestic
// decimals; "E" is quantity x settlement price, not rounded.
TEST_F(BcalcItemValues, ForeignLinesAndTheirForintValues) {
  header(2, "EUR", 400);
  item(2, 1, "A27", 1, 10.05);
  struct Case {
    double multiplier;
    double qty, price, settlement;
    const char* kind;
    double expected;
  } cases[] = {{400, 3, 1.333, 0, "N", 4.0},      {400, 3, 1.335, 0, "N", 4.01},  {1, 3, 1.35, 0, "N", 4.1},
               {400, 3, 1.335, 0, "A", 1604},     {400, 2, 1.25, 0, "F", 500},    {400, 0.5, 0, 3.333, "E", 1.6665},
               {400, 2, 5, 0, "SN", 20.05},       {400, 2, 5, 0, "SA", 8020},     {1, 2, 5, 0, "SA", 20.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " x" + two(c.multiplier));
    ps::item_values_detail::forget();
    onItems(2);
    // A new line: nothing at take-up, so the supply's totals take its whole value.
    form(2, "A27", 0, 0, 0);
    te(1, 2, c.kind, Value::number(c.multiplier));
    form(2, "A27", c.qty, c.price, c.settlement);
    EXPECT_EQ(rt::fixedText(te(1, 2, c.kind, Value::number(c.multiplier)), 4), rt::fixedText(c.expected, 4));
  }
}

// The item's value as the browse columns show it: domestic decimals only at multiplier 1 without
// the foreign flag; never a write, in no mode.
TEST_F(BcalcItemValues, TheValueTextOfAnItem) {
  header(3);
  const uint32_t rec = item(3, 1, "A27", 3, 1.35, 7);
  struct Case {
    int mode;
    Value multiplier, foreign;
    const char* text;
  } cases[] = {{4, Value(1), Value(), "        4.10"},        {4, Value(1), Value(true), "        4.05"},
               {2, Value(400), Value(), "     1620.00"},      {1, Value(1), Value(false), "        4.10"},
               {4, Value(), Value(), "        4.05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    table::WorkArea* w = onItems(3, rec);
    EXPECT_EQ(ps::ERTSZAM(Value(c.mode), c.multiplier, c.foreign), c.text);
    // The settlement price stays what the line stored, even in mode 1 (the article has 120).
    EXPECT_EQ(w->fieldGet("BEELSZAR").numberOr(0), 7);
    EXPECT_FALSE(w->isLocked(rec));
  }
}

// The supply item list's forint column goes through ERTSZAM with the header's rate.
TEST_F(BcalcItemValues, TheItemListsForintColumn) {
  header(4, "EUR", 400.5);
  const uint32_t rec = item(4, 1, "A27", 3, 1.11);
  header(5);
  const uint32_t rec5 = item(5, 1, "A27", 3, 1.15);
  const Value fo = rt::publics::get("BSzTetFoSp");
  ASSERT_TRUE(fo.isArray());
  const Value blk = fo.asArray()->at(7).asArray()->at(2);
  onItems(4, rec);
  EXPECT_EQ(two(rt::evalBlock(blk).numberOr(-1)), "1333.67");
  onItems(5, rec5);
  EXPECT_EQ(two(rt::evalBlock(blk).numberOr(-1)), "3.50");
}

// Net, VAT and discounted price of the current item record.
TEST_F(BcalcItemValues, NetVatAndDiscountOfTheRecord) {
  header(6);
  const uint32_t a = item(6, 1, "A27", 3, 1.35);
  const uint32_t b = item(6, 2, "B5", 1, 99.5);
  onItems(6, a);
  EXPECT_EQ(two(ps::BERTSZAM1(Value())), "4.10");
  EXPECT_EQ(two(ps::BERTSZAM1(Value(1))), "4.10");
  EXPECT_EQ(two(ps::BERTSZAM1(Value(400))), "4.05");
  struct Case {
    uint32_t rec;
    double value, vat;
  } cases[] = {{a, 100, 27}, {a, 101.9, 28}, {a, 1.8, 0}, {b, 99.5, 5}, {b, -70, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    onItems(6, c.rec);
    EXPECT_EQ(ps::BTAFA(Value::number(c.value)), c.vat);
  }
  onItems(6, b);
  // The table has no discount field: the unit price as stored.
  EXPECT_EQ(ps::BKEDVEAR(), 99.5);
}

TEST_F(BcalcItemValues, TheDiscountedUnitPrice) {
  TearDown();
  start([this] { makeCatalogueTable("BSZTET", (data_ / "BSZTET.DBF").string(), {{"BARENGEDM", 'N', 6, 2}}); });
  header(7);
  struct Case {
    double price, discount, expected;
  } cases[] = {{200, 0, 200}, {200, 100, 0}, {99.99, 12.5, 87.49125}, {-40, 10, -36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.discount);
    const uint32_t rec = item(7, 1, "A27", 1, c.price);
    table::WorkArea* w = onItems(7, rec);
    w->dbrlock(rec);
    w->fieldPut("BARENGEDM", Value(c.discount, 2));
    w->commit();
    w->dbrunlock(rec);
    EXPECT_EQ(rt::fixedText(ps::BKEDVEAR(), 5), rt::fixedText(c.expected, 5));
  }
}

// A credit note's returned quantity is checked against the stock; anything else is not.
TEST_F(BcalcItemValues, QuantityChecksOfACreditNote) {
  std::vector<std::string> checked;
  rt::registerFunction("VANARU", [&checked](rt::Args a) {
    checked.push_back(rt::fixedText(a[1].numberOr(0), 0) + " " + a[2].stringOr("") + " " + rt::fixedText(a[3].numberOr(0), 2) +
                      (a[7].isLogical() && !a[7].asLogical() ? " .F." : " ?"));
    return Value(false);
  });
  struct Case {
    bool credit;
    double qty;
    bool me2, vanarugb;
    const char* check;
  } cases[] = {{false, 0, false, true, nullptr}, {false, -2, false, true, nullptr}, {false, 5, true, true, nullptr},
               {true, 0, true, true, nullptr},   {true, 5, true, true, nullptr},    {true, -2.5, true, false, "3 A27 2.50 .F."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.credit ? "credit " : "") + two(c.qty));
    setVar("lJovair", Value(c.credit));
    form(1, "A27", c.qty, 10);
    rt::varRef("aGet")->asArray()->items[7] = Value(3);
    checked.clear();
    EXPECT_EQ(ps::ME2ELL(Value::number(c.qty)), c.me2);
    EXPECT_EQ(ps::VANARUGB(Value(3)), c.vanarugb);
    EXPECT_EQ(ps::VANARUGBR(Value(8)), c.vanarugb);
    const std::vector<std::string> expected = c.check ? std::vector<std::string>{c.check, c.check} : std::vector<std::string>{};
    EXPECT_EQ(checked, expected);
  }
}

}  // namespace
}  // namespace vab::testing
