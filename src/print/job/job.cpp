#include "print/job/job.h"
#include "print/text/printer_codes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

bool empty(const Value& v) { return rt::isEmpty(v); }

void callOn(const Value& o, const char* method, std::vector<Value> args = {}) {
  o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

double member(const Value& o, const char* name) { return o.asObject()->getMember(name).numberOr(0); }

// Column width of the graphic grid.
double columnWidth(const RPrinter& p) {
  return p.lModBetuMeret && p.hasXMod && p.nFontMeretXMod != 0 ? p.nFontMeretXMod : p.nFontMeretX;
}

}  // namespace

std::string pageCaption(int page) {
  static const char* words[] = {"lap", "Seite", "page"};
  const int lang = R_NYELVM();
  return std::to_string(page) + ". " + words[lang >= 1 && lang <= 3 ? lang - 1 : 2];
}

std::string pdfPaperName(const Value& paper, bool landscape) {
  std::string name = paper.stringOr("");
  if (name.find_first_not_of(' ') == std::string::npos) name = "A4";
  if (landscape && name.find("Landscape") == std::string::npos) name += " Landscape";
  return name;
}

void RPRINTINIT(const Value& fullSettings, const Value& landscapeArg, const Value& paper) {
  Value landSc;
  const bool landscape = !empty(landscapeArg) || (rt::findVar("SMPRLandSc", landSc) && !empty(landSc));
  const Value current = currentPrintObject();
  Value pdf;
  if (LPDF(current) || (rt::findVar("SMPdf", pdf) && pdf.logicalOr(false))) {
    if (LPDF(current)) return;
    const std::string name = pdfPaperName(paper, landscape);
    if (!rt::functionExists("QPdfN")) util::callIfExists("LOADPDFDLL");
    if (rt::functionExists("QPdfN")) {
      rt::assignVar("oPrint", rt::callFunction("QPdfN", {Value(name)}));
      return;
    }
    // No PDF back end: the job goes to the graphic printer, and the user is told so.
    printMessage(txt("PDF készítés nem lehetséges, a nyomtatás a nyomtatóra megy.",
                     "PDF-Ausgabe ist nicht möglich, es wird auf den Drucker gedruckt.",
                     "PDF output is not available, printing goes to the printer."));
  }
  const bool full = fullSettings.isLogical() ? fullSettings.asLogical() : true;
  auto p = std::make_shared<RPrinter>();
  p->create(full, landscape);
  rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
}

void RPAGEINIT(const Value& pageArg) {
  const int page = static_cast<int>(pageArg.numberOr(1));
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    if (page > 1) {
      callOn(o, "CompressPage");
      callOn(o, "NewPage");
      const double w0 = member(o, "nBetuSzel0");
      callOn(o, "SetTextScaling", {Value::number(w0 != 0 ? member(o, "nBetuSzel") / w0 * 100 : 100)});
    }
  } else if (auto p = currentRPrinter()) {
    p->aPageSeg = std::vector<int>{};
  }
  Value lap;
  if (rt::findVar("oLapTxt", lap) && lap.isObject()) callOn(lap, "setCaption", {Value(pageCaption(page))});
  PrintTaskState& st = printState();
  st.row = Value(0);
  st.col = Value(0);
}

std::string ZTEGMENTINIT(const Value& font, const Value& codePage) {
  if (LPDF(currentPrintObject())) return {};
  auto p = currentRPrinter();
  if (!p) return {};
  if (!empty(p->cargo)) p->segClose();
  const int id = p->segOpen();
  if (!p->aPageSeg) p->aPageSeg = std::vector<int>{};
  p->aPageSeg->push_back(id);
  p->SetFont(font.stringOr(""), codePage);
  p->cargo = Value(true);
  return {};
}

void RPAGECLOSE(const Value& column, const Value& text, bool textGiven) {
  const bool footer = rt::callFunction("FILE", {Value("MARVO.TXT")}).logicalOr(false) || textGiven;
  const double col = column.numberOr(0);
  const std::string footText = text.isString() ? text.asString() : std::string("Marvo-T szoftver");
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    if (footer) {
      callOn(o, "SelectFont", {o.asObject()->getMember("nTimesItalB")});
      const double x = rt::callFunction("PDFMARGOX").numberOr(0) + col * member(o, "nBetuSzel");
      const double y = rt::callFunction("PDFMARGOY").numberOr(0) + (member(o, "nMaxSorPdf") + 1.5) * member(o, "nBetuMag");
      callOn(o, "DrawText", {Value::number(x), Value::number(y), Value(footText)});
      callOn(o, "SelectFont", {o.asObject()->getMember("nCourier")});
    }
    callOn(o, "CompressPage");
    return;
  }
  auto p = currentRPrinter();
  if (!p) return;
  if (footer) {
    ZTEGMENTINIT(Value("8.Times New Roman Bold Italic"));
    p->stringAt(std::max(TR_X(col - 1), 10.0), 10, footText);
  }
  p->segClose();
  p->cargo = Value();
  p->aPages.push_back(p->aPageSeg.value_or(std::vector<int>{}));
  p->aPageSeg.reset();
}

