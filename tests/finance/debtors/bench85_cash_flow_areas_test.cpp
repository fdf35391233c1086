// The expected cash flow's pass holds the payment links open while it reads them and leaves the
// task's work areas as it found them: a table it opened is closed again, one the caller had open
// stays open where it stood, and the caller's area stays current.
#include <gtest/gtest.h>

#include "finance/debtors/cash_flow.h"
#include "finance/debtors/dflow_fixture.h"

namespace vab::testing::dflow {
namespace {

using finance::debtors::cashFlowRows;

class Bench85CashFlowAreas : public DflowTest {
 protected:
  void SetUp() override {
    DflowTest::SetUp();
    invoice("A1", day(5, 20), 1000, 2);
    link("A1", 1, 300);
    link("A1", 0, 200, 7);
    invoice("A2", day(5, 21), 500, 5);
    link("A2", 2, 100);
    table::workAreas().closeAll();
  }
  static int areaOf(const char* desc) { return table::workAreas().areaOf(TableDesc(rt::publics::get(desc)).alias()); }
  // The receipt of the day row `key`, as the list shows it.
  static std::string incomeOf(const Value& rows, const std::string& key) {
    for (const Value& r : rows.asArray()->items)
      if (cell(r.asArray()->at(1)) == key) return cell(r.asArray()->at(2));
    return "-";
  }
};

TEST_F(Bench85CashFlowAreas, TablesOpenedForThePassAreClosedAgain) {
  const Value rows = cashFlowRows(false);
  ASSERT_TRUE(rows.isArray());
  EXPECT_EQ(incomeOf(rows, "2019.05.20"), "500");
  EXPECT_EQ(incomeOf(rows, "2019.05.21"), "400");
  EXPECT_EQ(areaOf("kszamban"), 0);
  EXPECT_EQ(areaOf("szlafej"), 0);
  // A second pass reads the links afresh.
  link("A2", 3, 400);
  table::workAreas().closeAll();
  EXPECT_EQ(incomeOf(cashFlowRows(false), "2019.05.21"), "0");
  EXPECT_EQ(areaOf("kszamban"), 0);
}

TEST_F(Bench85CashFlowAreas, LinksTheCallerHoldsStayWhereTheyStood) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  table::WorkArea& links = *table::workAreas().currentArea();
  links.setOrder(0);
  links.goTo(2);
  const int linksArea = links.number();
  const Value rows = cashFlowRows(false);
  ASSERT_TRUE(rows.isArray());
  EXPECT_EQ(incomeOf(rows, "2019.05.20"), "500");
  ASSERT_EQ(areaOf("kszamban"), linksArea);
  EXPECT_EQ(table::workAreas().current(), linksArea);
  EXPECT_EQ(links.order(), 0);
  EXPECT_EQ(links.recNo(), 2u);
  EXPECT_EQ(areaOf("szlafej"), 0);
}

}  // namespace
}  // namespace vab::testing::dflow
