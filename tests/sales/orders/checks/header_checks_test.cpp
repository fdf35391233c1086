// The small checks and defaults of the order header form: the customer's defaults, the delivery
// address text, the cost fields, the week plausibility at fixed dates, the typed order number
// and the number shown in the special field.
#include <gtest/gtest.h>

#include "sales/orders/header_checks.h"
#include "ui/form/entry_state.h"
#include "checks_fixture.h"

namespace vab::testing {
namespace {

using namespace sales::orders;

class OrderHeaderDefaults : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    seedTable("partner", std::vector<Row>{
        {{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.   ")}, {"PORSZ", Value("H")}, {"PFIZKOD", Value(8)},
         {"PFIZMOD", Value("AT")}, {"PSZCIM", Value("Budapest, Fő u. 1.")}},
        {{"PSZAM", Value(6)}, {"PNEV", Value("Kunde GmbH")}, {"PORSZ", Value("D")}, {"PSZCIM", Value("Lager: Wien")}},
        {{"PSZAM", Value(7)}, {"PNEV", Value("Harmadik Bt.")}, {"PORSZ", Value("HU")}},
        {{"PSZAM", Value(8)}, {"PNEV", Value("Fizető Zrt.")}}});
    table::workAreas().select(formArea);
  }
};

TEST_F(OrderHeaderDefaults, TheCustomersDefaultsComeOnlyWithAChangedCustomerOrWithoutPayer) {
  struct Case {
    const char* what;
    int customer;
    bool changed;
    int payerBefore;
    int payer;
    const char* mode;
    bool currencyCleared;
  } cases[] = {
      {"unchanged, payer set", 5, false, 9, 9, "KP", false},
      {"changed: PFIZKOD pays", 5, true, 9, 8, "AT", true},
      {"no payer yet", 5, false, 0, 8, "AT", true},
      {"own payer, foreign", 6, true, 9, 6, "KP", false},
      {"own payer, HU", 7, true, 9, 7, "KP", true},
  };
  for (const auto& c : cases) {
    active->members["CHANGED"] = Value(c.changed);
    at(6) = Value(c.customer);
    at(7) = Value(c.payerBefore);
    at(9) = Value("KP");
    at(15) = Value("EUR");
    at(16) = Value::number(400, 5);
    EXPECT_TRUE(RFIZGEN(aGet)) << c.what;
    EXPECT_EQ(at(7).numberOr(0), c.payer) << c.what;
    EXPECT_EQ(at(9).stringOr(""), c.mode) << c.what;
    EXPECT_EQ(rt::isEmpty(at(15)) && rt::isEmpty(at(16)), c.currencyCleared) << c.what;
    EXPECT_EQ(table::workAreas().current(), formArea) << c.what;
  }
}

TEST_F(OrderHeaderDefaults, TheRouteOrSiteComesFromPJARAT) {
  // A partner table with the route field.
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).starts_with("PART")) std::filesystem::remove(e.path());
  makeCatalogueTable("PARTNER", (data_ / "PARTNER.DBF").string(), {{"PJARAT", 'N', 3, 0}});
  rt::callFunction("FILES", rt::Args{});
  header = rt::publics::get("rendfej");
  seedTable("partner", std::vector<Row>{{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő")}, {"PJARAT", Value(4)}}});
  ASSERT_TRUE(DBSELECT(header, Value(false), Value(1)));
  at(6) = Value(5);
  at(1) = Value(1);
  EXPECT_TRUE(RFIZGEN(aGet));
  EXPECT_EQ(at(1).numberOr(0), 4);
  // The route installation puts it into the header's route field instead, where there is one;
  // this header has none, so the site stays.
  firm("VOZOVE-KU Kft.");
  at(1) = Value(1);
  EXPECT_TRUE(RFIZGEN(aGet));
  EXPECT_EQ(at(1).numberOr(0), 1);
}

TEST_F(OrderHeaderDefaults, DeliveryAddressGetsTheNameUnlessItHasAColon) {
  struct Case {
    int customer;
    const char* want;
  } cases[] = {{5, "Vevő Kft.: Budapest, Fő u. 1."}, {6, "Lager: Wien"}, {8, "Fizető Zrt.: "}};
  for (const auto& c : cases) {
    at(6) = Value(c.customer);
    at(18) = Value(0);
    EXPECT_TRUE(RFSZALLSET());
    EXPECT_EQ(at(18).stringOr("?"), c.want) << c.customer;
  }
  // A filled address stays while the customer is not changed.
  active->members["CHANGED"] = Value(false);
  at(6) = Value(5);
  at(18) = Value("kézzel írt cím");
  EXPECT_TRUE(RFSZALLSET());
  EXPECT_EQ(at(18).stringOr(""), "kézzel írt cím");
}

class OrderFieldChecks : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    // The wide header of the installation with cost and week fields: 24..26 numbers, 39 a week.
    std::vector<Value> v(42, Value::number(0));
    aGet.asArray()->items = v;
  }
};

