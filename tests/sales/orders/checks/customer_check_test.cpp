// The customer and payer check of the order header form over seeded partners, offers and
// orders: what it refuses, the open offers it gathers and announces, the price category, the tax
// number, the payment mode, the installation's partner hook and the current orders to continue.
#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "sales/orders/customer_check.h"
#include "ui/form/entry_state.h"
#include "sales/orders/offer_pick.h"
#include "checks_fixture.h"

namespace vab::testing {
namespace {

using sales::orders::VEVOELLR;

class HeaderCustomerCheck : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    seedTable("partner", std::vector<Row>{
        {{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}, {"PADO", Value("11111111-2-42")}, {"PKAT", Value(" 3")},
         {"PFIZMOD", Value("AT")}},
        {{"PSZAM", Value(6)}, {"PNEV", Value("Fizető Bt.")}, {"PADO", Value("22222222-2-13")}, {"PKAT", Value("12")},
         {"PFIZMOD", Value("KP")}},
        {{"PSZAM", Value(7)}, {"PNEV", Value("Ajánlat nélkül")}},
        {{"PSZAM", Value(8)}, {"PNEV", Value("Maradék Kft.")}}});
    // Customer 5: offer 10 open with 3 to deliver, 11 open but delivered in full, 12 taken
    // already, 13 deleted. Customer 8: offer 14 with 0.01 to deliver (2.3 - 2.29 in doubles is
    // 0.00999999999999979).
    seedTable("rendfeja", std::vector<Row>{offerHead(10, 5, 0), offerHead(11, 5, 0), offerHead(12, 5, 1), offerHead(14, 8, 0)});
    seedTable("rendfeja", std::vector<Row>{offerHead(13, 5, 0)}, true);
    seedTable("rendteta", std::vector<Row>{offerItem(10, 1, "456", 5, 2), offerItem(10, 2, "457", 5, 5),
                                           offerItem(11, 1, "456", 5, 5), offerItem(12, 1, "456", 5, 0),
                                           offerItem(13, 1, "456", 5, 0), offerItem(14, 1, "456", 2.3, 2.29)});
    table::workAreas().select(formArea);
  }
  bool check(int code, Value& price, bool order = true, int field = 6, int mode = 1) {
    active->members["VALUE"] = Value(code);
    at(field) = Value(code);
    return VEVOELLR(aGet, price, order, mode);
  }
  std::vector<int> offerNumbers() const {
    std::vector<int> n;
    if (st().sAjanlatok.isArray())
      for (const Value& e : st().sAjanlatok.asArray()->items) n.push_back(static_cast<int>(e.asArray()->at(1).numberOr(0)));
    return n;
  }
};

TEST_F(HeaderCustomerCheck, AnUnknownPartnerIsRefusedAndTheFormKeepsItsTable) {
  lastKey(13);
  Value price(2);
  EXPECT_FALSE(check(99, price));
  EXPECT_EQ(codeChecks, 1);
  EXPECT_EQ(table::workAreas().current(), formArea);
  EXPECT_TRUE(st().sAjanlatok.isNil());
  EXPECT_TRUE(notices.empty());
}

TEST_F(HeaderCustomerCheck, OpenOffersAreGatheredAndAnnounced) {
  struct Case {
    int customer;
    std::vector<int> offers;
    const char* notice;
  } cases[] = {{5, {10}, "Van ajánlata  "}, {7, {}, "Nincs ajánlata"}, {8, {14}, "Van ajánlata  "}};
  for (const auto& c : cases) {
    lastKey(13);
    Value price(0);
    EXPECT_TRUE(check(c.customer, price)) << c.customer;
    ASSERT_TRUE(st().sAjanlatok.isArray()) << c.customer;
    EXPECT_EQ(offerNumbers(), c.offers) << c.customer;
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), c.notice);
    EXPECT_EQ(table::workAreas().current(), formArea);
  }
  // Offer 10: 5 ordered, 2 delivered on item 1; item 2 is delivered in full.
  Value again(0);
  check(5, again);
  const rt::Array& row = *st().sAjanlatok.asArray()->at(1).asArray();
  EXPECT_EQ(row.at(3).numberOr(0), 3);
  EXPECT_EQ(row.at(2).asDate(), stored("rendfeja", Value(10), 8).asDate());
}

