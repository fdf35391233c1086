#include "platform/print/print_job.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gui/geometry.h"
#include "platform/rt/error.h"
#include "platform/rt/safe_write.h"

namespace vab::print {

namespace {

// Logical units per point while drawing: fonts are asked for at 20 times their size so that glyph
// advances come out unrounded on every device, and metrics agree between screen, PDF and printer.
constexpr double kUnitsPerPoint = 20;
constexpr double kPointsPerMm = 72.0 / 25.4;

[[noreturn]] void printError(const std::string& op, const std::string& text) {
  rt::throwError(rt::makeError(rt::EG_PRINT, op, text, {}, "PRINT"));
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

const QImage& metricsDevice();

// The state a page is drawn with; every page starts by setting it in full, so any page can be
// replayed alone.
class Replayer {
 public:
  Replayer(QPainter& p, QSizeF pixelsPerPoint) : p_(p) {
    dpiY_ = p.device() ? p.device()->logicalDpiY() : 72;
    p_.save();
    p_.scale(pixelsPerPoint.width() / kUnitsPerPoint, pixelsPerPoint.height() / kUnitsPerPoint);
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    applyPen();
  }
  ~Replayer() { p_.restore(); }

  void operator()(const cmd::Font& c) {
    font_ = c.font;
    // The underline is drawn below by the page's own measure: Qt's own one takes its thickness
    // from the device's pixels, a bar on a coarse preview and a hairline on the printer.
    QFont f = makeQFont(font_, dpiY_);
    f.setUnderline(false);
    p_.setFont(f);
  }
  void operator()(const cmd::Pen& c) {
    pen_ = c;
    applyPen();
  }
  void operator()(const cmd::Brush& c) { brush_ = c.color; }
  void operator()(const cmd::Text& c) {
    p_.save();
    p_.translate(c.baseline * kUnitsPerPoint);
    if (c.angle != 0) p_.rotate(-c.angle);
    if (font_.stretch != 100) p_.scale(font_.stretch / 100, 1);
    p_.setBrush(Qt::NoBrush);
    p_.drawText(QPointF(0, 0), c.text);
    if (font_.underline) {
      // Position and thickness as the font gives them in points, whatever the device.
      PrintFont plain = font_;
      plain.underline = false;
      const QImage& dev = metricsDevice();
      const QFontMetricsF fm(makeQFont(plain, dev.logicalDpiY()), &dev);
      const qreal thickness = std::max<qreal>(fm.lineWidth(), kUnitsPerPoint / 4);
      p_.fillRect(QRectF(0, fm.underlinePos(), fm.horizontalAdvance(c.text), thickness), pen_.color);
    }
    p_.restore();
  }
  void operator()(const cmd::Line& c) {
    p_.setBrush(Qt::NoBrush);
    p_.drawLine(c.from * kUnitsPerPoint, c.to * kUnitsPerPoint);
  }
  void operator()(const cmd::Box& c) {
    QRectF r(c.rect.topLeft() * kUnitsPerPoint, c.rect.size() * kUnitsPerPoint);
    p_.save();
    if (c.fill == BoxFill::Outline) p_.setBrush(Qt::NoBrush);
    else p_.setBrush(brush_);
    if (c.fill == BoxFill::Fill) p_.setPen(Qt::NoPen);
    p_.drawRect(r);
    p_.restore();
  }
  void operator()(const cmd::Image& c) {
    QRectF r(c.rect.topLeft() * kUnitsPerPoint, c.rect.size() * kUnitsPerPoint);
    p_.drawImage(r, c.image);
  }

 private:
  void applyPen() {
    QPen pen(pen_.color);
    pen.setWidthF(pen_.width * kUnitsPerPoint);
    pen.setCosmetic(pen_.width <= 0);
    if (pen_.width <= 0) pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
  }

  QPainter& p_;
  int dpiY_;
  PrintFont font_;
  cmd::Pen pen_;
  QColor brush_ = Qt::black;
};

// A paint device whose logical resolution is 72 dpi: metrics measured on it are in logical units
// of kUnitsPerPoint per point, as when drawing.
const QImage& metricsDevice() {
  thread_local QImage img = [] {
    QImage i(1, 1, QImage::Format_ARGB32);
    i.setDotsPerMeterX(2835);
    i.setDotsPerMeterY(2835);
    return i;
  }();
  return img;
}

}  // namespace

// --- fonts -------------------------------------------------------------------------------------

PrintFont PrintFont::parse(std::string_view spec) {
  gui::FontSpec g = gui::parseFontName(spec);
  PrintFont f;
  f.pointSize = g.pointSize;
  f.face = g.face;
  f.bold = g.bold;
  f.italic = g.italic;
  return f;
}

std::string PrintFont::spec() const {
  return gui::fontName(gui::FontSpec{pointSize, face, bold, italic});
}

QString installedFamily(std::string_view face) { return QString::fromStdString(gui::mapFace(face)); }

QFont makeQFont(const PrintFont& pf, double deviceDpiY) {
  QFont f(installedFamily(pf.face));
  std::string lf = lower(pf.face);
  if (lf.starts_with("courier")) f.setStyleHint(QFont::TypeWriter);
  else if (lf.starts_with("times")) f.setStyleHint(QFont::Serif);
  else f.setStyleHint(QFont::SansSerif);
  double size = pf.pointSize > 0 ? pf.pointSize : 12;
  f.setPointSizeF(size * kUnitsPerPoint * 72.0 / (deviceDpiY > 0 ? deviceDpiY : 72));
  f.setBold(pf.bold);
  f.setItalic(pf.italic);
  f.setUnderline(pf.underline);
  f.setStrikeOut(pf.strikeout);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

TextMetrics measureFont(const PrintFont& font) {
  const QImage& dev = metricsDevice();
  QFontMetricsF fm(makeQFont(font, dev.logicalDpiY()), &dev);
  TextMetrics m;
  m.ascent = fm.ascent() / kUnitsPerPoint;
  m.descent = fm.descent() / kUnitsPerPoint;
  m.height = fm.height() / kUnitsPerPoint;
  m.lineSpacing = fm.lineSpacing() / kUnitsPerPoint;
  m.averageWidth = fm.horizontalAdvance(QLatin1Char('0')) / kUnitsPerPoint * font.stretch / 100;
  return m;
}

double measureText(const PrintFont& font, const QString& text) {
  const QImage& dev = metricsDevice();
  QFontMetricsF fm(makeQFont(font, dev.logicalDpiY()), &dev);
  return fm.horizontalAdvance(text) / kUnitsPerPoint * font.stretch / 100;
}

// --- page setup --------------------------------------------------------------------------------

QSizeF PageSetup::paperPoints() const {
  QSizeF s = pageSize.size(QPageSize::Point);
  if (orientation == QPageLayout::Landscape) s.transpose();
  return s;
}

QRectF PageSetup::printablePoints() const {
  QSizeF s = paperPoints();
  return QRectF(margins.left() * kPointsPerMm, margins.top() * kPointsPerMm,
                s.width() - (margins.left() + margins.right()) * kPointsPerMm,
                s.height() - (margins.top() + margins.bottom()) * kPointsPerMm);
}

std::vector<double> PageSetup::paperSizeTenthMm() const {
  QSizeF s = pageSize.size(QPageSize::Millimeter);
  if (orientation == QPageLayout::Landscape) s.transpose();
  double w = s.width() * 10, h = s.height() * 10;
  return {w, h, margins.left() * 10, margins.bottom() * 10, w - margins.right() * 10, h - margins.top() * 10};
}

QPageLayout PageSetup::layout() const {
  return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

void replayPage(const RecordedPage& page, QPainter& painter, QSizeF pixelsPerPoint) {
  Replayer r(painter, pixelsPerPoint);
  for (const auto& c : page.commands) std::visit(r, c);
}

// --- the job front end -------------------------------------------------------------------------

PrintJob::PrintJob(PageSetup setup) {
  doc_.setup = std::move(setup);
  doc_.pages.emplace_back();
  add(cmd::Font{font_});
}

PrintJob::~PrintJob() = default;

void PrintJob::setCoordinates(Unit unit, Origin origin) {
  unit_ = unit;
  origin_ = origin;
}

double PrintJob::toPoints(double v) const {
  switch (unit_) {
    case Unit::TenthMm: return v / 10 * kPointsPerMm;
    case Unit::Point: return v;
    case Unit::Device: return v * 72.0 / doc_.setup.resolution;
  }
  return v;
}

double PrintJob::fromPoints(double v) const {
  switch (unit_) {
    case Unit::TenthMm: return v / kPointsPerMm * 10;
    case Unit::Point: return v;
    case Unit::Device: return v * doc_.setup.resolution / 72.0;
  }
  return v;
}

QSizeF PrintJob::printableSize() const {
  QRectF r = doc_.setup.printablePoints();
  return {fromPoints(r.width()), fromPoints(r.height())};
}

QPointF PrintJob::toPage(double x, double y) const {
  double px = toPoints(x), py = toPoints(y);
  if (origin_ == Origin::BottomLeft) py = doc_.setup.printablePoints().height() - py;
  return {px, py};
}

QRectF PrintJob::toPageRect(double x1, double y1, double x2, double y2) const {
  return QRectF(toPage(x1, y1), toPage(x2, y2)).normalized();
}

void PrintJob::checkOpen(const char* op) const {
  if (ended_) printError(op, "The print job has already ended");
}

void PrintJob::add(DrawCommand c) {
  doc_.pages.back().commands.push_back(c);
  drawLive(c);
}

void PrintJob::newPage() {
  checkOpen("NEWPAGE");
  // The pen and brush of the page just closed carry over; restate them so the page stands alone.
  cmd::Pen pen;
  cmd::Brush brush;
  for (const auto& c : doc_.pages.back().commands) {
    if (auto p = std::get_if<cmd::Pen>(&c)) pen = *p;
    if (auto b = std::get_if<cmd::Brush>(&c)) brush = *b;
  }
  pageBreakLive();
  doc_.pages.emplace_back();
  add(cmd::Font{font_});
  if (!(pen == cmd::Pen{})) add(pen);
  if (!(brush == cmd::Brush{})) add(brush);
}

void PrintJob::end() {
  if (ended_) return;
  ended_ = true;
  endLive();
}

void PrintJob::setFont(const PrintFont& font) {
  checkOpen("SETFONT");
  font_ = font;
  add(cmd::Font{font_});
}

void PrintJob::setLineWidth(double width) {
  checkOpen("SETLINEWIDTH");
  cmd::Pen pen;
  for (const auto& c : doc_.pages.back().commands)
    if (auto p = std::get_if<cmd::Pen>(&c)) pen = *p;
  pen.width = toPoints(width);
  add(pen);
}

void PrintJob::setColor(const QColor& color) {
  checkOpen("SETCOLOR");
  cmd::Pen pen;
  for (const auto& c : doc_.pages.back().commands)
    if (auto p = std::get_if<cmd::Pen>(&c)) pen = *p;
  pen.color = color;
  add(pen);
}

void PrintJob::setFillColor(const QColor& color) {
  checkOpen("SETFILLCOLOR");
  add(cmd::Brush{color});
}

void PrintJob::text(double x, double y, const QString& s) {
  checkOpen("TEXT");
  add(cmd::Text{toPage(x, y), s});
}

void PrintJob::textTurned(double x, double y, const QString& s, double degrees) {
  checkOpen("TEXT");
  add(cmd::Text{toPage(x, y), s, degrees});
}

void PrintJob::line(double x1, double y1, double x2, double y2) {
  checkOpen("LINE");
  add(cmd::Line{toPage(x1, y1), toPage(x2, y2)});
}

void PrintJob::box(double x1, double y1, double x2, double y2, BoxFill fill) {
  checkOpen("BOX");
  add(cmd::Box{toPageRect(x1, y1, x2, y2), fill});
}

void PrintJob::image(double x1, double y1, double x2, double y2, const QImage& img, ImageFit fit) {
  checkOpen("IMAGE");
  if (img.isNull()) return;
  QRectF r = toPageRect(x1, y1, x2, y2);
  if (fit == ImageFit::KeepAspect) r.setSize(QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio));
  add(cmd::Image{r, img});
}

bool PrintJob::imageFile(double x1, double y1, double x2, double y2, const std::string& path, ImageFit fit) {
  checkOpen("IMAGE");
  QImageReader reader(QString::fromStdString(path));
  QImage img = reader.read();
  if (img.isNull()) return false;
  image(x1, y1, x2, y2, img, fit);
  return true;
}

double PrintJob::textWidth(const QString& s) const { return fromPoints(measureText(font_, s)); }

TextMetrics PrintJob::fontMetrics() const {
  TextMetrics m = measureFont(font_);
  m.ascent = fromPoints(m.ascent);
  m.descent = fromPoints(m.descent);
  m.height = fromPoints(m.height);
  m.lineSpacing = fromPoints(m.lineSpacing);
  m.averageWidth = fromPoints(m.averageWidth);
  return m;
}

// --- targets -----------------------------------------------------------------------------------

namespace {

class PreviewJob final : public PrintJob {
 public:
  explicit PreviewJob(PageSetup s) : PrintJob(std::move(s)) {}
};

// Draws each command on a paged device while the job runs.
class LiveJob : public PrintJob {
 public:
  explicit LiveJob(PageSetup s) : PrintJob(std::move(s)) {}
  ~LiveJob() override = default;

 protected:
  // Called by the subclass once its device is ready: draws what the constructor recorded.
  void start(QPagedPaintDevice& dev, const std::string& what) {
    dev_ = &dev;
    if (!painter_.begin(&dev)) printError("PRINT", "Cannot start printing to " + what);
    replayer_ = std::make_unique<Replayer>(painter_, QSizeF(dev.logicalDpiX() / 72.0, dev.logicalDpiY() / 72.0));
    for (const auto& c : document().pages.back().commands) std::visit(*replayer_, c);
  }
  void drawLive(const DrawCommand& c) override {
    if (replayer_) std::visit(*replayer_, c);
  }
  void pageBreakLive() override {
    if (!dev_) return;
    replayer_.reset();
    dev_->newPage();
    replayer_ = std::make_unique<Replayer>(painter_, QSizeF(dev_->logicalDpiX() / 72.0, dev_->logicalDpiY() / 72.0));
  }
  // Subclasses own the device, which dies before this base: they close the painter first.
  void closeQuietly() {
    replayer_.reset();
    if (painter_.isActive()) painter_.end();
  }
  void endLive() override {
    replayer_.reset();
    if (painter_.isActive() && !painter_.end()) printError("PRINT", "Printing could not be finished");
  }

 private:
  QPagedPaintDevice* dev_ = nullptr;
  QPainter painter_;
  std::unique_ptr<Replayer> replayer_;
};

class PdfJob final : public LiveJob {
 public:
  PdfJob(const std::string& path, PageSetup s) : LiveJob(s), writer_(QString::fromStdString(path)) {
    // The writer opens the file by name: a link planted there is refused, not followed.
    if (rt::isLinkAt(path)) printError("PRINT", rt::linkRefusedText(path));
    writer_.setCreator(QStringLiteral("vab"));
    writer_.setResolution(1200);
    writer_.setPageLayout(s.layout());
    start(writer_, "the PDF file " + path);
  }
  ~PdfJob() override { closeQuietly(); }

 private:
  QPdfWriter writer_;
};

class PrinterJob final : public LiveJob {
 public:
  PrinterJob(QPrinter& printer, PageSetup s) : LiveJob(s) {
    printer.setFullPage(false);
    printer.setPageLayout(s.layout());
    start(printer, "the printer " + printer.printerName().toStdString());
  }
  ~PrinterJob() override { closeQuietly(); }
};

}  // namespace

std::unique_ptr<PrintJob> openPreviewJob(const PageSetup& setup) { return std::make_unique<PreviewJob>(setup); }

std::unique_ptr<PrintJob> openPdfJob(const std::string& path, const PageSetup& setup) {
  return std::make_unique<PdfJob>(path, setup);
}

std::unique_ptr<PrintJob> openPrinterJob(QPrinter& printer, const PageSetup& setup) {
  return std::make_unique<PrinterJob>(printer, setup);
}

// --- replaying recorded documents --------------------------------------------------------------

std::vector<int> selectPages(int pageCount, PageSelection sel) {
  std::vector<int> pages;
  switch (sel.kind) {
    case PageSelection::All:
      for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
      break;
    case PageSelection::One:
      if (sel.page >= 1 && sel.page <= pageCount) pages.push_back(sel.page);
      break;
    case PageSelection::Odd:
      for (int p = 1; p <= pageCount; p += 2) pages.push_back(p);
      break;
    case PageSelection::Even:
      for (int p = 2; p <= pageCount; p += 2) pages.push_back(p);
      break;
  }
  return pages;
}

namespace {

void replayOnto(const RecordedDocument& doc, QPagedPaintDevice& dev, const std::vector<int>& pages,
                const std::string& what) {
  QPainter painter;
  if (!painter.begin(&dev)) printError("PRINT", "Cannot start printing to " + what);
  bool first = true;
  for (int p : pages) {
    if (p < 1 || p > static_cast<int>(doc.pages.size())) continue;
    if (!first) dev.newPage();
    first = false;
    replayPage(doc.pages[p - 1], painter, QSizeF(dev.logicalDpiX() / 72.0, dev.logicalDpiY() / 72.0));
  }
  if (!painter.end()) printError("PRINT", "Printing could not be finished");
}

}  // namespace

void printPages(const RecordedDocument& doc, QPrinter& printer, const std::vector<int>& pages, int copies,
                const QString& jobName) {
  printer.setFullPage(false);
  printer.setPageLayout(doc.setup.layout());
  copies = std::max(1, copies);
  printer.setCopyCount(copies);
  if (!jobName.isEmpty()) printer.setDocName(jobName);
  std::vector<int> sent = pages;
  // Where the device cannot make copies itself (PDF output, no CUPS), the job carries them.
  if (copies > 1 && !printer.supportsMultipleCopies()) {
    printer.setCopyCount(1);
    for (int c = 1; c < copies; ++c) sent.insert(sent.end(), pages.begin(), pages.end());
  }
  replayOnto(doc, printer, sent, "the printer " + printer.printerName().toStdString());
}

void saveAsPdf(const RecordedDocument& doc, const std::string& path) {
  if (rt::isLinkAt(path)) printError("PRINT", rt::linkRefusedText(path));
  QPdfWriter writer(QString::fromStdString(path));
  writer.setCreator(QStringLiteral("vab"));
  writer.setResolution(1200);
  writer.setPageLayout(doc.setup.layout());
  replayOnto(doc, writer, selectPages(static_cast<int>(doc.pages.size()), {}), "the PDF file " + path);
}

std::string pdfBytes(const RecordedDocument& doc) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("vab"));
    writer.setResolution(1200);
    writer.setPageLayout(doc.setup.layout());
    replayOnto(doc, writer, selectPages(static_cast<int>(doc.pages.size()), {}), "a PDF document");
  }
  return buffer.data().toStdString();
}

}  // namespace vab::print
