// PDF output: the PDF print object, its pitch and font codes, images in cells, the output name
// and the save.
#include <QImage>

#include <fstream>

#include "platform/print/print_test_util.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_object.h"
#include "print/pdf/pdf_output.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

// The PDF object, with every method call written down.
class RecordingPdf : public QPdf {
 public:
  using QPdf::QPdf;
  Value callMethod(std::string_view name, rt::Args a) override {
    calls.push_back(std::string(name) + (a.count() ? " " + rt::debugString(a[a.count()]) : ""));
    return QPdf::callMethod(name, a);
  }
  std::vector<std::string> calls;
};

// A PDF object of another make that lacks the italic font.
class NoItalicPdf : public RecordingPdf {
 public:
  using RecordingPdf::RecordingPdf;
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "NCOURIERI") return Object::getMember(name);
    return RecordingPdf::getMember(name);
  }
};

Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

class PdfTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    setSaveDialog([this](const SaveDialogRequest& r) {
      offered.push_back(r.name);
      std::optional<std::string> a;
      if (!answers.empty()) {
        a = answers.front();
        answers.erase(answers.begin());
      }
      return a;
    });
  }
  void TearDown() override {
    setSaveDialog({});
    PrintTest::TearDown();
  }
  std::shared_ptr<RecordingPdf> hold(std::shared_ptr<RecordingPdf> p) {
    rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
    return p;
  }
  void touch(const std::string& name) { std::ofstream(file(name)) << "old " << name; }

  std::vector<std::string> offered;                   // names the dialog was opened with
  std::vector<std::optional<std::string>> answers;    // what it answers, in turn (nothing: cancel)
};

TEST_F(PdfTest, LeftMarginFloor) {
  EXPECT_EQ(PDFMARGOX(), 20);
  rt::publics::set("SMBalMargo", Value(5));
  EXPECT_EQ(PDFMARGOX(), 20);
  rt::publics::set("SMBalMargo", Value(30));
  EXPECT_EQ(PDFMARGOX(), 30);
  EXPECT_EQ(PDFMARGOY(), 20);
}

TEST_F(PdfTest, PaperSizes) {
  struct Case {
    const char* paper;
    double width, rows;
  };
  for (const Case& c : {Case{"A4", 595, 65}, Case{"", 595, 65}, Case{"A3", 842, 94}, Case{"A4 Landscape", 842, 44}}) {
    QPdf pdf(c.paper);
    EXPECT_NEAR(pdf.callMethod("PageWidth", {}).asNumber(), c.width, 0.5) << c.paper;
    EXPECT_EQ(pdf.nMaxSorPdf, c.rows) << c.paper;
  }
}

TEST_F(PdfTest, PitchCodes) {
  auto p = hold(std::make_shared<RecordingPdf>("A4"));
  const Value o = currentPrintObject();
  const double w0 = p->nBetuSzel0;
  auto codes = [&](std::initializer_list<int> cs) {
    p->nBetuSzel = w0;
    for (int c : cs) VARYPDFFONT(o, Value(c));
    return p->nBetuSzel;
  };
  EXPECT_EQ(codes({2, 3}), w0 / 2);
  EXPECT_EQ(codes({2, 3, 3}), w0 / 2);
  EXPECT_EQ(codes({2, 3, 4}), w0 / 1.2);
  EXPECT_EQ(codes({3}), w0 / 1.66);
  EXPECT_EQ(codes({3, 4}), w0);
  EXPECT_EQ(codes({2, 3, 1}), w0);
  p->calls.clear();
  EXPECT_EQ(codes({4}), w0);
  EXPECT_EQ(p->calls, std::vector<std::string>{"SetTextScaling 100"});
  p->calls.clear();
  VARYPDFFONT(o, Value());
  VARYPDFFONT(o, Value(14));
  EXPECT_TRUE(p->calls.empty());
}

TEST_F(PdfTest, ItalicOverBold) {
  auto p = hold(std::make_shared<RecordingPdf>("A4"));
  const Value o = currentPrintObject();
  auto selected = [&] { return p->callMethod("SelectedFont", {}).asNumber(); };
  VARYPDFFONT(o, Value(5));
  VARYPDFFONT(o, Value(12));
  EXPECT_EQ(selected(), QPdf::kCourierIB);
  VARYPDFFONT(o, Value(6));
  EXPECT_EQ(selected(), QPdf::kCourier);
  VARYPDFFONT(o, Value(12));
  EXPECT_EQ(selected(), QPdf::kCourierI);
  VARYPDFFONT(o, Value(13));
  EXPECT_EQ(selected(), QPdf::kCourier);

  auto q = hold(std::make_shared<NoItalicPdf>("A4"));
  VARYPDFFONT(currentPrintObject(), Value(12));
  VARYPDFFONT(currentPrintObject(), Value(13));
  EXPECT_EQ(q->calls, (std::vector<std::string>{"SetFontFlags 1", "SetFontFlags 0"}));
}

