// The posting's own arithmetic: what the marked order rows give each item, the fulfilment memo
// written and read back, gross prices made net.
#include <gtest/gtest.h>

#include "bpost_fixture.h"
#include "purchase/supplies/posting.h"

namespace vab::testing {
namespace {

using Posting = BpostTest;

TEST_F(Posting, MarkedRowsServeItemsAndKeepTheirRest) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> rows;
    bool marked;
    std::vector<std::pair<Value, double>> items;
    std::vector<std::vector<std::pair<size_t, double>>> takes;
    std::vector<double> left;
  };
  const std::vector<Case> cases{
      {"4 and 6 against 10 fulfil both", {{"A1", 10}}, true, {{Value("A1"), 4}, {Value("A1"), 6}}, {{{1, 4}}, {{1, 6}}}, {0}},
      {"15 against 10 and 8", {{"A1", 10}, {"A1", 8}}, true, {{Value("A1"), 15}}, {{{1, 10}, {2, 5}}}, {0, 3}},
      {"another article", {{"A2", 10}}, true, {{Value("A1"), 4}}, {{}}, {10}},
      {"unmarked rows", {{"A1", 10}}, false, {{Value("A1"), 4}}, {{}}, {10}},
      {"a credit note's negative item", {{"A1", 10}}, true, {{Value("A1"), -4}}, {{}}, {10}},
      {"more than is open", {{"A1", 3}}, true, {{Value("A1"), 5}, {Value("A1"), 1}}, {{{1, 3}}, {}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> recs;
    for (size_t i = 0; i < c.rows.size(); ++i) recs.push_back(static_cast<uint32_t>(i + 1));
    orderRows(c.rows, recs, c.marked);
    const auto takes = sup::takeOrderRows(sup::supplyEntryState(), c.items);
    EXPECT_EQ(takes, c.takes);
    for (size_t r = 0; r < c.left.size(); ++r) EXPECT_EQ(sup::openOfRow(sup::supplyEntryState(), r + 1), c.left[r]) << r;
  }
}

TEST_F(Posting, TheOrderRowLayoutWithTheQuantityAsText) {
  sup::SupplyEntryState& st = sup::supplyEntryState();
  st.aSzRendTet = Value::array({Value::array({Value(500), Value(1), Value(), Value(rt::str(10, 10, 2)), Value(), Value("A1"), Value(true)})});
  st.aSzRendRec = Value::array({Value(1)});
  st.nCikkSzPos = 6;
  const auto takes = sup::takeOrderRows(st, {{Value("A1"), 4}});
  EXPECT_EQ(takes[0], (sup::RowTakes{{1, 4}}));
  EXPECT_EQ(st.aSzRendTet.asArray()->at(1).asArray()->at(4).stringOr(""), "      6.00");
}

TEST_F(Posting, TheMemoLineIsWrittenAndReadBackExactly) {
  const std::string line = sup::fulfilmentLine(Value::number(1234), Value(3), 12.5);
  EXPECT_EQ(line, "    1234, 3:      12.500\r\n");
  const auto back = sup::readFulfilment(line + "\r\n" + sup::fulfilmentLine(Value("R-7"), Value(12), 0.25), false);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].order.stringOr(""), "1234");
  EXPECT_EQ(back[0].item, 3);
  EXPECT_EQ(back[0].quantity, 12.5);
  EXPECT_EQ(back[1].order.stringOr(""), "R-7");
  EXPECT_EQ(back[1].item, 12);
  EXPECT_EQ(back[1].quantity, 0.25);
  const auto numeric = sup::readFulfilment(line, true);
  ASSERT_EQ(numeric.size(), 1u);
  EXPECT_EQ(numeric[0].order.numberOr(0), 1234);
}

TEST_F(Posting, GrossPricesAreMadeNetInTheCurrencysDecimals) {
  struct Case {
    double gross;
    const char* vat;
    const char* currency;
    double net;
  };
  for (const Case& c : std::vector<Case>{{1270, "27", "HUF", 1000.0}, {100, "27", "", 78.7}, {100, "27", "EUR", 78.74}, {50, " 0", "HUF", 50}}) {
    SCOPED_TRACE(std::to_string(c.gross) + " " + c.currency);
    EXPECT_DOUBLE_EQ(sup::netOfGross(c.gross, Value(c.vat), Value(c.currency)), c.net);
  }
}

// The registered posting over stored items: from the first record while the supply number holds,
// deleted items passed over, the item table back on its record; an item of a negative price or of
// an article kept out of stock moves no stock, one of a negative quantity lowers it.
TEST_F(Posting, TheRegisteredPostingWalksTheSupplysItems) {
  seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value::number(7)}, {"BSZLDAT", Value(ymd(2025, 3, 1))}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value::number(7)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A1")}, {"BEMENNY", Value(2.0, 2)},
                                        {"BEEGYSAR", Value(10.0, 2)}, {"BTRAKTAR", Value(1)}},
                                       {{"BSZLSZM", Value::number(7)}, {"BTETSZ", Value(2)}, {"BCIKKSZAM", Value("A1")}, {"BEMENNY", Value(-1.0, 2)},
                                        {"BEEGYSAR", Value(10.0, 2)}, {"BTRAKTAR", Value(1)}},
                                       {{"BSZLSZM", Value::number(7)}, {"BTETSZ", Value(3)}, {"BCIKKSZAM", Value("A1")}, {"BEMENNY", Value(5.0, 2)},
                                        {"BEEGYSAR", Value(-3.0, 2)}, {"BTRAKTAR", Value(1)}},
                                       {{"BSZLSZM", Value::number(7)}, {"BTETSZ", Value(4)}, {"BCIKKSZAM", Value("N1")}, {"BEMENNY", Value(5.0, 2)},
                                        {"BEEGYSAR", Value(4.0, 2)}, {"BTRAKTAR", Value(1)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value::number(7)}, {"BTETSZ", Value(5)}, {"BCIKKSZAM", Value("A1")}, {"BEMENNY", Value(100.0, 2)},
                                        {"BEEGYSAR", Value(1.0, 2)}, {"BTRAKTAR", Value(1)}}},
            true);
  const auto post = [&](double supplyNumber, int direction) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(2);
    rt::callFunction("BKESZLETMOD", {Value::number(supplyNumber), Value(direction), Value(1), Value("HUF"), Value(1), Value(1), Value(10)});
    EXPECT_EQ(table::workAreas().currentArea(), w);
    EXPECT_EQ(w->recNo(), 2u);
  };
  post(8, 1);
  EXPECT_EQ(stock("A1"), 5);
  EXPECT_EQ(field("bsztet", 1, "BEELSZAR"), 0);
  post(7, 1);
  EXPECT_EQ(stock("A1"), 6);  // 5 + 2 - 1; the negative price and the deleted item move nothing
  EXPECT_EQ(stock("N1"), 0);
  EXPECT_EQ(field("bsztet", 1, "BEELSZAR"), 100);
  EXPECT_EQ(field("agtor", 3, "AUBESZAR"), 4);  // kept out of stock, its purchase price still taken
  EXPECT_EQ(fieldValue("agtor", 3, "AUBESZDAT").asDate(), ymd(2025, 3, 1));
  post(7, -1);
  EXPECT_EQ(stock("A1"), 5);
  EXPECT_EQ(live("bsztet"), 0);
}

}  // namespace
}  // namespace vab::testing
