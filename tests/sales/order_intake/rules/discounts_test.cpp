// The volume scale, the order gross at list prices, the previous month's discount, the gift
// rules (fixed, and from the gift table read once per run) and F7's recomputation of a stored
// order, with the partner discounts of the route installation.
#include <gtest/gtest.h>

#include "sales/order_intake/discounts.h"
#include "sales/order_intake/rules/rules_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace oi = sales::order_intake;

using OrderDiscounts = OrderRulesTest;

std::vector<std::string> codes(const Value& lines, size_t from = 0) {
  std::vector<std::string> out;
  const auto& items = lines.asArray()->items;
  for (size_t i = from; i < items.size(); ++i) out.emplace_back(rt::rtrim(items[i].asArray()->at(1).stringOr("")));
  return out;
}
Value line(const char* code, double discount = 0) {
  return Value::array({Value(code), Value(1), Value::number(100, 2), Value::number(discount, 1)});
}

TEST_F(OrderDiscounts, TheScaleStepsAtTenTwentyAndThirtyThousand) {
  const struct {
    double total, discount;
  } cases[] = {{0, 0}, {9999.99, 0}, {10000, 5}, {19999, 5}, {19999.999, 5}, {20000, 10}, {29999.99, 10}, {30000, 15}, {1000000, 15}};
  for (const auto& c : cases) EXPECT_EQ(oi::RKEDVTABL(c.total), c.discount) << c.total;
  // A total made of parts that a double does not hold exactly still reaches its step.
  EXPECT_EQ(oi::RKEDVTABL(9999.7 + 0.3), 5);
  EXPECT_EQ(rt::callFunction("RKEDVTABL", {Value::number(20000)}).numberOr(-1), 10);
}

TEST_F(OrderDiscounts, TheGrossCountsLiveLinesAtListPricesWithTheirVatRoundedPerLine) {
  article("A27", 0, "27");
  article("A5", 0, "5");
  article("AX", 0, "X");
  items(11, {{1, "A27", 3, 1000.10, 10},                // 3000.30 * 1.27 = 3810.381 -> 3810, the discount not applied
             {2, "A5", 1.15, 10},                       // 11.5 * 1.05 = 12.075 -> 12
             {3, "AX", 1.15, 10},                       // a VAT code that is no number counts 0: 11.5 -> 12
             {4, "A27", 1, 5000, 100},                  // a gift: not counted
             {5, "A27", 9, 9000, 0, 0, true},           // deleted
             {6, "NOSUCH", 2, 0.25}});                  // not an article: 0.5 -> 1
  items(12, {{1, "A27", 100, 100}});
  const Value pairs = Value::array();
  EXPECT_EQ(oi::FRENDBROSSZ(Value(11), pairs), 3810 + 12 + 12 + 1);
  ASSERT_EQ(pairs.asArray()->size(), 5u);
  EXPECT_EQ(codes(pairs), (std::vector<std::string>{"A27", "A5", "AX", "A27", "NOSUCH"}));
  EXPECT_EQ(pairs.asArray()->at(4).asArray()->at(2).numberOr(0), 100);
  EXPECT_EQ(oi::FRENDBROSSZ(Value(99)), 0);
}

