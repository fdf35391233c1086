// The order and offer reports: what their criteria windows ask, the query's rows in the chosen
// order, the forint values of the items, the done marks, the titles (the report's in the browse,
// the table's own everywhere else), the work table gone after every pass, with data or without.
#include "sales/order_intake/order_reports.h"

#include <gtest/gtest.h>

#include "master/prices/stored_lines.h"
#include "reports_fixture.h"

namespace vab::testing {
namespace {

using sales::order_intake::RENDTERT;

class OrderReports : public ReportsTest {
 protected:
  void SetUp() override {
    openReports("orep", nullptr, {"UGYNOKOK"});
    seedOrders();
  }
  std::string tableTitle(const char* name) { return TableDesc(rt::publics::get(name)).title(); }
  std::vector<std::string> fieldList(const Value& fields) {
    std::vector<std::string> out;
    for (const Value& f : fields.asArray()->items) {
      if (f.isNumeric()) out.push_back(std::to_string(f.asInt()));
      else if (f.asArray()->at(1).isString()) out.push_back(f.asArray()->at(1).asString());
      else out.push_back("h" + std::to_string(f.asArray()->at(3).asInt()));
    }
    return out;
  }
  // "r" a range, "v" a checked single value, "-" a plain single value.
  std::string optionKinds(const Value& options) {
    std::string out;
    for (const Value& o : options.asArray()->items) out += o.isNil() ? '-' : o.asArray()->at(1).logicalOr(false) ? 'r' : 'v';
    return out;
  }
};

TEST_F(OrderReports, TheHeaderCriteriaOfOrdersAndOffers) {
  struct Case {
    bool lAj;
    std::vector<std::string> fields;
    std::string kinds;
    std::string title;
  } cases[] = {
      {false, {"2", "20", "21", "8", "6", "17", "5", "3", "19"}, "rr-rvv-r-", "Kimutatás a megrendelésekről"},
      {true, {"2", "21", "8", "6", "17", "5", "3", "19"}, "r-rvv-r-", "Kimutatás az ajánlatokról"},
  };
  for (const Case& c : cases) {
    asked.clear();
    const Value r = sales::order_intake::REND_KIM2(c.lAj);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(fieldList(asked[0].fields), c.fields) << c.lAj;
    EXPECT_EQ(optionKinds(asked[0].options), c.kinds) << c.lAj;
    EXPECT_EQ(asked[0].title, c.title);
    EXPECT_EQ(TableDesc(asked[0].table).file(), c.lAj ? "RENDFEJA" : "RENDFEJ");
    std::vector<double> win;
    for (const Value& v : asked[0].window.asArray()->items) win.push_back(v.numberOr(-1));
    EXPECT_EQ(win, (std::vector<double>{7, 16, 12, 62, -1, -1, 3, 1}));
    EXPECT_EQ(shown(asked[0].layout[0]) + "," + shown(asked[0].layout[1]) + "," + shown(asked[0].layout[2]) + "," + shown(asked[0].layout[3]),
              "14,25,1,1");
    // Left without values: an empty aFelt, the title as it stands.
    EXPECT_TRUE(rt::isEmpty(r.asArray()->at(1)));
    EXPECT_EQ(r.asArray()->at(3).stringOr(""), c.title);
  }
}

TEST_F(OrderReports, TheHeaderReportListsTheChosenOrdersInTheChosenOrderUnderItsTitle) {
  const std::string ownTitle = tableTitle("rendfej");
  // Customer 1 (criterion 5), sorted by the delivery deadline (criterion 4).
  criteria = {rows(9, {{5, one(Value(1))}})};
  sortOrder = Value::array({Value("4"), Value(""), Value("")});
  std::string seenInOtherTask;
  during = [&](BrowseShown&) { seenInOtherTask = TableDesc(rt::publics::get("rendfej")).title(); };
  rt::callFunction("REND_KIM", {Value(false)});
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(asked.size(), 2u);  // a fresh criteria window after the browse, then left
  const BrowseShown& b = browses[0];
  EXPECT_EQ(b.alias, "RENDFEJ");
  EXPECT_EQ(b.title, "Kimutatás a megrendelésekről (válogatás)");
  EXPECT_EQ(b.sharedTitle, ownTitle);
  EXPECT_EQ(b.headings, (std::vector<std::string>{"2", "5", "L3", "8", "Megrendelés tárgya", "L2", "21", "20", "3", "4"}));
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[0][0], "52");  // deadline 12 March before 20 March
  EXPECT_EQ(b.rows[1][0], "50");
  EXPECT_EQ(b.rows[1][2], "Első");
  EXPECT_EQ(b.rows[1][4], "Első sor második sor, amely hosszabb a n");
  EXPECT_FALSE(b.editable);
  EXPECT_EQ(b.open.asBlock()->source(), "{||RendFKarb(FieldGet(2),4,.F.)}");
  EXPECT_FALSE(b.workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(b.workFile));
  EXPECT_EQ(tableTitle("rendfej"), ownTitle);
  EXPECT_GE(windowsClosed, 2);
}

// An installation without the agents' table: the agent column shows the stored code, the agent
// criterion takes any code, and neither opens the missing table.
TEST_F(OrderReports, WithoutTheAgentsTableTheCodeStandsAndAnyCodeIsTaken) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().stem().string()) == "UGYNOKOK") std::filesystem::remove(e.path(), ec);
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(53)}, {"RVEVOKOD", Value(1)}, {"RUGYNOK", Value(7)}}});
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(53)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(1)}}});
  table::workAreas().closeAll();

  sales::order_intake::REND_KIM2(false);
  ASSERT_EQ(asked.size(), 1u);
  const Value agentValid = asked[0].options.asArray()->at(6).asArray()->at(2);
  ASSERT_TRUE(agentValid.isBlock());
  EXPECT_TRUE(agentValid.asBlock()->call(rt::Args()).logicalOr(false));

  asked.clear();
  criteria = {rows(9, {{1, from(Value(53), Value(53))}})};
  rt::callFunction("REND_KIM", {Value(false)});
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].headings.at(5), "17");
  ASSERT_EQ(browses[0].rows.size(), 1u);
  EXPECT_EQ(browses[0].rows[0][5], "7");

  asked.clear();
  criteria = {rows(11, {{1, from(Value(53), Value(53))}})};
  rt::callFunction("REND_KIMT", {Value(false)});
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(browses[1].headings.at(7), "L17");  // the order's own agent field
  ASSERT_EQ(browses[1].rows.size(), 1u);
  EXPECT_EQ(browses[1].rows[0][7], "7");
  EXPECT_FALSE(std::filesystem::exists(data_ / "UGYNOKOK.DBF"));
}

