// The invoice header recomputation of the sales side writes its VAT breakdown with the finance
// helpers' own packing, and the VAT list amounts read it back with their unpacking.
#include "finance/tables/money.h"
#include "platform/rt/macro.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {
namespace {

class FinMoneySalesRoadTest : public InvoiceTest {
 protected:
  void SetUp() override {
    // The invoice fixture stands in for the packing; here the real routines are put back.
    const rt::FunctionInfo pack = *rt::findFunction("AFAPACK"), unpack = *rt::findFunction("AFAUNPACK");
    InvoiceTest::SetUp();
    rt::registerFunction(pack);
    rt::registerFunction(unpack);
  }
  std::string on(const char* number, const std::string& call) {
    standOnHeader(number);
    return fill(rt::macroEval(call));
  }
};

TEST_F(FinMoneySalesRoadTest, TheStoredBreakdownIsWrittenAndReadByTheFinanceHelpers) {
  invoice("K", {{"SZOSSZEG", Value(351.0, 2)}});
  for (const char* vat : {"27", "18", " 5"}) line("K", "A27", 1, 100.4, vat);
  setKerekit("0");
  EXPECT_EQ(on("K", "SZLAOSSZ('K', .F., NIL, .T., .T.)"), "351.00");
  const std::string stored = headerField("K", "SZFAFABONT").stringOr("");
  EXPECT_EQ(stored, rt::padr("301.00 27%101.00;27.00 18%100.00;18.00  5%100.00;5.00 ", 120));
  const finance::VatBreakdown b = finance::AFAUNPACK(rt::rtrim(stored));
  EXPECT_EQ(b.codes, (std::vector<std::string>{"27", "18", " 5"}));
  // The VAT list's amounts per rate come from the stored text.
  EXPECT_EQ(on("K", "C_OSSZ('K', .F., '18')"), "18.00");
  EXPECT_EQ(on("K", "C_OSSZ('K', .T., ' 5')"), "100.00");
  // A credit note's breakdown keeps its signs on the way back.
  invoice("J", {{"VRENDSZAM", Value("Jóváírás")},
                {"SZFAFABONT", Value(finance::AFAPACK({1270, {"27"}, {1000}, {270}}))}});
  EXPECT_EQ(on("J", "C_OSSZ('J', .F., '27')"), "-270.00");
}

}  // namespace
}  // namespace vab::testing
