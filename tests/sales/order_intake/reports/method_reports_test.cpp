// The order reports by ordering method and town, and the items still to deliver: the derived
// ordering method and town, the criteria offered, what is listed and in what order, the
// installation's title and columns, the work table gone afterwards.
#include "sales/order_intake/method_reports.h"

#include <gtest/gtest.h>

#include "platform/rt/utf8.h"
#include "reports_fixture.h"

namespace vab::testing {
namespace {

using sales::order_intake::NOPAMEGRTELEP;
using sales::order_intake::NOPAMEGRTIP;

class MethodReports : public ReportsTest {
 protected:
  void open(const char* firmName = nullptr) {
    openReports("ometh", firmName, {"CSOMMOD"});
    seedOrders();
  }
  std::vector<std::string> column(const BrowseShown& b, size_t n) {
    std::vector<std::string> out;
    for (const auto& r : b.rows) out.push_back(r.at(n));
    return out;
  }
};

TEST_F(MethodReports, TheOrderingMethodFromTheCustomersReference) {
  open();
  struct Case {
    const char* ref;
    const char* method;
  } cases[] = {{"e123", "E"}, {"123", "A"}, {"", " "}, {"-12", " "}, {"Pista", "P"}, {" x", " "}};
  for (const Case& c : cases) {
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(900)}, {"RVRENDSZAM", Value(c.ref)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(0)));
    table::workAreas().currentArea()->goBottom();
    EXPECT_EQ(NOPAMEGRTIP(), c.method) << "[" << c.ref << "]";
    EXPECT_EQ(rt::callFunction("NOPAMEGRTIP").stringOr(""), c.method);
  }
}

TEST_F(MethodReports, TheTownOfDeliveryFromAHeaderText) {
  open();
  struct Case {
    const char* text;
    const char* town;
  } cases[] = {
      {"Szállítási cím: 1234 Kisváros, Fő utca 1.", "Kisváros"},
      {"Cím: 9999 Falu, Kert u.", "Falu"},
      {"Cím: Falu, Kert u.", "Falu"},
      {"Kisváros, Fő utca", ""},
      {"Cím: 9999 Falu", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string got = NOPAMEGRTELEP(Value(c.text));
    EXPECT_EQ(rt::utf8Length(got), 25u) << c.text;
    EXPECT_EQ(std::string(rt::rtrim(got)), c.town) << c.text;
  }
  // The header's own field is a number in this layout: no town.
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  EXPECT_EQ(rt::callFunction("NOPAMEGRTELEP").stringOr("x"), std::string(25, ' '));
}

TEST_F(MethodReports, TheItemsStillToDeliverByDeadlineAndOrder) {
  struct Case {
    const char* firm;
    const char* title;
    bool packing;
  } cases[] = {{nullptr, "Kimutatás a teljesítetlen megrendelésekről", false}, {"SUTU Kft.", "Termelési program", true}};
  for (const Case& c : cases) {
    open(c.firm);
    criteria = {rows(4, {})};
    rt::callFunction("RENDMEGKELL");
    ASSERT_EQ(browses.size(), 1u) << c.title;
    const BrowseShown& b = browses[0];
    EXPECT_EQ(b.alias, "RENDTET");
    EXPECT_TRUE(b.title.starts_with(std::string(c.title) + " (válogatás)")) << b.title;
    std::vector<std::string> heads{"L8", "L3", "3", "L2", "4", "Szállítandó;mennyiség", "1"};
    if (c.packing) heads.push_back("L3");
    EXPECT_EQ(b.headings, heads);
    // 10 ordered, 10 or 12 delivered: nothing to deliver; 10 and 4: 6; by deadline (12, 20 March).
    EXPECT_EQ(column(b, 6), (std::vector<std::string>{"52", "50", "50"}));
    EXPECT_EQ(column(b, 5), (std::vector<std::string>{"2", "1", "6"}));
    EXPECT_EQ(column(b, 1), (std::vector<std::string>{"Első", "Első", "Első"}));
    ASSERT_EQ(b.totals.asArray()->size(), 2u);
    EXPECT_EQ(b.totals.asArray()->at(1).numberOr(0), 4);
    EXPECT_EQ(b.totals.asArray()->at(2).asArray()->at(1).stringOr(""), "Szállítandó;mennyiség");
    EXPECT_FALSE(std::filesystem::exists(b.workFile));
    EXPECT_EQ(asked.size(), 1u);  // one pass
    TearDown();
    browses.clear();
    asked.clear();
  }
}

TEST_F(MethodReports, TheOrdersByMethodOfferTheMethodAlwaysAndShowItOnlyWhereTheInstallationWants) {
  struct Case {
    const char* firm;
    bool methodColumn;
  } cases[] = {{nullptr, false}, {"NOPAN Bt.", true}};
  for (const Case& c : cases) {
    open(c.firm);
    const std::string ownTitle = TableDesc(rt::publics::get("rendfej")).title();
    // Ordering method "E" (criterion 5).
    criteria = {rows(8, {{5, one(Value("E"))}})};
    sortOrder = Value::array({Value("1"), Value(""), Value("")});
    rt::callFunction("RENDFKIM");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Kimutatás a megrendelésekről");
    EXPECT_EQ(asked[0].window.asArray()->at(4).numberOr(0), 67);
    const Value method = asked[0].fields.asArray()->at(5);
    EXPECT_EQ(method.asArray()->at(1).stringOr(""), "Megr.módja (AEFPD)");
    EXPECT_EQ(asked[0].options.asArray()->at(5).asArray()->at(2).asBlock()->source(), "{||GlEll(' AEFPD')}");
    EXPECT_EQ(asked[0].fields.asArray()->at(6).asArray()->at(1).stringOr(""), "Település");
    EXPECT_EQ(asked[0].options.asArray()->at(7).asArray()->at(3).stringOr(""), "@!");
    ASSERT_EQ(browses.size(), 1u);
    const BrowseShown& b = browses[0];
    std::vector<std::string> heads{"2", "L3", "3", "8", "17", "9", "18", "14"};
    if (c.methodColumn) heads.push_back("Megr.módja;(AEFPD)");
    EXPECT_EQ(b.headings, heads);
    EXPECT_EQ(column(b, 0), std::vector<std::string>{"50"});
    if (c.methodColumn) {
      EXPECT_EQ(column(b, 8), std::vector<std::string>{"E"});
    }
    EXPECT_EQ(b.totals.asArray()->size(), 1u);
    EXPECT_EQ(b.totals.asArray()->at(1).numberOr(0), 17);
    EXPECT_TRUE(b.title.starts_with("Kimutatás a megrendelésekről (válogatás)")) << b.title;
    EXPECT_GT(b.title.size(), std::string("Kimutatás a megrendelésekről (válogatás)").size());  // the sort order's text follows
    EXPECT_EQ(TableDesc(rt::publics::get("rendfej")).title(), ownTitle);
    EXPECT_FALSE(std::filesystem::exists(b.workFile));
    TearDown();
    browses.clear();
    asked.clear();
  }
}

TEST_F(MethodReports, LeavingTheCriteriaWindowEndsTheReportWithNothingMade) {
  open();
  rt::callFunction("RENDFKIM");
  rt::callFunction("RENDMEGKELL");
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(windowsClosed, 2);
}

}  // namespace
}  // namespace vab::testing
