// The closing block of a layout-1 print and the end of its output: the note with its page break,
// the reverse-charge and exemption notes between the closing texts, the official copy counted,
// the PDF file written under PDFDIR and printed unasked, the footer row of a character printer,
// the header amounts that only a first print may write, and the settings given back.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "invoice_print_fixture.h"
#include "platform/os/windows_api.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/closing.h"
#include "sales/invoice_print/copy_captions.h"

namespace vab::testing {
namespace {

using sales::PrintJob;

// A PDF object that notes each text drawn with the number of page headers printed before it.
class NotingPdf : public QPdf {
 public:
  explicit NotingPdf(const std::vector<StageCall>& calls) : QPdf("A4"), calls_(calls) {}
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "DRAWTEXT") {
      int headers = 0;
      for (const auto& c : calls_) headers += c.stage == "header";
      texts.emplace_back(std::string(rt::alltrim(a[3].stringOr(""))), headers);
    }
    return QPdf::callMethod(name, a);
  }
  std::vector<std::pair<std::string, int>> texts;

 private:
  const std::vector<StageCall>& calls_;
};

class ClosingTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(5)}, {"PNEV", Value("Árvíztűrő Kft.")}, {"PORSZ", Value("H")}},
                                             {{"PSZAM", Value(7)}, {"PNEV", Value("Ausland GmbH")}, {"PORSZ", Value("A")}}});
    stand(sales::kClosingStage, [](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      if (!job) return Value();
      Value vat = a[2];
      const double r = sales::SZZARNYOM(*job, vat);
      a.ref(2) = vat;
      return Value::number(r);
    });
    // The payable block leaves the print row where the case wants the closing block to start.
    stand(sales::kPayableStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      if (job) job->nFizetendo = job->Ossz;
      R_SAY(payableRow, 5, Value("Fizetendő"));
      return Value();
    });
    stand("QPdfN", [this](rt::Args) {
      pdf = std::make_shared<NotingPdf>(calls);
      return Value(rt::ObjectPtr(pdf));
    });
    stand("RPREVIEW", [this](rt::Args) { return ++previews, Value(true); });
    stand("SZLANYTIP", [this](rt::Args a) {
      a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(printType);
    });
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return startWorks;
    });
  }
  void TearDown() override {
    os::setCommandStarter(nullptr);
    InvoicePrintTest::TearDown();
  }

  double print(const char* number, bool delivery = false, const char* table = "szlafej") {
    calls.clear();
    standOn(number, table);
    Value vat, lang;
    return sales::SZNYOM(Value(delivery), vat, lang);
  }
  // The number of page headers before a text was drawn; -1 when it was not drawn.
  int headersBefore(const std::string& text) const {
    if (!pdf) return -1;
    for (const auto& [t, headers] : pdf->texts)
      if (t == text) return headers;
    return -1;
  }
  size_t indexOf(const std::string& text) const {
    for (size_t i = 0; pdf && i < pdf->texts.size(); ++i)
      if (pdf->texts[i].first == text) return i;
    return std::string::npos;
  }

  double payableRow = 30;
  int printType = 2;
  int previews = 0;
  bool startWorks = true;
  std::shared_ptr<NotingPdf> pdf;
  std::vector<std::vector<std::string>> started;
};

