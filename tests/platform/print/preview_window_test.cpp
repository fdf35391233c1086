#include "platform/print/preview_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

using test::TempDir;
using Pages = std::vector<int>;

RecordedDocument sampleDocument(int pages, QPageLayout::Orientation orientation = QPageLayout::Portrait) {
  PageSetup setup;
  setup.orientation = orientation;
  setup.margins = QMarginsF(5, 5, 5, 5);
  auto job = openPreviewJob(setup);
  job->setCoordinates(Unit::TenthMm, Origin::TopLeft);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) job->newPage();
    job->setFont("14.Times New Roman CE Bold");
    job->text(150, 250, QStringLiteral("Számla %1. oldal").arg(p));
    job->setFont("10.Courier New CE");
    for (int r = 0; r < 20; ++r) job->text(150, 400 + r * 45, "árvíztűrő tükörfúrógép ŐŰ  12 345,00 Ft");
    job->setLineWidth(4);
    job->box(100, 150, 1950, 1400, BoxFill::Outline);
    job->line(100, 330, 1950, 330);
  }
  job->end();
  return job->document();
}

// Keys reach the focused control, as the keyboard's do.
void press(PreviewWindow& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
  QKeyEvent ev(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &ev);
}

struct Preview {
  explicit Preview(int pages, int lang = 1, QSize root = {800, 600})
      : w(sampleDocument(pages), lang, root) {
    w.setPrintHandler([this](const Pages& p, int c) {
      printed.push_back(p);
      copies.push_back(c);
    });
    w.show();
    w.activateWindow();
  }
  PreviewWindow w;
  std::vector<Pages> printed;
  std::vector<int> copies;
};

// Lower-left y of a control in the window, as the layout is specified.
int lowerY(const PreviewWindow& w, const QWidget* c) { return w.height() - (c->geometry().y() + c->geometry().height()); }

TEST(PreviewWindowTest, OnePageDocument) {
  test::app();
  Preview p(1);
  auto& w = p.w;
  ASSERT_EQ(w.buttonCount(), 7);
  EXPECT_FALSE(w.button(PreviewWindow::Next)->isEnabled());
  EXPECT_FALSE(w.button(PreviewWindow::Previous)->isEnabled());
  for (int b = 3; b <= 7; ++b) EXPECT_TRUE(w.button(b)->isEnabled()) << b;
  EXPECT_EQ(w.focusedButton(), PreviewWindow::PrintAll);
  EXPECT_EQ(w.focusWidget(), w.button(PreviewWindow::PrintAll));
  EXPECT_EQ(w.button(7)->text(), "&Bezár");
  const int H = w.frameSize().height();
  for (int b = 1; b <= 7; ++b) EXPECT_EQ(lowerY(w, w.button(b)), H - 40 * b) << b;
  auto* counter = w.findChildren<QLabel*>().front();
  EXPECT_EQ(counter->text(), "1 / 1. lap");
  EXPECT_EQ(lowerY(w, counter), H - 320);
  EXPECT_EQ(w.windowTitle(), "Nyomtatás megtekintése ");
  EXPECT_EQ(w.frameSize(), QSize(800 - 12 - 115, 600 - 10 - 17));
}

TEST(PreviewWindowTest, ThreePageDocumentLayoutAndCaptions) {
  test::app();
  Preview p(3, 3);
  auto& w = p.w;
  ASSERT_EQ(w.buttonCount(), 9);
  const int H = w.frameSize().height();
  EXPECT_EQ(lowerY(w, w.button(9)), H - 360);
  EXPECT_EQ(w.pageCounterText(), "1 / 3. page");
  const char* captions[] = {"&Next page", "P&rev. page", "&Print", "P.&act.page", "&Zoom in",
                            "Zoom &out", "&Odd pages", "&Even pages", "&Close"};
  for (int b = 1; b <= 9; ++b) EXPECT_EQ(w.button(b)->text(), captions[b - 1]);
  EXPECT_EQ(w.focusedButton(), PreviewWindow::Next);
  EXPECT_EQ(w.windowTitle(), "Print preview ");
}

