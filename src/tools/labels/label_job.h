// One graphic print job of the label functions: the printing window, the print object, the
// pages and the end point, in the order every print of the system keeps. The job draws on the
// graphic print object whatever the PDF setting (the labels need its presentation space; a PDF
// comes from its pages), and may print on a printer of its own that the program's printer
// setting never sees.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "print/graphic/rprinter.h"

namespace vab::labels {

class LabelJob {
 public:
  // `printer`: the job's own printer (a label printer found by name); none: the user's.
  explicit LabelJob(std::optional<std::string> printer = std::nullopt);
  ~LabelJob();
  LabelJob(const LabelJob&) = delete;
  LabelJob& operator=(const LabelJob&) = delete;

  void page(int number);
  void segment(const std::string& font);
  // Closes the page; with `noFooter` its footer text is empty (no footer line).
  void closePage(bool noFooter = true);
  // The end point: printed at once when `direct`, else the print/view/back question.
  void preview(const rt::Value& direct, const rt::Value& copies = {});
  // The graphic print object (nullptr when none could be made).
  std::shared_ptr<RPrinter> printer() const;
  // Chooses a face of the print object's font list by the beginning of its name (the last that
  // matches); without a match the print object's default face. Width and height are scaled.
  void barcodeFont(const std::string& prefix, double widthFactor = 1, double heightFactor = 1);
  void text(double x, double y, const std::string& s);
  void line(double x1, double y1, double x2, double y2);

 private:
  rt::PrivateScope scope_;
  std::optional<std::string> keptJobPrinter_;
  bool hadJobPrinter_ = false;
};

}  // namespace vab::labels
