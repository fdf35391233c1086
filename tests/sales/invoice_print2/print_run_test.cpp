// The layout-2 print run: the print kind and the printer test that end it before anything is
// touched, the kind of document (generated delivery note, invoice printed as a delivery note),
// the closing texts by the caller's request, the copies counted, the PDF file and its question,
// and the settings that come back whatever happens.
#include "sales/invoice_print2/print_run.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "../invoice_print/invoice_print_fixture.h"
#include "print/job/print_state.h"

#include "util/byname.h"

namespace vab::testing {
namespace {

using sales::PrintRun2;

// What a block of the run saw.
struct Seen {
  std::string dokNev;
  bool arak = true;
  int nyTip = -1;
  std::string lineAlias;
  bool publicPdf = false, visiblePdf = false;
  int margin = -1;
};

class PrintRunTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    rt::publics::set("SMPdf", Value(false));
    stand(sales::kHeader2Stage, [this](rt::Args a) {
      const int page = static_cast<int>(a[1].numberOr(0));
      if (page > 0 && rt::publics::get("SMGrafic").logicalOr(false)) {
        RPAGECLOSE();
        RPAGEINIT(Value(page + 1));
      }
      ++headers;
      R_SAY(util::varValue("K_ROW").numberOr(0) + 12, util::varValue("K_POS").numberOr(0), Value("fej"));
      a.ref(1) = Value(page + 1);
      return Value();
    });
    stand(sales::kLines2Stage, [this](rt::Args a) {
      PrintRun2* run = sales::printRun2Of(a[1]);
      EXPECT_NE(run, nullptr);
      if (!run) return Value();
      seen.dokNev = run->cDokNev;
      seen.arak = run->lArak;
      seen.nyTip = run->nNyTip;
      seen.lineAlias = rt::upper(table::workAreas().currentArea()->alias());
      seen.publicPdf = rt::publics::get("SMPdf").logicalOr(false);
      seen.visiblePdf = util::varValue("SMPdf").logicalOr(false);
      seen.margin = SETBALMARGO();
      if (linesFail) throw std::runtime_error("a line fails");
      return Value();
    });
    stand(sales::kTotals2Stage, [](rt::Args) { return Value(); });
    stand(sales::kPayable2Stage, [](rt::Args a) {
      if (PrintRun2* run = sales::printRun2Of(a[1])) run->nFizetendo = 1270;
      return Value();
    });
    stand("SZLANYTIP", [this](rt::Args a) {
      ++kindAsked;
      a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(kind);
    });
    stand("KSZLKESZALL", [this](rt::Args a) { return statusAsked.push_back(static_cast<int>(a[1].numberOr(0))), Value(); });
    marker("HITFIGY.TXT", "SZAMLA-ZARO");
    marker("SZALLSZ.TXT", "SZALLITO-ZARO");
  }

