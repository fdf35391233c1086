// Payment-link and bank lists, and the own-bank-account and chart-of-accounts repairs.
#include <gtest/gtest.h>

#include "db/engine/engine.h"
#include "finance/tables/finstru_fixture.h"

namespace vab::finance {
namespace {

using rt::Value;
using namespace finstru_test;

class FinstruBankTest : public FinstruTest {
 protected:
  void SetUp() override {
    FinstruTest::SetUp();
    rt::publics::set("cPBiz_Pic", Value("99999999"));
    rt::publics::set("DEVIZAS", Value(true));
  }
  rt::Value sbank(const Structure& fields) {
    rt::Value d = make("SBANK", fields, {{Value("11773016-1"), Value("OTP"), Value("384"), Value("régi"), Value("HUF")}});
    rt::publics::set("sbank", d);
    return d;
  }
};

TEST_F(FinstruBankTest, LinkListsKeepTheInvoiceFieldAndWhatFollowsTheVoucher) {
  const struct {
    char type;
    int width;
    bool text;
    const char* want;
  } cases[] = {{'C', 12, false, "KSZAMSZAM:C12 KBIZBANK:N5 KERTEK:N13.2 KPENZTSZ:N8 KMEGJ:C10"},
               {'N', 8, true, "KSZAMSZAM:N8 KBIZBANK:N5 KERTEK:N13.2 KPENZTSZ:C8 KMEGJ:C10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    make("KSZAMBAN", {{"KSZAMSZAM", c.type, c.width, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2},
                      {"KPENZTSZ", 'N', 10, 0}, {"KMEGJ", 'C', 10, 0}});
    select(rt::publics::get("kszamban"));
    EXPECT_EQ(shape(KSZBSTRU(c.text)), c.want);
    table::workAreas().closeAll();
  }
  // The upgrade of a link table to text voucher numbers, read back by an independent reader.
  make("BSZAMBAN", {{"BSZAMSZAM", 'N', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 8, 0},
                    {"BMEGJ", 'C', 10, 0}},
       {{Value(1001), Value(0), Value::number(400, 2), Value(12345678), Value("részlet")}});
  select(rt::publics::get("bszamban"));
  rt::Value args[] = {Value(true)};
  const Value list = rt::callFunction("BSZBSTRU", rt::Args(args));
  table::workAreas().closeAll();
  ASSERT_TRUE(DBCONV(rt::publics::get("bszamban"), list, true));
  EXPECT_EQ(read("BSZAMBAN"),
            "BSZAMSZAM N(10,0) BBIZSZAM N(5,0) BERTEK N(13,2) BPENZTSZ C(8) BMEGJ C(10)\n1001|0|400.0|12345678|részlet\n");
}

TEST_F(FinstruBankTest, BankDocumentListGrowsWithCurrenciesAndSettlement) {
  rt::publics::set("DEVIZAS", Value(false));
  EXPECT_EQ(BANKBSTRU(true).size(), 25u);
  rt::publics::set("DEVIZAS", Value(true));
  const Structure two = BANKBSTRU(false);
  ASSERT_EQ(two.size(), 28u);
  EXPECT_EQ(shape({two[25], two[26], two[27]}), "BBDBANKKTG:N11.2 BBDDBNKKTG:N11.2 BBDKERELT:N11.2");
  const Structure all = BANKBSTRU(true);
  ASSERT_EQ(all.size(), 31u);
  EXPECT_EQ(shape({all[26], all[27], all[28], all[30]}), "BBSZDEVIZA:C3 BBSZDEVERT:N12.2 BBSZDEVSZ:N9.5 BBDKERELT:N11.2");
  // The posting pair only where it is missing.
  Structure withPair = all;
  withPair.push_back({"BBFELAZON", 'N', 8, 0});
  make("BANKBIZ", withPair);
  select(rt::publics::get("bankbiz"));
  const Structure s = BANKBSTRU1();
  ASSERT_EQ(s.size(), 33u);
  EXPECT_EQ(shape({s[31], s[32]}), "BBFELAZON:N8 BBFELJEL:C1");
}

TEST_F(FinstruBankTest, OwnBankAccountsGetTheirEightFieldsAndADisplacedFieldMovesLast) {
  const Structure five = {{"SSZAMLA", 'C', 26, 0}, {"SBANKNEV", 'C', 30, 0}, {"SFOKSZAM", 'C', 9, 0},
                          {"SMEGJ", 'C', 10, 0}, {"SDEV", 'C', 3, 0}};
  sbank(five);
  make("OTHER", {{"X", 'C', 1, 0}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("other"), Value(false), Value(0)));
  const int other = table::workAreas().current();
  rt::callFunction("SBANKJAV", std::vector<Value>{});
  EXPECT_EQ(table::workAreas().current(), other);  // the caller's table is current again
  EXPECT_EQ(table::workAreas().areaOf("SBANK"), 0);
  EXPECT_EQ(read("SBANK"),
            "SSZAMLA C(26) SBANKNEV C(30) SFOKSZAM C(9) SDKEREKIT N(1,0) SDEV C(3) SDSZORZO N(9,5) SIBAN C(4) "
            "SSWIFT C(10) SMEGJ C(10)\n11773016-1|OTP|384||HUF||||régi\n");
  // Up to date, without currencies, or in the installation that keeps its own: nothing converted.
  const std::string done = bytes("SBANK");
  rt::callFunction("SBANKJAV", std::vector<Value>{});
  EXPECT_EQ(bytes("SBANK"), done);
  for (int variant : {0, 1}) {
    sbank(five);
    const std::string before = bytes("SBANK");
    if (variant == 0) rt::publics::set("DEVIZAS", Value(false));
    else switchTo("LVOGAP", true);
    SBANKJAV();
    EXPECT_EQ(bytes("SBANK"), before) << variant;
    rt::publics::set("DEVIZAS", Value(true));
  }
  // No table: nothing happens.
  rt::publics::release("sbank");
  EXPECT_NO_THROW(SBANKJAV());
}

TEST_F(FinstruBankTest, TheChartOfAccountsGetsItsCategoryOnceAndOnlyItself) {
  make("FOKSZ", {{"FOKSZAM", 'C', 9, 0}, {"FOKNEV", 'C', 40, 0}, {"FOKKARTON", 'L', 1, 0}},
       {{Value("311"), Value("Vevők"), Value(true)}});
  make("KHKN", {{"KHKNB", 'C', 9, 0}});
  const std::string other = bytes("KHKN");
  select(rt::publics::get("khkn"));  // another table current: it is not the one converted
  FOKSZJAV();
  FOKSZJAV();
  EXPECT_EQ(read("FOKSZ"), "FOKSZAM C(9) FOKNEV C(40) FOKKARTON L KATEGORIA N(2,0)\n311|Vevők|True|\n");
  EXPECT_EQ(bytes("KHKN"), other);
}

}  // namespace
}  // namespace vab::finance
