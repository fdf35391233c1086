// The end point of print jobs: the PDF save, the print question, printing at once and the
// preview with its control bar.
#include <QPrinter>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/print/preview_control.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/error.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_output.h"
#include "print/preview/end_point.h"
#include "print/preview/spooling.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
namespace gt = gui::test;
namespace key = gui::key;

struct SentJob {
  std::vector<int> pages;
  int copies;
};

class EndPointTest : public PrintTest {
 public:
  // A graphic job of n pages on a printer, in the current task.
  static void pages(int n, int copies = 1) {
    RPRINTINIT();
    for (int i = 1; i <= n; ++i) {
      RPAGEINIT(Value(i));
      ZTEGMENTINIT(Value("10.Courier New"));
      R_SAY(1, 1, Value("Oldal " + std::to_string(i)));
      RPAGECLOSE();
    }
    if (copies > 1) currentRPrinter()->printer()->setCopyCount(copies);
  }

 protected:
  void SetUp() override {
    PrintTest::SetUp();
    setSpoolSender([this](const print::RecordedDocument&, QPrinter&, const std::vector<int>& pages, int copies,
                          const std::string&) {
      if (failing) rt::throwError(rt::makeError(rt::EG_PRINT, "PRINT", "paper jam", {}, "PRINT"));
      jobs.push_back({pages, copies});
    });
    setSaveDialog([this](const SaveDialogRequest& r) -> std::optional<std::string> {
      offered.push_back(r.name);
      return dialogAnswer;
    });
  }
  void TearDown() override {
    setSpoolSender({});
    setSaveDialog({});
    PrintTest::TearDown();
  }
  void pdfJob() {
    rt::publics::set("SMPdf", Value(true));
    RPRINTINIT();
    RPAGEINIT(Value(1));
    R_SAY(0, 0, Value("Körlevél"));
    RPAGECLOSE();
    ASSERT_TRUE(LPDF(currentPrintObject()));
  }

  std::vector<SentJob> jobs;
  bool failing = false;
  std::vector<std::string> offered;
  std::optional<std::string> dialogAnswer;
};

TEST_F(EndPointTest, PdfSavedUnderItsName) {
  struct Case {
    Value direct, answer;
    const char* name;
    const char* file;
  };
  for (const Case& c : {Case{Value(true), Value(), "korlevel", "korlevel.pdf"},
                        Case{Value(), Value("N"), "level.PDF", "level.PDF"},
                        Case{Value(true), Value(), "lev.pdf", "lev.pdf"}}) {
    pdfJob();
    EXPECT_TRUE(RPREVIEW(c.direct, Value(), c.answer, Value(c.name))) << c.name;
    EXPECT_TRUE(std::filesystem::exists(file(c.file))) << c.file;
    EXPECT_TRUE(currentPrintObject().isNil());
  }
  EXPECT_FALSE(std::filesystem::exists(file("level.PDF.pdf")));
  EXPECT_TRUE(offered.empty());
}

TEST_F(EndPointTest, PdfNameAskedOrGivenUp) {
  // Without the direct flag the name is asked for, offered bare; "x" gives x.pdf.
  pdfJob();
  dialogAnswer = file("x");
  EXPECT_TRUE(RPREVIEW(Value(), Value(), Value(), Value("korlevel")));
  EXPECT_EQ(offered, std::vector<std::string>{"korlevel"});
  EXPECT_TRUE(std::filesystem::exists(file("x.pdf")));

  // A cancelled dialog (and yes to quitting): nothing written, the object released.
  pdfJob();
  dialogAnswer.reset();
  StandIn yes("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
  EXPECT_FALSE(RPREVIEW());
  EXPECT_TRUE(currentPrintObject().isNil());

  // A file that cannot be written is named, and is no success.
  pdfJob();
  StandIn box("RMESSAGEBOX", [this](rt::Args a) {
    messages.push_back(a[3].stringOr(""));
    return Value("N");
  });
  EXPECT_FALSE(RPREVIEW(Value(true), Value(), Value(), Value(file("missing/dir/y"))));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("missing/dir/y.pdf"), std::string::npos);
  EXPECT_TRUE(currentPrintObject().isNil());
}