TEST_F(OrderDiscounts, LastMonthsOrdersGiveTheLargerDiscountAndAReferenceBeginningWithDGivesTwentyFive) {
  article("A0", 0, "0");
  article("FIX", 0, "0", "X");
  // Customer 7: 25000 in February (two orders), a deleted one and March's new order of 12000.
  header(1, 7, ymd(2025, 2, 3));
  items(1, {{1, "A0", 1, 15000}});
  header(2, 7, ymd(2025, 2, 28));
  items(2, {{1, "A0", 1, 10000}});
  header(3, 8, ymd(2025, 2, 10));
  items(3, {{1, "A0", 1, 90000}});
  header(5, 7, ymd(2025, 3, 10));
  items(5, {{1, "A0", 1, 12000}, {2, "FIX", 1, 10, 3}, {3, "A0", 1, 500, -5}});
  EXPECT_EQ(oi::RHAVIKEDV(Value(7), Value(ymd(2025, 3, 15))), 10);
  EXPECT_EQ(oi::RHAVIKEDV(Value(8), Value(ymd(2025, 3, 15))), 15);
  EXPECT_EQ(oi::RHAVIKEDV(Value(9), Value(ymd(2025, 3, 15))), 0);

  const struct {
    const char* reference;
    double discount;
  } cases[] = {{"W-1", 10}, {"d-17", 25}, {"Dx", 25}, {"xd", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    oi::RKEDVSZAMR(Value(5), Value(7), Value(ymd(2025, 3, 10)), Value(c.reference));
    const auto s = stored(5);
    // The no-discount article keeps its 3; a surcharge line takes the discount as any line below 100.
    EXPECT_EQ(s[0].discount, c.discount);
    EXPECT_EQ(s[1].discount, 3);
    EXPECT_EQ(s[2].discount, c.discount);
  }
}

TEST_F(OrderDiscounts, JanuaryCountsTheDecemberBefore) {
  article("A0", 0, "0");
  header(1, 7, ymd(2018, 12, 31));
  items(1, {{1, "A0", 1, 21000}});
  header(2, 7, ymd(2019, 1, 2));
  items(2, {{1, "A0", 1, 50000}});
  header(3, 7, ymd(2017, 12, 5));
  items(3, {{1, "A0", 1, 50000}});
  EXPECT_EQ(oi::RHAVIKEDV(Value(7), Value(ymd(2019, 1, 20))), 10);
}

TEST_F(OrderDiscounts, AReferenceBeginningWithALowerCaseDGivesTwentyFiveWhenBothScalesGiveNothing) {
  article("A0", 0, "0");
  header(5, 7, ymd(2025, 3, 10), "d");
  items(5, {{1, "A0", 1, 100}});
  oi::RKEDVSZAMR(Value(5), Value(7), Value(ymd(2025, 3, 10)), Value("d"));
  EXPECT_EQ(stored(5)[0].discount, 25);
}

TEST_F(OrderDiscounts, TheWebOrderLinesTakeTheScaleUnlessTheArticleRefusesItOrIsUnknown) {
  article("A1", 0);
  article("FIX", 0, "27", "X");
  const Value lines = Value::array({line("A1", 2), line("FIX", 2), line("NOSUCH", 2)});
  oi::RKEDVSZAM(lines, 20000);
  EXPECT_EQ(lines.asArray()->at(1).asArray()->at(4).numberOr(-1), 10);
  EXPECT_EQ(lines.asArray()->at(2).asArray()->at(4).numberOr(-1), 2);
  EXPECT_EQ(lines.asArray()->at(3).asArray()->at(4).numberOr(-1), 2);
  // As the reader calls it by name: lines, customer, total, date.
  rt::callFunction("RKEDVSZAM", {lines, Value(7), Value::number(9999.99, 2), Value(ymd(2025, 3, 10))});
  EXPECT_EQ(lines.asArray()->at(1).asArray()->at(4).numberOr(-1), 0);
}

TEST_F(OrderDiscounts, WithoutTheGiftTableTheFixedRulesGive) {
  article("22001050", 150);
  article("22001051", 0);
  const struct {
    double total;
    std::vector<const char*> lines;
    std::vector<std::string> gifts;
  } cases[] = {
      {500, {"11111111"}, {"22001050"}},
      {10000, {}, {"22001050", "22001051"}},
      {9999.99, {"22001077"}, {"22001050", "00489018"}},
      {0, {"220010771"}, {"22001050", "00489018"}},
      {0, {"22001052"}, {"22001050"}},
      {0, {"22001053", "22001052"}, {"22001050", "22001121"}},
  };
  for (const auto& c : cases) {
    const Value lines = Value::array();
    for (const char* code : c.lines) lines.asArray()->items.push_back(line(code));
    oi::RAJANDEK(lines, c.total);
    EXPECT_EQ(codes(lines, c.lines.size()), c.gifts) << c.total;
  }
  // A gift line: code, 1, the article's sales price I (0 when the article is unknown), 100.
  const Value lines = Value::array();
  oi::RAJANDEK(lines, 10000);
  const auto& g = lines.asArray()->items;
  EXPECT_EQ(g[0].asArray()->at(2).numberOr(0), 1);
  EXPECT_EQ(g[0].asArray()->at(3).numberOr(0), 150);
  EXPECT_EQ(g[0].asArray()->at(4).numberOr(0), 100);
  EXPECT_EQ(g[1].asArray()->at(3).numberOr(-1), 0);
}

class OrderGiftTable : public OrderRulesTest {
 protected:
  void SetUp() override {
    start(true);
    oi::describeGiftTable();
  }
  static void rule(const char* gift, double total, const char* first = "", const char* second = "", bool deleted = false) {
    appendRecord("ajandek", Row{{"AJCIKK", Value(gift)}, {"AJOSSZEG", Value::number(total, 2)}, {"AJFELT1", Value(first)},
                                {"AJFELT2", Value(second)}},
                 deleted);
  }
};

TEST_F(OrderGiftTable, TheTableRulesReplaceTheFixedOnesAndAreReadOncePerRun) {
  rule("G-ALWAYS", 0);
  rule("G-15000", 15000, "ZZ");
  rule("G-BOTH", 0, "AB", "CD");
  rule("G-GONE", 0, "", "", true);
  rule("G-AB", 0, "AB");
  rule("G-ALWAYS", 0);
  const struct {
    double total;
    std::vector<const char*> lines;
    std::vector<std::string> gifts;
  } cases[] = {
      {14999.99, {"ZZ"}, {"G-ALWAYS", "G-ALWAYS"}},
      {15000, {}, {"G-ALWAYS", "G-15000", "G-ALWAYS"}},
      {0, {"AB1"}, {"G-ALWAYS", "G-AB", "G-ALWAYS"}},
      {0, {"CD", "AB"}, {"G-ALWAYS", "G-BOTH", "G-AB", "G-ALWAYS"}},
  };
  for (const auto& c : cases) {
    const Value lines = Value::array();
    for (const char* code : c.lines) lines.asArray()->items.push_back(line(code));
    oi::RAJANDEK(lines, c.total);
    EXPECT_EQ(codes(lines, c.lines.size()), c.gifts) << c.total;
  }
  // A rule added while the program runs counts from its next start.
  rule("G-LATER", 0);
  const Value lines = Value::array();
  rt::callFunction("RAJANDEK", {lines, Value(0)});
  EXPECT_EQ(codes(lines), (std::vector<std::string>{"G-ALWAYS", "G-ALWAYS"}));
  oi::discounts_detail::resetGiftRules();
  oi::RAJANDEK(lines, 0);
  EXPECT_EQ(codes(lines, 2), (std::vector<std::string>{"G-ALWAYS", "G-ALWAYS", "G-LATER"}));
}

TEST_F(OrderGiftTable, AnotherWindowReadsTheListTheFirstCallLoaded) {
  rule("G-ONE", 0);
  const Value first = Value::array();
  oi::RAJANDEK(first, 0);
  rule("G-TWO", 0);
  std::vector<std::string> seen;
  {
    rt::Task other("other window");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    const Value lines = Value::array();
    oi::RAJANDEK(lines, 0);
    seen = codes(lines);
    table::workAreas().closeAll();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"G-ONE"}));
}

