#include "print/pdf/pdf_object.h"

#include <QImageReader>

#include <cmath>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"

namespace vab {

using rt::Value;

namespace {

print::PageSetup setupFor(const std::string& paper) {
  const std::string up = rt::upper(paper);
  print::PageSetup s;
  s.pageSize = QPageSize(up.find("A3") != std::string::npos ? QPageSize::A3 : QPageSize::A4);
  s.orientation = up.find("LANDSCAPE") != std::string::npos ? QPageLayout::Landscape : QPageLayout::Portrait;
  s.margins = QMarginsF(0, 0, 0, 0);
  return s;
}

// Courier at one size (a double-size title at twice it); the narrower pitches are scaled, as the
// print codes ask.
constexpr double kCourierPoints = 12;
constexpr double kFooterPoints = 8;
constexpr double kMarginPoints = 20;

double number(rt::Args a, size_t i) { return a[i].numberOr(0); }

}  // namespace

QPdf::QPdf(const std::string& paper) : job_(print::openPreviewJob(setupFor(paper))) {
  job_->setCoordinates(print::Unit::Point, print::Origin::TopLeft);
  // The rows that fit between the top margin and the footer row (1.5 rows below the last one),
  // with the same margin under the footer.
  const double height = job_->setup().paperPoints().height();
  nMaxSorPdf = std::floor((height - 2 * kMarginPoints) / nBetuMag - 1.5);
  applyFont();
}

const print::RecordedDocument& QPdf::document() const {
  static const print::RecordedDocument none;
  return job_ ? job_->document() : none;
}

print::PrintJob& QPdf::job(const char* op) {
  if (!job_) rt::throwError(rt::makeError(rt::EG_NOMETHOD, op, "The PDF document has been released"));
  return *job_;
}

void QPdf::applyFont() {
  print::PrintFont f;
  f.face = font_ == kTimesItalB ? "Times New Roman" : "Courier New";
  f.pointSize = font_ == kTimesItalB ? kFooterPoints : points_;
  f.bold = font_ == kCourierB || font_ == kCourierIB || font_ == kTimesItalB;
  f.italic = font_ == kCourierI || font_ == kCourierIB || font_ == kTimesItalB || italicFlag_;
  f.underline = underline_;
  f.stretch = scaling_;
  job("SelectFont").setFont(f);
}

Value QPdf::getMember(std::string_view name) {
  const std::string n = rt::upper(name);
  if (n == "NBETUSZEL0") return Value::number(nBetuSzel0);
  if (n == "NBETUSZEL") return Value::number(nBetuSzel);
  if (n == "NBETUMAG") return Value::number(nBetuMag);
  if (n == "NMAXSORPDF") return Value::number(nMaxSorPdf);
  if (n == "NCOURIER") return Value(int(kCourier));
  if (n == "NCOURIERB") return Value(int(kCourierB));
  if (n == "NCOURIERI") return Value(int(kCourierI));
  if (n == "NCOURIERIB") return Value(int(kCourierIB));
  if (n == "NTIMESITALB") return Value(int(kTimesItalB));
  return Object::getMember(name);
}

void QPdf::setMember(std::string_view name, const Value& v) {
  if (rt::upper(name) == "NBETUSZEL") {
    nBetuSzel = v.numberOr(nBetuSzel);
    return;
  }
  Object::setMember(name, v);
}

Value QPdf::callMethod(std::string_view name, rt::Args a) {
  const std::string m = rt::upper(name);
  if (m == "DESTROY") {
    job_.reset();
    images_.clear();
    return Value();
  }
  if (m == "NEWPAGE") {
    job("NewPage").newPage();
  } else if (m == "COMPRESSPAGE") {
    job("CompressPage");  // pages are kept compact already
  } else if (m == "DRAWTEXT") {
    job("DrawText").text(number(a, 1), number(a, 2), a[3].stringOr(""));
  } else if (m == "DRAWLINE") {
    job("DrawLine").line(number(a, 1), number(a, 2), number(a, 3), number(a, 4));
  } else if (m == "SETLINEWIDTH") {
    job("SetLineWidth").setLineWidth(number(a, 1));
  } else if (m == "SELECTFONT") {
    const int id = static_cast<int>(number(a, 1));
    if (id >= kCourier && id <= kTimesItalB) {
      font_ = id;
      italicFlag_ = false;
      applyFont();
    }
  } else if (m == "SELECTEDFONT") {
    return Value(font_);
  } else if (m == "SETFONTFLAGS") {
    italicFlag_ = number(a, 5) != 0;
    applyFont();
  } else if (m == "SETTEXTUNDERLINE") {
    underline_ = number(a, 1) != 0;
    applyFont();
  } else if (m == "SETTEXTSCALING") {
    const double s = number(a, 1);
    scaling_ = s > 0 ? s : 100;
    applyFont();
  } else if (m == "SETFONTSIZE") {
    // Courier's size in points; none or 0 the page's own 12.
    const double pt = number(a, 1);
    points_ = pt > 0 ? pt : kCourierPoints;
    applyFont();
  } else if (m == "PAGEWIDTH") {
    return Value::number(job("PageWidth").setup().paperPoints().width());
  } else if (m == "ADDIMAGEFROMFILE") {
    job("AddImageFromFile");
    const std::string path = rt::resolveTaskPath(a[1].stringOr(""));
    QImageReader reader(QString::fromStdString(path));
    QImage img = reader.read();
    if (img.isNull()) return Value();
    const int id = static_cast<int>(images_.size()) + 1;
    images_[id] = std::move(img);
    return Value(id);
  } else if (m == "SELECTIMAGE") {
    image_ = static_cast<int>(number(a, 1));
  } else if (m == "FITIMAGE") {
    auto it = images_.find(image_);
    if (it == images_.end()) return Value(false);
    const double x = number(a, 1), y = number(a, 2);
    job("FitImage").image(x, y, x + number(a, 3), y + number(a, 4), it->second, print::ImageFit::KeepAspect);
  } else if (m == "SAVETOFILE") {
    // True only for a file written whole; a reader never sees half a document.
    const std::string name = a[1].stringOr("");
    std::string path;
    if (name.empty() || !rt::tryResolvePath(rt::taskDataDir(), name, path)) return Value(false);
    const std::string bytes = print::pdfBytes(job("SaveToFile").document());
    return Value(rt::writeFileAtomic(path, bytes));
  } else {
    return Object::callMethod(name, a);
  }
  return Value();
}

}  // namespace vab
