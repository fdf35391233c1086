// The offer-number field of the order header: which keys and states leave it alone, the list of
// open offers and the customer-limited picker, what the chosen offer brings into the form and
// into the items waiting for the item entry, and the offer marked taken only by the order's save
// (also when another workstation holds the offer).
#include <gtest/gtest.h>

#include "other_workstation.h"
#include "sales/orders/offer_pick.h"
#include "checks_fixture.h"

namespace vab::testing {
namespace {

using sales::orders::AJELL;
using sales::orders::AJELLMENT;

class HeaderOfferPick : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}},
                                          {{"PSZAM", Value(8)}, {"PNEV", Value("Fizető Bt.")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("456")}, {"ANEV", Value("Csavar hatlapfejű M8x40 horganyzott")}},
                                        {{"ASZAM", Value("457")}, {"ANEV", Value("Anya")}}});
    seedTable("rendfeja", std::vector<Row>{
        offerHead(1, 5, 0, {{"RVRENDSZAM", Value("AJ-1")}, {"RVUGYINT", Value("Kiss Anna")}, {"RFIZETOKOD", Value(8)},
                            {"RFIZETMOD", Value("AT")}, {"RPARITAS", Value("Raktárunk")}, {"RSZALLMOD", Value(2)},
                            {"RSZERZFELT", Value(" 1 3")}, {"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value::number(400, 5)}}),
        offerHead(2, 5, 0, {{"RVRENDSZAM", Value("AJ-2")}}), offerHead(3, 5, 1)});
    seedTable("rendteta", std::vector<Row>{offerItem(1, 1, "456", 5, 2), offerItem(1, 2, "457", 5, 5),
                                           offerItem(1, 3, "457", 2, 0), offerItem(2, 1, "456", 1, 0),
                                           offerItem(3, 1, "456", 1, 0)});
    seedTable("rendteta", std::vector<Row>{offerItem(1, 4, "456", 9, 0)}, true);
    rt::registerFunction("RKODEDIT", [this](rt::Args a) {
      rkodeditArgs = std::vector<Value>(a.span().begin(), a.span().end());
      return rkodeditChoice;
    });
    at(6) = Value(5);
    at(15) = Value("HUF");
    at(16) = Value::number(1, 5);
    st().sAjanlatok = Value::array({Value::array({Value(1), Value(ymd(2025, 4, 2)), Value::number(5, 2)}),
                                    Value::array({Value(2), Value(ymd(2025, 4, 3)), Value::number(1, 2)})});
    table::workAreas().select(formArea);
  }
  std::vector<std::pair<double, double>> waiting() const {  // item number, quantity
    std::vector<std::pair<double, double>> r;
    if (st().sTetelek.isArray())
      for (const Value& e : st().sTetelek.asArray()->items)
        r.emplace_back(e.asArray()->at(6).numberOr(0), e.asArray()->at(2).numberOr(0));
    return r;
  }
  double status(int offer) { return stored("rendfeja", Value(offer), 14).numberOr(-1); }

  std::vector<Value> rkodeditArgs;
  Value rkodeditChoice{0};
};

TEST_F(HeaderOfferPick, ArrowsPgDnAndAnUnchangedCustomerLeaveTheFieldAlone) {
  st().sTetelek = Value::array({Value("kept")});
  for (int key : {3, 5, 24}) {
    lastKey(key);
    EXPECT_TRUE(AJELL(aGet));
    EXPECT_EQ(st().sTetelek.asArray()->size(), 1u) << key;
  }
  lastKey(13);
  st().sAjanlatok = Value();
  EXPECT_TRUE(AJELL(aGet));
  EXPECT_EQ(st().sTetelek.asArray()->size(), 1u);
  EXPECT_EQ(pickers, 0);
  EXPECT_TRUE(rkodeditArgs.empty());
}

TEST_F(HeaderOfferPick, TheChosenOfferFillsTheFormAndItsOpenItemsWaitButItStaysOpenUntilTheSave) {
  lastKey(13);
  picker = [](const Value& rows) { return rows.asArray()->at(1).asArray()->at(1); };
  EXPECT_TRUE(AJELL(aGet));
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(at(19).numberOr(0), 1);
  EXPECT_EQ(rt::rtrim(at(5).stringOr("")), "AJ-1");
  EXPECT_EQ(rt::rtrim(at(4).stringOr("")), "Kiss Anna");
  EXPECT_EQ(at(7).numberOr(0), 8);
  EXPECT_EQ(at(9).stringOr(""), "AT");
  EXPECT_EQ(rt::rtrim(at(10).stringOr("")), "Raktárunk");
  EXPECT_EQ(at(11).numberOr(0), 2);
  EXPECT_EQ(rt::rtrim(at(12).stringOr("")), " 1 3");
  EXPECT_EQ(at(15).stringOr(""), "EUR");
  EXPECT_EQ(at(16).numberOr(0), 400);
  // Item 2 is delivered in full, item 4 deleted; item 1 comes with its ordered quantity.
  EXPECT_EQ(waiting(), (std::vector<std::pair<double, double>>{{1, 5}, {3, 2}}));
  const rt::Array& row = *st().sTetelek.asArray()->at(1).asArray();
  EXPECT_EQ(row.at(1).stringOr(""), "Csavar hatlapfejű M8");
  EXPECT_EQ(row.at(3).numberOr(0), 500);
  EXPECT_EQ(row.at(4).numberOr(0), 5);
  EXPECT_EQ(rt::rtrim(row.at(5).stringOr("")), "456");
  EXPECT_FALSE(row.at(7).logicalOr(true));
  EXPECT_EQ(table::workAreas().current(), formArea);
  EXPECT_EQ(status(1), 0);  // an order left with Esc leaves the offer open

  // The save marks it; a second save changes nothing.
  EXPECT_TRUE(AJELLMENT(aGet));
  EXPECT_EQ(status(1), 1);
  EXPECT_FALSE(AJELLMENT(aGet));
  EXPECT_EQ(status(1), 1);
  EXPECT_EQ(status(2), 0);
}

TEST_F(HeaderOfferPick, TheSaveMarksOnlyTheOfferStillInTheField) {
  lastKey(13);
  picker = [](const Value& rows) { return rows.asArray()->at(1).asArray()->at(1); };
  EXPECT_TRUE(AJELL(aGet));
  at(19) = Value(0);
  EXPECT_FALSE(AJELLMENT(aGet));
  EXPECT_EQ(status(1), 0);
  // By number, as a save finished after a kill names it.
  EXPECT_TRUE(AJELLMENT(Value(2)));
  EXPECT_EQ(status(2), 1);
  EXPECT_FALSE(AJELLMENT(Value(77)));
}

TEST_F(HeaderOfferPick, AnOfferHeldByAnotherWorkstationStaysOpen) {
  lastKey(13);
  picker = [](const Value& rows) { return rows.asArray()->at(1).asArray()->at(1); };
  EXPECT_TRUE(AJELL(aGet));
  DB_IO(rt::publics::get("rendfeja"), DBIO_CLOSE);
  OtherWorkstation other(data_ / "RENDFEJA.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  table::workAreas().select(formArea);
  int asked = 0;  // the table-error question after the lock retries, answered no
  rt::registerFunction("MESSAGEBOX", [&asked](rt::Args) { return ++asked, Value("N"); });
  EXPECT_FALSE(AJELLMENT(aGet));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(table::workAreas().current(), formArea);
  other.release();
  EXPECT_EQ(status(1), 0);
}

TEST_F(HeaderOfferPick, AnEmptyCurrencyLeavesTheOrdersCurrencyAndRate) {
  lastKey(13);
  at(19) = Value(2);
  EXPECT_TRUE(AJELL(aGet));
  EXPECT_EQ(pickers, 0);
  EXPECT_TRUE(rkodeditArgs.empty());
  EXPECT_EQ(rt::rtrim(at(5).stringOr("")), "AJ-2");
  EXPECT_EQ(at(15).stringOr(""), "HUF");
  EXPECT_EQ(at(16).numberOr(0), 1);
  EXPECT_EQ(waiting(), (std::vector<std::pair<double, double>>{{1, 1}}));
}

TEST_F(HeaderOfferPick, UnlistedNumbersAndAnEmptyListGoToTheCustomersPicker) {
  struct Case {
    const char* what;
    Value typed;
    bool emptyList;
    Value choice;
    double field;
    std::vector<std::pair<double, double>> items;
  } cases[] = {
      {"taken offer, picker left", Value(3), false, Value(0), 3, {}},
      {"unknown number, picker left", Value(99), false, Value(0), 99, {}},
      {"no open offers, empty number", Value(0), true, Value(0), 0, {}},
      {"no open offers, offer 3 chosen", Value(0), true, Value(3), 3, {{1, 1}}},
  };
  for (const auto& c : cases) {
    lastKey(13);
    rkodeditArgs.clear();
    st().sTetelek = Value::array({Value("old")});
    if (c.emptyList) st().sAjanlatok = Value::array();
    at(19) = c.typed;
    rkodeditChoice = c.choice;
    EXPECT_TRUE(AJELL(aGet)) << c.what;
    ASSERT_EQ(rkodeditArgs.size(), 4u) << c.what;
    EXPECT_TRUE(TableDesc::isDescriptor(rkodeditArgs[0]));
    EXPECT_EQ(rkodeditArgs[1].numberOr(0), 2);
    EXPECT_EQ(rkodeditArgs[3].numberOr(0), 5) << c.what;
    EXPECT_EQ(at(19).numberOr(-1), c.field) << c.what;
    EXPECT_EQ(waiting(), c.items) << c.what;
    EXPECT_EQ(table::workAreas().current(), formArea) << c.what;
  }
  EXPECT_EQ(pickers, 0);
}

TEST_F(HeaderOfferPick, LeavingTheListWithEscLeavesTheFieldAndNothingWaits) {
  lastKey(13);
  st().sTetelek = Value::array({Value("old")});
  picker = [](const Value&) { return Value(false); };
  EXPECT_TRUE(AJELL(aGet));
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(at(19).numberOr(-1), 0);
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(rt::isEmpty(at(5)));
  EXPECT_FALSE(AJELLMENT(aGet));
}

}  // namespace
}  // namespace vab::testing
