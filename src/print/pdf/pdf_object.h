// The PDF print object "QPDF": a document of Courier text, lines and images on A4 or A3 pages,
// portrait or landscape, in points from the top-left corner with y downward. The pages are
// recorded by the platform's print job and written as a PDF file (fonts embedded) by SaveToFile.
// The object is made by the function "QPdfN", which LOADPDFDLL registers.
#pragma once

#include <QImage>

#include <map>
#include <memory>
#include <string>

#include "platform/print/print_job.h"
#include "platform/rt/value.h"

namespace vab {

class QPdf : public rt::Object {
 public:
  // Font identifiers.
  enum FontId { kCourier = 1, kCourierB, kCourierI, kCourierIB, kTimesItalB };

  // paper: "A4" (also when empty or unknown), "A3", either with " Landscape".
  explicit QPdf(const std::string& paper);
  std::string className() const override { return "QPDF"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // The pages drawn so far (tests, the end point's preview of a PDF job).
  const print::RecordedDocument& document() const;
  bool destroyed() const { return !job_; }

  double nBetuSzel0 = 7.2;  // 10 characters per inch of the 12 pt Courier
  double nBetuSzel = 7.2;
  double nBetuMag = 12;     // six lines per inch
  double nMaxSorPdf = 0;

 private:
  void applyFont();
  print::PrintJob& job(const char* op);

  std::unique_ptr<print::PrintJob> job_;
  int font_ = kCourier;
  bool italicFlag_ = false;  // SetFontFlags' italic
  bool underline_ = false;
  double scaling_ = 100;
  double points_ = 12;  // Courier's size; SetFontSize changes it for a double-size title
  std::map<int, QImage> images_;
  int image_ = 0;
};

}  // namespace vab