TEST_F(OrderDiscounts, FSevenTwiceAddsTheGiftsOnceAfterTheHighestItemAndSetsTheSameDiscounts) {
  article("A0", 0, "0");
  article("22001050", 150);
  article("22001051", 80.5);
  header(5, 7, ymd(2025, 3, 10));
  // Items 1, 2 and 7 (the ones between deleted since): the gifts come after 7.
  items(5, {{1, "A0", 1, 6000}, {2, "A0", 1, 6000}, {7, "A0", 1, 100, 0, 0, true}, {7, "A0", 1, 100}});
  const Value list = Value::array();
  rt::registerFunction("GETTBROWSDATA", [list](rt::Args) { return val(fakeObj({{"CWBFILENEV", list}})); });
  int refreshed = 0;
  auto grid = fakeObj();
  rt::registerFunction("GETTBROWS", [grid, &refreshed](rt::Args) {
    ++refreshed;
    return val(grid);
  });
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    rt::callFunction("RKEDVSZAMR", {Value(5), Value(7), Value(ymd(2025, 3, 10)), Value("")});
    const auto s = stored(5);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].discount, 5);
    EXPECT_EQ(s[3].discount, 5);
    EXPECT_EQ(s[4].no, 8);
    EXPECT_EQ(s[4].code, "22001050");
    EXPECT_EQ(s[4].price, 150);
    EXPECT_EQ(s[4].discount, 100);
    EXPECT_EQ(s[5].no, 9);
    EXPECT_EQ(s[5].code, "22001051");
    EXPECT_EQ(s[5].price, 80.5);
    EXPECT_EQ(s[5].qty, 1);
    // The new records join the browse's record list; the browse is refreshed once, for the first press.
    EXPECT_EQ(list.asArray()->size(), 2u);
    EXPECT_EQ(grid->count("REFRESHALL"), 1);
  }
}