TEST_F(OrderReports, NoMatchingOrderGivesTheMessageAndLeavesNoWorkTable) {
  const std::string ownTitle = tableTitle("rendfeja");
  criteria = {rows(8, {{1, from(Value(900), Value(999))}})};
  rt::callFunction("REND_KIM", {Value(true)});
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(messages, std::vector<int>{2});
  EXPECT_EQ(tableTitle("rendfeja"), ownTitle);
  for (const auto& e : std::filesystem::directory_iterator(RDRIVE().empty() ? data_.string() : RDRIVE()))
    EXPECT_FALSE(rt::upper(e.path().filename().string()).starts_with("WD100000")) << e.path();
}

TEST_F(OrderReports, TheItemReportShowsForintValuesDoneMarksAndTheOrdersOnlyColumns) {
  rt::Value luzArgs;
  rt::registerFunction("LUZRENDPR", [&](rt::Args a) { return luzArgs = Value::array({a[1], a[2]}), Value(); });
  criteria = {rows(11, {{1, from(Value(50), Value(52))}})};
  sortOrder = Value::array({Value("1"), Value(""), Value("")});
  during = [&](BrowseShown&) {
    const Value f5 = rt::callFunction("SETKEY_R", {Value(-4)});
    ASSERT_TRUE(f5.isBlock());
    f5.asBlock()->call(rt::Args());
  };
  rt::callFunction("REND_KIMT", {Value(false)});
  ASSERT_EQ(browses.size(), 1u);
  const BrowseShown& b = browses[0];
  EXPECT_EQ(b.alias, "RENDTET");
  EXPECT_EQ(b.headings, (std::vector<std::string>{"1", "Feladat leírása", "4", "Egységár", "Érték Ft", "L8", "Kész/;N.kész", "L2", "L3", "11"}));
  EXPECT_TRUE(b.help.ends_with(",F5:Céllista")) << b.help;
  // Multiplier 310: 12.5 gives 3875; 10 x 100 gives 310000; no multiplier: as it stands.
  ASSERT_EQ(b.rows.size(), 5u);
  EXPECT_EQ(b.rows[0][3], "3875");
  EXPECT_EQ(b.rows[0][4], "3875");
  EXPECT_EQ(b.rows[0][6], "N");
  EXPECT_EQ(b.rows[1][3], "31000");
  EXPECT_EQ(b.rows[1][4], "310000");
  EXPECT_EQ(b.rows[1][6], "K");
  EXPECT_EQ(b.rows[4][0], "52");
  EXPECT_EQ(b.rows[4][4], "14");
  ASSERT_EQ(b.totals.asArray()->size(), 2u);
  EXPECT_EQ(b.totals.asArray()->at(1).asArray()->at(1).stringOr(""), "Érték Ft");
  EXPECT_EQ(b.totals.asArray()->at(2).numberOr(0), 11);
  // F5 hands the work-in-progress print the list's own rows and the header table.
  ASSERT_TRUE(luzArgs.isArray());
  EXPECT_TRUE(luzArgs.asArray()->at(1).isNumeric());
  EXPECT_EQ(TableDesc(luzArgs.asArray()->at(2)).file(), "RENDFEJ");
  EXPECT_FALSE(std::filesystem::exists(b.workFile));
  // The clerk's own keys come back when the report ends.
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(-4)}).isBlock());
  EXPECT_EQ(b.open.asBlock()->source(), "{||RendFKarb(FieldGet(1),4,.F.)}");
}

