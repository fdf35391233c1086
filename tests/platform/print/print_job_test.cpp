#include "platform/print/print_job.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

using test::TempDir;

constexpr double kPtPerTenthMm = 72.0 / 254.0;
const char* kHungarian = "árvíztűrő tükörfúrógép ŐŰ";

TEST(PrintFontTest, ParsesFontTexts) {
  struct Case {
    const char* spec;
    double size;
    const char* face;
    bool bold, italic;
  } cases[] = {
      {"12.Courier New", 12, "Courier New", false, false},
      {"10.Courier New CE Bold", 10, "Courier New CE", true, false},
      {"8.Times New Roman Bold Italic", 8, "Times New Roman", true, true},
      {"8.Arial Italic", 8, "Arial", false, true},
      {"Courier New", 0, "Courier New", false, false},
      {"9.Boldface", 9, "Boldface", false, false},
  };
  for (const auto& c : cases) {
    PrintFont f = PrintFont::parse(c.spec);
    EXPECT_EQ(f.pointSize, c.size) << c.spec;
    EXPECT_EQ(f.face, c.face) << c.spec;
    EXPECT_EQ(f.bold, c.bold) << c.spec;
    EXPECT_EQ(f.italic, c.italic) << c.spec;
  }
  EXPECT_EQ(PrintFont::parse("8.Times New Roman Bold Italic").spec(), "8.Times New Roman Bold Italic");
}

TEST(PrintFontTest, WindowsFacesMapToInstalledOnes) {
  EXPECT_EQ(installedFamily("Courier New CE"), "Liberation Mono");
  EXPECT_EQ(installedFamily("courier new"), "Liberation Mono");
  EXPECT_EQ(installedFamily("Times New Roman CE"), "Liberation Serif");
  EXPECT_EQ(installedFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(installedFamily("DejaVu Sans"), "DejaVu Sans");
}

TEST(PrintFontTest, MetricsAreUnhintedDesignMetrics) {
  test::app();
  // The monospaced face advances 0.6 em per character: the column grid of the business prints.
  PrintFont courier = PrintFont::parse("10.Courier New");
  EXPECT_NEAR(measureText(courier, "0123456789"), 60.0, 0.01);
  EXPECT_NEAR(measureFont(courier).averageWidth, 6.0, 0.001);
  courier.stretch = 50;
  EXPECT_NEAR(measureText(courier, "0123456789"), 30.0, 0.01);
  PrintFont arial = PrintFont::parse("10.Arial");
  EXPECT_GT(measureText(arial, "MMMM"), measureText(arial, "iiii"));
}

TEST(PrintJobTest, UnitsAndOrigins) {
  test::app();
  PageSetup setup;  // A4, no margins
  auto job = openPreviewJob(setup);
  struct Case {
    Unit unit;
    Origin origin;
    double x, y;
    QPointF expected;  // points from the top-left
  } cases[] = {
      {Unit::TenthMm, Origin::TopLeft, 254, 127, {72, 36}},
      {Unit::Point, Origin::TopLeft, 10, 20, {10, 20}},
      {Unit::Device, Origin::TopLeft, 600, 300, {72, 36}},
      {Unit::TenthMm, Origin::BottomLeft, 0, 0, {0, setup.paperPoints().height()}},
      {Unit::Point, Origin::BottomLeft, 5, 100, {5, setup.paperPoints().height() - 100}},
  };
  for (const auto& c : cases) {
    job->setCoordinates(c.unit, c.origin);
    job->text(c.x, c.y, QStringLiteral("x"));
    const auto& t = std::get<cmd::Text>(job->document().pages.back().commands.back());
    EXPECT_NEAR(t.baseline.x(), c.expected.x(), 1e-9);
    EXPECT_NEAR(t.baseline.y(), c.expected.y(), 1e-9);
  }
  job->setCoordinates(Unit::TenthMm, Origin::TopLeft);
  EXPECT_NEAR(job->printableSize().width(), 2100, 1.0);  // the paper is whole points
  EXPECT_NEAR(job->printableSize().height(), 2970, 1.0);
  job->setFont("10.Courier New");
  EXPECT_NEAR(job->textWidth("0123456789"), 60.0 / kPtPerTenthMm, 0.05);
}

TEST(PrintJobTest, PaperSizeArrayHasThePrintableArea) {
  PageSetup s;
  s.margins = QMarginsF(5, 4, 6, 7);
  auto a = s.paperSizeTenthMm();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_NEAR(a[0], 2100, 0.5);
  EXPECT_NEAR(a[1], 2970, 0.5);
  EXPECT_NEAR(a[2], 50, 1e-9);
  EXPECT_NEAR(a[3], 70, 1e-9);
  EXPECT_NEAR(a[4], 2040, 0.5);
  EXPECT_NEAR(a[5], 2930, 0.5);
  s.orientation = QPageLayout::Landscape;
  EXPECT_NEAR(s.paperSizeTenthMm()[0], 2970, 0.5);
}

TEST(PrintJobTest, PdfTextIsExtractableWithAccents) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("accents.pdf");
  auto job = openPdfJob(pdf, {});
  int y = 200;
  for (const char* face : {"12.Courier New CE", "12.Times New Roman CE Bold", "12.Arial Italic"}) {
    job->setFont(face);
    job->text(200, y, kHungarian);
    y += 100;
  }
  job->end();
  QString text = test::pdfText(pdf);
  EXPECT_EQ(text.count(QString::fromUtf8(kHungarian)), 3) << text.toStdString();
  // Every font is embedded: "emb" is the third column from the right of pdffonts' table.
  QStringList lines = test::runTool("pdffonts", {QString::fromStdString(pdf)}).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 5);  // two heading lines and the three faces
  for (int i = 2; i < lines.size(); ++i) {
    QStringList cols = lines[i].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 5) << lines[i].toStdString();
    EXPECT_EQ(cols[cols.size() - 5], "yes") << lines[i].toStdString();
  }
}

