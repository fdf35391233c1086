// The customer and payer check of a document header over a seeded partner table; the code
// check and the entry field are stand-ins that act as the form engine's would.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "sales/invoices/customer_check.h"
#include "sales/invoices/doc_state.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class CustomerCheck : public SalesTest {
 protected:
  void SetUp() override {
    openData("custcheck");
    seedTable("partner", std::vector<Row>{
        {{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PKAT", Value(" 3")}, {"PFIZMOD", Value("AT")},
         {"PBANKSZ", Value("11111111-22222222")}, {"PADO", Value("12345678-2-42")}, {"PMEGJ", Value("  Jó fizető  \r\nmásodik sor")}},
        {{"PSZAM", Value(2)}, {"PNEV", Value("Tiltott Bt.")}, {"PKAT", Value("12")}, {"PFIZMOD", Value("KP")}, {"PTILT", Value("X")}},
        {{"PSZAM", Value(3)}, {"PNEV", Value("Harmadik")}, {"PKAT", Value("A")}}});
    active = fakeObj({{"changed", Value(true)}});
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return val(active); });
    rt::registerFunction("KODELL", [this](rt::Args) {
      const int prev = table::workAreas().current();
      ++codeChecks;
      bool found = DBSELECT(rt::publics::get("partner"), Value(false), Value(1)) &&
                   table::workAreas().currentArea()->seek(active->getMember("value"), false);
      table::workAreas().select(prev);
      return Value(found);
    });
    rt::registerFunction("ABLAKSAY", [this](rt::Args a) {
      says.push_back({static_cast<int>(a[2].numberOr(0)), a[4].stringOr("")});
      return Value(static_cast<int>(says.size()));
    });
    rt::registerFunction("ABLAKSAYS", [this](rt::Args) {
      ++scans;
      return Value(1);
    });
    rt::registerFunction("KINTLEVELL", [this](rt::Args) {
      ++creditWarnings;
      return Value(true);
    });
    rt::registerFunction("TILTJELZ", [this](rt::Args a) {
      blocked.push_back(a[1].logicalOr(false));
      return Value(true);
    });
    aGet = headerValues();
    table::workAreas().select(table::workAreas().freeArea());
    back = table::workAreas().current();
  }
  Value& at(int n) { return aGet.asArray()->items[static_cast<size_t>(n - 1)]; }
  bool check(int code, Value& price, bool rendGyujt, bool payer = false, Value rovid = {}) {
    active->members["VALUE"] = Value(code);
    at(payer ? 6 : 5) = Value(code);
    return sales::VEVOELL(aGet, price, rendGyujt, payer, rovid);
  }

  std::shared_ptr<FakeObj> active;
  Value aGet;
  int back = 0, codeChecks = 0, scans = 0, creditWarnings = 0;
  std::vector<std::pair<int, std::string>> says;
  std::vector<bool> blocked;
};

TEST_F(CustomerCheck, PgDnPassesAFilledFieldUnchecked) {
  lastKey(3);
  Value price(4);
  EXPECT_TRUE(check(99, price, true));
  EXPECT_EQ(codeChecks, 0);
  EXPECT_EQ(price.numberOr(0), 4);
  EXPECT_TRUE(says.empty());
}

TEST_F(CustomerCheck, AnUnknownCodeIsRefusedAndTheWorkAreaKept) {
  lastKey(13);
  Value price(2);
  EXPECT_FALSE(check(99, price, true));
  EXPECT_EQ(table::workAreas().current(), back);
  EXPECT_EQ(price.numberOr(0), 2);
}

TEST_F(CustomerCheck, TheCategorySetsThePriceCategoryOnlyFromOneToFour) {
  lastKey(13);
  struct Case {
    int code;
    bool rendGyujt;
    int expected;
  } cases[] = {{1, true, 3}, {2, true, 1}, {3, true, 1}, {1, false, 4}};
  for (const auto& c : cases) {
    Value price(4);
    EXPECT_TRUE(check(c.code, price, c.rendGyujt)) << c.code;
    EXPECT_EQ(price.numberOr(0), c.expected) << c.code << " " << c.rendGyujt;
  }
}

TEST_F(CustomerCheck, ANewCustomerFillsItsDefaultsAndShowsItsTexts) {
  lastKey(13);
  at(7) = Value("régi hivatkozás");
  at(22) = Value(55);
  at(6) = Value(1);
  Value price;
  EXPECT_TRUE(check(1, price, true));
  EXPECT_TRUE(rt::isEmpty(at(7)));
  EXPECT_TRUE(rt::isEmpty(at(22)));
  EXPECT_EQ(at(10).stringOr(""), "AT");
  ASSERT_EQ(says.size(), 2u);
  EXPECT_EQ(says[0], (std::pair<int, std::string>{7, "Jó fizető"}));
  EXPECT_EQ(says[1], (std::pair<int, std::string>{8, " 3"}));
  Value tax;
  ASSERT_TRUE(rt::findVar("cVevoAdosz", tax));
  EXPECT_EQ(rt::rtrim(tax.stringOr("")), "12345678-2-42");
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(blocked, std::vector<bool>{false});
  EXPECT_EQ(table::workAreas().current(), back);

  // A payment mode already given is kept; the short header form writes one row higher.
  at(10) = Value("KP");
  EXPECT_TRUE(check(1, price, true, false, Value(true)));
  EXPECT_EQ(at(10).stringOr(""), "KP");
  EXPECT_EQ(says[2].first, 6);
  EXPECT_EQ(says[3].first, 7);
}

TEST_F(CustomerCheck, EscShowsTheTextsButFillsNothing) {
  lastKey(27);
  Value price;
  EXPECT_TRUE(check(1, price, true));
  EXPECT_EQ(says.size(), 2u);
  EXPECT_TRUE(rt::isEmpty(at(10)));
  EXPECT_EQ(creditWarnings, 0);
  EXPECT_EQ(scans, 0);
  EXPECT_TRUE(blocked.empty());
}

TEST_F(CustomerCheck, ThePayerBringsItsAccountAndTheCreditWarning) {
  lastKey(13);
  at(5) = Value(1);
  Value price;
  EXPECT_TRUE(check(1, price, false, true));  // payer equals the customer
  EXPECT_EQ(rt::rtrim(at(9).stringOr("")), "11111111-22222222");
  EXPECT_EQ(creditWarnings, 1);
  EXPECT_TRUE(blocked.empty());
  EXPECT_TRUE(check(2, price, false, true));
  EXPECT_EQ(blocked, std::vector<bool>{true});
  EXPECT_EQ(creditWarnings, 2);
}

TEST_F(CustomerCheck, ACreditNoteKeepsItsReferenceAndScansNoOrders) {
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(true));
  lastKey(13);
  at(7) = Value("Jóváírás 2025/0001");
  Value price;
  EXPECT_TRUE(check(1, price, true));
  EXPECT_EQ(at(7).stringOr(""), "Jóváírás 2025/0001");
  EXPECT_EQ(scans, 0);
}

}  // namespace
}  // namespace vab::testing