TEST(PreviewWindowTest, PageStepsByKey) {
  test::app();
  Preview p(3);
  auto& w = p.w;
  press(w, Qt::Key_PageDown);
  EXPECT_EQ(w.currentPage(), 2);
  EXPECT_TRUE(w.button(PreviewWindow::Previous)->isEnabled());
  press(w, Qt::Key_PageDown);
  EXPECT_EQ(w.currentPage(), 3);
  EXPECT_FALSE(w.button(PreviewWindow::Next)->isEnabled());
  EXPECT_EQ(w.focusedButton(), PreviewWindow::Previous);
  EXPECT_EQ(w.pageCounterText(), "3 / 3. lap");
  press(w, Qt::Key_PageDown);
  EXPECT_EQ(w.currentPage(), 3);
  press(w, Qt::Key_PageUp);
  EXPECT_EQ(w.currentPage(), 2);
  EXPECT_TRUE(w.button(PreviewWindow::Next)->isEnabled());
}

TEST(PreviewWindowTest, FirstAndLastPageByCtrlKeys) {
  test::app();
  Preview p(5);
  auto& w = p.w;
  press(w, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(w.currentPage(), 5);
  EXPECT_EQ(w.pageCounterText(), "5 / 5. lap");
  press(w, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(w.currentPage(), 1);
  EXPECT_FALSE(w.button(PreviewWindow::Previous)->isEnabled());
  EXPECT_TRUE(w.button(PreviewWindow::Next)->isEnabled());
}

TEST(PreviewWindowTest, PageStepsByButtonMoveTheFocus) {
  test::app();
  Preview p(2);
  auto& w = p.w;
  w.button(PreviewWindow::Next)->click();
  EXPECT_EQ(w.currentPage(), 2);
  EXPECT_EQ(w.focusedButton(), PreviewWindow::PrintAll);
  EXPECT_EQ(w.focusWidget(), w.button(PreviewWindow::PrintAll));
  w.button(PreviewWindow::Previous)->click();
  EXPECT_EQ(w.currentPage(), 1);
  EXPECT_EQ(w.focusedButton(), w.closeButtonIndex());
  // Enter on a focused button runs it.
  w.button(PreviewWindow::Next)->setFocus();
  press(w, Qt::Key_Return);
  EXPECT_EQ(w.currentPage(), 2);
}

TEST(PreviewWindowTest, TabWalksOverEnabledButtons) {
  test::app();
  Preview p(1);
  auto& w = p.w;
  press(w, Qt::Key_Backtab, Qt::ShiftModifier);  // from the print button back over two disabled ones
  EXPECT_EQ(w.focusedButton(), 7);
  press(w, Qt::Key_Tab);
  EXPECT_EQ(w.focusedButton(), PreviewWindow::PrintAll);
  press(w, Qt::Key_Tab);
  EXPECT_EQ(w.focusedButton(), PreviewWindow::PrintCurrent);
  EXPECT_EQ(w.focusWidget(), w.button(PreviewWindow::PrintCurrent));
}

TEST(PreviewWindowTest, AcceleratorLettersAndPrintActions) {
  test::app();
  Preview p(5, 3);
  auto& w = p.w;
  w.setCopies(2);
  press(w, Qt::Key_E, Qt::NoModifier, "e");  // "~Even pages"
  press(w, Qt::Key_N, Qt::NoModifier, "n");  // "~Next page"
  EXPECT_EQ(w.currentPage(), 2);
  press(w, Qt::Key_A, Qt::NoModifier, "a");  // "P.~act.page"
  w.button(PreviewWindow::PrintOdd)->click();
  ASSERT_EQ(p.printed.size(), 3u);
  EXPECT_EQ(p.printed[0], (Pages{2, 4}));
  EXPECT_EQ(p.printed[1], (Pages{2}));
  EXPECT_EQ(p.printed[2], (Pages{1, 3, 5}));
  EXPECT_EQ(p.copies, (std::vector<int>{2, 2, 2}));
  EXPECT_FALSE(w.printedAll());
  press(w, Qt::Key_P, Qt::NoModifier, "p");  // "~Print": all pages
  EXPECT_EQ(p.printed.back(), (Pages{1, 2, 3, 4, 5}));
  EXPECT_TRUE(w.printedAll());
  // "O" is the first caption with "~O": zoom out, not the odd pages.
  const double zoom = w.zoom();
  press(w, Qt::Key_Plus, Qt::NoModifier, "+");
  press(w, Qt::Key_O, Qt::NoModifier, "o");
  EXPECT_EQ(p.printed.size(), 4u);
  EXPECT_DOUBLE_EQ(w.zoom(), zoom);
  press(w, Qt::Key_C, Qt::NoModifier, "c");  // "~Close"
  EXPECT_TRUE(w.isFinished());
  EXPECT_FALSE(w.isVisible());
}

TEST(PreviewWindowTest, FailedPrintIsReportedAndNotCounted) {
  test::app();
  PreviewWindow w(sampleDocument(2), 1, QSize(800, 600));
  w.setPrintHandler([](const Pages&, int) { throw std::runtime_error("The printer \"X\" is not installed"); });
  std::vector<std::string> errors;
  w.setErrorHandler([&](const std::string& e) { errors.push_back(e); });
  w.printAll();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The printer \"X\" is not installed");
  EXPECT_FALSE(w.printedAll());
  EXPECT_FALSE(w.isFinished());
}

// The keys in the GUI coding, as the end point's loop hands them over.
TEST(PreviewWindowTest, KeysInTheGuiCoding) {
  test::app();
  namespace key = gui::key;
  Preview p(5, 1, QSize(1024, 768));
  auto& w = p.w;
  struct Step {
    int code;
    int page;         // page shown afterwards
    int vertical;     // vertical bar position afterwards
    size_t printed;   // print runs so far
  } steps[] = {
      {589858, 5, 0, 0},             // Ctrl+Page Down: last page
      {key::PgDn, 5, 0, 0},          // nothing beyond the last page
      {589857, 1, 0, 0},             // Ctrl+Page Up: first page
      {65570, 2, 0, 0},              // Page Down
      {65569, 1, 0, 0},              // Page Up
      {65569, 1, 0, 0},
      {65576, 1, 5, 0},              // arrow down
      {65574, 1, 0, 0},              // arrow up
      {65574, 1, 0, 0},              // already at the top
      {'k', 2, 0, 0},                // "~Következő"
      {'J', 2, 0, 1},                // "~Jelen oldalt": the current page
      {key::altLetter('E'), 1, 0, 1},  // Alt+E: "~Előző"
      {key::altLetter('R'), 1, 0, 2},  // Alt+R: "Pá~ros o."
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(w.handleKey(s.code)) << s.code;
    EXPECT_EQ(w.currentPage(), s.page) << s.code;
    EXPECT_EQ(w.verticalBar()->value(), s.vertical) << s.code;
    EXPECT_EQ(p.printed.size(), s.printed) << s.code;
  }
  EXPECT_EQ(p.printed[0], (Pages{2}));
  EXPECT_EQ(p.printed[1], (Pages{2, 4}));
  // Digits, unknown letters and function keys are not the preview's.
  for (int code : {int('5'), int('x'), key::fn(2), key::altLetter('Q')}) EXPECT_FALSE(w.handleKey(code)) << code;
  const double zoom = w.zoom();
  EXPECT_TRUE(w.handleKey('+'));
  EXPECT_DOUBLE_EQ(w.zoom(), zoom * 1.25);
  EXPECT_TRUE(w.handleKey('-'));
  EXPECT_DOUBLE_EQ(w.zoom(), zoom);
  EXPECT_TRUE(w.handleKey(key::Esc));
  EXPECT_TRUE(w.isFinished());
}

TEST(PreviewWindowTest, AltLetterActsOnceThroughTheKeyboard) {
  test::app();
  Preview p(3, 3);
  auto& w = p.w;
  QWidget* target = w.focusWidget();
  ASSERT_TRUE(target);
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_N, Qt::AltModifier, "n");
  QApplication::sendEvent(target, &override);
  EXPECT_TRUE(override.isAccepted());
  press(w, Qt::Key_N, Qt::AltModifier, "n");
  EXPECT_EQ(w.currentPage(), 2);
}

