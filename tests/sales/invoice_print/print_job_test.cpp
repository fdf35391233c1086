// The layout-1 print job: the print type, the language question, the output device and the
// settings it gives back, the line walk and every page break made before the totals.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "invoice_print_fixture.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {
namespace {

using sales::SZNYOM;

class PrintJobTest : public InvoicePrintTest {
 protected:
  double print(bool delivery = false) {
    Value vat, lang;
    return SZNYOM(Value(delivery), vat, lang);
  }
  // The print type as the choice would answer it, and the counter field's position.
  void printType(int type) {
    stand("SZLANYTIP", [type](rt::Args a) {
      table::WorkArea* h = table::workAreas().currentArea();
      a.ref(1) = Value(h->fieldPos("SZLAPLD"));
      return Value(type);
    });
  }
  // The last row an item line was started on on page 1.
  double lastRowOnFirstPage() const {
    double last = -1;
    for (const auto& c : of("line"))
      if (c.page == 1) last = c.row;
    return last;
  }
  int firstPageOfLine(size_t i) const { return of("line").at(i).page; }
  void lines(const char* number, int n, const std::string& note = {}) {
    for (int i = 0; i < n; ++i) line(number, "A27", 1, 100, "szlatet", false, note);
  }
};

TEST_F(PrintJobTest, AMissingStageIsSaidAndNothingIsPrinted) {
  invoice("S1");
  line("S1", "A27", 1, 100);
  rt::unregisterFunction(sales::kTotalsStage);
  standOn("S1");
  EXPECT_EQ(print(), 0);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
}

TEST_F(PrintJobTest, EscInThePrintTypeChoicePrintsAndChangesNothing) {
  printType(0);
  rt::publics::set("SMPdf", Value(false));
  marker("SZLAPDF.TXT", "");
  bool graded = false;
  stand("KSZLKESZALL", [&graded](rt::Args) { return graded = true, Value(); });
  invoice("S1", {{"LKESZ", Value(1)}});
  line("S1", "A27", 1, 100);
  standOn("S1");
  EXPECT_EQ(print(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(graded);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(headerField("S1", "LKESZ").numberOr(0), 1);
}

TEST_F(PrintJobTest, PrintTypeOfADeliveryNoteFollowsTheTableItComesFrom) {
  printType(2);
  invoice("S1");
  line("S1", "A27", 1, 100);
  invoice("L1", {}, "szallfej");
  line("L1", "A27", 1, 100, "szalltet");
  struct Case {
    const char* number;
    const char* table;
    bool delivery;
    const char* type;
  } cases[] = {{"S1", "szlafej", true, "3"}, {"L1", "szallfej", true, "1"}, {"S1", "szlafej", false, "2"}};
  for (const auto& c : cases) {
    calls.clear();
    standOn(c.number, c.table);
    print(c.delivery);
    ASSERT_FALSE(of("header").empty()) << c.number;
    EXPECT_EQ(of("header")[0].what, c.type) << c.number << " " << c.table;
    // The delivery note's own lines are walked.
    EXPECT_EQ(of("line").size(), 1u) << c.number;
  }
}

TEST_F(PrintJobTest, WithoutThePrintTypeChoiceAnInvoiceIsATestPrint) {
  invoice("S1");
  line("S1", "A27", 1, 100);
  standOn("S1");
  print();
  ASSERT_FALSE(of("header").empty());
  EXPECT_EQ(of("header")[0].what, "1");
  EXPECT_EQ(headerField("S1", "SZLAPLD").numberOr(-1), 0);
}

TEST_F(PrintJobTest, PageBreaksBeforeItemLines) {
  struct Case {
    const char* name;
    bool text;
    double pdfRows;
    const char* szsormax;  // nullptr: no file
    bool note;             // a four-row note on every line
    double lastRow;        // the last row a line starts on page 1
  } cases[] = {
      {"text, 60 rows", true, 0, nullptr, false, 57},
      {"graphic, 70 rows", false, 70, nullptr, false, 65},
      {"SZSORMAX 50", false, 70, "50", false, 47},
      {"SZSORMAX 66", false, 70, "66", false, 65},
      {"SZSORMAX 0", false, 70, "0", false, 65},
      {"four-row note", false, 70, nullptr, true, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    std::filesystem::remove(data_ / "SZSORMAX.TXT");
    if (c.szsormax) marker("SZSORMAX.TXT", c.szsormax);
    sales::page_defaults_detail::reset();
    pdfRows = c.pdfRows;
    if (c.text) {
      textOutput();
    } else {
      rt::publics::set("SMGrafic", Value(true));
    }
    const std::string number = std::string("P") + std::to_string(&c - cases);
    invoice(number.c_str());
    lines(number.c_str(), 30, c.note ? "egy\r\nkettő\r\nhárom\r\nnégy" : "");
    standOn(number.c_str());
    print();
    EXPECT_EQ(lastRowOnFirstPage(), c.lastRow);
    // The next line starts page 2, under the page header.
    const auto all = of("line");
    size_t next = 0;
    while (next < all.size() && all[next].page == 1) ++next;
    ASSERT_LT(next, all.size());
    EXPECT_EQ(all[next].page, 2);
    EXPECT_EQ(all[next].row, 15);
    EXPECT_EQ(of("header").size(), 2u);
    print::PrinterDevice::close();
  }
}

TEST_F(PrintJobTest, TheTotalsStartANewPageWhenTooLittleIsLeft) {
  struct Case {
    bool text;
    int lines;
    int totalsPage;
  } cases[] = {{false, 23, 1}, {false, 24, 2}, {true, 22, 1}, {true, 23, 2}};
  pdfRows = 70;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? "text " : "graphic ") + std::to_string(c.lines));
    calls.clear();
    if (c.text) textOutput();
    const std::string number = "T" + std::to_string(&c - cases);
    invoice(number.c_str());
    lines(number.c_str(), c.lines);
    standOn(number.c_str());
    print();
    ASSERT_EQ(of("totals").size(), 1u);
    EXPECT_EQ(of("totals")[0].page, c.totalsPage);
    print::PrinterDevice::close();
  }
}

TEST_F(PrintJobTest, ADeletedHeaderPrintsItsDeletedLinesALiveOneNever) {
  for (const char* n : {"D1", "D2"}) {
    line(n, "A27", 2, 100);
    line(n, "B", 1, 50, "szlatet", true);
    line(n, "C", 0, 70);
  }
  invoice("D1");
  invoice("D2", {}, "szlafej", true);
  struct Case {
    const char* number;
    std::vector<std::string> printed;
    const char* total;
  } cases[] = {{"D1", {"A27"}, "200.00"}, {"D2", {"A27", "B"}, "250.00"}};
  for (const auto& c : cases) {
    calls.clear();
    standOn(c.number);
    print();
    std::vector<std::string> printed;
    for (const auto& l : of("line")) printed.push_back(l.what);
    EXPECT_EQ(printed, c.printed) << c.number;
    ASSERT_EQ(of("totals").size(), 1u);
    EXPECT_EQ(of("totals")[0].what, c.total) << c.number;
    EXPECT_TRUE(rt::currentTask().settings.deleted);
  }
}

TEST_F(PrintJobTest, PdfSettingAndLeftMarginComeBackAlsoAfterAnError) {
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  rt::publics::set("SMPdf", Value(false));
  marker("SZLAPDF.TXT", "");
  sales::print_switches_detail::reset();
  invoice("S1");
  line("S1", "A27", 1, 100);
  bool seenPdf = false;
  int seenMargin = -1;
  lineHook = [&](sales::PrintJob&) {
    seenPdf = rt::publics::get("SMPdf").logicalOr(false);
    seenMargin = SETBALMARGO();
  };
  standOn("S1");
  print();
  EXPECT_TRUE(seenPdf);
  EXPECT_EQ(seenMargin, 0);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(SETBALMARGO(), 7);

  lineHook = [](sales::PrintJob&) { throw std::runtime_error("a line fails"); };
  standOn("S1");
  EXPECT_THROW(print(), std::runtime_error);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(SETBALMARGO(), 7);
  SETBALMARGO(Value(original));
  sales::print_switches_detail::reset();
}

TEST_F(PrintJobTest, TheLanguageIsAskedOnlyForAForeignDocumentWhereConfigured) {
  int asked = 0, exportData = 0;
  std::string answer = "N";
  stand("NYELVVAL", [&](rt::Args a) {
    ++asked;
    a.ref(2) = Value(3);
    return Value(answer);
  });
  stand("SZEGYEBBE", [&](rt::Args) { return ++exportData, Value::array({Value("paritás")}); });
  invoice("F1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  line("F1", "A27", 1, 100);
  invoice("H1");
  line("H1", "A27", 1, 100);
  struct Case {
    const char* number;
    bool marker;
    const char* answer;
    int asked, exportData, language;
  } cases[] = {{"F1", false, "N", 0, 0, 1}, {"F1", true, "N", 1, 1, 2}, {"F1", true, "M", 1, 0, 1}, {"H1", true, "N", 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + (c.marker ? " IDNYSZLA" : "") + " " + c.answer);
    if (c.marker) marker("IDNYSZLA.TXT", "");
    else std::filesystem::remove(data_ / "IDNYSZLA.TXT");
    asked = exportData = 0;
    answer = c.answer;
    int language = -1;
    lineHook = [&](sales::PrintJob& job) { language = job.nNyelvPos; };
    standOn(c.number);
    Value vat, lang;
    SZNYOM(Value(false), vat, lang);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(exportData, c.exportData);
    EXPECT_EQ(language, c.language);
    // The language entry chosen comes back for the next copy.
    EXPECT_EQ(lang.numberOr(0), c.asked ? 3 : 0);
  }
}

TEST_F(PrintJobTest, TheRizevInstallationStartsLowerWithCompressedLines) {
  rt::publics::set("FelhNev", Value("RIZEV Kft"));
  sales::variants_detail::reset();
  invoice("R1");
  line("R1", "A27", 1, 100);
  double headerRow = -1;
  bool compressed = false;
  int maxRows = 0;
  Value plain;
  stand(sales::kHeaderStage, [&](rt::Args a) {
    Value k;
    rt::findVar("K_ROW", k);
    headerRow = k.numberOr(0);
    rt::findVar("nMASzlatip", plain);
    a.ref(1) = Value::number(a[1].numberOr(0) + 1);
    return Value();
  });
  lineHook = [&](sales::PrintJob& job) {
    compressed = job.lSuru;
    maxRows = job.nMaxSor;
  };
  standOn("R1");
  print();
  EXPECT_EQ(headerRow, 9);
  EXPECT_EQ(plain.numberOr(0), 2);  // the first line carries a VAT code (field 13)
  EXPECT_TRUE(compressed);
  EXPECT_EQ(maxRows, 55);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A PDF object that notes each text with whether it went out bold.
class BoldPdf : public QPdf {
 public:
  BoldPdf() : QPdf("A4") {}
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "DRAWTEXT") {
      const int font = static_cast<int>(QPdf::callMethod("SelectedFont", {}).numberOr(0));
      texts.emplace_back(std::string(rt::rtrim(a[3].stringOr(""))), font == kCourierB || font == kCourierIB);
    }
    return QPdf::callMethod(name, a);
  }
  std::vector<std::pair<std::string, bool>> texts;
};

TEST_F(PrintJobTest, AWrappedValueIsBoldAndWhatFollowsIsNot) {
  auto pdf = std::make_shared<BoldPdf>();
  rt::PrivateScope scope;
  scope.declare("oPrint", Value(rt::ObjectPtr(pdf)));
  sales::sayBetween(1, 2, "533.00", 5, 6);
  R_SAY(1, 12, Value("utána"));
  const std::vector<std::pair<std::string, bool>> want{{"533.00", true}, {"utána", false}};
  EXPECT_EQ(pdf->texts, want);

  // On a character printer the codes go out around the text, in that order.
  rt::publics::set("SMGrafic", Value(false));
  const std::string out = (dir_ / "bold.prn").string();
  print::PrinterDevice::setPrintFile(out);
  sales::sayBetween(1, 2, "533.00", 5, 6);
  print::PrinterDevice::close();
  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t on = bytes.find(PR_V(5)), text = bytes.find("533.00"), off = bytes.find(PR_V(6));
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(on, text);
  EXPECT_LT(text, off);
}

TEST_F(PrintJobTest, CompressedLinesPutPitchAndMarginBackAtAPageBreak) {
  textOutput();
  marker("SZPSURIT.TXT", "");
  invoice("C1");
  lines("C1", 25);
  std::vector<double> headerCols;
  stand(sales::kHeaderStage, [&](rt::Args a) {
    Value kPos;
    rt::findVar("K_POS", kPos);
    headerCols.push_back(kPos.numberOr(-1));
    R_SAY(15, 0, Value("fej"));
    a.ref(1) = Value::number(a[1].numberOr(0) + 1);
    return Value();
  });
  // A compressed line moves the form's column, as the condensed layout does.
  lineHook = [](sales::PrintJob&) { rt::assignVar("K_POS", Value(40)); };
  standOn("C1");
  print();
  print::PrinterDevice::close();
  EXPECT_EQ(headerCols, (std::vector<double>{5, 5}));
  std::ifstream in(dir_ / "out.prn", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(PR_V(2) + PR_V(4)), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