TEST_F(EndPointTest, PresetFileTakesTheNextPdfOnceUnasked) {
  // The preset wins over a given name and the dialog, and is used up by that job.
  pdfJob();
  printState().pdfPresetFile = file("copy.pdf");
  dialogAnswer = file("asked");
  EXPECT_TRUE(RPREVIEW(Value(), Value(), Value(), Value("korlevel")));
  EXPECT_EQ(print::test::readFile(file("copy.pdf")).substr(0, 5), "%PDF-");
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(printState().pdfPresetFile.empty());
  // The next job asks again.
  pdfJob();
  EXPECT_TRUE(RPREVIEW(Value(), Value(), Value(), Value("korlevel")));
  EXPECT_EQ(offered, std::vector<std::string>{"korlevel"});
  EXPECT_TRUE(std::filesystem::exists(file("asked.pdf")));
}

TEST_F(EndPointTest, PrintAtOnceOrNot) {
  setPrinterProvider(filePrinters({"P1"}));
  pages(3, 2);
  std::vector<std::string> questions;
  std::string reply;
  std::string lastText;
  StandIn box("RMESSAGEBOX", [&](rt::Args a) {
    lastText = a[3].stringOr("");
    if (!a[5].isNil()) questions.push_back(a[4].stringOr("") + "|" + a[5].stringOr(""));
    return Value(reply);
  });
  // Direct: every language prints without a question; the copies of the printer unless given.
  for (int lang : {1, 2, 3}) {
    rt::publics::set("R_Nyelv", Value(lang));
    EXPECT_TRUE(RPREVIEW(Value(true)));
  }
  rt::publics::set("R_Nyelv", Value(1));
  EXPECT_TRUE(RPREVIEW(Value(true), Value(3)));
  ASSERT_EQ(jobs.size(), 12u);  // one job per page
  EXPECT_EQ(jobs[0].copies, 2);
  EXPECT_EQ(jobs[11].copies, 3);
  EXPECT_TRUE(questions.empty());

  // Preset "V" (back) and an empty answer print nothing; the answer "N" prints.
  jobs.clear();
  EXPECT_FALSE(RPREVIEW(Value(), Value(), Value("V")));
  reply = "";
  EXPECT_FALSE(RPREVIEW());
  reply = "N";
  EXPECT_TRUE(RPREVIEW());
  EXPECT_EQ(jobs.size(), 3u);
  EXPECT_EQ(questions, (std::vector<std::string>{"Nyomtat/Megtekint/Visszalép|NMV", "Nyomtat/Megtekint/Visszalép|NMV"}));

  // One job for the whole document with SMSpool.
  jobs.clear();
  rt::publics::set("SMSpool", Value(true));
  EXPECT_TRUE(RPREVIEW(Value(true)));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].pages, (std::vector<int>{1, 2, 3}));

  // A failing run names the printer and is not printed.
  failing = true;
  reply = "N";
  EXPECT_FALSE(RPREVIEW(Value(true)));
  EXPECT_NE(lastText.find("P1"), std::string::npos);
}

// The preview runs in a function thread as it does from a menu function.
struct PreviewRun {
  std::shared_ptr<gui::FunctionThread> thread;
  std::shared_ptr<gui::Window> window;
  std::shared_ptr<print::PreviewControl> control;
  std::optional<bool> result;
  int leftInQueue = -1;  // the code of the event the preview left for its caller (None: nothing)

  void start(int n, int lang = 1, Value copies = {}) {
    thread = gt::startThread([this, n, lang, copies] {
      rt::PrivateScope scope;
      scope.declare("oPrint");
      scope.declare("oWin");
      scope.declare("oLapTxt");
      rt::publics::set("R_Nyelv", Value(lang));
      EndPointTest::pages(n);
      result = RPREVIEW(Value(), copies, Value(std::string(1, "MAV"[lang - 1])));
      leftInQueue = gui::peekEvent().code;
      RPRINTCLOSE();
    });
    window = gt::waitWindow(*thread, "");
    ASSERT_TRUE(window);
    for (auto& c : gt::controls(*window))
      if (auto p = std::dynamic_pointer_cast<print::PreviewControl>(c)) control = p;
    ASSERT_TRUE(control);
  }
  print::PreviewWindow& pv() { return control->preview(); }
  // A key typed once the preview (or a box it opened) reads: earlier ones are drained.
  void type(int code) {
    EXPECT_TRUE(gt::waitReading(*thread));
    gt::sendKey(control, code);
  }
  bool key(int code, const std::function<bool()>& until) {
    type(code);
    return gt::pumpUntil(until);
  }
  bool finish() { return gt::waitThreadEnd(*thread); }
};

