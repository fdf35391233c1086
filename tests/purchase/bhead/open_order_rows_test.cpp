// The supplier field of a new supply: a domestic supplier gets forints, a foreign one keeps its
// currency, and the open items of the supplier's open orders become the entry's rows in either
// layout, once per form and never for a credit note.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rt/numbers.h"

#include "purchase/bhead/supply_header_fixture.h"
#include "purchase/supplies/open_order_rows.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BheadOrderRows : public SupplyHeaderTest {
 protected:
  void SetUp() override {
    SupplyHeaderTest::SetUp();
    rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(10)}, {"PNEV", Value("Hazai Kft.")}, {"PORSZ", Value("H  ")}},
                                          {{"PSZAM", Value(11)}, {"PNEV", Value("Fremd GmbH")}, {"PORSZ", Value("D  ")}},
                                          {{"PSZAM", Value(12)}, {"PNEV", Value("Magyar Zrt.")}, {"PORSZ", Value("HU ")}},
                                          {{"PSZAM", Value(13)}, {"PNEV", Value("Nincs ország Bt.")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar M6 horganyzott, 50 darabos doboz")}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya M6")}}});
  }
  void order(double number, int supplier, int state, rt::Date deadline = ymd(2025, 3, 20)) {
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(number)}, {"SSZALLKOD", Value(supplier)},
                                 {"SSZALLDAT", Value(deadline)}, {"SKESZ", Value(state)}});
    table::workAreas().closeAll();
  }
  void item(double number, int n, const char* article, double ordered, double delivered, double price = 100) {
    appendRecord("srendtet", Row{{"STRENDSZAM", Value::number(number)}, {"STTETSZ", Value(n)}, {"STCIKKSZAM", Value(article)},
                                 {"STMENNY", Value(ordered, 2)}, {"STSZMENNY", Value(delivered, 2)},
                                 {"STEGYSAR", Value(price, 2)}});
    table::workAreas().closeAll();
  }
  // The supplier typed into a new form and left with `key`; the rows the entry holds then.
  bool supplierTyped(int supplier, int key = 13, const std::function<void()>& before = {}) {
    bool ok = false;
    clerk = [&] {
      if (before) before();
      lastKey(key);
      ok = type(5, Value(supplier));
      return 27;
    };
    form(1);
    return ok;
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const Value& r : ps::supplyEntryState().aSzRendTet.asArray()->items) {
      std::string s;
      for (const Value& v : r.asArray()->items) {
        if (!s.empty()) s += "|";
        s += v.isNumeric()  ? rt::fixedText(v.asNumber(), 2)
             : v.isDate()   ? v.asDate().dtos()
             : v.isLogical() ? (v.asLogical() ? ".T." : ".F.")
                             : std::string(rt::rtrim(v.stringOr("")));
      }
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(BheadOrderRows, OnlyOpenItemsOfOpenLiveOrdersOfTheSupplierBecomeRows) {
  order(501, 10, 0);
  item(501, 1, "A1", 10, 4);
  item(501, 2, "A2", 8, 8);      // fully delivered
  item(501, 3, "A2", 5, 6);      // over-delivered
  order(502, 10, 1);             // completed order: its open item is ignored
  item(502, 1, "A1", 3, 0);
  order(503, 11, 0);             // another supplier
  item(503, 1, "A1", 7, 0);
  order(504, 10, 0);
  item(504, 1, "A2", 2.5, 0.25, 55.5);
  appendRecord("srendtet", Row{{"STRENDSZAM", Value::number(504)}, {"STTETSZ", Value(2)}, {"STCIKKSZAM", Value("A1")},
                               {"STMENNY", Value(9)}},
               true);            // a deleted item
  table::workAreas().closeAll();
  EXPECT_TRUE(supplierTyped(10));
  EXPECT_EQ(rows(), (std::vector<std::string>{"A1|6.00|501.00|1.00|Csavar M6 horganyzot|100.00|.F.",
                                              "A2|2.25|504.00|1.00|Anya M6|55.50|.F."}));
  EXPECT_EQ(ps::supplyEntryState().aSzRendRec.asArray()->size(), 2u);
  EXPECT_EQ(ps::supplyEntryState().nCikkSzPos, 1);
  EXPECT_EQ(notices, std::vector<std::string>{"Van rendelése"});
}

TEST_F(BheadOrderRows, NothingOpenGivesNoRowsAndTheNoOrderNotice) {
  struct Case {
    const char* what;
    std::function<void()> seed;
  } cases[] = {
      {"no order at all", [] {}},
      {"all delivered", [this] { order(601, 10, 0); item(601, 1, "A1", 5, 5); }},
      {"completed order", [this] { order(602, 10, 2); item(602, 1, "A1", 5, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.seed();
    notices.clear();
    EXPECT_TRUE(supplierTyped(10));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"Nincs rendelése"});
  }
}

TEST_F(BheadOrderRows, WithTheMarkerFileTheRowsTakeTheSecondLayout) {
  std::ofstream(data_ / "MAGEREND.TXT") << "";
  sales::order_switches_detail::reset();
  order(701, 10, 0, ymd(2025, 4, 2));
  item(701, 3, "A1", 20, 7.5, 99.9);
  EXPECT_TRUE(supplierTyped(10));
  EXPECT_EQ(rows(), std::vector<std::string>{"701.00|Csavar M6 horganyzott, 50|20.00|     12.50|99.90|A1|3.00|20250402|.F."});
  EXPECT_EQ(ps::supplyEntryState().aSzRendTet.asArray()->at(1).asArray()->at(4).stringOr(""), "     12.50");
  EXPECT_EQ(ps::supplyEntryState().nCikkSzPos, 6);
}

TEST_F(BheadOrderRows, ADomesticSupplierGetsForintsUnlessTheFormIsBeingAccepted) {
  struct Case {
    const char* what;
    int supplier;
    int key;
    bool forints;
  } cases[] = {
      {"H and two blanks", 10, 13, true}, {"HU", 12, 13, true},         {"no country code", 13, 13, true},
      {"foreign D", 11, 13, false},       {"accepted with PgDn", 10, 3, false}, {"left with Esc", 10, 27, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    getsets.clear();
    supplierTyped(c.supplier, c.key, [this] {
      aGet.asArray()->items[5] = Value("EUR");
      aGet.asArray()->items[6] = Value(390.5, 5);
    });
    EXPECT_EQ(rt::alltrim(aGet.asArray()->at(6).stringOr("")), c.forints ? "HUF" : "EUR");
    EXPECT_DOUBLE_EQ(aGet.asArray()->at(7).numberOr(0), c.forints ? 1 : 390.5);
  }
  EXPECT_FALSE(ps::PARTBELF(Value(11)));
  EXPECT_TRUE(ps::PARTBELF(Value(13)));
}

TEST_F(BheadOrderRows, ACreditNoteCollectsNothingAndTheListIsFilledOncePerForm) {
  order(801, 10, 0);
  item(801, 1, "A1", 3, 0);
  order(802, 11, 0);
  item(802, 1, "A2", 4, 0);
  {
    rt::PrivateScope scope;
    scope.declare("lJovair", Value(true));
    EXPECT_TRUE(supplierTyped(10));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(notices.empty());
  }
  // The supplier entered again, even another one, keeps the rows; a new form starts empty.
  clerk = [this] {
    lastKey(13);
    type(5, Value(10));
    type(5, Value(11));
    return 27;
  };
  form(1);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].substr(0, 3), "A1|");
  clerk = nullptr;
  form(1);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BheadOrderRows, APartnerTableWithoutCountryCodeMakesEverySupplierDomestic) {
  closeDataDir();
  makeDataDir("bhead-noporsz");
  table::createTable((data_ / "PARTNER.DBF").string(), {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 60, 0}, {"PRNEV", 'C', 20, 0}});
  openDataDir();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  ASSERT_EQ(table::workAreas().currentArea()->fieldPos("PORSZ"), 0);
  table::workAreas().closeAll();
  EXPECT_TRUE(ps::PARTBELF(Value(11)));
}

}  // namespace
}  // namespace vab::testing
