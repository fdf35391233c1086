// The day table of the expected cash flow: where each open invoice goes, what is deducted from
// it, the retained parts, the summary rows and the running balance both ways.
#include <gtest/gtest.h>

#include "finance/debtors/cash_flow.h"
#include "finance/debtors/dflow_fixture.h"
#include "platform/rt/task.h"

namespace vab::testing::dflow {
namespace {

using finance::debtors::cashFlowRows;

// A row as the list shows it: key, income, expense, balance (trimmed), and its items as
// "number:amount:due".
struct FlowShown {
  std::string key, income, expense, balance;
  std::vector<std::string> items;
  bool operator==(const FlowShown&) const = default;
};
std::ostream& operator<<(std::ostream& o, const FlowShown& r) {
  o << "{" << r.key << "|" << r.income << "|" << r.expense << "|" << r.balance << "|";
  for (const std::string& i : r.items) o << i << " ";
  return o << "}";
}

class DflowCashFlowTest : public DflowTest {
 protected:
  std::vector<FlowShown> rows(bool withReceivables) {
    const Value table = cashFlowRows(withReceivables);
    std::vector<FlowShown> out;
    if (!table.isArray()) return out;
    for (const Value& r : table.asArray()->items) {
      const rt::Array& a = *r.asArray();
      FlowShown s{cell(a.at(1)), cell(a.at(2)), cell(a.at(3)), cell(a.at(4)), {}};
      for (const Value& it : a.at(5).asArray()->items) {
        const rt::Array& i = *it.asArray();
        s.items.push_back(i.at(1).asString() + cell(i.at(2)) + ":" + cell(i.at(4)) + ":" + cell(i.at(5)) + ":" + cell(i.at(3)));
      }
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(DflowCashFlowTest, OpenInvoicesByDueDateWithTheOverdueOnesOnTop) {
  invoice("TODAY", day(5, 8), 1000, 0);
  invoice("PART", day(5, 10), 500, 2);  // 200 linked: deducted although the state is not 5
  link("PART", 1, 200);
  invoice("CREDIT", day(5, 10), 150, 0, true);
  invoice("LATE", day(5, 1), 800, 5);
  link("LATE", 2, 300);
  link("LATE", 0, 100, 9);  // a cash payment counts as well
  invoice("LATECR", day(5, 2), 100, 1, true);
  invoice("EUR", day(5, 9), 3000, 3, false, {}, 0, 300);  // 4 EUR linked at the invoice's rate
  link("EUR", 3, 4);
  invoice("SETTLED", day(5, 9), 999, 6);
  invoice("GONE", day(5, 9), 777, 0);
  {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.setOrder(0);
    w.goBottom();
    ASSERT_TRUE(w.rlock());
    w.deleteRecord();
    w.commit();
    w.unlockAll();
    table::workAreas().close(w.number());
  }
  const bool hidden = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;  // the run hides deleted headers itself
  const std::vector<FlowShown> withOut = rows(false);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = hidden;
  const std::vector<FlowShown> expected{
      {"Kintlévőség", "400", "0", "", {"S+LATE:400.00:2019.05.01:11"}},
      {"Tartozás", "0", "100", "-100", {"S-LATECR:100.00:2019.05.02:11"}},
      {"2019.05.08", "1,000", "0", "900", {"S+TODAY:1000.00:2019.05.08:11"}},
      {"2019.05.09", "1,800", "0", "2,700", {"S+EUR:1800.00:2019.05.09:11"}},
      // In the order of the pass, by settlement state.
      {"2019.05.10", "300", "150", "2,850", {"S-CREDIT:150.00:2019.05.10:11", "S+PART:300.00:2019.05.10:11"}},
      {"", "", "", "", {}},
      {"Összesen", "3,500", "250", "", {}},
  };
  EXPECT_EQ(withOut, expected);

  // With the overdue receivables in the balance.
  const std::vector<FlowShown> with = rows(true);
  ASSERT_EQ(with.size(), expected.size());
  const std::vector<std::string> balances{"400", "300", "1,300", "3,100", "3,250", "", ""};
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i].balance, balances[i]) << with[i];
    EXPECT_EQ(with[i].income, expected[i].income) << with[i];
  }
}

TEST_F(DflowCashFlowTest, LinkedPaymentsCountInEveryOpenState) {
  // One invoice per state, each 100 with 30 linked: every open state shows 70, a settled one none.
  const char* numbers[] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"};
  for (int state = 0; state <= 7; ++state) {
    invoice(numbers[state], day(5, 10 + state), 100, state);
    link(numbers[state], state + 1, 30);
  }
  const std::vector<FlowShown> r = rows(false);
  ASSERT_EQ(r.size(), 2u + 6u + 2u);
  for (int state = 0; state < 6; ++state) {
    const FlowShown& row = r[static_cast<size_t>(2 + state)];
    EXPECT_EQ(row.income, "70") << row;
    EXPECT_EQ(row.items, std::vector<std::string>{std::string("S+") + numbers[state] + ":70.00:" + cell(Value(day(5, 10 + state))) + ":11"});
  }
  EXPECT_EQ(r.back().income, "420");
}

TEST_F(DflowCashFlowTest, RetainedPartsGoToTheirRetentionDay) {
  invoice("SPLIT", day(5, 20), 1000, 0, false, day(5, 9), 100);
  invoice("OVERDUE", day(5, 1), 600, 0, false, day(5, 15), 200);  // its retained part is still to come
  invoice("OLDRET", day(5, 2), 300, 0, false, day(5, 3), 50);      // retention past: nothing split
  invoice("TODAYRET", day(5, 12), 400, 0, false, day(5, 8), 40);   // retention today: not split
  invoice("CRRET", day(5, 25), 300, 0, true, day(5, 30), 100);
  const std::vector<FlowShown> r = rows(false);
  const std::vector<FlowShown> expected{
      {"Kintlévőség", "700", "0", "", {"S+OVERDUE:400.00:2019.05.01:11", "S+OLDRET:300.00:2019.05.02:11"}},
      {"Tartozás", "0", "0", "0", {}},
      {"2019.05.09", "100", "0", "100", {"S+SPLIT:100.00:2019.05.20:11"}},
      {"2019.05.12", "400", "0", "500", {"S+TODAYRET:400.00:2019.05.12:11"}},
      {"2019.05.15", "200", "0", "700", {"S+OVERDUE:200.00:2019.05.01:11"}},
      {"2019.05.20", "900", "0", "1,600", {"S+SPLIT:900.00:2019.05.20:11"}},
      {"2019.05.25", "0", "200", "1,400", {"S-CRRET:200.00:2019.05.25:11"}},
      {"2019.05.30", "0", "100", "1,300", {"S-CRRET:100.00:2019.05.25:11"}},
      {"", "", "", "", {}},
      {"Összesen", "2,300", "300", "", {}},
  };
  EXPECT_EQ(r, expected);

  // A header table without the retention fields places the whole amount on the due date.
  makeInvoices(false);
  invoice("SPLIT", day(5, 20), 1000, 0);
  const std::vector<FlowShown> plain = rows(false);
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain[2], (FlowShown{"2019.05.20", "1,000", "0", "1,000", {"S+SPLIT:1000.00:2019.05.20:11"}}));
}

TEST_F(DflowCashFlowTest, NothingOpenGivesTheFourRowsPaddedToTheProvisionalKey) {
  invoice("PAID", day(5, 20), 1000, 6);
  const Value table = cashFlowRows(true);
  ASSERT_TRUE(table.isArray());
  const auto& items = table.asArray()->items;
  ASSERT_EQ(items.size(), 4u);
  const char* keys[] = {"Kintlévőség", "Tartozás", "", "Összesen"};
  for (size_t i = 0; i < 4; ++i) {
    const rt::Array& a = *items[i].asArray();
    // "2019.05.08 pénzeszk." is twenty characters: every key is padded to it.
    EXPECT_EQ(rt::utf8Length(a.at(1).asString()), 20u) << i;
    EXPECT_EQ(cell(a.at(1)), keys[i]);
    EXPECT_TRUE(a.at(5).asArray()->items.empty());
  }
  EXPECT_EQ(cell(items[0].asArray()->at(2)), "0");
  EXPECT_EQ(cell(items[3].asArray()->at(2)), "0");
  EXPECT_EQ(cell(items[3].asArray()->at(3)), "0");
  EXPECT_EQ(items[2].asArray()->at(2).asString(), " ");  // the separator keeps its single blanks

  // In German the captions are the German ones.
  rt::publics::set("R_Nyelv", Value(2));
  const Value de = cashFlowRows(false);
  EXPECT_EQ(cell(de.asArray()->at(1).asArray()->at(1)), "Kunden Schuld");
  EXPECT_EQ(cell(de.asArray()->at(2).asArray()->at(1)), "Eigene Schuld");
}

TEST_F(DflowCashFlowTest, ProgressMovesOnWholeSteps) {
  double steps = 0;
  for (double step : {0.25, 0.25, 0.25}) finance::debtors::FELDMOZI(step, steps);
  EXPECT_EQ(progressSteps, 0);
  finance::debtors::FELDMOZI(0.25, steps);
  EXPECT_EQ(progressSteps, 1);
  finance::debtors::FELDMOZI(0.75, steps);
  EXPECT_EQ(progressSteps, 1);
  Value byRef = Value::number(1.25);
  Value args[] = {Value::number(0.75), byRef};
  rt::callFunction("FELDMOZI", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(progressSteps, 2);
  EXPECT_EQ(args[1].numberOr(0), 2);
}

TEST_F(DflowCashFlowTest, WithoutTheInvoiceTableItSaysSo) {
  rt::publics::set("szlafej", Value());
  EXPECT_TRUE(cashFlowRows(false).isNil());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Az értékesítési számlák táblája nincs meg !");
}

}  // namespace
}  // namespace vab::testing::dflow
