// Graphic print jobs: one painter interface over three targets (a Qt printer, a PDF file, pages
// recorded for the preview). Every job also keeps its pages as display lists, so a finished job
// can be shown, printed again or saved as PDF without running the business print a second time.
#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QPainter;
class QPrinter;
class QFont;

namespace vab::print {

// A font as the system names it: "size.Face[ Bold][ Italic]" plus the attributes that print codes
// switch. stretch is the horizontal text scaling in percent (100 = none).
struct PrintFont {
  std::string face = "Courier New";
  double pointSize = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  double stretch = 100;

  // "12.Courier New CE Bold Italic"; a font name without a leading number gets size 0.
  static PrintFont parse(std::string_view spec);
  std::string spec() const;
  bool operator==(const PrintFont&) const = default;
};

// The installed family that stands in for a Windows face ("Courier New CE" -> a metric-compatible
// monospaced face).
QString installedFamily(std::string_view face);
// A QFont for the print font, sized so that one logical unit of the painter is 1/20 point.
QFont makeQFont(const PrintFont& font, double deviceDpiY);

// Paper, orientation and the printable area. Positions of a job are relative to the printable
// area, which lies `margins` (millimetres) inside the paper.
struct PageSetup {
  QPageSize pageSize{QPageSize::A4};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins;     // mm; for a printer: its unprintable margins
  int resolution = 600;  // dots per inch of "device units"

  // Paper size in points after orientation.
  QSizeF paperPoints() const;
  // The printable area in points, relative to the paper's top-left corner.
  QRectF printablePoints() const;
  // The paper size array of the printer object: {width, height, x0, y0, x1, y1} in tenths of a
  // millimetre, y from the bottom edge; elements 3..6 give the printable area.
  std::vector<double> paperSizeTenthMm() const;
  QPageLayout layout() const;
  bool operator==(const PageSetup&) const = default;
};

// Units of positions and lengths given to a job.
enum class Unit { TenthMm, Point, Device };
// TopLeft: y grows downward from the printable area's top edge. BottomLeft: y grows upward from
// its bottom edge (the presentation space of the graphic print).
enum class Origin { TopLeft, BottomLeft };
enum class BoxFill { Outline, Fill, OutlineFill };
// Stretch: the image fills the box. KeepAspect: as large as fits, from the box's top-left corner.
enum class ImageFit { Stretch, KeepAspect };

// Display-list commands; coordinates in points from the printable area's top-left, y downward.
namespace cmd {
struct Font {
  PrintFont font;
  bool operator==(const Font&) const = default;
};
struct Pen {
  double width = 0;  // points; 0 = the thinnest line the device draws
  QColor color = Qt::black;
  bool operator==(const Pen&) const = default;
};
struct Brush {
  QColor color = Qt::black;
  bool operator==(const Brush&) const = default;
};
struct Text {
  QPointF baseline;
  QString text;
  double angle = 0;  // degrees counter-clockwise about the baseline's start; 90 reads upward
  bool operator==(const Text&) const = default;
};
struct Line {
  QPointF from, to;
  bool operator==(const Line&) const = default;
};
struct Box {
  QRectF rect;
  BoxFill fill = BoxFill::Outline;
  bool operator==(const Box&) const = default;
};
struct Image {
  QRectF rect;
  QImage image;
  bool operator==(const Image& o) const { return rect == o.rect && image == o.image; }
};
}  // namespace cmd
using DrawCommand = std::variant<cmd::Font, cmd::Pen, cmd::Brush, cmd::Text, cmd::Line, cmd::Box, cmd::Image>;

struct RecordedPage {
  std::vector<DrawCommand> commands;
};

struct RecordedDocument {
  PageSetup setup;
  std::vector<RecordedPage> pages;
};

// Draws one recorded page with the painter, whose coordinates must be device pixels with the
// origin at the printable area's top-left; `pixelsPerPoint` scales x and y.
void replayPage(const RecordedPage& page, QPainter& painter, QSizeF pixelsPerPoint);

// Font metrics in points, exact (unhinted) and the same for every target.
struct TextMetrics {
  double ascent = 0;
  double descent = 0;
  double height = 0;        // ascent + descent
  double lineSpacing = 0;   // height + leading
  double averageWidth = 0;  // width of "0"; the column step of a monospaced face
};
TextMetrics measureFont(const PrintFont& font);
double measureText(const PrintFont& font, const QString& text);

// A print job. The first page is open once the job exists; newPage() closes it and opens the
// next; end() finishes the job. Drawing positions and lengths are in the job's unit and origin.
class PrintJob {
 public:
  virtual ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  const PageSetup& setup() const { return doc_.setup; }
  void setCoordinates(Unit unit, Origin origin);
  Unit unit() const { return unit_; }
  Origin origin() const { return origin_; }
  // Printable area size in the job's unit.
  QSizeF printableSize() const;

