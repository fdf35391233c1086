#include "print/report/alistaz.h"

#include <filesystem>
#include <optional>

#include <QImage>

#include "platform/gui/events.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/printer_params.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/text_out.h"
#include "print/pdf/list_output.h"
#include "print/pdf/pdf_output.h"
#include "print/pdf/pdf_view.h"
#include "print/preview/printing_window.h"
#include "print/report/array_headings.h"
#include "print/report/report_util.h"
#include "print/report/run_context.h"
#include "print/report/run_output.h"
#include "print/text/paper.h"
#include "print/text/printer_codes.h"
#include "ui/browse/headings.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::report {

using rt::Args;
using rt::Value;

namespace {

using detail::isSet, detail::elementOf, detail::num;

using util::sizeOf;

void code(int n) { PRINTCODES(PR_V(n)); }

// Whether a value may be stored in a field of that type as it is.
bool fits(char type, const Value& v) {
  switch (type) {
    case 'C':
    case 'M':
      return v.isString();
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      return v.isNumeric();
    case 'D':
      return v.isDate();
    case 'L':
      return v.isLogical();
    default:
      return false;
  }
}

class ArrayRun {
 public:
  explicit ArrayRun(Args a) : a_(a) {
    xHead = a[1];
    xRows = a[2];
    cTitle = a[3].stringOr("");
    cFirm = a[4];
    nRows = a[5];
    aFeed = a[6];
    nOutKey = a[7];
    cAnswer = a[8];
    xJob = a[9];
    nPage = a[10];
  }
  void run();

 private:
  Args a_;
  Value xHead, xRows, cFirm, nRows, aFeed, nOutKey, cAnswer, xJob, nPage;
  std::string cTitle;
  std::string cOutFile, cPrintFile;
  Value cOutKind;
  bool lOutPrint = true, lPageSave = false, lConvert = false, named = false;
  bool lSpSpPrint = false, lDirect = false, lRowPattern = false, progressOpen = false;
  Value xNumPic, bFilter, marks, colMarks, cellMarks, titleAdds, landscape;
  size_t titleAdd = 1;
  Value aRows, aColOrder;
  int tableArea = 0;
  std::string rowPattern;
  QImage rowImage;  // the row picture of a graphic printer (a PDF draws it from its file)
  RunSettings* saved_ = nullptr;
  bool claimed = false;
  std::string claimDir;