TEST_F(OrderFieldChecks, CostAmountFollowsQuantityTimesPriceBeyondAHundred) {
  struct Case {
    double quantity, price, amount;
    bool flag;
    double want;
    bool result;
  } cases[] = {{3, 40, 150, true, 150, true}, {3, 40, 10, true, 120, true}, {3, 40, 0, true, 120, true},
               {0, 40, 77, true, 77, true},   {3, 40, 150, false, 150, true}, {3, 0, 5, false, 5, false}};
  for (const auto& c : cases) {
    lastKey(13);
    at(26) = Value::number(c.quantity);
    at(25) = Value::number(c.price);
    at(24) = Value::number(c.amount);
    EXPECT_EQ(ZAKOLTSON(c.flag), c.result) << c.amount;
    EXPECT_EQ(at(24).numberOr(-1), c.want) << c.amount;
  }
  lastKey(3);
  at(24) = Value::number(10);
  EXPECT_TRUE(ZAKOLTSON(false));
  EXPECT_EQ(at(24).numberOr(0), 10);
}

TEST_F(OrderFieldChecks, WeeksThatLookWrongAreAskedAbout) {
  struct Case {
    int y, m, d;
    int field;
    bool forward;
    int week;
    bool asked;
  } cases[] = {
      {2025, 3, 15, 39, false, 9, true},    // 2 March, limit 5 March
      {2025, 3, 15, 39, false, 10, false},  // 9 March
      {2025, 3, 15, 20, true, 11, true},    // 16 March, limit 20 March
      {2025, 3, 15, 20, true, 12, false},   // 23 March
      {2025, 12, 10, 39, false, 47, true},  // 23 November, limit 30 November
      {2025, 12, 10, 39, false, 50, false}, // 14 December
      {2025, 12, 10, 39, false, 2, false},  // 12 January of the next year
      {2025, 12, 10, 39, false, 5, true},   // 2 February of the next year
      {2025, 12, 10, 39, false, 30, false}, // 27 July of this year
  };
  for (const auto& c : cases) {
    rt::clock::setFixedLocal(c.y, c.m, c.d, 10);
    lastKey(13);
    boxes.clear();
    at(c.field) = Value(c.week);
    answer = "N";
    EXPECT_EQ(SZHETELL(1, c.field, c.forward), !c.asked) << c.m << "/" << c.week;
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.m << "/" << c.week;
    if (c.asked) {
      EXPECT_EQ(boxes.back(), "Valószínűleg hibás a hét adat !|Jóváhagyja ?");
      answer = "I";
      EXPECT_TRUE(SZHETELL(1, c.field, c.forward));
    }
  }
  // Not a new header, an empty week or PgDn: no question.
  boxes.clear();
  rt::clock::setFixedLocal(2025, 3, 15, 10);
  at(39) = Value(9);
  EXPECT_TRUE(SZHETELL(2, 39, false));
  lastKey(3);
  EXPECT_TRUE(SZHETELL(1, 39, false));
  lastKey(13);
  at(39) = Value(0);
  EXPECT_TRUE(SZHETELL(1, 39, false));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OrderHeaderDefaults, ATypedOrderNumberMustBeNewAndTheTableKeepsItsRecord) {
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(100)}}, {{"RRENDSZAM", Value(200)}}});
  ASSERT_TRUE(DBSELECT(header, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  const uint32_t rec = w->recNo();
  struct Case {
    double number;
    bool ok;
    size_t boxes;
  } cases[] = {{0, false, 0}, {200, false, 1}, {300, true, 1}};
  for (const auto& c : cases) {
    at(2) = Value::number(c.number);
    EXPECT_EQ(VANREND(), c.ok) << c.number;
    EXPECT_EQ(boxes.size(), c.boxes) << c.number;
    EXPECT_EQ(w->recNo(), rec) << c.number;
  }
  EXPECT_EQ(boxes.back(), "Az adott rendelésszám már létezik, adjon meg másik azonosítót !");
}

TEST_F(OrderHeaderDefaults, TheNumberGoesIntoTheFirstSpecialField) {
  auto special = fakeObj();
  form::SETOGETDATA(val(fakeObj({{"aSpeckod", Value::array({val(special)})}})));
  at(2) = Value(2025100001);
  EXPECT_TRUE(RSZAMIR(aGet));
  EXPECT_EQ(special->members["VALUE"].numberOr(0), 2025100001);
  form::SETOGETDATA(Value());
  EXPECT_TRUE(RSZAMIR(aGet));  // a form without special fields
}

}  // namespace
}  // namespace vab::testing