TEST(PreviewWindowTest, EscapeCloses) {
  test::app();
  Preview p(2);
  bool closed = false;
  p.w.setCloseHandler([&] { closed = true; });
  press(p.w, Qt::Key_Escape);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(p.w.isFinished());
  EXPECT_FALSE(p.w.printedAll());
}

TEST(PreviewWindowTest, ZoomStepsAndLimits) {
  test::app();
  Preview p(1, 1, QSize(1024, 768));
  auto& w = p.w;
  const QRectF start = w.paperRect();
  w.zoomIn();
  EXPECT_DOUBLE_EQ(w.zoom(), 1.25);
  EXPECT_NEAR(w.paperRect().width(), start.width() * 1.25, 1e-9);
  EXPECT_NEAR(w.printAreaRect().width(), (start.width() - 0) * 1.25 - 2 * (w.printAreaRect().x() - w.paperRect().x()),
              1e-9);
  w.zoomOut();
  EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
  EXPECT_EQ(w.paperRect(), start);
  // Zoomed well out: the whole paper is in view, so a further step out is refused.
  for (int k = 0; k < 8; ++k) w.zoomOut();
  const double small = w.zoom();
  EXPECT_LT(small, 1.0);
  w.zoomOut();
  EXPECT_DOUBLE_EQ(w.zoom(), small);
  // Zoomed in to more than five frame widths: a step in is refused.
  w.zoomFit();
  for (int k = 0; k < 12; ++k) w.zoomIn();
  EXPECT_GT(w.paperRect().width(), 5 * w.frameSize().width());
  const double big = w.zoom();
  press(w, Qt::Key_Plus, Qt::NoModifier, "+");
  EXPECT_DOUBLE_EQ(w.zoom(), big);
  w.zoomFit();
  EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
  EXPECT_EQ(w.paperRect(), start);
}