  void newPage();
  // Ends the job: the PDF is written, the printer job is closed. Further drawing is an error.
  void end();
  bool ended() const { return ended_; }
  int pageCount() const { return static_cast<int>(doc_.pages.size()); }
  // Pages drawn so far (also the open one).
  const RecordedDocument& document() const { return doc_; }

  void setFont(const PrintFont& font);
  void setFont(std::string_view spec) { setFont(PrintFont::parse(spec)); }
  const PrintFont& font() const { return font_; }
  void setLineWidth(double width);  // job unit
  void setColor(const QColor& color);
  void setFillColor(const QColor& color);

  // Text with its baseline starting at (x, y).
  void text(double x, double y, const QString& text);
  void text(double x, double y, std::string_view utf8) { text(x, y, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))); }
  void text(double x, double y, const char* utf8) { text(x, y, std::string_view(utf8)); }
  // Text turned `degrees` counter-clockwise about the start of its baseline (90: reading upward).
  void textTurned(double x, double y, const QString& text, double degrees);
  void line(double x1, double y1, double x2, double y2);
  // A box between two opposite corners.
  void box(double x1, double y1, double x2, double y2, BoxFill fill = BoxFill::Outline);
  // An image fitted into the box between two opposite corners.
  void image(double x1, double y1, double x2, double y2, const QImage& image, ImageFit fit = ImageFit::Stretch);
  // The same from a file; false (nothing drawn) when the file is not an image.
  bool imageFile(double x1, double y1, double x2, double y2, const std::string& path,
                 ImageFit fit = ImageFit::Stretch);

  // Metrics of the current font, in the job's unit.
  double textWidth(const QString& text) const;
  double textWidth(std::string_view utf8) const { return textWidth(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))); }
  double textWidth(const char* utf8) const { return textWidth(std::string_view(utf8)); }
  TextMetrics fontMetrics() const;

 protected:
  explicit PrintJob(PageSetup setup);
  // Live targets draw each command as it comes.
  virtual void drawLive(const DrawCommand&) {}
  virtual void pageBreakLive() {}
  virtual void endLive() {}

 private:
  void add(DrawCommand c);
  void checkOpen(const char* op) const;
  double toPoints(double v) const;
  double fromPoints(double v) const;
  QPointF toPage(double x, double y) const;
  QRectF toPageRect(double x1, double y1, double x2, double y2) const;

  RecordedDocument doc_;
  Unit unit_ = Unit::TenthMm;
  Origin origin_ = Origin::TopLeft;
  PrintFont font_;
  bool ended_ = false;
};

// Records pages only (for the preview); nothing is drawn anywhere while the job runs.
std::unique_ptr<PrintJob> openPreviewJob(const PageSetup& setup);
// Writes a PDF file with embedded fonts when the job ends.
std::unique_ptr<PrintJob> openPdfJob(const std::string& path, const PageSetup& setup);
// Draws onto a configured Qt printer (see printer_settings.h to open one by name). The printer
// must outlive the job; its page layout is set from `setup`.
std::unique_ptr<PrintJob> openPrinterJob(QPrinter& printer, const PageSetup& setup);

// The page numbers (1-based) a print run sends: all pages, one page, the odd or the even ones.
struct PageSelection {
  enum Kind { All, One, Odd, Even } kind = All;
  int page = 0;  // for One
};
std::vector<int> selectPages(int pageCount, PageSelection selection);

// Replays the chosen pages of a recorded document onto a printer, as one job with `copies`
// copies. An empty page list still makes an (empty) job, as the spooler would.
void printPages(const RecordedDocument& doc, QPrinter& printer, const std::vector<int>& pages, int copies = 1,
                const QString& jobName = {});
// Writes the recorded document as a PDF file.
void saveAsPdf(const RecordedDocument& doc, const std::string& path);
// The recorded document as the bytes of a PDF file (fonts embedded).
std::string pdfBytes(const RecordedDocument& doc);

}  // namespace vab::print