TEST(PrintJobTest, TextLandsAtItsPosition) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("pos.pdf");
  PageSetup setup;
  setup.margins = QMarginsF(10, 15, 10, 15);  // positions are relative to the printable area
  auto job = openPdfJob(pdf, setup);
  job->setFont("10.Courier New");
  job->text(300, 400, "ALFA BETA");  // tenths of a mm from the printable area's top-left
  job->setCoordinates(Unit::TenthMm, Origin::BottomLeft);
  job->text(1000, 500, "GAMMA");
  job->setCoordinates(Unit::Point, Origin::TopLeft);
  job->setFont("20.Arial");
  job->text(72, 500, "DELTA");
  job->end();

  auto words = test::pdfWords(pdf);
  auto find = [&](const char* w) {
    for (const auto& x : words)
      if (x.text == w) return x;
    ADD_FAILURE() << "missing word " << w;
    return test::PdfWord{};
  };
  const double left = 100 * kPtPerTenthMm, top = 150 * kPtPerTenthMm;
  const double height = setup.paperPoints().height();
  struct Expect {
    const char* word;
    double x, baseline, size;
  } expects[] = {
      {"ALFA", left + 300 * kPtPerTenthMm, top + 400 * kPtPerTenthMm, 10},
      // Courier columns: BETA starts five characters (0.6 em each) after ALFA.
      {"BETA", left + 300 * kPtPerTenthMm + 5 * 6.0, top + 400 * kPtPerTenthMm, 10},
      {"GAMMA", left + 1000 * kPtPerTenthMm, height - top - 500 * kPtPerTenthMm, 10},
      {"DELTA", left + 72, top + 500, 20},
  };
  for (const auto& e : expects) {
    auto w = find(e.word);
    EXPECT_NEAR(w.xMin, e.x, 0.6) << e.word;
    // The word's box spans the baseline: mostly above it, the descent below.
    EXPECT_LT(w.yMin, e.baseline - 0.5 * e.size) << e.word;
    EXPECT_GT(w.yMax, e.baseline - 0.1) << e.word;
    EXPECT_LT(w.yMax, e.baseline + 0.4 * e.size) << e.word;
  }
}

