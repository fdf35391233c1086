// The agent turnover reports over the May 2024 history: the rows and totals of each report read
// off its browse (services under "Szolg." without purchase value, an agent whose sales of an
// article add up to 0 left out, an agent the agent table does not know, a line without its
// invoice counting nowhere, a currency invoice at its rate), the commission bands of a product
// group, and Esc in the dialog making nothing.
#include <map>

#include "reports/agents/agent_turnover.h"
#include "reports/agents/agents_fixture.h"

namespace vab::testing {
namespace {

class Turnover : public AgentsTest {
 protected:
  // The rows of the shown list keyed by the text of the given cells.
  static std::map<std::string, std::vector<Value>> byKey(const Shown& s, std::vector<size_t> cells) {
    std::map<std::string, std::vector<Value>> out;
    for (const auto& row : s.rows) {
      std::string key;
      for (size_t c : cells) key += (key.empty() ? "" : "|") + std::string(rt::alltrim(row[c].isNumeric() ? rt::fixedText(row[c].asNumber(), 0) : row[c].stringOr("")));
      out[key] = row;
    }
    return out;
  }
  static std::string money(const Value& v) { return rt::fixedText(v.numberOr(-1), 2); }
};

TEST_F(Turnover, PerAgentAndGroup) {
  seedHistory();
  may();
  rt::callFunction("UGYNLST1");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  EXPECT_EQ(s.title, "Áruforgalom-kimutatás ügynökönként\u00A0(" + rt::dtoc(rt::Date::fromYmd(2024, 5, 1)) + " - " +
                         rt::dtoc(rt::Date::fromYmd(2024, 5, 31)) + ")");
  // Columns: agent name, group, purchase value, sales value, profit, profit %.
  const auto rows = byKey(s, {1});
  ASSERT_EQ(s.rows.size(), 4u);
  struct Expect {
    const char* group;
    const char* agent;
    const char* purchase;
    const char* sales;
    const char* profit;
    const char* percent;
  } expect[] = {{"G1", "Kovács", "120.00", "200.00", "80.00", "66.67"},
                {"Szolg.", "Kovács", "0.00", "50.00", "0.00", "0.00"},      // a service: no purchase value, no profit
                {"G2", "", "5.00", "3000.00", "2995.00", "59900.00"},      // agent 99 at rate 300
                {"G1#3", "", "0.00", "1234.50", "0.00", "0.00"}};          // agent 3, settlement price 0
  size_t agent3 = 0;
  for (const auto& row : s.rows)
    if (rt::alltrim(row[1].stringOr("")) == "G1" && row[2].numberOr(1) == 0) ++agent3;
  EXPECT_EQ(agent3, 1u);
  for (const Expect& e : expect) {
    if (std::string(e.group) == "G1#3") continue;
    ASSERT_TRUE(rows.count(e.group)) << e.group;
  }
  for (const auto& row : s.rows) {
    const std::string group(rt::alltrim(row[1].stringOr("")));
    const bool third = group == "G1" && row[2].numberOr(1) == 0;
    const Expect& e = third ? expect[3] : group == "G1" ? expect[0] : group == "Szolg." ? expect[1] : expect[2];
    EXPECT_EQ(std::string(rt::alltrim(row[0].stringOr(""))), e.agent) << group;
    EXPECT_EQ(money(row[2]), e.purchase) << group;
    EXPECT_EQ(money(row[3]), e.sales) << group;
    EXPECT_EQ(money(row[4]), e.profit) << group;
    EXPECT_EQ(money(row[5]), e.percent) << group;
  }
  // Agent 2 sold A1 and took it back: nothing of it, its purchase value neither.
  ASSERT_EQ(s.totals.size(), 3u);
  EXPECT_EQ(rt::fixedText(s.totals[0], 2), "125.00");
  EXPECT_EQ(rt::fixedText(s.totals[1], 2), "4484.50");
  EXPECT_EQ(rt::fixedText(s.totals[2], 2), "3075.00");
  EXPECT_TRUE(s.area.isNumeric()) << "browsed in the order of the record table";
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(Turnover, PerAgentWithAColumnPerGroup) {
  seedHistory();
  may();
  rt::callFunction("UGYNLST2");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  // Agent name, total, then G1, G2, Szolg. in sorted order.
  ASSERT_EQ(s.columns.asArray()->size(), 5u);
  ASSERT_EQ(s.rows.size(), 3u);
  std::vector<std::string> got;
  for (const auto& row : s.rows)
    got.push_back(money(row[1]) + " " + money(row[2]) + " " + money(row[3]) + " " + money(row[4]));
  EXPECT_EQ(got, (std::vector<std::string>{"250.00 200.00 0.00 50.00", "1234.50 1234.50 0.00 0.00", "3000.00 0.00 3000.00 0.00"}));
  EXPECT_EQ(rt::fixedText(s.totals[0], 2), "4484.50");
}

TEST_F(Turnover, OneRowPerLineWithTheArticlesCommission) {
  seedHistory();
  may();
  rt::callFunction("UGYNLST5");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  const size_t commission = columnOf(s, "Jutalék");
  std::vector<std::string> got;
  for (const auto& row : s.rows)
    got.push_back(rt::fixedText(row[1].numberOr(-1), 0) + " " + std::string(rt::rtrim(row[2].stringOr(""))) + " " + money(row[6]) + " " +
                  money(row[commission]));
  // By agent; within an agent in invoice order. 1234.50 at 10 % is 123.
  EXPECT_EQ(got, (std::vector<std::string>{"1 I1 200.00 20.00", "1 I1 50.00 0.00", "2 I2 120.00 12.00", "2 I2 -120.00 -12.00",
                                           "3 I5 1234.50 123.00", "99 I4 3000.00 150.00"}));
  EXPECT_EQ(rt::fixedText(s.totals[0], 2), "4484.50");
  EXPECT_EQ(rt::fixedText(s.totals[1], 2), "293.00");
}

TEST_F(Turnover, PerArticleAndAgentForThePeriodAndTheYear) {
  seedHistory();
  may();
  rt::callFunction("LISTAGEN");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  EXPECT_EQ(s.title.rfind("Eladás ügynökönként (2024)", 0), 0u) << s.title;
  // Name, agent, period qty, year qty, period value, year value, purchase price, averages,
  // purchase values, profit. The service S1 is left out.
  std::vector<std::string> got;
  for (const auto& row : s.rows) {
    std::string r = std::string(rt::rtrim(row[0].stringOr(""))) + " " + rt::fixedText(row[1].numberOr(-1), 0);
    for (size_t c = 2; c < row.size(); ++c) r += " " + money(row[c]);
    got.push_back(r);
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Alma 1 2.00 7.00 200.00 700.00 50.00 100.00 100.00 100.00 350.00 350.00",
                     "Alma 2 0.00 0.00 0.00 0.00 50.00 0.00 0.00 0.00 0.00 0.00",  // averages 0 at quantity 0
                     "Birs 99 1.00 1.00 3000.00 3000.00 0.00 3000.00 3000.00 0.00 0.00 3000.00",
                     "Citrom 3 1.00 1.00 1234.50 1234.50 0.00 1234.50 1234.50 0.00 0.00 1234.50"}));
}

TEST_F(Turnover, CommissionByGroupAndDiscountBand) {
  seedHistory();
  struct Case {
    const char* group;
    double discount, percent;
    const char* why;
  } cases[] = {{"G1", 0, 1, "the lowest band"},     {"G1", 5, 1, "equal to a band limit"},
               {"G1", 5.1, 2, "just above it"},     {"G1", 12.5, 3, "12.5 in the band up to 15"},
               {"G1", 31, 0, "above every band"},   {"XX", 0, 0, "a group without bands"}};
  for (const Case& c : cases) EXPECT_EQ(agents::CZCSOPJUT(Value(rt::padr(c.group, 4)), c.discount), c.percent) << c.why;

  may();
  rt::callFunction("UGYNLST4");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  ASSERT_EQ(s.rows.size(), 6u);
  std::vector<std::string> got;
  for (const auto& row : s.rows)
    got.push_back(row[0].stringOr("?") + "|" + std::string(rt::rtrim(row[1].stringOr(""))) + "|" + money(row[4]) + "|" +
                  rt::fixedText(row[6].numberOr(-1), 0) + "|" + money(row[7]));
  // By the customer's agent (as text) and group; 1 % of G1, G2 has no bands.
  EXPECT_EQ(got, (std::vector<std::string>{"   1|I1|200.00|1|2.00", "   1|I5|1234.50|1|12.35", "   1|I1|50.00|0|0.00",
                                           "   2|I2|120.00|1|1.20", "   2|I2|-120.00|1|-1.20", "   2|I4|3000.00|0|0.00"}));
  EXPECT_EQ(rt::fixedText(s.totals[0], 2), "4484.50");
  EXPECT_EQ(rt::fixedText(s.totals[1], 2), "14.35");
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(Turnover, EscInTheDialogMakesNothingAndAnEmptyPeriodListsNothing) {
  seedHistory();
  dialogKey = 27;
  for (const char* report : {"UGYNLST1", "UGYNLST2", "UGYNLST5", "LISTAGEN", "UGYNLST4"}) rt::callFunction(report);
  EXPECT_TRUE(shownLists.empty());
  EXPECT_TRUE(workFiles().empty());
  for (const auto& e : std::filesystem::directory_iterator(work_))
    ADD_FAILURE() << "left behind: " << e.path().filename().string();
  // No last date: no dated invoice is in the period.
  dialogKey = 3;
  dialog = {{"DDATOL", date(2024, 5, 1)}};
  rt::callFunction("UGYNLST1");
  ASSERT_EQ(shownLists.size(), 1u);
  EXPECT_TRUE(shownLists[0].rows.empty());
  // A lower group code alone: that group only.
  dialog = {{"DDATOL", date(2024, 5, 1)}, {"DDATIG", date(2024, 5, 31)}, {"CTOL", Value("G2  ")}};
  rt::callFunction("UGYNLST1");
  ASSERT_EQ(shownLists.size(), 2u);
  ASSERT_EQ(shownLists[1].rows.size(), 2u);  // B2 of agent 99, and the service S1 (group G2) under "Szolg."
  EXPECT_EQ(rt::fixedText(shownLists[1].totals[1], 2), "3050.00");
}

}  // namespace
}  // namespace vab::testing
