// The report's valuations: a sold item at its lots' gross sale prices, and an article's incoming
// supplies in a period (dates, prices of 0, rates, sites, deleted and headless items).
#include "stock/lots/cost_of_sales/valuation.h"

#include "platform/rt/money.h"
#include "platform/rt/task.h"
#include "stock/lots/cos/source_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;

class SourceValuation : public LotSourceTest {
 protected:
  void SetUp() override {
    LotSourceTest::SetUp();
    seed("agtor", std::vector<FieldValues>{{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AAFA", Value("27")}},
                                           {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"AAFA", Value("AM")}}});
  }
  static std::pair<double, double> bought(const Value& article, int fromDay, int toDay, double site, double pos) {
    const Value r = stock::cos::BSZFELGYUJT(article, Value(Date::fromYmd(2024, 6, fromDay)), Value(Date::fromYmd(2024, 6, toDay)),
                                            Value::number(site, 0), Value::number(pos, 0));
    return {r.asArray()->at(1).numberOr(-1), r.asArray()->at(2).numberOr(-1)};
  }
};

TEST_F(SourceValuation, PrescribedGrossValueOfASoldItem) {
  lots({{1, 500, 1, "A-100", 10, 0, 80, 100.00}, {2, 500, 2, "B-200", 10, 0, 40, 50.00}, {3, 500, 3, "A-100", 10, 0, 8, 10.01}});
  links({{"SZ1", 1, 1, 2},
         {"SZ1", 1, 2, 1, "I"},           // both kinds count
         {"SZ1", 1, 3, 1},                // 10.01 + 27 % = 12.7127 -> 12.71
         {"SZ1", 1, 1, 5, "", true},      // deleted
         {"SZ1", 1, 99, 4},               // its lot is missing
         {"SZ10", 1, 1, 7},               // another document that begins alike
         {"SZ1", 2, 1, -1}});             // a return
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  struct Case {
    const char* document;
    int item;
    double value;
  } cases[] = {{"SZ1", 1, 2 * 127.00 + 50.00 + 12.71}, {"SZ1       ", 1, 2 * 127.00 + 50.00 + 12.71}, {"SZ1", 2, -127.00},
               {"SZ1", 3, 0}, {"SZ10", 1, 7 * 127.00}};
  for (const Case& c : cases) {
    EXPECT_TRUE(rt::money::same(stock::cos::ELMELADERT(Value(c.document), Value(c.item)), c.value)) << c.document << "/" << c.item;
    EXPECT_EQ(table::workAreas().current(), here);
  }
}

TEST_F(SourceValuation, PurchasesOfAnArticleInThePeriod) {
  supplies({{600, 1, "HUF", 0, Date::fromYmd(2024, 6, 1), 1},
            {601, 1, "EUR", 310.5, Date::fromYmd(2024, 6, 30), 1},
            {602, 1, "HUF", 1, Date::fromYmd(2024, 6, 15), 2},
            {603, 1, "HUF", 0, Date::fromYmd(2024, 7, 1), 1},
            {604, 1, "HUF", 0, Date::fromYmd(2024, 5, 31), 1}});
  supplyItems({{600, 1, "A-100", 2, 10.00, 2},
               {600, 2, "A-100", 5, 0},            // price 0: neither quantity nor value
               {600, 3, "A-100", 9, 1.00, 1, true},  // deleted
               {600, 4, "A-1000", 1, 999.00},      // another article that begins alike
               {601, 1, "A-100", 2, 10.00},        // 20.00 x 310.5
               {602, 1, "A-100", 0.5, 1.01},       // 0.505 -> 0.51
               {603, 1, "A-100", 1, 100.00},       // after the period
               {604, 1, "A-100", 1, 100.00},       // before it
               {699, 1, "A-100", 1, 100.00}});     // no header
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::WorkArea* items = table::workAreas().currentArea();
  items->goTo(3);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  const int pos = items->fieldPos("BTRAKTAR");
  struct Case {
    const char* what;
    int from, to;
    double site, pos, quantity, value;
  } cases[] = {
      {"the whole month, both ends counting", 1, 30, 0, 0, 4.5, 20.00 + 6210.00 + 0.51},
      {"one day", 15, 15, 0, 0, 0.5, 0.51},
      {"site 2 by the supply's site", 1, 30, 2, 0, 0.5, 0.51},
      {"site 2 by the item's warehouse", 1, 30, 2, static_cast<double>(pos), 2, 20.00},
      {"nothing", 2, 14, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [q, v] = bought(Value("A-100"), c.from, c.to, c.site, c.pos);
    EXPECT_TRUE(rt::money::same(q, c.quantity)) << q;
    EXPECT_TRUE(rt::money::same(v, c.value)) << v;
    EXPECT_EQ(table::workAreas().current(), here);
  }
  EXPECT_EQ(items->order(), 1) << "the items' order and record as they were";
  EXPECT_EQ(items->recNo(), 3u);
  EXPECT_EQ(bought(Value("A-1000"), 1, 30, 0, 0), (std::pair<double, double>{1, 999}));
}

}  // namespace
}  // namespace vab::testing
