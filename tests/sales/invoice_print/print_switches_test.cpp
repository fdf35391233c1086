// The footer line (a footer file read as data, the default sentence, condensed text printing),
// trailing decimal zeros, VAT-bearing codes, the payment-mode letter, the compressed-line and
// PDF switches, and the cash-customer codes shared with the quick cash sale.
#include "invoice_print_fixture.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/cash_customers.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {
namespace {

using namespace sales;

TEST(PrintSwitchValues, TrailingDecimalZeros) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1,200.00", "1,200"}, {"12.50", "12.5"}, {"0.00", "0"}, {"100", "100"}, {"12.50 ", "12.50 "},
               {"10.0", "10"}, {"100.00", "100"}, {"1,000.05", "1,000.05"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(DECTOROL(c.in), c.out) << "\"" << c.in << "\"";
}

TEST(PrintSwitchValues, VatBearingCodesAndPaymentLetters) {
  struct Vat {
    const char* code;
    bool vat;
  } vats[] = {{"27", true}, {" 0", true}, {"M", false}, {"MA", false}, {" M", false}, {"", false}, {"  ", false}};
  for (const auto& c : vats) EXPECT_EQ(VANAFA(rt::Value(c.code)), c.vat) << "\"" << c.code << "\"";
  EXPECT_FALSE(VANAFA(rt::Value()));
  struct Mode {
    const char* mode;
    const char* letter;
  } modes[] = {{"KP", "K"}, {"T", "T"}, {"UT", "A"}, {"", "A"}, {"Z1", "Z"}, {"KPB", "K"}, {"k", "A"}};
  for (const auto& c : modes) EXPECT_EQ(SZKTIP(rt::Value(c.mode)), c.letter) << c.mode;
}

TEST(PrintSwitchValues, FooterExpressionsAreReadNotRun) {
  struct Case {
    const char* text;
    bool ok, array;
    std::vector<std::string> texts;
  } cases[] = {
      {R"("Köszönjük")", true, false, {"Köszönjük"}},
      {R"('A számla ' + cPeldany + " példányban")", true, false, {"A számla 3 példányban"}},
      {R"(  [ok] + CPELDANY  )", true, false, {"ok3"}},
      {R"({"egy", 'kettő' + cPeldany})", true, true, {"egy", "kettő3"}},
      {R"({})", true, true, {}},
      {R"(FERASE("x"))", false, false, {}},
      {R"("a" + FERASE("x"))", false, false, {}},
      {R"("nyitott)", false, false, {}},
      {R"("a" "b")", false, false, {}},
      {R"({"a",})", false, false, {}},
      {R"(cPeldany2)", false, false, {}},
      {"", false, false, {}},
  };
  for (const auto& c : cases) {
    const FooterValue v = parseFooter(c.text, "3");
    EXPECT_EQ(v.ok, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(v.isArray, c.array) << c.text;
    EXPECT_EQ(v.texts, c.texts) << c.text;
  }
}

class FooterTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    stand("VERZIO", [](rt::Args) { return rt::Value("1.2.3 2025.03.10 build 77"); });
    print_switches_detail::reset();
  }
  void TearDown() override {
    print_switches_detail::reset();
    InvoicePrintTest::TearDown();
  }
  std::string defaultFooter(const char* copies) const {
    return std::string("A számla ") + copies + " példányban, számítógépes programmal készült. ( 1.2.3 2025.03.10) ";
  }
};

TEST_F(FooterTest, TheDefaultSentenceCountsAtLeastTwoCopies) {
  EXPECT_EQ(MARIR(), defaultFooter("2"));
  marker("SZLAPLD.TXT", "1");
  EXPECT_EQ(MARIR(), defaultFooter("2"));
  marker("SZLAPLD.TXT", "3");
  EXPECT_EQ(MARIR(), defaultFooter("3"));
  // The end of the sentence is the user's setting when given.
  rt::publics::set("SMMarVeg", rt::Value(" példányban készült ("));
  EXPECT_EQ(MARIR(), "A számla 3 példányban készült ( 1.2.3 2025.03.10) ");
}

TEST_F(FooterTest, AFooterFileThatWouldRunCodeRunsNothing) {
  marker("x", "keep");
  marker("MARVO.TXT", "FERASE(\"x\")\r\n");
  EXPECT_EQ(MARIR(), defaultFooter("2"));
  EXPECT_TRUE(std::filesystem::exists(data_ / "x"));
}