TEST_F(ClosingTest, TheNoteBreaksThePageWhenItWouldRunPastRow62) {
  struct Case {
    const char* name;
    int payer;
    bool delivery;
    double row;
    int headersBeforeNote;  // -1: no note printed
  } cases[] = {
      {"58 + 2 + 3 exceeds 62", 5, false, 58, 2},
      {"57 + 2 + 3 fits", 5, false, 57, 1},
      {"cash customer", 190, false, 40, -1},
      {"delivery note", 5, true, 40, -1},
  };
  // The completion state as its routine raises it: at least 2, committed.
  stand("KSZLKESZALL", [](rt::Args a) {
    table::WorkArea* h = table::workAreas().currentArea();
    if (h->fieldGet("LKESZ").numberOr(0) < a[1].numberOr(0) && h->rlock()) {
      h->fieldPut("LKESZ", a[1]);
      h->commit();
      h->unlockAll();
    }
    return Value();
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "N" + std::to_string(&c - cases);
    invoice(number.c_str(), {{"FIZETOKOD", Value(c.payer)}, {"SZMEGJ", Value("egy\r\nkettő\r\nhárom")}, {"LKESZ", Value(1)}});
    line(number.c_str(), "A27", 1, 100);
    payableRow = c.row;
    print(number.c_str(), c.delivery);
    EXPECT_EQ(headersBefore("Megjegyzés:"), c.headersBeforeNote);
    if (c.headersBeforeNote > 0) {
      // The note's lines follow the caption, each on its own row.
      const size_t at = indexOf("Megjegyzés:");
      ASSERT_LT(at + 3, pdf->texts.size());
      EXPECT_EQ(pdf->texts[at + 1].first, "egy");
      EXPECT_EQ(pdf->texts[at + 3].first, "három");
    }
    // A status-1 header printed as a delivery note stays a delivery note; printed as an
    // invoice it is one.
    EXPECT_EQ(headerField(number.c_str(), "LKESZ").numberOr(0), c.delivery ? 1 : 2);
  }
}

TEST_F(ClosingTest, ReverseChargeAndExemptionNotesStandBetweenTheClosingTexts) {
  marker("HITFIGY.TXT", "Köszönjük a vásárlást");
  marker("CEGALAIR.TXT", "aláírás");
  std::vector<std::string> notes;
  stand("SPECAFASZ", [&](rt::Args) { return R_SAY(R_P_ROW().numberOr(0) + 1, 5, Value("FA megjegyzés")), Value(); });
  stand("SPECAFASZTA", [&](rt::Args) { return R_SAY(R_P_ROW().numberOr(0) + 1, 5, Value("TA megjegyzés")), Value(); });
  lineHook = [](PrintJob& job) { job.lFordAfa = job.lTargyMentes = true; };
  invoice("F1", {{"FIZETOKOD", Value(5)}});
  line("F1", "A27", 1, 100);
  print("F1");
  const size_t remark = indexOf("Köszönjük a vásárlást"), fa = indexOf("FA megjegyzés"), ta = indexOf("TA megjegyzés"),
               sign = indexOf("aláírás");
  ASSERT_NE(sign, std::string::npos);
  EXPECT_LT(remark, fa);
  EXPECT_LT(fa, ta);
  EXPECT_LT(ta, sign);

  // Without the note routines the clerk is told, the print goes on.
  rt::unregisterFunction("SPECAFASZ");
  boxes.clear();
  print("F1");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
  EXPECT_NE(indexOf("TA megjegyzés"), std::string::npos);
}

TEST_F(ClosingTest, AForeignPayerGetsTheVatTextAndTheChoiceComesBack) {
  stand("SZAFASZIR", [](rt::Args a) {
    a.ref(1) = Value::number(a[1].numberOr(0) + 1);
    R_SAY(R_P_ROW().numberOr(0) + 1, 5, Value("áfa szöveg"));
    return Value();
  });
  invoice("K1", {{"FIZETOKOD", Value(7)}});
  line("K1", "A27", 1, 100);
  invoice("B1", {{"FIZETOKOD", Value(5)}});
  line("B1", "A27", 1, 100);
  struct Case {
    const char* number;
    bool delivery;
    double choice;
  } cases[] = {{"K1", false, 3}, {"K1", true, 2}, {"B1", false, 2}};
  for (const auto& c : cases) {
    calls.clear();
    standOn(c.number);
    Value vat(2), lang;
    sales::SZNYOM(Value(c.delivery), vat, lang);
    EXPECT_EQ(vat.numberOr(0), c.choice) << c.number << (c.delivery ? " delivery" : "");
    EXPECT_EQ(indexOf("áfa szöveg") != std::string::npos, c.choice == 3) << c.number;
  }
}

TEST_F(ClosingTest, AnOfficialPrintCountsACopyATestPrintAndADeliveryNoteDoNot) {
  struct Case {
    int type;
    bool delivery;
    double counter;
  } cases[] = {{1, false, 0}, {2, false, 1}, {3, false, 2}, {2, true, 2}};
  invoice("C1", {{"FIZETOKOD", Value(5)}});
  line("C1", "A27", 1, 100);
  for (const auto& c : cases) {
    printType = c.type;
    print("C1", c.delivery);
    EXPECT_EQ(headerField("C1", "SZLAPLD").numberOr(-1), c.counter) << c.type << (c.delivery ? " delivery" : "");
  }
  // The first counted print stamped the recording date.
  EXPECT_EQ(headerField("C1", "ROGZDAT").asDate(), rt::Date::fromYmd(2025, 3, 10));
  EXPECT_EQ(previews, 4);
}

TEST_F(ClosingTest, APdfInvoiceIsSavedUnderPdfdirAndPrintedWithoutAQuestion) {
  marker("SZLAPDF.TXT", "");
  sales::print_switches_detail::reset();
  const int original = SETBALMARGO();
  SETBALMARGO(Value(7));
  rt::publics::set("SMPdf", Value(false));
  invoice("123", {{"FIZETOKOD", Value(5)}});
  line("123", "A27", 1, 100);
  invoice("12/../x", {{"FIZETOKOD", Value(5)}});
  line("12/../x", "A27", 1, 100);
  struct Case {
    const char* number;
    bool delivery;
    const char* file;
  } cases[] = {{"123", false, "S123.pdf"}, {"123", true, "L123.pdf"}, {"12/../x", false, "S12_.._x.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    started.clear();
    boxes.clear();
    print(c.number, c.delivery);
    const std::filesystem::path file = data_ / "PDFDIR" / c.file;
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 5), "%PDF-");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"lp", "--", file.string()}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
    EXPECT_EQ(SETBALMARGO(), 7);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_ / "PDFDIR"), {}), 3);

  // A print command that does not start is said, naming the file.
  startWorks = false;
  print("123");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find((data_ / "PDFDIR" / "S123.pdf").string()), std::string::npos) << boxes[0];
  SETBALMARGO(Value(original));
  sales::print_switches_detail::reset();
}