TEST_F(HeaderCustomerCheck, AnUnchangedFieldOrAnOfferGathersNothing) {
  lastKey(13);
  active->members["CHANGED"] = Value(false);
  Value price(0);
  EXPECT_TRUE(check(5, price));
  EXPECT_TRUE(st().sAjanlatok.isNil());  // absent: the offer pick does nothing
  EXPECT_TRUE(notices.empty());

  st().sAjanlatok = Value::array({Value::array({Value(10), Value(), Value(3)})});
  EXPECT_TRUE(check(5, price));
  EXPECT_EQ(offerNumbers(), std::vector<int>{10});
  EXPECT_TRUE(notices.empty());

  active->members["CHANGED"] = Value(true);
  st().sAjanlatok = Value();
  EXPECT_TRUE(check(5, price, false));
  EXPECT_TRUE(st().sAjanlatok.isNil());
  EXPECT_TRUE(notices.empty());
}

TEST_F(HeaderCustomerCheck, ZafatlineGathersButShowsNoNotice) {
  firm("ZAFAT Kft.");
  lastKey(13);
  Value price(0);
  EXPECT_TRUE(check(5, price));
  EXPECT_EQ(offerNumbers(), std::vector<int>{10});
  EXPECT_TRUE(notices.empty());
}

TEST_F(HeaderCustomerCheck, PriceCategoryIsOneWithoutTheHookAndThePartnersWithIt) {
  struct Case {
    const char* what;
    bool hook;
    bool hookAnswer;
    int customer;
    bool position;  // the hook names the PKAT field
    bool pgdn;
    int before, want;
  } cases[] = {
      {"no hook", false, false, 5, false, false, 4, 1},
      {"fast exit keeps it", false, false, 5, false, true, 3, 3},
      {"hook says no", true, false, 5, true, false, 4, 1},
      {"hook with position", true, true, 5, true, false, 1, 3},
      {"out of range", true, true, 6, true, false, 1, 1},
      {"no position, no PKAT1", true, true, 5, false, false, 2, 1},
  };
  for (const auto& c : cases) {
    if (c.hook)
      rt::registerFunction("VanArKat", [&c](rt::Args a) {
        if (c.position) a.ref(1) = Value(13);  // PKAT
        return Value(c.hookAnswer);
      });
    else
      rt::unregisterFunction("VanArKat");
    lastKey(c.pgdn ? 3 : 13);
    Value price(c.before);
    EXPECT_TRUE(check(c.customer, price)) << c.what;
    EXPECT_EQ(price.numberOr(-1), c.want) << c.what;
  }
}

TEST_F(HeaderCustomerCheck, TaxNumberOfTheCheckedPartnerAndPaymentModeFromThePayer) {
  lastKey(13);
  Value price(0);
  EXPECT_TRUE(check(5, price));
  EXPECT_EQ(rt::rtrim(util::varValue("cVevoAdosz").stringOr("")), "11111111-2-42");
  EXPECT_TRUE(shown(9).isNil());  // no payer yet

  EXPECT_TRUE(check(6, price, true, 7));
  EXPECT_EQ(rt::rtrim(util::varValue("cVevoAdosz").stringOr("")), "22222222-2-13");
  EXPECT_EQ(at(9).stringOr(""), "KP");

  // A payment mode already given stays.
  at(9) = Value("AT");
  EXPECT_TRUE(check(6, price, true, 7));
  EXPECT_EQ(at(9).stringOr(""), "AT");
}

TEST_F(HeaderCustomerCheck, TheInstallationsPartnerHookRefusesOnlyWhenItIsThereAndSaysSo) {
  firm("GOMŰ Zrt.");
  struct Case {
    const char* what;
    int hook;  // 0 none, 1 refuses, 2 accepts
    bool pgdn;
    bool want;
  } cases[] = {{"missing hook", 0, false, true}, {"missing hook, PgDn", 0, true, true},
               {"refusing hook", 1, false, false}, {"refusing hook, PgDn", 1, true, false},
               {"accepting hook", 2, false, true}};
  int partnerArea = 0;
  for (const auto& c : cases) {
    if (c.hook == 0) rt::unregisterFunction("BUPartHiba");
    else
      rt::registerFunction("BUPartHiba", [&c, &partnerArea](rt::Args a) {
        partnerArea = static_cast<int>(a[1].numberOr(0));
        return Value(c.hook == 1);
      });
    lastKey(c.pgdn ? 3 : 13);
    Value price(2);
    table::workAreas().select(formArea);
    EXPECT_EQ(check(5, price), c.want) << c.what;
    if (c.hook) {
      EXPECT_EQ(partnerArea, table::workAreas().areaOf("partner")) << c.what;
    }
    EXPECT_EQ(table::workAreas().current(), formArea) << c.what;
  }
  // Outside an order or offer header table the hook is not asked.
  rt::registerFunction("BUPartHiba", [](rt::Args) { return Value(true); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false)));
  lastKey(13);
  Value price(0);
  EXPECT_TRUE(check(5, price));
}