// The same business print, drawn on any job.
void drawSample(PrintJob& job, int pages) {
  job.setCoordinates(Unit::TenthMm, Origin::BottomLeft);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) job.newPage();
    job.setFont(p % 2 ? "12.Courier New CE" : "10.Times New Roman CE Bold");
    job.text(200, 2700, QStringLiteral("Oldal %1").arg(p));
    job.text(200, 2600, kHungarian);
    job.setLineWidth(3);
    job.line(200, 2550, 1800, 2550);
    job.setFillColor(QColor(200, 200, 200));
    job.box(200, 2000, 900, 2400, BoxFill::OutlineFill);
  }
  job.end();
}

// Text turned upward reads from bottom to top: its box is tall and narrow, and it rises from
// the point given.
TEST(PrintJobTest, TurnedTextRisesFromItsPoint) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("turned.pdf");
  auto job = openPdfJob(pdf, {});
  job->setCoordinates(Unit::Point, Origin::TopLeft);
  job->setFont("12.Times New Roman CE");
  job->textTurned(100, 400, QStringLiteral("FELFELÉ"), 90);
  job->text(300, 400, "VÍZSZINTES");
  job->end();
  const auto& cmds = job->document().pages.front().commands;
  int turned = 0;
  for (const auto& c : cmds)
    if (const auto* t = std::get_if<cmd::Text>(&c)) turned += t->angle == 90;
  EXPECT_EQ(turned, 1);
  test::PdfWord up, flat;
  for (const auto& w : test::pdfWords(pdf)) {
    if (w.text == QStringLiteral("FELFELÉ")) up = w;
    if (w.text == QStringLiteral("VÍZSZINTES")) flat = w;
  }
  ASSERT_FALSE(up.text.isEmpty());
  ASSERT_FALSE(flat.text.isEmpty());
  EXPECT_GT(up.yMax - up.yMin, 3 * (up.xMax - up.xMin));
  EXPECT_GT(flat.xMax - flat.xMin, 3 * (flat.yMax - flat.yMin));
  EXPECT_NEAR(up.yMax, 400, 3);  // the text starts at the point and goes up
  EXPECT_LT(up.yMin, 370);
  EXPECT_LT(up.xMin, 100);       // the baseline is on the right of the upward glyphs
  EXPECT_NEAR(up.xMax, 100, 4);
}

TEST(PrintJobTest, SeveralPagesEachWithItsText) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("pages.pdf");
  auto job = openPdfJob(pdf, {});
  drawSample(*job, 3);
  EXPECT_EQ(job->pageCount(), 3);
  EXPECT_EQ(test::pdfPageCount(pdf), 3);
  QStringList pages = test::pdfText(pdf).split('\f');
  ASSERT_GE(pages.size(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Oldal %1").arg(p + 1))) << pages[p].toStdString();
    EXPECT_FALSE(pages[p].contains(QStringLiteral("Oldal %1").arg(p + 2)));
    EXPECT_TRUE(pages[p].contains(QString::fromUtf8(kHungarian)));
  }
}

TEST(PrintJobTest, PreviewPagesEqualThePrintedPages) {
  test::app();
  TempDir dir;
  std::string direct = dir.file("direct.pdf"), fromPreview = dir.file("preview.pdf");
  auto pdfJob = openPdfJob(direct, {});
  drawSample(*pdfJob, 3);
  auto preview = openPreviewJob({});
  drawSample(*preview, 3);

  ASSERT_EQ(preview->pageCount(), pdfJob->pageCount());
  for (int p = 0; p < 3; ++p)
    EXPECT_TRUE(preview->document().pages[p].commands == pdfJob->document().pages[p].commands) << "page " << p + 1;

  // Pages replayed from the preview come out where the direct print put them.
  saveAsPdf(preview->document(), fromPreview);
  auto a = test::pdfWords(direct), b = test::pdfWords(fromPreview);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 9u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].page, b[i].page);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_NEAR(a[i].xMin, b[i].xMin, 0.01);
    EXPECT_NEAR(a[i].yMax, b[i].yMax, 0.01);
  }
}

