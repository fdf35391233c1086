// The totals, the payable amount and the amount in words of both layouts on an A4 PDF page as
// the print leaves it (12-point Courier at twelve characters per inch, the form's left column 5
// or 6): large totals printed whole in the width of the header's total field, the words wrapped
// within the page, the columns of the currency breakdown moved in from the page's edge. Every
// word of the page must lie on it (pdftotext -bbox); the amounts are worked out by hand.
#include <cmath>
#include <span>

#include <QRegularExpression>

#include "platform/print/print_test_util.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/pdf/pdf_object.h"
#include "printed_totals.h"
#include "sales/invoice_print/payable.h"
#include "sales/invoice_print2/payable.h"
#include "sales/invoice_print2/print_run.h"
#include "sales/invoice_print2/totals.h"

namespace vab::testing {
namespace {

using print::test::PdfWord;
using sales::PrintRun2;

class TotalsOnThePage : public PrintTotalsTest {
 protected:
  void SetUp() override {
    PrintTotalsTest::SetUp();
    stand(sales::kHeader2Stage, [](rt::Args a) { return a.ref(1) = Value::number(a[1].numberOr(0) + 1), Value(); });
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMNoConv", Value(true));
    page_ = std::make_unique<rt::PrivateScope>();
    page_->declare("oPrint");
  }
  void TearDown() override {
    page_.reset();
    PrintTotalsTest::TearDown();
  }

  // Runs `block` on a fresh page from row 20 with the form's left column at `left`, and reads
  // the words back from the PDF file.
  std::vector<PdfWord> onPage(double left, const std::function<void()>& block) {
    auto pdf = std::make_shared<QPdf>("A4");
    rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
    printState() = PrintTaskState{};
    rt::assignVar("K_POS", Value::number(left));
    ZTEGMENTINIT(Value("12.Courier New"));
    const std::string codes = PR_V(4) + PR_V(2);  // condensed off, twelve per inch: the page header's
    PRINTCODES(codes);
    R_SAY(20, 0, Value(" "));
    block();
    const std::string file = (dir_ / "totals.pdf").string();
    std::filesystem::remove(file);
    std::vector<Value> args{Value(file)};
    EXPECT_TRUE(pdf->callMethod("SaveToFile", rt::Args(std::span<Value>(args))).logicalOr(false));
    return print::test::pdfWords(file);
  }

  // Every word within the A4 page's 595 points; the texts that must stand there found whole.
  static void expectOnThePage(const std::vector<PdfWord>& words, std::initializer_list<const char*> texts) {
    ASSERT_FALSE(words.empty());
    for (const PdfWord& w : words) {
      EXPECT_GE(w.xMin, 0) << w.text.toStdString();
      EXPECT_LE(w.xMax, 595) << w.text.toStdString() << " ends at " << w.xMax;
    }
    for (const char* t : texts) {
      bool found = false;
      for (const PdfWord& w : words) found = found || w.text == QString::fromUtf8(t);
      EXPECT_TRUE(found) << t << " not on the page:\n" << all(words);
    }
  }
  static std::string all(const std::vector<PdfWord>& words) {
    std::string s;
    for (const PdfWord& w : words) s += w.text.toStdString() + " @" + std::to_string(static_cast<int>(w.xMin)) + " ";
    return s;
  }
  // The words from "azaz" on, on its row and below, joined without their blanks (the amounts and
  // captions of those rows left out).
  static std::string inWords(const std::vector<PdfWord>& words) {
    const PdfWord* azaz = nullptr;
    for (const PdfWord& w : words)
      if (w.text == "azaz") azaz = azaz ? azaz : &w;
    if (!azaz) return {};
    std::string s;
    for (const PdfWord& w : words) {
      if (&w == azaz || w.yMin < azaz->yMin - 1 || w.xMin < azaz->xMax) continue;
      if (w.text.contains(QRegularExpression("[0-9:()]"))) continue;
      s += w.text.toStdString();
    }
    return s;
  }

