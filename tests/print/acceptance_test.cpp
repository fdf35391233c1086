// A three-page list printed the way a business print does it, in a function thread: the
// printing window counts its pages, the end point asks, the preview pages and prints to a
// print-to-file printer, the same list goes to a PDF file and to a character printer.
#include <QPrinter>
#include <QPushButton>

#include <filesystem>

#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/print/preview_control.h"
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "print/pdf/pdf_output.h"
#include "print/preview/end_point.h"
#include "print/preview/printing_window.h"
#include "print/text/printer_codes.h"
#include "print_area_support.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab::test {
namespace {

using rt::Value;
namespace gt = gui::test;

const char* kRow = "Árvíztűrő tükörfúrógép";

// The list: a bold heading, condensed columns, rows, an underlined total; one page each.
void printList(std::vector<std::string>* counted) {
  for (int page = 1; page <= 3; ++page) {
    RPAGEINIT(Value(page));
    if (counted) {
      Value lap;
      rt::findVar("oLapTxt", lap);
      counted->push_back(lap.isObject() ? std::dynamic_pointer_cast<gui::Control>(lap.asObject())->caption() : "");
    }
    ZTEGMENTINIT(Value("10.Courier New"));
    R_SAY(1, 0, Value(PR_V(5) + "Cikkek listája" + PR_V(6)));
    R_SAY(3, 0, Value(PR_V(3) + "Kód  Megnevezés" + PR_V(4)));
    for (int r = 0; r < 3; ++r) R_SAY(5 + r, 4, Value(std::string(kRow) + " " + std::to_string(page)));
    R_SAY(9, 4, Value(PR_V(7) + "Összesen" + PR_V(8)));
    RPAGECLOSE();
  }
}

class AcceptanceTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    fns_.push_back(std::make_unique<StandIn>("ABLAKNYIT", [this](rt::Args) {
      auto w = gui::Window::createDialog("", {0, 0}, {320, 100});
      w->show();
      windows.push_back(w);
      return Value(rt::ObjectPtr(w));
    }));
    fns_.push_back(std::make_unique<StandIn>("ABLAKZAR", [this](rt::Args) {
      if (!windows.empty()) {
        windows.back()->destroy();
        windows.pop_back();
      }
      return Value();
    }));
    fns_.push_back(std::make_unique<StandIn>("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[4].stringOr(""));
      return Value(answer);
    }));
    setPrinterProvider(filePrinters({"P1"}));
  }
  void TearDown() override {
    for (auto& w : windows) w->destroy();
    fns_.clear();
    setSaveDialog({});
    print::PrinterDevice::close();
    PrintTest::TearDown();
  }
  // The whole print in a function thread, as a menu function runs it.
  std::shared_ptr<gui::FunctionThread> start(std::function<void()> afterPages, std::optional<bool>* result) {
    return gt::startThread([this, afterPages, result] {
      rt::PrivateScope scope;
      scope.declare("oPrint");
      scope.declare("oWin");
      scope.declare("oLapTxt");
      rt::assignVar("oWin", PRNTJELZ(Value(true)));
      headline = windows.empty() ? "" : windows.back()->drawingArea().childList().front()->caption();
      RPRINTINIT();
      printList(&counted);
      util::callIfExists("ABLAKZAR");
      if (afterPages) afterPages();
      *result = RPREVIEW();
      RPRINTCLOSE();
    });
  }

  std::vector<std::shared_ptr<gui::Window>> windows;
  std::vector<std::string> questions, counted;
  std::string answer = "M", headline;

 private:
  std::vector<std::unique_ptr<StandIn>> fns_;
};

TEST_F(AcceptanceTest, PreviewThenPrintToAFilePrinter) {
  rt::publics::set("SMSpool", Value(true));  // one job: the print file holds every page
  std::optional<bool> result;
  auto t = start({}, &result);
  auto dialog = gt::waitWindow(*t, "megtekintése");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(headline, "Nyomtatás előkészítése folyik ...");
  EXPECT_EQ(counted, (std::vector<std::string>{"1. lap", "2. lap", "3. lap"}));
  EXPECT_EQ(questions, std::vector<std::string>{"Nyomtat/Megtekint/Visszalép"});
  std::shared_ptr<print::PreviewControl> control;
  for (auto& c : gt::controls(*dialog))
    if (auto p = std::dynamic_pointer_cast<print::PreviewControl>(c)) control = p;
  ASSERT_TRUE(control);
  auto& pv = control->preview();
  EXPECT_EQ(pv.pageCounterText().toStdString(), "1 / 3. lap");
  gt::sendKey(control, gui::key::PgDn);
  ASSERT_TRUE(gt::pumpUntil([&] { return pv.pageCounterText() == "2 / 3. lap"; }));
  pv.setCopies(2);
  pv.button(print::PreviewWindow::PrintAll)->click();
  ASSERT_TRUE(gt::waitReading(*t));  // the print run drains what came meanwhile
  pv.button(pv.closeButtonIndex())->click();
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);

  const std::string pdf = file("P1.pdf");
  EXPECT_EQ(print::test::pdfPageCount(pdf), 6);  // three pages, two copies
  const auto words = print::test::pdfWords(pdf);
  // Each row's words on one line, "tükörfúrógép" eleven columns after "Árvíztűrő".
  std::vector<const print::test::PdfWord*> first, second;
  for (const auto& w : words) {
    if (w.page != 1) continue;
    if (w.text == "Árvíztűrő") first.push_back(&w);
    if (w.text == "tükörfúrógép") second.push_back(&w);
  }
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  const double column = (first[0]->xMax - first[0]->xMin) / 9;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(first[i]->yMax, second[i]->yMax, 0.5);
    EXPECT_NEAR(second[i]->xMin - first[i]->xMin, 10 * column, 1.0);
    if (i > 0) {
      EXPECT_GT(first[i]->yMin, first[i - 1]->yMin);
    }
    EXPECT_NEAR(first[i]->xMin, first[0]->xMin, 0.5);
  }
  const QString fonts = print::test::runTool("pdffonts", {QString::fromStdString(pdf)});
  EXPECT_TRUE(fonts.contains("Bold")) << fonts.toStdString();
}