TEST_F(PdfTest, ImageIntoCells) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(QString::fromStdString(file("logo.png"))));
  auto p = hold(std::make_shared<RecordingPdf>("A4"));
  NYOMTATBMPPDF("logo.png", 2, 6, 12, 2);  // rows bottom-up
  NYOMTATBMPPDF("missing.png", 0, 0, 5, 5);
  std::vector<QRectF> rects;
  for (const auto& c : p->document().pages[0].commands)
    if (auto i = std::get_if<print::cmd::Image>(&c)) rects.push_back(i->rect);
  ASSERT_EQ(rects.size(), 1u);
  // The box is 72 x 48 points from (34.4, 35); the 2:1 image fits its width.
  EXPECT_NEAR(rects[0].left(), 20 + 2 * 7.2, 0.01);
  EXPECT_NEAR(rects[0].top(), 20 + (2 - 0.75) * 12, 0.01);
  EXPECT_NEAR(rects[0].width(), 72, 0.01);
  EXPECT_NEAR(rects[0].height(), 36, 0.01);
}

TEST_F(PdfTest, LeadingBlanks) {
  double n = -1;
  EXPECT_EQ(CHARTRIM("  ÁB C", n), "ÁB C");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(CHARTRIM("x", n), "x");
  EXPECT_EQ(n, 0);
}

TEST_F(PdfTest, OutputNameWithoutDialog) {
  rt::PrivateScope s;
  Value& k = s.declare("lPdfNNemK", Value(true));
  EXPECT_EQ(OUTPDFFILE(Value("C:\\LISTA\\ARU.PDF"), Value("pdf")), "ARU");
  s.declare("lPdfNNemKPT", Value());
  EXPECT_EQ(OUTPDFFILE(Value("LISTA\\ARU.PDF"), Value("pdf")), "LISTA\\ARU.PDF");
  s.declare("cPdfName", Value("OTHER"));
  EXPECT_EQ(OUTPDFFILE(Value("C:\\LISTA\\ARU.PDF"), Value()), "OTHER");
  (void)k;
  EXPECT_TRUE(offered.empty());
}

// The dialog is skipped for a name inside the data directory only: a name planted elsewhere
// is offered in the dialog, bare.
TEST_F(PdfTest, ANameOutsideTheDataDirectoryGoesThroughTheDialog) {
  rt::PrivateScope s;
  s.declare("lPdfNNemKPT", Value());
  const std::string outside = (dir_.parent_path() / "planted.pdf").string();
  for (const std::string& planted : {outside, std::string("../planted.pdf"), std::string("C:\\LISTA\\ARU.PDF")}) {
    s.declare("cPdfName", Value(planted));
    offered.clear();
    answers = {file("chosen.pdf")};
    EXPECT_EQ(OUTPDFFILE(Value("x.pdf"), Value("pdf")), file("chosen.pdf")) << planted;
    EXPECT_EQ(offered.size(), 1u) << planted;
  }
}

