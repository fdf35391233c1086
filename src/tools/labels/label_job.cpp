#include "tools/labels/label_job.h"

#include "platform/rt/registry.h"
#include "print/graphic/barcode.h"
#include "print/job/print_state.h"
#include "util/byname.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

LabelJob::LabelJob(std::optional<std::string> printer) {
  scope_.declare("oPrint", Value());
  scope_.declare("oWin", Value());
  scope_.declare("oLapTxt", Value());
  // Dynamically scoped: the print routines of this window see it, other windows keep theirs.
  scope_.declare("SMPdf", Value(false));
  PrintTaskState& st = printState();
  keptJobPrinter_ = st.jobPrinter;
  if (printer) st.jobPrinter = *printer;
  rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
  callIfExists("RPRINTINIT");
}

LabelJob::~LabelJob() {
  if (auto p = printer(); p && !p->unprintableBarcodes().empty()) {
    std::string which;
    for (const std::string& t : p->unprintableBarcodes()) which += (which.empty() ? "" : ", ") + t;
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Vonalkódként nem nyomtatható, szövegként nyomtatva: " + which)});
  }
  callIfExists("RPRINTCLOSE");
  callIfExists("ABLAKZAR");
  printState().jobPrinter = keptJobPrinter_;
}

void LabelJob::page(int number) { callIfExists("RPAGEINIT", {Value(number)}); }

void LabelJob::segment(const std::string& font) { callIfExists("RSEGMENTINIT", {Value(font)}); }

void LabelJob::closePage(bool noFooter) {
  if (noFooter) callIfExists("RPAGECLOSE", {Value(), Value("")});
  else callIfExists("RPAGECLOSE");
}

void LabelJob::preview(const Value& direct, const Value& copies) {
  if (copies.isNil()) callIfExists("RPREVIEW", {direct});
  else callIfExists("RPREVIEW", {direct, copies});
}

std::shared_ptr<RPrinter> LabelJob::printer() const { return currentRPrinter(); }

void LabelJob::barcodeFont(const std::string& prefix, double widthFactor, double heightFactor) {
  auto p = printer();
  if (!p) return;
  const std::string face = print::bars::lastFaceStartingWith(p->fontFaces(), prefix);
  if (!face.empty()) p->setFace(face);
  else p->configureFont("");
  p->setFontWidth(p->fontWidth() * widthFactor);
  p->setFontHeight(p->fontHeight() * heightFactor);
}

void LabelJob::text(double x, double y, const std::string& s) {
  if (auto p = printer()) p->stringAt(x, y, s);
}

void LabelJob::line(double x1, double y1, double x2, double y2) {
  if (auto p = printer()) p->line(x1, y1, x2, y2);
}

}  // namespace vab::labels