TEST_F(AcceptanceTest, PrintAtOnceAndToPdf) {
  answer = "N";
  std::optional<bool> result;
  auto t = start({}, &result);
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_TRUE(result.value_or(false));
  EXPECT_EQ(print::test::pdfPageCount(file("P1.pdf")), 1);  // one job per page: the last one
  rt::publics::set("SMSpool", Value(true));
  t = start({}, &result);
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_EQ(print::test::pdfPageCount(file("P1.pdf")), 3);

  // "PDF-be nyomtat": the same print asks a name; "x" gives x.pdf.
  rt::publics::set("SMPdf", Value(true));
  const std::string target = file("x");
  setSaveDialog([target](const SaveDialogRequest&) -> std::optional<std::string> { return target; });
  questions.clear();
  t = start({}, &result);
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_TRUE(result.value_or(false));
  EXPECT_TRUE(questions.empty());
  const std::string pdf = file("x.pdf");
  EXPECT_EQ(print::test::pdfPageCount(pdf), 3);
  const QString text = print::test::pdfText(pdf);
  EXPECT_EQ(text.count(QString::fromUtf8(kRow)), 9) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Cikkek listája")));
  // Each code switches back where its line says: every page holds the bold heading and plain rows,
  // and only the column heading is condensed.
  for (int page = 1; page <= 3; ++page) {
    const QString p = QString::number(page);
    const QStringList faces =
        print::test::runTool("pdffonts", {"-f", p, "-l", p, QString::fromStdString(pdf)}).split('\n').mid(2);
    EXPECT_EQ(faces.filter("Bold").size(), 1) << page << faces.join('\n').toStdString();
    EXPECT_EQ(faces.filter(QRegularExpression("^\\S+\\s")).size() - faces.filter("Bold").size(), 1)
        << page << faces.join('\n').toStdString();
    double heading = 0, columns = 0, row = 0;
    for (const auto& w : print::test::pdfWords(pdf)) {
      if (w.page != page) continue;
      const double perChar = (w.xMax - w.xMin) / w.text.size();
      if (w.text == "Cikkek") heading = perChar;
      if (w.text == "Megnevezés") columns = perChar;
      if (w.text == "Árvíztűrő") row = perChar;
    }
    ASSERT_GT(row, 0) << page;
    EXPECT_NEAR(heading, row, row * 0.05) << page;
    EXPECT_LT(columns, row * 0.8) << page;
  }
}

TEST_F(AcceptanceTest, CharacterPrinterBytes) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPRTIP", Value("EPSON FX"));
  detail::resetPrinterCodes();
  for (int cp : {852, 437}) {
    rt::publics::set("SMPrKod", Value(cp));
    const std::string out = file("list" + std::to_string(cp) + ".prn");
    print::PrinterDevice::setPrintFile(out);
    for (int page = 1; page <= 2; ++page) {
      if (page > 1) print::PrinterDevice::eject();
      R_SAY(0, 0, Value(PR_V(5) + "Cikkek" + PR_V(6)));
      R_SAY(1, 0, Value(PR_V(3) + "Kód" + PR_V(4)));
      R_SAY(2, 0, Value(kRow));
      R_SAY(3, 0, Value(PR_V(7) + "Összesen" + PR_V(8)));
    }
    print::PrinterDevice::close();
    const std::string bytes = print::test::readFile(out);
    const std::string row = cp == 852 ? std::string("\xb5rv\xa1zt\xfbr\x8b t\x81k\x94rf\xa3r\xa2g\x82p")
                                      : std::string("\x8frv\xa1zt\x96r\x93 t\x81k\x94rf\xa3r\xa2g\x82p");
    EXPECT_NE(bytes.find("\x1b" "ECikkek\x1b" "F"), std::string::npos) << cp;
    EXPECT_NE(bytes.find("\x1b\x0fK\xa2" "d\x12"), std::string::npos) << cp;
    EXPECT_NE(bytes.find(row), std::string::npos) << cp;
    EXPECT_NE(bytes.find(std::string("\x1b-\x01") + (cp == 852 ? "\x99" : "\x99") + "sszesen\x1b-" + std::string(1, '\0')),
              std::string::npos)
        << cp;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 1) << cp;
  }
}

}  // namespace
}  // namespace vab::test