  std::unique_ptr<rt::PrivateScope> page_;
};

// Hand-written from the word rules, without their blanks.
const char* const kWords1270M = "Egymilliárd-kettőszázhetvenmillióForint";
const char* const kWords282M = "Kettőszáznyolcvankettőmillió-hatszázhetvenháromezer-kettőszázkilencvenhárom"
                               "Forintkilencvenfillér";

TEST_F(TotalsOnThePage, LayoutOneTotalsOfABillionAndTheirWords) {
  struct Case {
    int mode;                         // line-VAT mode
    std::vector<std::pair<std::string, double>> rates;
    std::initializer_list<const char*> shown;
    const char* words;
  } cases[] = {
      // 10^9 at 27 %: VAT 270,000,000, gross 1,270,000,000.
      {0, {{"27", 1e9}}, {"1,000,000,000.00", "270,000,000.00", "1,270,000,000.00"}, kWords1270M},
      {2, {{"27", 1e9}}, {"1.000.000.000,-", "270.000.000,-", "1.270.000.000,-"}, kWords1270M},
      // Exempt: the gross is the net, 282,673,293.90.
      {0, {{" 0", 282673293.9}}, {"282,673,293.90"}, kWords282M},
      {2, {{" 0", 282673293.9}}, {"282.673.293,9"}, kWords282M},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    SCOPED_TRACE(c.mode);
    auto j = job(c.rates);
    j->lGrafic = true;
    j->nTetAfa = c.mode;
    j->nTetelSzam = 1;
    const auto words = onPage(5, [&] {
      sales::SZOSSZNYOM(*j);
      sales::SZFIZNYOM(*j);
    });
    expectOnThePage(words, c.shown);
    EXPECT_EQ(inWords(words), c.words) << all(words);
    for (const PdfWord& w : words) EXPECT_EQ(w.text.indexOf('*'), -1) << w.text.toStdString();
  }
}

// A currency invoice with three rates: the gross column, 13 wide, would end beyond the page; it
// moves in, and the VAT and net columns before it.
TEST_F(TotalsOnThePage, LayoutOneCurrencyRatesStayOnThePage) {
  invoice("D3", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400, 5)}});
  auto j = job({{" 5", 100.25}, {"18", 2000.5}, {"27", 123456.78}});
  standOn("D3");
  foreign(*j, 400);
  j->lGrafic = true;
  const auto words = onPage(5, [&] { sales::SZOSSZNYOM(*j); });
  // 5 %: 100.25, 5.01 (5.0125), 105.26; 18 %: 2,000.50, 360.09, 2,360.59;
  // 27 %: 123,456.78, 33,333.33 (33,333.3306), 156,790.11.
  expectOnThePage(words, {"100,25", "5,01", "105,26", "2.000,5", "360,09", "2.360,59", "123.456,78", "33.333,33", "156.790,11"});
  // Net, VAT and gross of a row keep their order.
  std::vector<double> xs;
  for (const char* t : {"123.456,78", "33.333,33", "156.790,11"})
    for (const PdfWord& w : words)
      if (w.text == t) xs.push_back(w.xMin);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_LT(xs[0], xs[1]);
  EXPECT_LT(xs[1], xs[2]);
}

TEST_F(TotalsOnThePage, LayoutTwoTotalsOfABillionAndTheirWords) {
  struct Case {
    int mode;
    std::vector<std::pair<std::string, double>> codes;
    std::initializer_list<const char*> shown;
    const char* words;
  } cases[] = {
      {0, {{"27", 1e9}}, {"1,000,000,000.00", "270,000,000.00", "1,270,000,000.00"}, kWords1270M},
      {2, {{"27", 1e9}}, {"1.000.000.000,-", "270.000.000,-", "1.270.000.000,-"}, kWords1270M},
      {0, {{" 0", 282673293.9}}, {"282,673,293.90"}, kWords282M},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    SCOPED_TRACE(c.mode);
    auto r = std::make_shared<PrintRun2>();
    standOn("T1");
    r->nFejArea = table::workAreas().current();
    for (auto& [code, net] : c.codes) {
      r->aAfa.push_back({sales::ratePercent(code), static_cast<int>(r->aAfa.size()) + 1, code});
      r->aAfaNetto.push_back(net);
      r->aAfaErt.push_back(0);
    }
    r->lGrafic = true;
    r->nTetelAfa = c.mode;
    r->nTetel = 1;
    const auto words = onPage(6, [&] {
      sales::printTotals2(*r);
      sales::printPayable2(*r);
    });
    expectOnThePage(words, c.shown);
    EXPECT_EQ(inWords(words), c.words) << all(words);
    for (const PdfWord& w : words) EXPECT_EQ(w.text.indexOf('*'), -1) << w.text.toStdString();
  }
}

}  // namespace
}  // namespace vab::testing
