// Paid and open amount, sign and gross total of the invoice header under the cursor.
#include <fstream>

#include "finance/settlement/invoice_total.h"
#include "finance/settlement/links.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

using finance::settle::ELOJEL;
using finance::settle::FIZET;
using finance::settle::SZLA_OSSZ;
using finance::settle::SZLAOSSZKIF;
using finance::settle::TELJ;

class SlinkPaidTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    statement(1, date(2025, 3, 5));
    bankDoc(11, 1, "+UT", date(2025, 3, 1));
    bankDoc(12, 0, "+UT", date(2025, 3, 2));
    bankDoc(13, 0, "-NBM", date(2025, 3, 2));
    rt::registerFunction("ELOSZOSSZ", [](rt::Args) { return Value(3000.0, 2); });
  }
  static std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }
  std::string fizet(const char* number, Value currency = {}, Value paid = {}, const char* kind = "K") {
    onInvoice(number);
    return trimmed(FIZET(Value(kind), currency, paid));
  }
  std::string telj(const char* number, Value currency = {}) {
    onInvoice(number);
    return trimmed(TELJ(Value("K"), currency));
  }
  void switchOn(const char* name) {
    rt::registerFunction(name, [](rt::Args) { return Value(true); });
  }
};

TEST_F(SlinkPaidTest, OpenAndPaidOfAForintInvoiceCountOnlyBookedBankPayments) {
  salesInvoice("A1", 10000, 3);
  salesLink("A1", 11, 4000);
  salesLink("A1", 0, 1000, 501);
  salesInvoice("A2", 10000, 3);
  salesLink("A2", 12, 4000);
  salesLink("A2", 0, 1000, 501);
  salesInvoice("A3", 10000, 3);
  salesLink("A3", 13, 2500);  // no movement on the account: booked on no statement
  salesInvoice("A4", 10000, 1);
  salesLink("A4", 11, 4000);
  salesInvoice("A5", 10000, 3);
  salesLink("A5", 99, 4000);  // a bank document no longer held: not booked
  const struct {
    const char* number;
    const char* open;
    const char* paid;
  } cases[] = {{"A1", "5000.00", "5000.00"}, {"A2", "9000.00", "1000.00"}, {"A3", "7500.00", "2500.00"},
               {"A4", "10000.00", "0.00"}, {"A5", "10000.00", "0.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(fizet(c.number), c.open);
    EXPECT_EQ(fizet(c.number, Value(), Value(true)), c.paid);
    EXPECT_EQ(telj(c.number), c.paid);
  }
  // By name, as the list columns ask.
  onInvoice("A1");
  EXPECT_EQ(rt::macroEval("Val(Fizet('K'))").numberOr(-1), 5000);
  EXPECT_EQ(rt::macroEval("Val(Telj ('K'))").numberOr(-1), 5000);
  // Any other kind gives 0.
  EXPECT_EQ(fizet("A1", Value(), Value(), "X"), "0.00");
}

TEST_F(SlinkPaidTest, ACurrencyInvoiceInItsCurrencyAndInForints) {
  euroInvoice("E1", 100, 400, 3);
  salesLink("E1", 11, 40);
  EXPECT_EQ(fizet("E1", Value(true)), "60.00");
  EXPECT_EQ(fizet("E1"), "24000.00");
  EXPECT_EQ(fizet("E1", Value(), Value(true)), "16000.00");
  EXPECT_EQ(fizet("E1", Value(true), Value(true)), "40.00");
  EXPECT_EQ(telj("E1"), "16000.00");
  EXPECT_EQ(telj("E1", Value(true)), "40.00");
  // A forint invoice asked for a currency figure gives 0.
  salesInvoice("F1", 1000, 2);
  EXPECT_EQ(fizet("F1", Value(true)), "0.00");
}

TEST_F(SlinkPaidTest, SettledCreditNotesAndFinalInvoicesTakeTheirSignAndDeduction) {
  salesInvoice("J1", 5000, 6, {{"VRENDSZAM", Value("Jóváírás A9")}});
  salesInvoice("V1", 10000, 6, {{"VRENDSZAM", Value("E:ELO1")}});
  salesInvoice("V2", 2000, 3, {{"VRENDSZAM", Value("E:ELO1")}});
  EXPECT_EQ(fizet("J1", Value(), Value(true)), "-5000.00");
  EXPECT_EQ(fizet("J1"), "0.00");
  EXPECT_EQ(telj("J1"), "-5000.00");
  EXPECT_EQ(fizet("V1", Value(), Value(true)), "7000.00");
  EXPECT_EQ(fizet("V1"), "0.00");
  onInvoice("J1");
  EXPECT_EQ(ELOJEL(), -1);
  onInvoice("V2");
  EXPECT_EQ(ELOJEL(), 1);
  switchOn("ELOLEGLEHETTOBB");
  EXPECT_EQ(ELOJEL(), -1);
  // A deleted header: sign 0, nothing paid or open.
  table::WorkArea* w = onInvoice("J1");
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->commit();
  w->unlockAll();
  EXPECT_EQ(ELOJEL(), 0);
  EXPECT_EQ(fizet("J1", Value(), Value(true)), "0.00");
  EXPECT_EQ(telj("J1"), "0.00");
}

TEST_F(SlinkPaidTest, TheFiguresAreKeptPerWindowUntilThisProcessChangesLinks) {
  salesInvoice("A1", 10000, 3);
  salesInvoice("A2", 10000, 3);
  salesLink("A1", 11, 4000);
  EXPECT_EQ(fizet("A1"), "6000.00");
  // A link written behind the routine's back (another station): the row repaints as it was.
  salesLink("A1", 11, 1000);
  EXPECT_EQ(fizet("A1"), "6000.00");
  EXPECT_EQ(telj("A1"), "5000.00");  // computed every time
  {
    // A window that shows amounts while links may change recomputes.
    rt::PrivateScope scope;
    scope.declare("lUjraSzam", Value(true));
    EXPECT_EQ(fizet("A1"), "5000.00");
  }
  // A second window keeps its own figures: asking another invoice there leaves this one's.
  salesLink("A1", 11, 500);
  {
    rt::Task other("other window");
    rt::TaskScope in(other);
    EXPECT_EQ(fizet("A2"), "10000.00");
    EXPECT_EQ(fizet("A1"), "4500.00");
    table::workAreas().closeAll();
  }
  EXPECT_EQ(fizet("A1"), "5000.00");
  // This process links: every window computes anew.
  table::workAreas().closeAll();
  EXPECT_TRUE(finance::settle::KAPOCS(Value("+"), list({Value("A1")}), Value(501), list({Value(500.0, 2)}), Value(1),
                                      Value("P")));
  EXPECT_EQ(fizet("A1"), "4000.00");
}

TEST_F(SlinkPaidTest, GrossTotalNetOfTheDeductedAdvance) {
  salesInvoice("G1", 127000);
  euroInvoice("G2", 400, 300);
  salesInvoice("G3", 50000, 2, {{"VRENDSZAM", Value("Jóváírás G1")}});
  salesInvoice("G4", 100000, 2, {{"VRENDSZAM", Value("E:ELO1")}});
  rt::registerFunction("ELOSZOSSZ", [](rt::Args) { return Value(30000.0, 2); });
  salesInvoice("G5", 20000, 2, {{"VRENDSZAM", Value("E:ELO2")}});
  const auto total = [this](const char* number, Value currency = {}) {
    onInvoice(number);
    return rt::fixedText(SZLA_OSSZ(currency), 2);
  };
  EXPECT_EQ(total("G1"), "127000.00");
  EXPECT_EQ(total("G2", Value(true)), "400.00");
  EXPECT_EQ(total("G2", Value("EUR")), "400.00");
  EXPECT_EQ(total("G2"), "120000.00");
  EXPECT_EQ(total("G3"), "-50000.00");
  EXPECT_EQ(total("G4"), "100000.00");  // advance invoices not handled
  switchOn("VANELOLEGCIKK");
  EXPECT_EQ(total("G4"), "70000.00");
  EXPECT_EQ(total("G5"), "0.00");
  switchOn("ELOLEGLEHETTOBB");
  EXPECT_EQ(total("G5"), "-10000.00");
  onInvoice("G3");
  EXPECT_EQ(rt::macroEval("Val(Str(Szla_Ossz(),13,2))").numberOr(0), -50000);
  // By number, unsigned; the caller's area, order and record stay.
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(2)));
  const int here = table::workAreas().current();
  EXPECT_EQ(SZLAOSSZKIF(Value("G3")), 50000);
  EXPECT_EQ(SZLAOSSZKIF(Value("NINCS")), 0);
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(table::workAreas().currentArea()->order(), 2);
  // A deleted header is worth nothing.
  table::WorkArea* w = onInvoice("G1");
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->commit();
  w->unlockAll();
  EXPECT_EQ(total("G1"), "0.00");
}

TEST_F(SlinkPaidTest, TheDefaultDecimalsRoundEveryTotal) {
  salesInvoice("D1", 1234.56);
  euroInvoice("D2", 1234.56, 1);
  marker("DEVKEREK.TXT", "0");
  finance::money_detail::forgetCaches();
  onInvoice("D1");
  EXPECT_EQ(SZLA_OSSZ(), 1235);
  onInvoice("D2");
  EXPECT_EQ(SZLA_OSSZ(Value(true)), 1235);
  marker("DEVKEREK.TXT", nullptr);
  finance::money_detail::forgetCaches();
}

}  // namespace
}  // namespace vab::testing