// Page `page` of a PDF rendered at 36 dpi in grey.
QImage renderPdfPage(const std::string& pdf, int page, const TempDir& dir) {
  std::string base = dir.file("render" + std::to_string(page));
  test::runTool("pdftoppm", {"-r", "36", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
                             QString::number(page), QString::fromStdString(pdf), QString::fromStdString(base)});
  return QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The same page rendered by the preview's own replay at 36 dpi.
QImage renderRecordedPage(const RecordedDocument& doc, int page) {
  QSizeF paper = doc.setup.paperPoints() / 2;
  QImage img(paper.toSize(), QImage::Format_Grayscale8);
  img.fill(Qt::white);
  QPainter p(&img);
  QRectF pr = doc.setup.printablePoints();
  p.translate(pr.topLeft() / 2);
  replayPage(doc.pages[page - 1], p, QSizeF(0.5, 0.5));
  p.end();
  return img;
}

double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  return sum / (a.width() * a.height());
}

TEST(PrintJobTest, PreviewRenderingMatchesThePdfRendering) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("render.pdf");
  PageSetup setup;
  setup.margins = QMarginsF(12, 10, 12, 10);
  auto job = openPdfJob(pdf, setup);
  drawSample(*job, 2);
  for (int page = 1; page <= 2; ++page) {
    QImage fromPdf = renderPdfPage(pdf, page, dir);
    QImage fromPreview = renderRecordedPage(job->document(), page);
    ASSERT_FALSE(fromPdf.isNull());
    QImage blank(fromPreview.size(), QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    // The page is far from blank, and both renderings agree up to anti-aliasing.
    EXPECT_GT(meanDifference(fromPreview, blank), 2.0);
    EXPECT_LT(meanDifference(fromPreview, fromPdf), 1.0) << "page " << page;
  }
}

// An underline is a thin line on the preview too, not a bar: at screen resolution (96 dpi) it is
// at most two pixels thick below the baseline of "EEEE", which has nothing else there.
TEST(PrintJobTest, UnderlineIsThinOnThePreview) {
  test::app();
  PageSetup setup;
  setup.margins = QMarginsF(0, 0, 0, 0);
  auto job = openPreviewJob(setup);
  job->setCoordinates(Unit::Point, Origin::TopLeft);
  PrintFont font = PrintFont::parse("12.Courier New");
  font.underline = true;
  job->setFont(font);
  job->text(72, 72, "EEEEEEEE");
  job->end();
  const double scale = 96.0 / 72;
  QImage img((setup.paperPoints() * scale).toSize(), QImage::Format_Grayscale8);
  img.fill(Qt::white);
  QPainter p(&img);
  replayPage(job->document().pages[0], p, QSizeF(scale, scale));
  p.end();
  const int x = static_cast<int>((72 + 3 * 7.2) * scale), baseline = static_cast<int>(72 * scale);
  int dark = 0;
  for (int y = baseline + 1; y <= baseline + static_cast<int>(5 * scale); ++y)
    if (qGray(img.pixel(x, y)) < 160) ++dark;
  EXPECT_GE(dark, 1) << "no underline";
  EXPECT_LE(dark, 2);
}

TEST(PrintJobTest, BoxesLinesAndImagesLandWhereAsked) {
  test::app();
  TempDir dir;
  std::string pdf = dir.file("shapes.pdf");
  auto job = openPdfJob(pdf, {});
  job->setCoordinates(Unit::Point, Origin::TopLeft);
  job->box(72, 72, 144, 144, BoxFill::Fill);          // black square 1-2 inch
  job->box(216, 72, 288, 144, BoxFill::Outline);      // hollow square
  job->setLineWidth(4);
  job->line(72, 300, 500, 300);
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  job->image(72, 400, 144, 472, red);
  EXPECT_FALSE(job->imageFile(0, 0, 10, 10, dir.file("missing.png")));
  // A wide image kept in proportion fills the box's width and the top of its height.
  QImage wide(40, 10, QImage::Format_RGB32);
  wide.fill(Qt::black);
  wide.save(QString::fromStdString(dir.file("wide.png")));
  EXPECT_TRUE(job->imageFile(300, 400, 380, 480, dir.file("wide.png"), ImageFit::KeepAspect));
  const auto& fitted = std::get<cmd::Image>(job->document().pages.back().commands.back());
  EXPECT_EQ(fitted.rect, QRectF(300, 400, 80, 20));
  job->end();

  QImage img = renderPdfPage(pdf, 1, dir);  // 36 dpi: half a point per pixel
  auto grey = [&](double xPt, double yPt) { return qGray(img.pixel(int(xPt / 2), int(yPt / 2))); };
  EXPECT_LT(grey(108, 108), 40);   // inside the filled box
  EXPECT_GT(grey(60, 108), 215);   // left of it
  EXPECT_GT(grey(252, 108), 215);  // inside the hollow box
  EXPECT_LT(grey(216, 108), 160);  // on its edge
  EXPECT_LT(grey(300, 300), 120);  // on the thick line
  EXPECT_GT(grey(300, 310), 215);
  int imageGrey = grey(108, 436);  // red, seen in grey
  EXPECT_GT(imageGrey, 40);
  EXPECT_LT(imageGrey, 120);
  EXPECT_LT(grey(340, 410), 40);   // the fitted image
  EXPECT_GT(grey(340, 440), 215);  // below it, inside its box
}