TEST_F(OrderDiscounts, GiftsThatDoNotFitTheirFieldsAreRefusedWholeAndChangeNothing) {
  article("A0", 0, "0");
  article("22001050", 150);
  article("22001051", 1e8);  // a price the article holds, wider than the item's price field
  const struct {
    const char* what;
    double number;
    Item item;
    const char* named;
  } cases[] = {
      {"the 100th item", 5, {99, "A0", 1, 100, 3}, "A(z) 100. tétel (ajándék) RTTETSZ mezőjébe nem írható: 100"},
      {"a price too wide, after a gift that fits", 6, {5, "A0", 1, 20000, 3}, "A(z) 7. tétel (ajándék) RTEGYSAR mezőjébe nem írható"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    header(c.number, 7, ymd(2025, 3, 10));
    items(c.number, {c.item});
    boxes.clear();
    rt::callFunction("RKEDVSZAMR", {Value::number(c.number), Value(7), Value(ymd(2025, 3, 10)), Value("")});
    const auto s = stored(c.number);
    ASSERT_EQ(s.size(), 1u) << "no gift line, no blank line";
    EXPECT_EQ(s[0].discount, 3) << "the discounts are not written either";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
  }
}

TEST_F(OrderDiscounts, PartnerDiscountsGoIntoTheLinesWithoutOneFromTheFirstLineOn) {
  header(5, 7, ymd(2025, 3, 10));
  items(4, {{1, "A", 1, 10}});
  items(5, {{1, "A", 1, 10}, {2, "B", 1, 10, -4}, {3, "C", 1, 10, 3}, {4, "N", 1, 10}, {5, "A", 1, 10}});
  items(6, {{1, "A", 1, 10}});
  std::vector<std::pair<double, std::string>> asked;
  rt::registerFunction("PARTKEDVAD", [&asked](rt::Args a) {
    asked.push_back({a[1].numberOr(0), std::string(rt::rtrim(a[2].stringOr("")))});
    return Value::number(a[2].stringOr("").starts_with("N") ? 0 : 12.5, 1);
  });
  auto grid = fakeObj();
  Value footers;
  rt::registerFunction("GETTBROWS", [grid](rt::Args) { return val(grid); });
  rt::registerFunction("TFOOTINGFRISS", [&footers](rt::Args a) {
    footers = a[2];
    return Value();
  });
  rt::PrivateScope scope;
  scope.declare("aFejGet", aGetOf({{2, Value(5)}, {6, Value(7)}}));
  scope.declare("aTetSumBlock", Value("sums"));
  const uint32_t first = stored(5)[0].rec;
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(first + 2);
  rt::callFunction("PKEDVGEN", {Value(static_cast<long long>(first))});
  EXPECT_EQ(w->recNo(), first + 2);
  const auto s = stored(5);
  EXPECT_EQ(s[0].discount, 12.5);
  EXPECT_EQ(s[1].discount, -4);  // a surcharge stays
  EXPECT_EQ(s[2].discount, 3);
  EXPECT_EQ(s[3].discount, 0);   // no partner discount for it
  EXPECT_EQ(s[4].discount, 12.5);
  EXPECT_EQ(stored(4)[0].discount, 0);
  EXPECT_EQ(stored(6)[0].discount, 0);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], (std::pair<double, std::string>{7, "A"}));
  EXPECT_EQ(grid->count("REFRESHALL"), 1);
  EXPECT_EQ(footers.stringOr(""), "sums");
  // Without a record number nothing happens.
  asked.clear();
  rt::callFunction("PKEDVGEN", {Value()});
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace vab::testing