TEST_F(FooterTest, TheFooterFilesAndTheirElements) {
  marker("MARVO.TXT", "\"Köszönjük a vásárlást, \" + cPeldany + \" pld\"\r\nmásodik sor");
  EXPECT_EQ(MARIR(), "Köszönjük a vásárlást, 2 pld");
  marker("MARVO1.TXT", "'egyes'");
  EXPECT_EQ(MARIR(rt::Value(), rt::Value(true)), "egyes");

  marker("MARVO.TXT", "{\"egy\", \"kettő\", \"\"}");
  struct Case {
    rt::Value element;
    const char* text;
  } cases[] = {{rt::Value(), "egy"}, {rt::Value(2), "kettő"}, {rt::Value(5), "egy"}, {rt::Value(3), "egy"}};
  for (const auto& c : cases) EXPECT_EQ(MARIR(c.element), c.text) << c.element.numberOr(0);
  marker("MARVO.TXT", "{\"\", \"b\"}");
  EXPECT_EQ(MARIR(), defaultFooter("2"));

  // A delivery note takes its own footer file where there is one.
  marker("MARVO.TXT", "\"számla\"");
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej")));
  EXPECT_EQ(MARIR(), "számla");
  marker("MARVOSZ.TXT", "\"szállító\"");
  EXPECT_EQ(MARIR(), "szállító");
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  EXPECT_EQ(MARIR(), "számla");
}

TEST_F(FooterTest, ALongFooterIsCondensedInTextPrinting) {
  rt::publics::set("SMGrafic", rt::Value(false));
  struct Case {
    size_t length;
    int pitch;  // 0: not wrapped
  } cases[] = {{96, 0}, {97, 1}, {120, 1}, {137, 1}, {138, 2}, {140, 2}};
  for (const auto& c : cases) {
    const std::string text(c.length, 'x');
    marker("MARVO.TXT", "\"" + text + "\"");
    const std::string got = MARIR();
    if (c.pitch == 0) {
      EXPECT_EQ(got, text);
      continue;
    }
    ASSERT_FALSE(PR_V(3).empty());
    EXPECT_EQ(got, PR_V(3) + PR_V(c.pitch) + text + PR_V(4) + PR_V(1)) << c.length;
  }
  // Graphic printing leaves it as it is.
  rt::publics::set("SMGrafic", rt::Value(true));
  EXPECT_EQ(MARIR(), std::string(140, 'x'));
}

TEST_F(FooterTest, CompressedLinesAndPdfAreDecidedOnceForTheRun) {
  EXPECT_FALSE(LTETELSURU());
  marker("SZPSURIT.TXT", "");
  EXPECT_FALSE(LTETELSURU());  // kept
  print_switches_detail::reset();
  EXPECT_TRUE(LTETELSURU());
  std::filesystem::remove(data_ / "SZPSURIT.TXT");
  print_switches_detail::reset();
  stand("LSULAVA", [](rt::Args) { return rt::Value(true); });
  EXPECT_TRUE(LTETELSURU());

  // The QPdfN class stands in (the fixture registers it).
  EXPECT_FALSE(PDFSZLA());
  marker("SZLAPDF.TXT", "");
  EXPECT_FALSE(PDFSZLA());
  print_switches_detail::reset();
  EXPECT_TRUE(PDFSZLA());
}

TEST_F(FooterTest, CashCustomerCodes) {
  struct Case {
    const char* file;  // nullptr: none
    std::vector<std::pair<double, bool>> answers;
  } cases[] = {
      {nullptr, {{1, false}, {190, false}, {5, true}, {0, true}}},
      {"5\r\n\r\n", {{5, false}, {1, true}, {190, true}}},
      {"abc\r\n", {{1, true}, {190, true}, {5, true}}},
      {"7\r\n 12 \r\nx\r\n", {{7, false}, {12, false}, {1, true}}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "KPVEVO.TXT");
    if (c.file) marker("KPVEVO.TXT", c.file);
    print_switches_detail::reset();
    for (const auto& [code, real] : c.answers)
      EXPECT_EQ(NEMKPVEVO(rt::Value::number(code)), real) << (c.file ? c.file : "no file") << " " << code;
  }
  // The list is kept for the run: a changed file counts from the next start.
  marker("KPVEVO.TXT", "1\r\n");
  EXPECT_TRUE(NEMKPVEVO(rt::Value(1)));
  // The cash sale books under the first code of the same reader.
  const auto codes = cashCustomerFileCodes();
  ASSERT_TRUE(codes.has_value());
  EXPECT_EQ(*codes, std::vector<double>{1});
  std::filesystem::remove(data_ / "KPVEVO.TXT");
  EXPECT_FALSE(cashCustomerFileCodes().has_value());
}

}  // namespace
}  // namespace vab::testing