TEST(PreviewWindowTest, ZoomOutWithTheWholePaperInView) {
  test::app();
  Preview p(1, 1, QSize(1024, 768));
  auto& w = p.w;
  // Scrolled to the bottom, the whole paper is in view but offset: a step out is taken.
  w.verticalBar()->setValue(40);
  ASSERT_GT(w.scrollOffsets().y(), 0);
  ASSERT_LT(w.paperRect().bottom(), w.frameSize().height());
  w.zoomOut();
  EXPECT_DOUBLE_EQ(w.zoom(), 0.8);
  // Smaller than the frame, the paper moves the other way when the bar moves down.
  for (int k = 0; k < 4; ++k) w.zoomOut();
  ASSERT_LT(w.paperRect().height() + 4 * 12 * w.zoom(), w.frameSize().height());
  w.verticalBar()->setValue(0);
  const double top = w.paperRect().top();
  w.verticalBar()->setValue(20);
  EXPECT_GT(w.paperRect().top(), top);
}

TEST(PreviewWindowTest, ScrollingByKeysAndWheel) {
  test::app();
  Preview p(1, 1, QSize(1024, 768));
  auto& w = p.w;
  const int gap = 12;  // a root window of 700 pixels or more
  EXPECT_DOUBLE_EQ(w.paperRect().top(), 2 * gap);
  EXPECT_DOUBLE_EQ(w.paperRect().left(), gap);
  press(w, Qt::Key_Up);  // already at the top: nothing moves
  EXPECT_EQ(w.verticalBar()->value(), 0);
  press(w, Qt::Key_Down);
  EXPECT_EQ(w.verticalBar()->value(), 5);
  EXPECT_LT(w.paperRect().top(), 2 * gap);
  for (int k = 0; k < 10; ++k) press(w, Qt::Key_Down);
  EXPECT_EQ(w.verticalBar()->value(), 40);
  // At the far end the paper's bottom edge lies two gaps above the frame's bottom.
  EXPECT_NEAR(w.paperRect().bottom(), w.frameSize().height() - 2 * gap, 1.0);

  QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &up);
  EXPECT_EQ(w.verticalBar()->value(), 35);

  w.zoomIn();
  w.zoomIn();
  press(w, Qt::Key_Right);
  EXPECT_EQ(w.horizontalBar()->value(), 5);
  EXPECT_LT(w.paperRect().left(), gap * w.zoom());
  press(w, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(w.paperRect().left(), gap * w.zoom());
}