  double print(const Value& delivery, const char* number = "123", const char* table = "szlafej") {
    standOn(number, table);
    Value vat, lang;
    return sales::SZ2NYOM(delivery, vat, lang);
  }
  std::string printed() {
    print::PrinterDevice::close();
    std::ifstream in(dir_ / "out.prn", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool asked(const std::string& text) const {
    for (const auto& b : boxes)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }

  int kind = 2;
  int kindAsked = 0;
  int headers = 0;
  bool linesFail = false;
  std::vector<int> statusAsked;
  Seen seen;
};

TEST_F(PrintRunTest, EscAtThePrintKindOrAPrinterNotReadyEndsWithNothingTouched) {
  invoice("123", {{"LKESZ", Value(1)}});
  line("123", "A27", 1, 100);
  struct Case {
    const char* name;
    int kind;
    bool printerReady;
  } cases[] = {{"Esc at the print kind", 0, true}, {"printer not ready", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kind = c.kind;
    headers = 0;
    statusAsked.clear();
    textOutput();
    stand("PRINTTESZT", [&c](rt::Args) { return Value(c.printerReady); });
    const int margin = SETBALMARGO();
    EXPECT_EQ(print(Value(false)), 0);
    EXPECT_EQ(headers, 0);
    EXPECT_TRUE(statusAsked.empty());
    EXPECT_EQ(headerField("123", "LKESZ").numberOr(0), 1);
    EXPECT_EQ(headerField("123", "SZLAPLD").numberOr(-1), 0);
    EXPECT_EQ(SETBALMARGO(), margin);
    EXPECT_FALSE(rt::varExists("lSzamla"));
  }
}

TEST_F(PrintRunTest, AGeneratedDeliveryNoteAsksTheKindAndClosesAsAnInvoiceWithoutACopy) {
  textOutput();
  invoice("L1", {{"SZAMLDAT", Value(rt::Date())}}, "szallfej");
  line("L1", "A27", 1, 100, "szalltet");
  EXPECT_EQ(print(Value(), "L1", "szallfej"), 1270);
  EXPECT_EQ(kindAsked, 1);
  EXPECT_EQ(seen.dokNev, "Száll. ");
  EXPECT_EQ(seen.lineAlias, "SZALLTET");
  EXPECT_EQ(statusAsked, std::vector<int>{1});
  const std::string out = printed();
  EXPECT_NE(out.find("SZAMLA-ZARO"), std::string::npos) << out;
  EXPECT_EQ(out.find("SZALLITO-ZARO"), std::string::npos) << out;
  EXPECT_EQ(headerField("L1", "SZLAPLD", "szallfej").numberOr(-1), 0);
}

TEST_F(PrintRunTest, AnInvoicePrintedAsADeliveryNote) {
  invoice("123");
  line("123", "A27", 1, 100);
  for (bool noPrices : {false, true}) {
    SCOPED_TRACE(noPrices ? "SZALLARN.TXT" : "with prices");
    if (noPrices) marker("SZALLARN.TXT", "");
    textOutput();
    kindAsked = 0;
    print(Value(true));
    EXPECT_EQ(kindAsked, 0);
    EXPECT_EQ(seen.nyTip, 0);
    EXPECT_EQ(seen.dokNev, "Számla ");
    EXPECT_EQ(seen.lineAlias, "SZLATET");
    EXPECT_EQ(seen.arak, !noPrices);
    const std::string out = printed();
    EXPECT_NE(out.find("SZALLITO-ZARO"), std::string::npos) << out;
    EXPECT_EQ(out.find("SZAMLA-ZARO"), std::string::npos) << out;
    EXPECT_EQ(headerField("123", "SZLAPLD").numberOr(-1), 0);
  }
}

TEST_F(PrintRunTest, OfficialPrintsAndCopiesAreCountedATestPrintIsNot) {
  struct Case {
    int kind;
    double copies;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  invoice("123");
  line("123", "A27", 1, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    textOutput();
    kind = c.kind;
    print(Value(false));
    printed();
    EXPECT_EQ(headerField("123", "SZLAPLD").numberOr(-1), c.copies);
    EXPECT_EQ(statusAsked.back(), 2);
  }
}

TEST_F(PrintRunTest, APdfIsSavedUnderPdfdirAndTheUserIsAskedToViewOrPrintIt) {
  marker("SZLAPDF.TXT", "");
  sales::print_switches_detail::reset();
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  invoice("123");
  line("123", "A27", 1, 100);
  invoice("123", {{"SZAMLDAT", Value(rt::Date())}}, "szallfej");
  line("123", "A27", 1, 100, "szalltet");
  struct Case {
    const char* table;
    const char* file;
  } cases[] = {{"szlafej", "S123.pdf"}, {"szallfej", "L123.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.clear();
    print(Value(false), "123", c.table);
    EXPECT_TRUE(std::filesystem::is_regular_file(data_ / "PDFDIR" / c.file));
    EXPECT_TRUE(asked("A PDF állományt megnézi vagy nyomtatja ?"));
    // The PDF setting was the run's own: other threads never saw it change.
    EXPECT_FALSE(seen.publicPdf);
    EXPECT_TRUE(seen.visiblePdf);
    EXPECT_EQ(seen.margin, 0);
    EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
    EXPECT_EQ(SETBALMARGO(), 7);
  }
  SETBALMARGO(Value(original));
  sales::print_switches_detail::reset();
}

TEST_F(PrintRunTest, WithoutAPdfFolderNoFileIsWrittenAndTheSettingsComeBack) {
  marker("SZLAPDF.TXT", "");
  marker("PDFDIR", "a file where the folder should be");
  sales::print_switches_detail::reset();
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  invoice("123");
  line("123", "A27", 1, 100);
  print(Value(false));
  EXPECT_TRUE(asked("PDFDIR"));
  EXPECT_FALSE(asked("A PDF állományt megnézi vagy nyomtatja ?"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data_ / "PDFDIR"));
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_TRUE(util::varValue("oPrint").isNil());

  // A block that fails gives the margin back too.
  linesFail = true;
  EXPECT_THROW(print(Value(false)), std::runtime_error);
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  SETBALMARGO(Value(original));
  sales::print_switches_detail::reset();
}

}  // namespace
}  // namespace vab::testing