TEST_F(PdfTest, OutputNameDialog) {
  // Offered bare; a cancel asks whether to quit ("N": the dialog again).
  answers = {std::nullopt, file("new.pdf")};
  StandIn box("RMESSAGEBOX", [this](rt::Args a) {
    messages.push_back(a[3].stringOr(""));
    return Value("N");
  });
  EXPECT_EQ(OUTPDFFILE(Value("C:\\LISTA.2024\\ARU.PDF"), Value("pdf")), file("new.pdf"));
  EXPECT_EQ(offered, (std::vector<std::string>{"ARU", "ARU"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Nem adott meg állománynevet !|Kilép ?");

  // An existing file: rename offers its bare name again; "N" gives nothing; yes overwrites.
  touch("old.pdf");
  struct Case {
    std::vector<std::string> replies;
    std::string want;
  };
  for (const Case& c : {Case{{"V", "I"}, file("old.pdf")}, Case{{"N"}, ""}, Case{{"I"}, file("old.pdf")}}) {
    offered.clear();
    answers = {file("old.pdf"), file("old.pdf")};
    std::vector<std::string> replies = c.replies;
    StandIn yes("RMESSAGEBOX", [&](rt::Args a) {
      EXPECT_EQ(a[5].stringOr(""), "INV");
      std::string r = replies.front();
      replies.erase(replies.begin());
      return Value(r);
    });
    EXPECT_EQ(OUTPDFFILE(Value("x"), Value()), c.want);
    EXPECT_EQ(offered.size(), c.replies.size());
    if (offered.size() == 2) {
      EXPECT_EQ(offered[1], "old.pdf");
    }
  }
  // Only the extension of the request changes the filter.
  rt::publics::set("R_Nyelv", Value(3));
  answers = {std::nullopt};
  StandIn quit("RMESSAGEBOX", [](rt::Args) { return Value("Y"); });
  EXPECT_EQ(OUTPDFFILE(Value(), Value("bmp")), "");
}

TEST_F(PdfTest, SaveNamesAndOldFiles) {
  rt::publics::set("SMPdf", Value(true));
  rt::PrivateScope s;
  s.declare("cPdfFileName", Value());
  RPRINTINIT();
  ASSERT_TRUE(LPDF(currentPrintObject()));
  RPAGEINIT(Value(1));
  R_SAY(0, 0, Value("Első"));
  RPAGECLOSE();

  PDFSAVE(Value("aru"));
  EXPECT_TRUE(std::filesystem::exists(file("aru.pdf")));
  EXPECT_EQ(var("cPdfFileName").stringOr(""), file("aru.pdf"));
  PDFSAVE(Value("ARU.PDF"));
  EXPECT_TRUE(rt::findFunction("QPdfN"));
  EXPECT_FALSE(std::filesystem::exists(file("ARU.PDF.pdf")));
  PDFSAVE(Value(""));

  // An old X.pdf goes aside to Xa.pdf, then Xb.pdf.
  touch("x.pdf");
  Value old("x");
  PDFSAVE(Value("x"), &old);
  EXPECT_EQ(old.stringOr(""), "Xa.pdf");
  EXPECT_EQ(print::test::readFile(file("Xa.pdf")), "old x.pdf");
  old = Value("x");
  PDFSAVE(Value("x"), &old);
  EXPECT_EQ(old.stringOr(""), "Xb.pdf");
  EXPECT_EQ(print::test::readFile(file("x.pdf")).substr(0, 5), "%PDF-");

  // Every name taken: nothing is overwritten.
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) touch(std::string("Y") + c + ".pdf");
  touch("y.pdf");
  messages.clear();
  old = Value("y");
  PDFSAVE(Value("y"), &old);
  EXPECT_EQ(print::test::readFile(file("y.pdf")), "old y.pdf");
  EXPECT_EQ(print::test::readFile(file("Y9.pdf")), "old Y9.pdf");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("y.pdf"), std::string::npos);

  // A save that fails names the file and leaves no name behind.
  rt::assignVar("cPdfFileName", Value());
  messages.clear();
  PDFSAVE(Value(file("nosuchdir/z")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nosuchdir/z.pdf"), std::string::npos);
  EXPECT_TRUE(var("cPdfFileName").isNil());
}

TEST_F(PdfTest, BatchSavesKeepTheChosenDirectory) {
  rt::publics::set("SMPdf", Value(true));
  RPRINTINIT();
  RPAGEINIT(Value(1));
  RPAGECLOSE();
  std::filesystem::create_directories(file("sub"));
  answers = {file("sub/first.pdf")};
  Value dir;
  PDFSAVE(Value("a"), nullptr, &dir);
  EXPECT_EQ(dir.stringOr(""), file("sub") + "/");
  EXPECT_TRUE(std::filesystem::exists(file("sub/first.pdf")));
  PDFSAVE(Value("b"), nullptr, &dir);
  EXPECT_TRUE(std::filesystem::exists(file("sub/b.pdf")));
  EXPECT_EQ(offered.size(), 1u);
  // A cancelled dialog keeps the name.
  Value dir2;
  PDFSAVE(Value("c"), nullptr, &dir2);
  EXPECT_TRUE(std::filesystem::exists(file("c.pdf")));
  EXPECT_TRUE(dir2.isNil());
}

TEST_F(PdfTest, DocumentReadsBack) {
  rt::publics::set("SMPdf", Value(true));
  RPRINTINIT();
  ASSERT_TRUE(LPDF(currentPrintObject()));
  for (int page = 1; page <= 2; ++page) {
    RPAGEINIT(Value(page));
    R_SAY(2, 4, Value(WIN_PR_V_GEN(5) + "Árvíztűrő" + WIN_PR_V_GEN(6) + " tükörfúrógép " + std::to_string(page)));
    RPAGECLOSE();
  }
  PDFSAVE(Value("doc"));
  const std::string pdf = file("doc.pdf");
  EXPECT_EQ(print::test::pdfPageCount(pdf), 2);
  auto words = print::test::pdfWords(pdf);
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ(words[0].text, "Árvíztűrő");
  EXPECT_NEAR(words[0].xMin, 20 + 4 * 7.2, 0.5);
  EXPECT_EQ(words[1].text, "tükörfúrógép");
  EXPECT_NEAR(words[1].xMin, 20 + 14 * 7.2, 0.5);
  EXPECT_EQ(words.back().page, 2);
  const QString fonts = print::test::runTool("pdffonts", {QString::fromStdString(pdf)});
  EXPECT_TRUE(fonts.contains("LiberationMono-Bold")) << fonts.toStdString();
  EXPECT_TRUE(fonts.contains("LiberationMono-Regular") || fonts.contains("LiberationMono ")) << fonts.toStdString();
}

}  // namespace
}  // namespace vab::test