TEST(PrintJobTest, EndedJobRefusesDrawing) {
  test::app();
  auto job = openPreviewJob({});
  job->text(0, 0, "a");
  job->end();
  EXPECT_THROW(job->text(0, 0, "b"), rt::RuntimeError);
  EXPECT_THROW(job->newPage(), rt::RuntimeError);
  EXPECT_EQ(job->pageCount(), 1);
}

TEST(PrintJobTest, UnwritablePdfIsAClearError) {
  test::app();
  TempDir dir;
  try {
    auto job = openPdfJob(dir.file("no/such/dir/x.pdf"), {});
    job->end();
    FAIL() << "no error";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("x.pdf"), std::string::npos) << e.what();
  }
}

TEST(PrintJobTest, PageSelection) {
  using V = std::vector<int>;
  EXPECT_EQ(selectPages(5, {}), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(selectPages(5, {PageSelection::Odd}), (V{1, 3, 5}));
  EXPECT_EQ(selectPages(5, {PageSelection::Even}), (V{2, 4}));
  EXPECT_EQ(selectPages(5, {PageSelection::One, 4}), (V{4}));
  EXPECT_EQ(selectPages(1, {PageSelection::Even}), V{});
  EXPECT_EQ(selectPages(3, {PageSelection::One, 7}), V{});
}

TEST(PrintJobTest, PrinterTargetAndReprintingRecordedPages) {
  test::app();
  TempDir dir;
  // A printer that prints to a file stands in for a queue here.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("printer.pdf")));
  PageSetup setup;
  setup.margins = QMarginsF(8, 6, 8, 6);
  auto job = openPrinterJob(printer, setup);
  drawSample(*job, 5);
  EXPECT_EQ(test::pdfPageCount(dir.file("printer.pdf")), 5);
  // The printer's pages carry the same words at the same places as a PDF of the same job.
  auto pdf = openPdfJob(dir.file("same.pdf"), setup);
  drawSample(*pdf, 5);
  auto a = test::pdfWords(dir.file("printer.pdf")), b = test::pdfWords(dir.file("same.pdf"));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_NEAR(a[i].xMin, b[i].xMin, 0.05);
    EXPECT_NEAR(a[i].yMax, b[i].yMax, 0.05);
  }

  printer.setOutputFileName(QString::fromStdString(dir.file("odd.pdf")));
  printPages(job->document(), printer, selectPages(5, {PageSelection::Odd}));
  QStringList pages = test::pdfText(dir.file("odd.pdf")).split('\f');
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains("Oldal 1"));
  EXPECT_TRUE(pages[1].contains("Oldal 3"));
  EXPECT_TRUE(pages[2].contains("Oldal 5"));
  EXPECT_EQ(test::pdfPageCount(dir.file("odd.pdf")), 3);

  printer.setOutputFileName(QString::fromStdString(dir.file("copies.pdf")));
  printPages(job->document(), printer, {2}, 3);
  if (!printer.supportsMultipleCopies()) EXPECT_EQ(test::pdfPageCount(dir.file("copies.pdf")), 3);
  else EXPECT_EQ(printer.copyCount(), 3);
}

}  // namespace
}  // namespace vab::print