  bool graphic() const { return setting("SMGrafic").logicalOr(false); }
  bool graphicPrinted() const { return lOutPrint && graphic(); }
  std::string currentTitle() const {
    const Value add = elementOf(titleAdds, titleAdd);
    return isSet(titleAdds) && add.isString() ? cTitle + rt::chr(255) + add.asString() : cTitle;
  }
  void switchGraphic(bool on) { setSetting("SMGrafic", Value(on)); }
  bool outputChoice();
  void rows(const std::vector<int>& colPos);
  void footing(const std::vector<int>& colPos);
  void complete();
  void closeProgress() {
    if (!progressOpen) return;
    progressOpen = false;
    util::callIfExists("ABLAKZAR");
  }
};

bool ArrayRun::outputChoice() {
  const int key = static_cast<int>(num(nOutKey));
  if (key != 17 && key != 24) return true;
  if (key == 17) {
    std::vector<Value> argv = {Value(cOutFile), cOutKind, Value(lOutPrint), Value()};
    lPageSave = NYOMFILE(Args(std::span<Value>(argv))).logicalOr(false);
    cOutFile = std::string(rt::rtrim(argv[0].stringOr("")));
    cOutKind = argv[1];
    lOutPrint = argv[2].logicalOr(true);
    const std::string k = cOutKind.stringOr("");
    lConvert = k == "D" || k == "X";
  } else {
    lPageSave = true;
    claimDir = workDrive();
    cOutFile = claimSpreadsheetStem(claimDir);
    claimed = true;
    cOutKind = Value("X");
    lOutPrint = false;
  }
  const std::string kind(rt::alltrim(cOutKind.stringOr("")));
  if (kind.empty()) return false;
  cPrintFile = cOutFile;
  if (kind == "P") {
    if (setting("SMPdf").isLogical()) rt::assignVar("SMPdfSav", setting("SMPdf"));
    setSetting("SMPdf", Value(true));
    switchGraphic(true);
  } else if (lPageSave) {
    setSetting("SMSor_Lap", Value(1000000));
    setSetting("SMDbOssz", Value(false));
  }
  listState().lToPrinter = cPrintFile.empty();
  return true;
}

void ArrayRun::rows(const std::vector<int>& colPos) {
  ListState& ls = listState();
  const size_t cols = colPos.size();
  const double sorem = num(setting("SMnSorem"), 1);
  bool pageDue = false;
  auto& areas = table::workAreas();
  for (size_t r = 1; r <= sizeOf(aRows); ++r) {
    const Value row = elementOf(aRows, r);
    if (bFilter.isBlock() && !rt::evalBlock(bFilter, std::span<Value>(const_cast<Value*>(&row), 1)).logicalOr(false))
      continue;
    Value mark;
    if (lOutPrint && !lSpSpPrint) {
      if (pageDue || num(R_P_ROW()) > ls.nPageRows) {
        std::vector<Value> argv = {cFirm, nPage, Value(currentTitle()), Value(true), Value(), Value(ls.nPageRows),
                                   Value(), Value(isSet(elementOf(titleAdds, titleAdd)))};
        byName("FEJLECIR", argv);
        nPage = argv[1];
        pageDue = false;
      }
      R_SAY(num(R_P_ROW()) + sorem, 0, Value(""));
      if (isSet(marks)) mark = elementOf(marks, r);
      if (isSet(mark) && !(mark.isNumeric() && mark.asNumber() == 2)) {
        code(5);
        if (lRowPattern) {
          const double at = num(R_P_ROW());
          const double width = reportContext().layout.nListWidth;
          if (rowImage.isNull()) {
            NYOMTATBMPPDF(rowPattern, 0, at + 0.2, width, at + 1.15);
          } else if (const std::shared_ptr<RPrinter> p = currentRPrinter()) {
            p->image(TR_X(0), TR_Y(at + 1.15), TR_X(width), TR_Y(at + 0.2), rowImage);
          }
        }
      }
    }
    const bool rowMarked = isSet(mark);
    for (size_t c = 1; c <= cols; ++c) {
      const size_t col = static_cast<size_t>(num(elementOf(aColOrder, c)));
      const Value v = elementOf(row, col);
      if (lOutPrint) {
        const bool bold = !rowMarked && (isSet(elementOf(colMarks, c)) ||
                                         (cellMarks.isArray() && isSet(elementOf(elementOf(cellMarks, r), c))));
        if (bold) code(5);
        Value pic;
        if (v.isNumeric() && xNumPic.isString() && !xNumPic.asString().empty()) pic = xNumPic;
        else if (v.isNumeric() && xNumPic.isArray() && isSet(elementOf(xNumPic, c))) pic = elementOf(xNumPic, c);
        const double at = c == 1 && lSpSpPrint ? num(R_P_ROW()) + 1 : num(R_P_ROW());
        R_SAY(at, colPos[c - 1], v, pic);
        if (bold) code(6);
      } else if (tableArea > 0) {
        // The value goes into its printed column's field, whatever array column it came from.
        table::WorkArea* out = areas.area(tableArea);
        if (!out) continue;
        if (c == 1) out->append();
        if (static_cast<int>(c) > out->fieldCount()) continue;
        const char type = out->file().fields()[c - 1].type;
        try {
          if (fits(type, v)) out->fieldPut(static_cast<int>(c), v);
          else if ((type == 'N' || type == 'F') && v.isString()) out->fieldPut(static_cast<int>(c), VALSTRTRAN(v.asString()));
        } catch (const rt::RuntimeError&) {
          // A value the field cannot hold is left out.
        }
      }
    }
    if (lOutPrint && !lSpSpPrint && (mark.isLogical() || mark.isNumeric())) {
      if (!(mark.isNumeric() && mark.asNumber() == 2)) code(6);
      if (mark.isNumeric()) {
        ++titleAdd;
        // The next row starts a new page whenever the page is shorter than 90 rows.
        pageDue = ls.nPageRows < 90;
      }
    }
    if (gui::inkey(-1) == 27 && FMEGALLIT()) break;
  }
}

void ArrayRun::footing(const std::vector<int>& colPos) {
  gui::Browse* grid = xHead.isObject() ? browse::gridOf(xHead) : nullptr;
  if (!grid || !lOutPrint || bFilter.isBlock()) return;
  std::vector<std::string> feet;
  bool any = false;
  for (int c = 1; c <= grid->colCount(); ++c) {
    auto col = grid->getColumn(c);
    const std::string f = col ? col->footing.substr(0, col->footing.find(';')) : std::string();
    feet.push_back(f);
    any = any || !rt::alltrim(f).empty();
  }
  if (!any) return;
  R_SAY(num(R_P_ROW()) + 1, 0, Value(""));
  code(5);
  for (size_t c = 0; c < feet.size() && c < colPos.size(); ++c)
    if (!rt::alltrim(feet[c]).empty()) R_SAY(num(R_P_ROW()), colPos[c], Value(feet[c]));
  code(6);
}

void ArrayRun::complete() {
  ListState& ls = listState();
  while (gui::inkey(-1) != 0) {
  }
  const bool close = LAPDOB(aFeed, Value(2), nullptr).logicalOr(true);
  if (lSpSpPrint && lOutPrint) rt::evalBlock(hook("FuSpPrintV"));
  if (graphicPrinted()) {
    finishListJob(xJob, close, lDirect, cAnswer, named, cOutFile);
  } else {
    if (lOutPrint && ls.lToPrinter) {
      if (lSpSpPrint) {
        PRINTCODES(PR_VEZ(1));
        PRINTCODES(PR_VEZ(9));
      }
      if (close) {
        if (ls.lDosLandscape) code(21);
        else if (!lSpSpPrint) print::PrinterDevice::eject();
      }
    }
    closeProgress();
  }
  saved_->restorePaging();
  if (lOutPrint && !graphic()) saved_->restorePrintFile();
  if (!lOutPrint && tableArea > 0) {
    auto& areas = table::workAreas();
    table::WorkArea* out = areas.area(tableArea);
    if (out) {
      const int64_t records = out->lastRec();
      const Value structure = table::structureToArray(out->structure());
      const std::string path = out->file().path();
      areas.close(tableArea);
      if (cOutKind.stringOr("") == "X") {
        const std::string stem = path.substr(0, path.size() - std::filesystem::path(path).extension().string().size());
        finishSpreadsheet(stem, reportContext().layout.aColHeads, cTitle, records, structure, num(nOutKey) == 24);
      }
    }
    tableArea = 0;
  }
}

void ArrayRun::run() {
  RunSettings saved;
  saved_ = &saved;
  ListState& ls = listState();
  lSpSpPrint = hook("FuSpPrintV").isBlock();
  lDirect = hookExists("DIREKTPRNT");
  if (const Value p = hook("acALNumPic"); p.isString() || p.isArray()) xNumPic = p;
  if (const Value f = hook("bFilter"); f.isBlock()) bFilter = f;
  const Value convert = hook("AVDatJav");
  lConvert = convert.isNumeric() || convert.isArray();
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("lPdf", Value(false));
  scope.declare("SMPdfSav", setting("SMPdf"));
  ReportRun reportRun;
  struct Finally {
    ArrayRun& run;
    int selected = table::workAreas().current();
    ~Finally() {
      try {
        table::workAreas().select(selected);
        if (run.claimed) releaseSpreadsheetClaim(run.claimDir, run.cOutFile);
        run.closeProgress();
        if (run.a_.count() >= 9) run.a_.ref(9) = run.xJob;
        if (run.a_.count() >= 10) run.a_.ref(10) = run.nPage;
      } catch (...) {
      }
    }
  } finally{*this, table::workAreas().current()};
  ls.lToPrinter = true;
  listLayout() = ListLayout{};
  // 4. A PDF file named by the caller.
  if (const Value par = hook("aPrFilePar"); par.isArray()) {
    cOutFile = elementOf(par, 1).stringOr("");
    setSetting("SMPdf", Value(isSet(elementOf(par, 2))));
    cOutKind = Value("P");
    lOutPrint = true;
    rt::assignVar("aPrFilePar", Value());
    named = true;
  }
  if (setting("SMPdf").logicalOr(false) && LOADPDFDLL()) {
    ls.lToPrinter = false;
    lPageSave = false;
    switchGraphic(true);
  }
  // 6. Marks, pictures, landscape, separator.
  marks = hook("BVPrnVezS");
  colMarks = hook("BVPrnVezO");
  cellMarks = hook("BVPrnVezSO");
  titleAdds = hook("BVCimKieg");
  if (hookExists("aAVPicture")) xNumPic = hook("aAVPicture");
  if (hookExists("SMLANDSCAPE")) landscape = Value(isSet(hook("SMLANDSCAPE")));
  ls.cColSep = columnSeparator();
  ls.lDosLandscape = false;
  // 7. The rows and the column order.
  if (xRows.isObject()) {
    aRows = xRows.asObject()->getMember("aArray");
    aColOrder = xRows.asObject()->getMember("aFldSpecW");
  } else {
    aRows = xRows;
  }
  if (!aColOrder.isArray() || sizeOf(aColOrder) == 0) {
    std::vector<Value> ids;
    for (size_t i = 1; i <= sizeOf(elementOf(aRows, 1)); ++i) ids.push_back(Value(static_cast<int>(i)));
    aColOrder = Value::array(std::move(ids));
  }
  if (!outputChoice()) return;
  // Without a browse, and for a table or spreadsheet, the first row gives the columns.
  if ((!xHead.isObject() || !lOutPrint) && !elementOf(aRows, 1).isArray()) return;
  const double sorLap = num(setting("SMSor_Lap"));
  ls.nPageRows = sorLap > 0 ? static_cast<int>(sorLap) : isSet(nRows) ? static_cast<int>(num(nRows, 60)) : 60;
  const std::string kind = cOutKind.stringOr("");
  if (kind == "N" || kind == "F") switchGraphic(false);
  Value numStart(false);
  const bool newJob = LAPDOB(aFeed, Value(1), &numStart).logicalOr(true);
  if (!nPage.isNumeric() || newJob) nPage = Value(0);
  // 12. The graphic or PDF job.
  if (graphicPrinted()) {
    if (!openListJob(xJob, newJob, landscape)) return;
    const std::string picture = AKEPFILEVAN("SORMINTA");
    if (!picture.empty()) {
      rowPattern = util::callIfExists("FILEPATH", {Value(picture)}).stringOr("");
      if (rowPattern.empty()) rowPattern = picture;
      rowPattern = rt::resolveTaskPath(rowPattern);
      if (LPDF(hook("oPrint"))) {
        std::error_code ec;
        lRowPattern = std::filesystem::is_regular_file(rowPattern, ec);
      } else {
        // A graphic printer gets the picture loaded once, as the bitmap of its presentation space.
        rowImage = QImage(QString::fromStdString(rowPattern));
        lRowPattern = !rowImage.isNull();
      }
    }
  } else if (lOutPrint) {
    if (ls.lToPrinter) {
      if (!PRINTEROK()) return;
    } else {
      SETPRTO(Value(printFilePath(cPrintFile)));
    }
  }
  if (lOutPrint && hook("FuSpPrintK").isBlock()) rt::evalBlock(hook("FuSpPrintK"));
  // 15. Text columns typed for a table or spreadsheet.
  if (lConvert) {
    if (!hookExists("AVDatJav")) scope.declare("AVDatJav");
    AVDATJAV(aRows, hook("AVDatJav"), xHead);
  }
  // 16. The column layout.
  ArrayHeadings heads = arrayHeadings(xHead, aRows, lOutPrint, aColOrder, xNumPic);
  ListColumnLayout& lay = reportContext().layout;
  lay.cHeadLine1 = heads.line1;
  lay.cHeadLine2 = heads.line2;
  lay.nListWidth = heads.width;
  lay.aColHeads = heads.colHeads;
  if (heads.colPos.empty()) return;
  if (listLayout().landscape) ls.lDosLandscape = true;
  if (!graphicPrinted()) {
    progressOpen = PRNTJELZ().isObject();
    if (ls.lToPrinter && lOutPrint && ls.lDosLandscape) code(22);
  }
  if (lOutPrint) {
    std::vector<Value> argv = {cFirm, nPage, Value(currentTitle()), Value(newJob), Value(), Value(ls.nPageRows),
                               numStart};
    byName("FEJLECIR", argv);
    nPage = argv[1];
    if (graphic() && (!isSet(nRows) || RPMAXROW() < ls.nPageRows) && num(setting("SMSor_Lap")) < 1000)
      ls.nPageRows = RPMAXROW();
  } else {
    cOutFile = EKTELEN(cOutFile);
    std::vector<Value> argv = {Value(cOutFile), xHead, aRows, aColOrder, cOutKind};
    tableArea = static_cast<int>(num(byName("ADBFGEN", argv)));
  }
  rows(heads.colPos);
  if (lOutPrint) footing(heads.colPos);
  complete();
}

}  // namespace

void ALISTAZ(Args args) {
  ArrayRun run(args);
  run.run();
}

VAB_REGISTER(report_alistaz) {
  rt::registerFunction("ALISTAZ", [](Args a) {
    ALISTAZ(a);
    return Value();
  }, 0, 10);
  rt::registerFunction("AFEJLECGEN", [](Args a) {
    const ArrayHeadings h = arrayHeadings(a[1], a[2], a[3].logicalOr(true), a[5], a[6]);
    ListColumnLayout& lay = reportContext().layout;
    lay.cHeadLine1 = h.line1;
    lay.cHeadLine2 = h.line2;
    lay.nListWidth = h.width;
    if (a.count() >= 4) a.ref(4) = h.colHeads;
    std::vector<Value> pos;
    for (int p : h.colPos) pos.push_back(Value(p));
    return Value::array(std::move(pos));
  }, 0, 6);
  rt::registerFunction("AVDATJAV", [](Args a) {
    if (a.count() == 0) return Value();
    return AVDATJAV(a.ref(1), a[2], a[3]);
  }, 0, 3);
}

}  // namespace vab::report