TEST_F(EndPointTest, PreviewPagesPrintsAndCloses) {
  setPrinterProvider(filePrinters({"P1"}));
  PreviewRun r;
  r.start(3);
  auto& pv = r.pv();
  EXPECT_EQ(pv.buttonCount(), 9);
  EXPECT_EQ(pv.pageCounterText().toStdString(), "1 / 3. lap");
  EXPECT_EQ(pageCounterText(3, 12), "3 / 12. lap");
  ASSERT_TRUE(r.key(key::PgDn, [&] { return pv.currentPage() == 2; }));
  EXPECT_EQ(pv.pageCounterText().toStdString(), "2 / 3. lap");
  pv.setCopies(2);
  ASSERT_TRUE(r.key('n', [&] { return jobs.size() == 3; }));  // "~Nyomtat": all pages, one job each
  EXPECT_EQ(jobs[0].copies, 2);
  ASSERT_TRUE(r.key('j', [&] { return jobs.size() == 4; }));  // "~Jelen oldalt": the current page
  EXPECT_EQ(jobs[3].pages, std::vector<int>{2});
  // A close meant for another window does not end the preview.
  gui::postEvent(*r.thread->task(), {gui::ev::Close, Value(), Value(), gui::Window::createDialog("", {0, 0}, {10, 10})});
  gt::pump(50);
  EXPECT_FALSE(r.result.has_value());
  ASSERT_TRUE(r.key('b', [&] { return r.result.has_value(); }));  // "~Bezár"
  ASSERT_TRUE(r.finish());
  EXPECT_TRUE(*r.result);
}

TEST_F(EndPointTest, PreviewResultTable) {
  setPrinterProvider(filePrinters({"P1"}));
  struct Case {
    int pages;
    std::vector<int> keys;
    bool want;
  };
  // Esc without printing; the current page only; odd pages only; all pages.
  for (const Case& c : {Case{1, {key::Esc}, false}, Case{2, {'j', key::Esc}, false}, Case{2, {'p', 'b'}, false},
                        Case{2, {'n', 'b'}, true}}) {
    PreviewRun r;
    r.start(c.pages);
    if (c.pages == 1) {
      EXPECT_EQ(r.pv().buttonCount(), 7);
      EXPECT_EQ(r.pv().focusedButton(), print::PreviewWindow::PrintAll);
    }
    for (int k : c.keys) r.type(k);
    ASSERT_TRUE(r.finish());
    ASSERT_TRUE(r.result.has_value());
    EXPECT_EQ(*r.result, c.want) << c.keys.size();
  }
}

TEST_F(EndPointTest, EveryWayOutOfThePreviewLeavesTheCallersQueueEmpty) {
  // The caller is often a browse, which would take a close left behind for its own.
  setPrinterProvider(filePrinters({"P1"}));
  struct Case {
    const char* way;
    std::function<void(PreviewRun&)> leave;
  };
  const std::vector<Case> cases{
      {"the close key", [](PreviewRun& r) { r.type('b'); }},
      {"the close button", [](PreviewRun& r) {
         EXPECT_TRUE(gt::waitReading(*r.thread));
         r.pv().button(r.pv().closeButtonIndex())->click();
       }},
      {"Esc", [](PreviewRun& r) { r.type(key::Esc); }},
      {"the window's frame", [](PreviewRun& r) {
         EXPECT_TRUE(gt::waitReading(*r.thread));
         r.pv().close();
       }},
  };
  for (const Case& c : cases) {
    PreviewRun r;
    r.start(2);
    c.leave(r);
    ASSERT_TRUE(r.finish()) << c.way;
    ASSERT_TRUE(r.result.has_value()) << c.way;
    EXPECT_FALSE(*r.result) << c.way;
    EXPECT_EQ(r.leftInQueue, gui::ev::None) << c.way;
  }
}

TEST_F(EndPointTest, EnglishLettersAndCopies) {
  setPrinterProvider(filePrinters({"P1"}));
  PreviewRun r;
  r.start(4, 3, Value(0));
  auto& pv = r.pv();
  EXPECT_EQ(pv.copies(), 1);  // never 0
  pv.setCopies(150);
  EXPECT_EQ(pv.copies(), 99);
  ASSERT_TRUE(r.key('e', [&] { return jobs.size() == 2; }));  // "~Even pages"
  EXPECT_EQ(jobs[0].pages, std::vector<int>{2});
  EXPECT_EQ(jobs[1].pages, std::vector<int>{4});
  const double zoom = pv.zoom();
  ASSERT_TRUE(r.key('+', [&] { return pv.zoom() > zoom; }));
  ASSERT_TRUE(r.key('o', [&] { return pv.zoom() == zoom; }));  // "Zoom ~out", the first "~O"
  r.type('c');
  ASSERT_TRUE(r.finish());
  EXPECT_FALSE(*r.result);
}

}  // namespace
}  // namespace vab::test
