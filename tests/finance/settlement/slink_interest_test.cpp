// Exchange-rate difference of a payment, late-payment interest and days late.
#include <fstream>

#include "finance/settlement/late_interest.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

using finance::settle::ARFNYER;
using finance::settle::ARFNYERX;
using finance::settle::KESNAP;
using finance::settle::KKAMATOSSZ;

class SlinkRateTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    // The bank table with the fields of the invoices' currency.
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "BANKBIZ.DBF");
    for (const char* ntx : {"BB_SSZ.NTX", "BB_KIV.NTX"}) std::filesystem::remove(data_ / ntx);
    makeCatalogueTable("BANKBIZ", (data_ / "BANKBIZ.DBF").string(),
                       {{"BBDBANKKTG", 'N', 11, 2}, {"BBSZDEVIZA", 'C', 3, 0}, {"BBSZDEVERT", 'N', 12, 2}, {"BBSZDEVSZ", 'N', 9, 5}});
  }
};

TEST_F(SlinkRateTest, TheDifferenceOfABankOrCashPaymentAgainstTheInvoicesRate) {
  bankDoc(1, 1, "+UT", date(2025, 3, 1), 310000, {{"BBDEVIZA", Value("EUR")}, {"BBDEVERTEK", Value(1000.0, 2)}});
  bankDoc(2, 1, "+UT", date(2025, 3, 1), 310000, {{"BBSZDEVIZA", Value("EUR")}, {"BBSZDEVERT", Value(1000.0, 2)}});
  bankDoc(3, 1, "+UT", date(2025, 3, 1), 310000, {{"BBDEVIZA", Value("USD")}});  // no amount in the invoices' currency
  cashVoucher(501, date(2025, 3, 1), 200, {{"PTDSZORZ", Value(305.5, 5)}});
  cashVoucher(502, date(2025, 3, 1), 0, {{"PTDSZORZ", Value(305.5, 5)}});
  table::workAreas().closeAll();
  const struct {
    const char* name;
    int bank, cash;
    double value, rate;
    const char* dir;
    const char* currency;
    double want;
  } cases[] = {
      {"sales invoice, whole", 1, 0, 1000, 300, "+", "EUR", 10000},
      {"supplier invoice", 1, 0, 1000, 300, "-", "EUR", -10000},
      {"half of it", 1, 0, 500, 300, "+", "EUR", 5000},
      {"a forint document by its invoice-currency amount", 2, 0, 1000, 300, "+", "EUR", 10000},
      {"cash voucher", 0, 501, 200, 300, "+", "EUR", 1100},
      {"no divisor on the document", 3, 0, 1000, 300, "+", "EUR", 0},
      {"a voucher of 0", 0, 502, 200, 300, "+", "EUR", 0},
      {"unknown document", 9, 0, 1000, 300, "+", "EUR", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ARFNYERX(Value(c.bank), Value(c.value, 2), Value(c.cash), Value(c.rate, 5), Value(c.dir), Value(c.currency)),
              c.want);
  }
  // A forint invoice counts at rate 1: the document's forints against its own forint amount.
  bankDoc(4, 1, "+UT", date(2025, 3, 1), 1000, {{"BBDEVIZA", Value("HUF")}, {"BBDEVERTEK", Value(1000.0, 2)}});
  table::workAreas().closeAll();
  EXPECT_EQ(ARFNYER(Value(4), Value(1000.0, 2), Value(), Value("+"), Value("")), 0);
  EXPECT_EQ(rt::macroEval("ArfNyerX(1, 500, 0, 300, '+', 'EUR')").numberOr(-1), 5000);
}

class SlinkInterestTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    makeCatalogueTable("KKAMAT", (data_ / "KKAMAT.DBF").string());
    rt::publics::set("kkamat", makeDescriptor({"KKAMAT", "Késedelmi kamatok", false, {}}, {}, {}, {ix("KKAMAT", "KKAMATTOL")}));
  }
  void period(rt::Date from, double rate, int partner = 0) {
    add("kkamat", {{"KKAMATTOL", Value(from)}, {"KKAMATSZAZ", Value(rate, 1)}, {"KKAMATPKOD", Value(partner)}});
  }
  double interest(rt::Date due, rt::Date paid, double amount, int partner, std::string* text = nullptr) {
    table::workAreas().closeAll();
    return KKAMATOSSZ(Value(due), Value(paid), Value(amount, 2), Value(partner), text);
  }
};