PrintRunBack::PrintRunBack() : device_(rt::currentTask().settings.device), job_(currentRPrinter().get()) {}

PrintRunBack::~PrintRunBack() {
  try {
    if (auto p = currentRPrinter(); p && p.get() != job_) RPRINTCLOSE();
  } catch (...) {  // the job's own failure on the way out changes nothing of what goes back
  }
  rt::currentTask().settings.device = device_;
}

void RPRINTCLOSE() {
  if (auto p = currentRPrinter()) {
    p->destroy();
    rt::assignVar("oPrint", Value());
  }
}

Value R_P_ROW(const Value& row) {
  if (!empty(row)) printState().row = row;
  if (graphicPrint()) return printState().row;
  return Value(print::PrinterDevice::prow());
}

Value R_P_COL() {
  if (graphicPrint()) return printState().col;
  return Value(print::PrinterDevice::pcol());
}

double TR_X(double column) {
  double x = leftMarginTenthMm();
  auto p = currentRPrinter();
  if (column > 0 && p) x += column * columnWidth(*p);
  return x;
}

double TR_Y(double row) {
  auto p = currentRPrinter();
  return p ? (p->nSor_lap - row) * p->nFontMeretY : 0;
}

double G_SOR_LAP() {
  const Value o = currentPrintObject();
  if (LPDF(o)) return member(o, "nMaxSorPdf");
  auto p = currentRPrinter();
  return p ? p->nSor_lap : 0;
}

double PAGECOLUMNS() {
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    const double bs = member(o, "nBetuSzel");
    std::vector<Value> none;
    const Value pw = o.asObject()->callMethod("PageWidth", rt::Args(std::span<Value>(none)));
    const double pageWidth = empty(pw) ? 595 : pw.numberOr(595);
    // The right margin as the list fitting leaves it: the left one, at most 15 points.
    const double mx = rt::callFunction("PDFMARGOX").numberOr(0);
    return bs > 0 ? (pageWidth - mx - std::min(mx, 15.0)) / bs : 0;
  }
  auto p = currentRPrinter();
  if (!p || p->aVP.size() < 3) return 0;
  const double cw = columnWidth(*p);
  return cw > 0 ? (p->aVP[2] - leftMarginTenthMm()) / cw : 0;
}

VAB_REGISTER(print_job) {
  using rt::Args;
  rt::registerFunction("RPRINTINIT", [](Args a) {
    RPRINTINIT(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("RPAGEINIT", [](Args a) {
    RPAGEINIT(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("ZTEGMENTINIT", [](Args a) { return Value(ZTEGMENTINIT(a[1], a[2])); }, 0, 2);
  rt::registerFunction("ZTEGMENTCLOSE", [](Args) { return Value(); }, 0, 0);
  // The callers elsewhere (memo and list printing) know the segment routines by these names.
  rt::registerFunction("RSEGMENTINIT", [](Args a) { return Value(ZTEGMENTINIT(a[1], a[2])); }, 0, 2);
  rt::registerFunction("RSEGMENTCLOSE", [](Args) { return Value(); }, 0, 0);
  rt::registerFunction("RPAGECLOSE", [](Args a) {
    RPAGECLOSE(a[1], a[2], a.count() >= 2);
    return Value();
  }, 0, 2);
  rt::registerFunction("RPRINTCLOSE", [](Args) {
    RPRINTCLOSE();
    return Value();
  }, 0, 0);
  rt::registerFunction("R_P_ROW", [](Args a) { return R_P_ROW(a[1]); }, 0, 1);
  rt::registerFunction("R_P_COL", [](Args) { return R_P_COL(); }, 0, 0);
  rt::registerFunction("TR_X", [](Args a) { return Value::number(TR_X(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("TR_Y", [](Args a) { return Value::number(TR_Y(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("G_SOR_LAP", [](Args) { return Value::number(G_SOR_LAP()); }, 0, 0);
}

}  // namespace vab