class HeaderCurrentOrders : public HeaderCustomerCheck {
 protected:
  void SetUp() override {
    HeaderCustomerCheck::SetUp();
    firm("VOZOVE-KU Kft.");
    const rt::Date today = rt::clock::today();
    auto order = [](int number, int customer, rt::Date deadline) {
      return Row{{"RRENDSZAM", Value(number)}, {"RVEVOKOD", Value(customer)}, {"RRENDDAT", Value(deadline - 3)},
                 {"RSZALLDAT", Value(deadline)}, {"RVRENDSZAM", Value("R" + std::to_string(number))}};
    };
    seedTable("rendfej", std::vector<Row>{order(2025100001, 5, today - 2), order(2025100002, 5, today - 1),
                                          order(2025100003, 5, today + 4), order(2025100004, 6, today + 4),
                                          order(2025100005, 7, today - 2)});
    table::workAreas().select(formArea);
  }
  std::vector<double> listed() const {
    std::vector<double> n;
    if (pickerArgs.size() >= 3)
      for (const Value& e : pickerArgs[2].asArray()->items) n.push_back(e.asArray()->at(1).numberOr(0));
    return n;
  }
};

TEST_F(HeaderCurrentOrders, OnlyOrdersDueFromYesterdayAreListedForANewHeader) {
  struct Case {
    int customer, field, mode;
    std::vector<double> want;
  } cases[] = {{5, 6, 1, {2025100002, 2025100003}}, {7, 6, 1, {}}, {5, 6, 2, {}},
               // the payer field lists the orders of the customer in field 6
               {6, 7, 1, {2025100002, 2025100003}}};
  for (const auto& c : cases) {
    pickerArgs.clear();
    at(6) = Value(5);
    if (c.field == 6) at(6) = Value(c.customer);
    lastKey(13);
    Value price(0);
    EXPECT_TRUE(check(c.customer, price, true, c.field, c.mode));
    EXPECT_EQ(listed(), c.want) << c.customer << "/" << c.field << "/" << c.mode;
  }
  ASSERT_TRUE(DBSELECT(header, Value(false)));
  EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
  // The form's own order header table comes back in its order and on its record.
  table::WorkArea* w = table::workAreas().currentArea();
  w->setOrder(2);
  w->goTop();
  w->skip();
  const uint32_t rec = w->recNo();
  lastKey(13);
  Value price(0);
  EXPECT_TRUE(check(5, price));
  EXPECT_EQ(w->order(), 2);
  EXPECT_EQ(w->recNo(), rec);
}

TEST_F(HeaderCurrentOrders, EscAcceptsButSkipsTheRestAndEnterChoosesTheOrderToContinue) {
  lastKey(13);
  Value price(0);
  picker = [](const Value&) { return Value(false); };
  EXPECT_TRUE(check(5, price));
  EXPECT_FALSE(listed().empty());
  EXPECT_TRUE(rt::isEmpty(st().sValasztottRend));
  EXPECT_TRUE(st().sAjanlatok.isArray() && st().sAjanlatok.asArray()->items.empty());  // not gathered
  EXPECT_TRUE(notices.empty());

  // Choosing an order closes the header form as its own Kilép button does: a close request to
  // the form's window, never a key.
  auto win = gui::Window::createDialog("Rendelésfej", {0, 0}, {400, 300});
  form::SETOGETDATA(val(fakeObj({{"oWin", Value(rt::ObjectPtr(win))}})));
  gui::clearEvents();
  picker = [](const Value& rows) { return rows.asArray()->at(2).asArray()->at(1); };
  EXPECT_TRUE(check(5, price));
  EXPECT_EQ(st().sValasztottRend.numberOr(0), 2025100003);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(table::workAreas().current(), formArea);
  ASSERT_EQ(gui::pendingEvents(), 1u);
  const gui::Event e = gui::peekEvent();
  EXPECT_EQ(e.code, gui::ev::Close);
  EXPECT_EQ(e.target, win);
  gui::clearEvents();
  form::SETOGETDATA(Value());
}

}  // namespace
}  // namespace vab::testing