TEST_F(SlinkInterestTest, InterestPeriodByPeriodWithItsText) {
  period(date(2018, 7, 1), 10.0);
  std::string text;
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 11), 365000, 0, &text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 0, &text), 1000);
  EXPECT_EQ(text, "2019.01.11-2019.01.20: 10.0 %");
  EXPECT_EQ(KESNAP(Value(date(2019, 1, 10)), Value(date(2019, 1, 20))), 9);
  EXPECT_EQ(KESNAP(Value(date(2019, 1, 10)), Value(date(2019, 1, 10))), -1);
  // A rate change inside the lateness, and a period after the payment: each period rounded.
  period(date(2019, 1, 1), 8.0, 7);
  period(date(2019, 1, 15), 10.0, 7);
  period(date(2019, 2, 1), 20.0, 7);
  text = "előző";
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 7, &text), 320 + 600);
  EXPECT_EQ(text, "2019.01.11-2019.01.14:  8.0 %;2019.01.15-2019.01.20: 10.0 %;előző");
  // Lateness before the partner's first period bears nothing.
  EXPECT_EQ(interest(date(2018, 12, 20), date(2019, 1, 2), 365000, 7), 160);
  // By name, the text by reference.
  rt::PrivateScope scope;
  scope.declare("cT", Value(""));
  EXPECT_EQ(rt::macroEval("KKamatOssz(SToD('20190110'), SToD('20190120'), 365000, 0, @cT)").numberOr(-1), 1000);
  EXPECT_EQ(rt::macroEval("cT").stringOr(""), "2019.01.11-2019.01.20: 10.0 %");
}

TEST_F(SlinkInterestTest, APartnerWithoutPeriodsTakesTheGeneralOnesThenTheLowestCode) {
  period(date(2019, 1, 1), 20.0, 5);
  period(date(2019, 1, 1), 10.0, 9);
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 5), 2000);
  // Partner 3 has none and no general rate exists: the lowest code, 5.
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 3), 2000);
  period(date(2019, 1, 1), 10.0, 0);
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 3), 1000);
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 9), 1000);
}

TEST_F(SlinkInterestTest, WithoutTheRateTableTheMarkerFileGivesTheRate) {
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "KKAMAT.DBF");
  for (const auto& [content, want] : std::vector<std::pair<std::string, double>>{
           {"12\r\n", 1200}, {" 12 % évente", 1200}, {"", 2000}, {"x1", 2000}, {std::string("\x01\x02", 2), 2000}}) {
    SCOPED_TRACE(content);
    marker("KKAMATSZ.TXT", content.c_str());
    // Ten days, 2019.01.11 to 2019.01.20 both counted, as the table counts the same dates.
    EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 0), want);
  }
  // A payment on the day after the due date bears none; two days after, two days' as in the table.
  marker("KKAMATSZ.TXT", "10");
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 11), 365000, 0), 0);
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 12), 365000, 0), 200);
  // No file: 20 % a year.
  marker("KKAMATSZ.TXT", nullptr);
  EXPECT_EQ(interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 0), 2000);
}

TEST_F(SlinkInterestTest, TheTextFollowsTheDateFormat) {
  period(date(2018, 7, 1), 10.0);
  const std::string format = rt::currentTask().settings.dateFormat;
  rt::currentTask().settings.dateFormat = "dd.mm.yyyy";
  std::string text;
  interest(date(2019, 1, 10), date(2019, 1, 20), 365000, 0, &text);
  rt::currentTask().settings.dateFormat = format;
  EXPECT_EQ(text, "11.01.2019-20.01.2019: 10.0 %");
}

}  // namespace
}  // namespace vab::testing
