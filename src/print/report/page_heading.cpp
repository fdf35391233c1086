#include "print/report/page_heading.h"

#include <algorithm>
#include <cmath>

#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/report/run_context.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::report {

using rt::Value;

namespace {

int len(std::string_view s) { return static_cast<int>(rt::utf8Length(s)); }
double row() { return R_P_ROW().numberOr(0); }
bool graphic() { return graphicPrint(); }

void callPrint(const char* method, std::vector<Value> args) {
  const Value o = currentPrintObject();
  if (o.isObject()) o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

// The PDF writer's bold or regular Courier.
void pdfFont(bool bold) {
  const Value o = currentPrintObject();
  if (!o.isObject()) return;
  std::vector<Value> flags(7);
  flags.push_back(Value(bold ? 1 : 0));
  callPrint("SetFontFlags", flags);
  callPrint("SelectFont", {o.asObject()->getMember(bold ? "nCourierB" : "nCourier")});
}

}  // namespace

std::string printerChar(unsigned char b) {
  Value kod;
  const bool cp437 = rt::findVar("SMPrKod", kod) && kod.numberOr(0) == 437;
  return rt::toUtf8(std::string(1, static_cast<char>(b)), cp437 ? rt::CodePage::Cp437 : rt::CodePage::Cp852);
}

void FEJLECIR(const Value& cFirm, Value& nPage, const Value& cTitle, const Value& lNewPage, const Value& nPagesBefore,
              const Value& nPageRows, const Value& lFresh, const Value& lAllTitles) {
  VAB_PROC("FEJLECIR");
  const ListColumnLayout& L = reportContext().layout;
  const bool pdf = LPDF(currentPrintObject());
  const bool grafic = graphic();
  Value hook;
  const bool special = rt::findVar("FuSpPrintK", hook) && hook.isBlock();
  static const char* pageTexts[] = {".lap", ".Seite", ".Page"};
  const std::string cLap = pageTexts[util::languageIndex() - 1];
  std::string cDate = rt::dtoc(rt::clock::today());
  Value spec;
  if (rt::findVar("SpecModDat", spec)) {
    if (spec.isDate()) cDate = rt::dtoc(spec.asDate());
    else if (spec.isString()) cDate = spec.asString();
  }
  const int nRight = len(cDate) + len(cLap) + 4;
  const Value title = cTitle.isArray() ? (cTitle.asArray()->size() ? cTitle.asArray()->at(1) : Value()) : cTitle;
  const int before = static_cast<int>(nPagesBefore.numberOr(0));
  const bool fresh = lFresh.logicalOr(false);
  const double pageRows = nPageRows.numberOr(60);
  const int width = L.nListWidth;
  if (!nPage.isNumeric()) nPage = Value(0);

  if (lNewPage.logicalOr(false) || row() > pageRows - 4 || fresh) {
    nPage = Value(nPage.asInt() + 1);
    const int page = static_cast<int>(nPage.asInt());
    if (!grafic) {
      // A fresh page, or one the caller's own set-up pages, starts from the top without a form feed.
      if (!fresh && !special && print::PrinterDevice::prow() != 0) print::PrinterDevice::eject();
      else print::PrinterDevice::setPrc(0, 0);
    } else {
      if (!fresh) {
        auto p = currentRPrinter();
        const bool hasSegments = p && p->aPageSeg && !p->aPageSeg->empty();
        if (page + before > 1 || hasSegments) RPAGECLOSE();
        RPAGEINIT(Value(page + before));
      }
      ZTEGMENTINIT(Value(SMPRFONT_G()));
    }
    R_SAY(1, 0, cFirm.isString() ? cFirm : Value(""));
    R_SAY(1, std::max<double>(width - nRight, R_P_COL().numberOr(0) + 1),
          Value(cDate + rt::str(static_cast<double>(page), 4) + cLap));
    Value second;
    if (rt::findVar("FelhNev_M", second) && second.isString() && !rt::alltrim(second.asString()).empty())
      R_SAY(2, 0, second);
  } else {
    R_SAY(row() + 2, 0, Value(" "));
  }

  // Title lines: character 255 separates them; after page 1 only the first unless all are asked.
  const std::string text = rt::strtran(title.stringOr(""), rt::chr(255), "\r\n");
  const int lines = static_cast<int>(rt::mlCount(text, 500));
  const int shown = nPage.asInt() == 1 || lAllTitles.logicalOr(false) ? lines : std::min(lines, 1);
  for (int i = 1; i <= shown; ++i) {
    std::string cLine(rt::alltrim(rt::memoLine(text, 500, i)));
    if (len(cLine) > width) cLine = rt::strtran(cLine, " vagy ", "/");
    do {
      std::string cRest;
      if (len(cLine) > width) DARABOL(cLine, cRest, std::max(width - 5, 1));
      const double col = std::max((width - len(cLine)) / 2.0, 0.0);
      if (pdf) {
        pdfFont(true);
        if (i == 1) callPrint("SetTextUnderline", {Value(1)});
        R_SAY(row() + 1, col, Value(cLine));
        if (i == 1) callPrint("SetTextUnderline", {Value(0)});
      } else if (grafic) {
        ZTEGMENTINIT(Value(SMPRFONT_G() + " Bold"));
        R_SAY(row() + 1, col, Value(cLine));
      } else {
        // The underline codes go out around the line but take no room in the row.
        const double r = row() + 1;
        R_SAY(r, col, Value(""));
        if (!special && i == 1) PRINTCODES(PR_VEZ(7));
        R_SAY(r, col, Value(cLine));
        if (!special && i == 1) PRINTCODES(PR_VEZ(8));
      }
      cLine = cRest;
    } while (!cLine.empty());
  }

  // Column headings between rules.
  if (grafic) {
    if (pdf) pdfFont(true);
    else ZTEGMENTINIT(Value(SMPRFONT_G() + " Bold"));
    R_P_ROW(Value::number(row() + 1));
    RVONAL(Value(2), width, row());
    CIMFELD(L.cHeadLine1);
    if (!L.cHeadLine2.empty()) CIMFELD(L.cHeadLine2);
    R_P_ROW(Value::number(row() + 1));
    RVONAL(Value(2), width, row());
    if (pdf) pdfFont(false);
    else ZTEGMENTINIT(Value(SMPRFONT_G()));
  } else {
    R_SAY(row() + 1, 0, Value(rt::replicate(printerChar(196), width)));
    R_SAY(row() + 1, 0, Value(L.cHeadLine1));
    if (!L.cHeadLine2.empty()) R_SAY(row() + 1, 0, Value(L.cHeadLine2));
    R_SAY(row() + 1, 0, Value(rt::replicate(printerChar(205), width)));
  }
}

VAB_REGISTER(report_page_heading) {
  rt::registerFunction("FEJLECIR", [](rt::Args a) {
    Value page = a[2];
    FEJLECIR(a[1], page, a[3], a[4], a[5], a[6], a[7], a[8]);
    if (a.count() >= 2) a.ref(2) = page;
    return Value();
  }, 0, 8);
}

}  // namespace vab::report
