// Signed totals: a credit note counts negative, a final invoice less the advance invoices its
// note names; the VAT-list amounts from the stored breakdown with the credit-note sign, the
// hand-set invoices of the data directory's list, and storno invoices without a breakdown.
#include "sales/invoices/signed_totals.h"

#include <map>

#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {
namespace {

class SignedTotalsTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    setKerekit("0");
    rt::registerFunction("SPECSZLA", [this](rt::Args) {
      table::WorkArea* a = table::workAreas().currentArea();
      auto it = special.find(std::string(rt::rtrim(a->fieldGet(1).stringOr(""))));
      return Value(it == special.end() ? 0 : it->second);
    });
  }
  // The result of a call text made from the header standing on the document.
  std::string onHeader(const char* number, const std::string& text) {
    standOnHeader(number);
    return fill(rt::macroEval(text));
  }
  void handSetList() {
    std::ofstream(data_ / "SZLAKEZI.TXT", std::ios::binary)
        << "2014205042\r\n2015212137 1606 1636 6060 -6090\r\n2016202023 -9729 -2228 -8251 114 636\r\n*2019200197\r\n";
    sales::signed_detail::forget();
  }
  std::map<std::string, int> special;
};

TEST_F(SignedTotalsTest, CreditNotesAndAdvances) {
  invoice("J", {{"VRENDSZAM", Value("Jóváírás 2025000001")}, {"SZOSSZEG", Value(1270.0, 2)}});
  line("J", "A27", 1, 1000, "27");
  invoice("JS", {{"VRENDSZAM", Value("Jóváírás 2025000001")}, {"SZOSSZEG", Value(1270.0, 2)}});
  line("JS", "A27", 1, 1000, "27");
  special["JS"] = 1;
  invoice("2025000101", {{"SZOSSZEG", Value(635.0, 2)}});
  line("2025000101", "A27", 1, 500, "27");
  invoice("2025000102", {{"SZOSSZEG", Value(381.0, 2)}});
  line("2025000102", "A27", 1, 300, "27");
  invoice("F1", {{"SZMEGJ", Value("E:2025000101")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("F1", "A27", 1, 2000, "27");
  invoice("F2", {{"SZMEGJ", Value("E:2025000101,2025000102")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("F2", "A27", 1, 2000, "27");
  invoice("F3", {{"VRENDSZAM", Value("Rend 17")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("F3", "A27", 1, 2000, "27");
  invoice("F4", {{"SZMEGJ", Value("E:NINCS     ")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("F4", "A27", 1, 2000, "27");
  invoice("F5", {{"VRENDSZAM", Value("R:2025000101")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("F5", "A27", 1, 2000, "27");
  struct Case {
    const char* number;
    const char* call;
    const char* result;
  } cases[] = {
      {"J", "SZLAOSSZR('J', .F.)", "-1270.00"},
      {"J", "SZLAOSSZR('J', .T., .T.)", "-1000.00"},
      {"J", "SZLAOSSZR('J', .F., '27')", "-270.00"},
      {"JS", "SZLAOSSZR('JS', .F.)", "1270.00"},
      {"JS", "SZLAOSSZR('JS', .T., '27')", "-1000.00"},
      {"F1", "SZLAOSSZR('F1', .F.)", "1905.00"},
      {"F1", "SZLAOSSZR('F1', .T., '27')", "1500.00"},
      {"F2", "SZLAOSSZR('F2', .F.)", "1524.00"},
      {"F3", "SZLAOSSZR('F3', .F.)", "2540.00"},
      {"F4", "SZLAOSSZR('F4', .F.)", "2540.00"},
      {"F5", "SZLAOSSZR('F5', .T., .T.)", "1500.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(onHeader(c.number, c.call), c.result) << c.call;
  standOnHeader("F1");
  EXPECT_EQ(rt::macroEval("ELOSZSZAM()").stringOr(""), rt::padr("E:2025000101", 60));
  standOnHeader("F3");
  EXPECT_EQ(rt::macroEval("ELOSZSZAM()").stringOr(""), rt::padr("Rend 17", 20));
  // A credit note settling an advance: the advance is added back.
  invoice("JF", {{"VRENDSZAM", Value("Jóváírás")}, {"SZMEGJ", Value("E:2025000101")}, {"SZOSSZEG", Value(2540.0, 2)}});
  line("JF", "A27", 1, 2000, "27");
  EXPECT_EQ(onHeader("JF", "SZLAOSSZR('JF', .F.)"), "-1905.00");
}

TEST_F(SignedTotalsTest, VatListAmountsFromTheStoredBreakdown) {
  invoice("J", {{"VRENDSZAM", Value("Jóváírás")}, {"SZFAFABONT", Value("1000.00 27%1000.00;270.00 ")}});
  invoice("M", {{"VRENDSZAM", Value("Jóváírás")}, {"SZFAFABONT", Value("800.00 27%1000.00;270.00 18%-200.00;-36.00 ")}});
  invoice("2019200197", {{"VRENDSZAM", Value("Jóváírás")}, {"SZFAFABONT", Value("800.00 27%1000.00;270.00 18%-200.00;-36.00 ")}});
  invoice("P", {{"SZFAFABONT", Value("1000.00 27%1000.00;270.00 ")}});
  handSetList();
  struct Case {
    const char* number;
    const char* call;
    const char* result;
  } cases[] = {
      {"J", "C_OSSZ('J', .T.)", "-1000.00"},
      {"J", "C_OSSZ('J', .F.)", "-1270.00"},
      {"J", "C_OSSZ('J', .F., '27')", "-270.00"},
      {"J", "C_OSSZ('J', .T., '18')", "0.00"},
      {"J", "FAMSPEC('J')", "-270.00"},
      {"M", "C_OSSZ('M', .T.)", "800.00"},
      {"M", "C_OSSZ('M', .T., '18')", "-200.00"},
      {"2019200197", "C_OSSZ('2019200197', .T.)", "-800.00"},
      {"P", "C_OSSZ('P', .F.)", "1270.00"},
      {"P", "FAMSPEC('P')", "270.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(onHeader(c.number, c.call), c.result) << c.call;
}

TEST_F(SignedTotalsTest, HandSetInvoicesComeFromTheDataDirectorysList) {
  invoice("2015212137");
  line("2015212137", "A27", 1, 100, "27");
  struct Case {
    const char* call;
    const char* listed;
    const char* ordinary;
  } cases[] = {
      {"C_OSSZ('2015212137', .T.)", "-30.00", "100.00"},
      {"C_OSSZ('2015212137', .F.)", "1606.00", "127.00"},
      {"C_OSSZ('2015212137', .T., '27')", "6060.00", "100.00"},
      {"C_OSSZ('2015212137', .F., '27')", "1636.00", "27.00"},
      {"C_OSSZ('2015212137', .T., ' 0')", "-6090.00", "0.00"},
      {"C_OSSZ('2015212137', .T., '18')", "0.00", "0.00"},
      {"C_OSSZF('2015212137', .T.)", "-30.00", "100.00"},
      {"C_OSSZO('2015212137')", "1606.00", "0.00"},
  };
  // Listed first: an amount computed from the lines would leave a stored breakdown behind.
  handSetList();
  for (const Case& c : cases) EXPECT_EQ(onHeader("2015212137", c.call), c.listed) << c.call;
  standOnHeader("2015212137");
  EXPECT_TRUE(rt::macroEval("FMSPECSZLA('2014205042')").logicalOr(false));
  EXPECT_FALSE(rt::macroEval("FMSPECSZLA('2019200197')").logicalOr(true));
  std::filesystem::remove(data_ / "SZLAKEZI.TXT");
  sales::signed_detail::forget();
  for (const Case& c : cases) EXPECT_EQ(onHeader("2015212137", c.call), c.ordinary) << c.call << " without the list";
}

TEST_F(SignedTotalsTest, WithoutABreakdownTheComputedAmountIsSigned) {
  // Each case on a document of its own, totalled from its lines for the first time.
  struct Case {
    int kind;  // SPECSZLA
    bool credit;
    double qty;
    const char* fn;
    const char* result;
  } cases[] = {
      {2, false, -1, "C_OSSZ", "1270.00"},  {2, false, -1, "C_OSSZF", "-1270.00"},
      {0, false, -1, "C_OSSZ", "1270.00"},  {0, false, -1, "C_OSSZF", "-1270.00"},
      {0, true, 1, "C_OSSZ", "-1270.00"},   {0, true, 1, "C_OSSZF", "-1270.00"},
      {1, true, 1, "C_OSSZ", "1270.00"},    {0, true, 1, "FAMSPEC", "-270.00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string number = "W" + std::to_string(++n);
    invoice(number.c_str(), c.credit ? Fields{{"VRENDSZAM", Value("Jóváírás")}} : Fields{});
    line(number.c_str(), "A27", c.qty, 1000, "27");
    special[number] = c.kind;
    const std::string call = std::string(c.fn) + "('" + number + "'" + (std::string(c.fn) == "FAMSPEC" ? ")" : ", .F.)");
    EXPECT_EQ(onHeader(number.c_str(), call), c.result) << call << " kind " << c.kind << (c.credit ? " credit" : "");
  }
}

TEST_F(SignedTotalsTest, AForcedTotalAfterAChangedLineShowsTheNewVat) {
  invoice("C");
  line("C", "A27", 1, 1000, "27");
  EXPECT_EQ(onHeader("C", "SZLAOSSZ('C', .F., NIL, .T.)"), "1270.00");
  EXPECT_EQ(onHeader("C", "C_OSSZ('C', .F.)"), "1270.00");
  line("C", "A18", 1, 1000, "18");
  EXPECT_EQ(onHeader("C", "SZLAOSSZ('C', .F., NIL, .T.)"), "2450.00");
  EXPECT_EQ(onHeader("C", "C_OSSZ('C', .F.)"), "2450.00");
  EXPECT_EQ(onHeader("C", "FAMSPEC('C')"), "450.00");
}

}  // namespace
}  // namespace vab::testing