TEST_F(OrderReports, TheOfferItemReportHasNoDoneMarkNoF5AndNoFurtherItemField) {
  criteria = {rows(9, {{1, from(Value(70), Value(70))}})};
  rt::callFunction("REND_KIMT", {Value(true)});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(fieldList(asked[0].fields), (std::vector<std::string>{"1", "3", "4", "Tétel értéke", "9", "h8", "h17", "h21", "h6"}));
  EXPECT_EQ(optionKinds(asked[0].options), "rvrr-rv-v");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].alias, "RENDTETA");
  EXPECT_EQ(browses[0].headings, (std::vector<std::string>{"1", "Feladat leírása", "4", "Egységár", "Érték Ft", "L8", "L2", "L3"}));
  EXPECT_EQ(browses[0].help.find("F5"), std::string::npos);
  EXPECT_EQ(browses[0].totals.asArray()->size(), 1u);
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(-4)}).isBlock());
  ASSERT_EQ(browses[0].rows.size(), 1u);
  EXPECT_EQ(browses[0].rows[0][4], "15");
}

TEST_F(OrderReports, TheDoneCriterionOfTheOrderItemsSelectsByTheMark) {
  struct Case {
    const char* mark;
    std::vector<std::string> orders;
  } cases[] = {{"K", {"50"}}, {"N", {"50", "51", "51", "52"}}};
  for (const Case& c : cases) {
    asked.clear();
    browses.clear();
    criteria = {rows(11, {{6, one(Value(c.mark))}})};
    sortOrder = Value::array({Value("1"), Value(""), Value("")});
    rt::callFunction("REND_KIMT", {Value(false)});
    ASSERT_EQ(browses.size(), 1u) << c.mark;
    std::vector<std::string> got;
    for (const auto& r : browses[0].rows) got.push_back(r[0]);
    EXPECT_EQ(got, c.orders) << c.mark;
    const Value option = asked[0].options.asArray()->at(6);
    EXPECT_EQ(option.asArray()->at(2).asBlock()->source(), "{||GlEll(' KN')}");
    EXPECT_EQ(option.asArray()->at(3).stringOr(""), "!");
    EXPECT_EQ(fieldList(asked[0].fields)[4], "10");
    EXPECT_EQ(fieldList(asked[0].fields)[5], "Kész/Nem kész");
  }
}

TEST_F(OrderReports, TheForintValueOfAnItemByItsOrdersMultiplier) {
  // Multiplier empty, 0, 310, a rate with decimals; and an item whose order is missing.
  struct Case {
    double multiplier;
    bool header;
    double qty, price;
    double unit, value;
  } cases[] = {
      {0, true, 2, 12.5, 12.5, 25}, {310, true, 1, 12.5, 3875, 3875}, {310.5, true, 3, 0.1, 31, 93}, {310, false, 1, 12.5, 12.5, 12.5},
  };
  const Value hdr = rt::publics::get("rendfej");
  int n = 100;
  for (const Case& c : cases) {
    ++n;
    if (c.header)
      seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(n)}, {"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value::number(c.multiplier)}}});
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(n)}, {"RTTETSZ", Value(1)}, {"RTMENNY", Value::number(c.qty)}, {"RTEGYSAR", Value::number(c.price)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(n)));
    EXPECT_DOUBLE_EQ(RENDTERT(hdr, 0), c.unit) << n;
    EXPECT_DOUBLE_EQ(RENDTERT(hdr, 1), c.value) << n;
    EXPECT_EQ(table::workAreas().currentArea()->alias(), "RENDTET");
    EXPECT_DOUBLE_EQ(rt::callFunction("RENDTERT", {hdr, Value(1)}).numberOr(0), c.value);
  }
}

TEST_F(OrderReports, TheDoneMarkOfAnItem) {
  struct Case {
    const char* link;
    const char* mark;
  } cases[] = {{"", "N"}, {"            ", "N"}, {"77         1", "K"}, {"x", "K"}};
  for (const Case& c : cases) {
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(300)}, {"RTSRFT", Value(c.link)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::workAreas().currentArea()->goBottom();
    EXPECT_EQ(rt::callFunction("RTKESZ").stringOr(""), c.mark) << "[" << c.link << "]";
  }
}

}  // namespace
}  // namespace vab::testing