TEST_F(ClosingTest, WithoutAPdfFolderNothingIsWrittenOrPrintedAndTheSettingComesBack) {
  marker("SZLAPDF.TXT", "");
  marker("PDFDIR", "a file where the folder should be");
  sales::print_switches_detail::reset();
  rt::publics::set("SMPdf", Value(false));
  invoice("123", {{"FIZETOKOD", Value(5)}});
  line("123", "A27", 1, 100);
  print("123");
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("PDFDIR"), std::string::npos) << boxes[0];
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->destroyed());
  sales::print_switches_detail::reset();
}

TEST_F(ClosingTest, ThePdfSettingAndMarginComeBackWhenTheClosingBlockFails) {
  stand("SPECAFASZ", [](rt::Args) -> Value { throw std::runtime_error("a note fails"); });
  rt::PrivateScope scope;
  scope.declare("K_POS", Value(5));
  const int original = SETBALMARGO();
  SETBALMARGO(Value(0));
  rt::publics::set("SMPdf", Value(true));
  PrintJob job;
  job.lGrafic = job.lPdfSzla = job.lFordAfa = true;
  job.lPdfElozo = Value(false);
  job.nMargoElozo = 7;
  job.lBelfoldi = true;
  invoice("E1", {{"FIZETOKOD", Value(5)}});
  standOn("E1");
  Value vat;
  EXPECT_THROW(sales::SZZARNYOM(job, vat), std::runtime_error);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(SETBALMARGO(), 7);
  SETBALMARGO(Value(original));
}

TEST_F(ClosingTest, ACharacterPrinterGetsTheFooterOnItsRowThenAFormFeed) {
  textOutput();
  const std::string out = (dir_ / "out.prn").string();
  marker("MARVO.TXT", "\"Lábléc szövege\"");
  invoice("T1", {{"FIZETOKOD", Value(5)}});
  line("T1", "A27", 1, 100);
  struct Case {
    const char* row;  // nullptr: no footer row file
    bool footer;
  } cases[] = {{nullptr, false}, {"50", false}, {"56", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row ? c.row : "none");
    std::filesystem::remove(data_ / "MARVOSOR.TXT");
    if (c.row) marker("MARVOSOR.TXT", c.row);
    print("T1");
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Lábléc") != std::string::npos || bytes.find("L\xa0" "bl\x82" "c") != std::string::npos, c.footer);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\f');
    // Draft quality, then ten characters per inch, before the page goes out.
    EXPECT_NE(bytes.rfind(PR_V(9) + PR_V(1)), std::string::npos);
  }
}

TEST_F(ClosingTest, HeaderAmountsChangeOnlyBeforeTheFirstOfficialPrint) {
  invoice("A1", {{"SZOSSZEG", Value(533.0, 2)}});
  struct Case {
    const char* name;
    double counter;
    bool reported;
    double total;
    bool written;
    bool said;
  } cases[] = {
      {"never printed", 0, false, 635, true, false},
      {"printed, another total", 1, false, 700, false, true},
      {"printed, the same total", 1, false, 635, true, false},
      {"reported", 0, true, 800, false, true},
  };
  Value reported(false);
  stand("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
  stand("ONLSZLAVOLT", [&reported](rt::Args) { return reported; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    reported = Value(c.reported);
    table::WorkArea* h = standOn("A1");
    ASSERT_TRUE(h->rlock());
    h->fieldPut("SZLAPLD", Value::number(c.counter));
    h->commit();
    h->unlockAll();
    const double before = h->fieldGet("SZOSSZEG").numberOr(0);
    EXPECT_EQ(sales::putHeaderAmounts({{12, Value(c.total, 2)}, {7, Value("Jóváírás")}}), c.written);
    const double now = headerField("A1", "SZOSSZEG").numberOr(0);
    EXPECT_EQ(now, c.written ? c.total : before);
    EXPECT_EQ(!boxes.empty(), c.said);
    if (c.said) {
      EXPECT_NE(boxes[0].find("A1"), std::string::npos) << boxes[0];
    }
  }
}

TEST_F(ClosingTest, AnInvoicePrintedMeanwhileOnAnotherStationKeepsItsAmounts) {
  invoice("A2", {{"SZOSSZEG", Value(533.0, 2)}});
  stand("MESSAGEBOX", [](rt::Args) { return Value("I"); });
  standOn("A2");  // this station has read the counter: 0
  const pid_t child = counterHeldElsewhere("A2", 1);
  ASSERT_GT(child, 0);
  // The other station printed it officially and still holds the record: this print waits, then
  // sees the counter and leaves the total alone.
  EXPECT_FALSE(sales::putHeaderAmounts({{12, Value(700.0, 2)}}));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(headerField("A2", "SZOSSZEG").numberOr(0), 533);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
