// Gross price entry: the marker file, the conversion of one order's unmarked items at each
// article's VAT code to the domestic decimals, the mark that makes it one-way, the browse
// refreshed only when something changed, and an item another workstation holds.
#include "sales/orders/gross_prices.h"

#include <fstream>

#include "other_workstation.h"
#include "db/engine/engine.h"
#include "platform/rt/numbers.h"
#include "sales/orders/values/values_fixture.h"

namespace vab::testing {
namespace {

class GrossPrices : public OrderValuesTest {
 protected:
  void SetUp() override {
    OrderValuesTest::SetUp();
    rt::registerFunction("GETTBROWS", [this](rt::Args) { return val(browse); });
    rt::registerFunction("TFOOTINGFRISS", [this](rt::Args a) {
      footers.push_back(a[2]);
      return Value();
    });
  }
  // Price and mark of each item of the table, in record order.
  std::vector<std::pair<std::string, std::string>> items() {
    std::vector<std::pair<std::string, std::string>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    const uint32_t n = w->lastRec();
    for (uint32_t r = 1; r <= n; ++r) {
      w->goTo(r);
      out.emplace_back(std::string(rt::alltrim(rt::str(w->fieldGet(5).numberOr(0), 12, 2))),
                       std::string(rt::alltrim(w->fieldGet(8).stringOr("?"))));
    }
    return out;
  }
  std::shared_ptr<FakeObj> browse = fakeObj();
  std::vector<Value> footers;
};

TEST_F(GrossPrices, OnlyWithTheMarkerFile) {
  EXPECT_FALSE(rt::callFunction("LNETTOSIT").logicalOr(true));
  std::ofstream(data_ / "SZBRUTTO.TXT") << "";
  EXPECT_TRUE(rt::callFunction("LNETTOSIT").logicalOr(false));
}

TEST_F(GrossPrices, ConvertsTheOrdersUnmarkedItems) {
  item(1, 1, "A27", 1, 1270);
  item(1, 2, "A00", 1, 1270);
  item(1, 3, "A27", 1, 100);
  item(1, 4, "A27", 1, 0);
  item(1, 5, "A27", 1, 500, 0, {{"RTCSOMKOD", Value("1")}});
  item(1, 6, "NINCS", 1, 99.99);
  item(2, 1, "A27", 1, 1270);
  rt::PrivateScope scope;
  scope.declare("aTetSumBlock", Value("footers"));
  table::WorkArea* w = onItems(1);
  w->goTo(3);
  sales::orders::RNETTOSIT();
  EXPECT_EQ(table::workAreas().currentArea(), w);
  EXPECT_EQ(w->recNo(), 3u);
  using P = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(items(), (P{{"1000.00", "1"}, {"1270.00", "1"}, {"78.70", "1"}, {"0.00", "1"}, {"500.00", "1"},
                        {"100.00", "1"}, {"1270.00", ""}}));
  EXPECT_EQ(browse->count("REFRESHALL"), 1);
  ASSERT_EQ(footers.size(), 1u);
  EXPECT_EQ(footers[0].stringOr(""), "footers");
  // Again: every item is marked, nothing is written, the browse is left alone.
  onItems(1);
  sales::orders::RNETTOSIT();
  EXPECT_EQ(items()[0], (std::pair<std::string, std::string>{"1000.00", "1"}));
  EXPECT_EQ(browse->count("REFRESHALL"), 1);
  EXPECT_EQ(footers.size(), 1u);
}

// An item another workstation holds keeps its gross price and no mark; the next run takes it.
TEST_F(GrossPrices, AHeldItemWaitsForTheNextRun) {
  item(1, 1, "A27", 1, 1270);
  item(1, 2, "A27", 1, 2540);
  DB_CLOSEALL();
  using P = std::vector<std::pair<std::string, std::string>>;
  {
    OtherWorkstation other(data_ / "RENDTET.DBF", OtherWorkstation::Holds::Record, 2);
    ASSERT_TRUE(other.took());
    onItems(1);
    sales::orders::RNETTOSIT();
    EXPECT_EQ(items(), (P{{"1000.00", "1"}, {"2540.00", ""}}));
    EXPECT_EQ(questions.size(), 1u);
  }
  onItems(1);
  sales::orders::RNETTOSIT();
  EXPECT_EQ(items(), (P{{"1000.00", "1"}, {"2000.00", "1"}}));
}

}  // namespace
}  // namespace vab::testing