TEST(PreviewWindowTest, ResizeKeepsThePaperAndMovesTheControls) {
  test::app();
  Preview p(3, 1, QSize(800, 600));
  auto& w = p.w;
  const QRectF paper = w.paperRect();
  const QRect next = w.button(PreviewWindow::Next)->geometry();
  const QSize frame = w.frameSize();
  w.resize(w.width() + 100, w.height() + 50);
  EXPECT_EQ(w.frameSize(), frame + QSize(100, 50));
  EXPECT_EQ(w.button(PreviewWindow::Next)->geometry(), next.translated(100, 0));
  EXPECT_EQ(w.paperRect().size(), paper.size());
  EXPECT_EQ(w.verticalBar()->geometry().height(), frame.height() + 50);
  EXPECT_EQ(w.horizontalBar()->geometry().width(), frame.width() + 100);
}

TEST(PreviewWindowTest, GapsTitleAndLandscape) {
  test::app();
  PreviewWindow small(sampleDocument(1), 2, QSize(699, 520));
  EXPECT_DOUBLE_EQ(small.paperRect().left(), 6);
  EXPECT_EQ(small.windowTitle(), "Druck Vorschau ");
  PreviewWindow wide(sampleDocument(1, QPageLayout::Landscape), 1, QSize(800, 600));
  EXPECT_EQ(wide.windowTitle(), "Nyomtatás megtekintése (fekvő elrendezés)");
  // A landscape paper fills the frame's height less four gaps.
  EXPECT_DOUBLE_EQ(wide.paperRect().height(), wide.frameSize().height() - 4 * 12);
  EXPECT_GT(wide.paperRect().width(), wide.paperRect().height());
}

TEST(PreviewWindowTest, PrintsAndSavesTheRecordedPages) {
  test::app();
  TempDir dir;
  PreviewWindow w(sampleDocument(3), 1, QSize(800, 600));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("current.pdf")));
  w.setPrinter(&printer);
  w.nextPage();
  w.printCurrent();
  EXPECT_EQ(test::pdfPageCount(dir.file("current.pdf")), 1);
  EXPECT_TRUE(test::pdfText(dir.file("current.pdf")).contains("Számla 2. oldal"));
  w.saveAsPdf(dir.file("all.pdf"));
  EXPECT_EQ(test::pdfPageCount(dir.file("all.pdf")), 3);
  EXPECT_TRUE(test::pdfText(dir.file("all.pdf")).contains("Számla 3. oldal"));
}

// Dark pixels in the print area of a grabbed window.
int inkInPrintArea(PreviewWindow& w) {
  QImage img = w.grab().toImage();
  QRect area = w.printAreaRect().toRect().translated(0, 1);  // the frame sits one pixel down
  area = area.intersected(QRect(QPoint(0, 1), w.frameSize()));
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ink += qGray(img.pixel(x, y)) < 128;
  return ink;
}

TEST(PreviewWindowTest, ShowsThePageAndSavesAPicture) {
  test::app();
  Preview p(2, 1, QSize(1024, 768));
  auto& w = p.w;
  const int ink = inkInPrintArea(w);
  EXPECT_GT(ink, 500);  // the page's text and rules are drawn
  if (const char* dir = std::getenv("VAB_GUI_PNG_DIR"); dir && *dir) {
    EXPECT_TRUE(w.grab().save(QString::fromUtf8(dir) + "/print_preview.png"));
  }
  // A page without ink shows an empty sheet.
  PageSetup setup;
  auto blank = openPreviewJob(setup);
  blank->end();
  PreviewWindow empty(blank->document(), 1, QSize(1024, 768));
  empty.show();
  EXPECT_EQ(inkInPrintArea(empty), 0);
}

}  // namespace
}  // namespace vab::print
