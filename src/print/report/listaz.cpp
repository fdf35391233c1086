#include "print/report/listaz.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/gui/events.h"
#include "platform/rt/files.h"
#include "platform/rt/arrays.h"
#include "platform/rt/macro.h"
#include "platform/rt/picture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/printer_params.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/pdf/list_output.h"
#include "print/pdf/pdf_output.h"
#include "print/pdf/pdf_view.h"
#include "print/preview/end_point.h"
#include "print/preview/printing_window.h"
#include "print/report/report_util.h"
#include "print/report/run_context.h"
#include "print/report/run_output.h"
#include "print/text/paper.h"
#include "print/text/printer_codes.h"
#include "platform/print/printer_device.h"
#include "ui/browse/headings.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::report {

using rt::Args;
using rt::Value;

namespace {

using detail::isSet, detail::elementOf, detail::num, detail::len;

using util::sizeOf;

// Equal values of one type ("=="); values of different types differ.
bool same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isNil()) return true;
  if (a.isArray() || a.isBlock() || a.isObject()) return false;
  return rt::valuesEqual(a, b, true);
}

Value cloneOf(const Value& a) { return a.isArray() ? Value(rt::aclone(*a.asArray())) : a; }

// A field value of a work area without changing the selected one.
Value fieldOf(int area, int field) {
  table::WorkArea* wa = table::workAreas().area(area);
  return wa && !wa->eof() && field <= wa->fieldCount() ? wa->fieldGet(field) : Value();
}

class ListRun {
 public:
  explicit ListRun(Args a) : a_(a) {
    aDataBase = a[1];
    nWork = a[2];
    cFirm = a[3];
    aFldSpecW = a[4];
    aSum = a[5];
    nRows = a[6];
    aFeed = a[7];
    bEof = a[8];
    nSummaryKind = a[9];
    xKeyCount = a[10];
    aNoRepeat = a[11];
    nPageKeys = a[12];
    bTitleAdd = a[13];
    aPicture = a[14];
    xJob = a[15];
    cAnswer = a[16];
    nPage = a[17];
  }

  void run();

 private:
  Args a_;
  Value aDataBase, nWork, cFirm, aFldSpecW, aSum, nRows, aFeed, bEof, nSummaryKind, xKeyCount, aNoRepeat, nPageKeys,
      bTitleAdd, aPicture, xJob, cAnswer, nPage;
  // Hooks read at the start.
  bool keyRowHook = false, spPrintV = false, sumProc = false, onlyTotals = false, direct = false;
  Value bKulcsVBkE, lPrnVezO, lPrnVezS, landscape, bFilter, recordList;
  bool pdfLoaded = false;
  bool graficChanged = false;
  std::optional<bool> graficBefore;
  Value soremBefore;
  std::string title, titleSaved;
  DelimitedText text;
  bool progressOpen = false;
  RunSettings* saved_ = nullptr;
  bool claimed = false;
  std::string claimDir;

  // Loop values.
  int nListed = 0, groups = 0;
  double pageBase = 0;
  bool interrupted = false;
  std::vector<double> colEnd;
  size_t listPos = 1;
  int startArea = 0;
  uint32_t startRec = 0, startListedRec = 0;

  ReportContext& c() const { return reportContext(); }
  ListRunState& r() const { return reportContext().run; }

  int workArea() const { return static_cast<int>(nWork.numberOr(0)); }
  bool graphic() const { return setting("SMGrafic").logicalOr(false); }
  bool printed() const { return r().lOutPrint && !r().lTextOut; }
  bool graphicPrinted() const { return r().lOutPrint && !r().lTextOut && graphic(); }
  bool workTable() const { return workArea() != startArea; }
  bool eof();
  void writeBackJob();
  void writeBackPage();

  bool setUp();
  bool outputChoice();
  bool listTypeSetUp();
  void rebuildKeyColumns();
  bool prepareOutput();
  void firstPage();
  void loop();
  void closing();
  void complete();
  void heading(const Value& base, bool newPage = true);
  void advance(double rows);
  void code(int n);
  bool keyChanged();
  void addSums(size_t i, const Value& raw, const std::string& shown, bool deleted);
  void followWork();
  void closeProgress();
};

bool ListRun::eof() {
  if (recordList.isArray()) return listPos > sizeOf(recordList);
  if (bEof.isBlock()) return rt::evalBlock(bEof).logicalOr(true);
  table::WorkArea* wa = table::workAreas().area(workArea());
  return !wa || wa->eof();
}

void ListRun::writeBackJob() {
  if (a_.count() >= 15) a_.ref(15) = xJob;
}

void ListRun::writeBackPage() {
  if (a_.count() >= 17) a_.ref(17) = nPage;
}

void ListRun::code(int n) { PRINTCODES(PR_V(n)); }

void ListRun::advance(double rows) { R_SAY(num(R_P_ROW()) + rows, 0, Value("")); }

void ListRun::heading(const Value& base, bool newPage) {
  std::vector<Value> argv = {cFirm, nPage, Value(title), Value(newPage), base, Value(listState().nPageRows)};
  byName("FEJLECIR", argv);
  nPage = argv[1];
}

void ListRun::closeProgress() {
  if (!progressOpen) return;
  progressOpen = false;
  util::callIfExists("ABLAKZAR");
}

// The listed table follows the work table's record (its field 1 holds the record number).
void ListRun::followWork() {
  if (!workTable()) return;
  table::WorkArea* listed = table::workAreas().area(startArea);
  table::WorkArea* work = table::workAreas().area(workArea());
  if (!listed || !work) return;
  if (work->eof()) {
    listed->goTo(listed->lastRec() + 1);
    return;
  }
  listed->goTo(static_cast<uint32_t>(num(work->fieldGet(1))));
}

bool ListRun::setUp() {
  ListRunState& run = r();
  ListState& ls = listState();
  // 3. The browse state object stands for several arguments.
  if (aDataBase.isObject()) {
    rt::Object& o = *aDataBase.asObject();
    nWork = o.getMember("nDBWork");
    aFldSpecW = o.getMember("aFldSpecW");
    aSum = o.getMember("aSumSpecW");
    bEof = o.getMember("bEof");
    bFilter = o.getMember("bFilter");
    const Value list = o.getMember("cWBFileNev");
    if (list.isArray() && sizeOf(list) > 0) recordList = list;
    aDataBase = o.getMember("aDataBase");
  }
  // 4. The work area and where the run starts.
  auto& areas = table::workAreas();
  startArea = areas.current();
  if (nWork.isNil() || num(nWork) <= 0) nWork = Value(startArea);
  if (workTable()) followWork();
  // 5. The key that started the list.
  if (xKeyCount.isNumeric() && xKeyCount.asNumber() > 5) {
    run.nOutKey = xKeyCount;
    xKeyCount = Value();
  }
  if (const Value k = hook("nSMLastKey"); isSet(k)) run.nOutKey = k;
  // 6. A fresh list.
  ls.lDosLandscape = false;
  ls.lToPrinter = true;
  listLayout() = ListLayout{};
  if (table::WorkArea* wa = areas.area(workArea())) c().keys.cKeyExpr = wa->orderKey();
  c().layout.aFields = aFldSpecW.isArray() ? aFldSpecW : Value::array();
  c().layout.nFirstSumPos = 0;
  setSetting("SMnSorem", SOREMELL(setting("SMnSorem")));
  // 7. A PDF file named by the caller.
  if (const Value par = hook("aPrFilePar"); par.isArray()) {
    run.cOutFile = elementOf(par, 1).stringOr("");
    setSetting("SMPdf", Value(isSet(elementOf(par, 2))));
    if (isSet(elementOf(par, 3))) nSummaryKind = elementOf(par, 3);
    run.cOutKind = Value("P");
    run.lOutPrint = true;
    rt::assignVar("aPrFilePar", Value());
    run.lPrFilePar = true;
  }
  // 8. PDF output.
  if (setting("SMPdf").logicalOr(false) && LOADPDFDLL()) {
    pdfLoaded = true;
    ls.lToPrinter = false;
    run.lPageSave = false;
    graficBefore = graphic();
    setSetting("SMGrafic", Value(true));
  }
  // 9. Emphasis and landscape.
  lPrnVezO = hook("L_PrnVezO");
  lPrnVezS = hook("L_PrnVezS");
  landscape = hook("SMLANDSCAPE");
  // 10. Delimited text into a file the caller names.
  if (const Value t = hook("TFileName"); t.isString()) {
    run.cPrintFile = t.asString();
    run.cOutKind = Value("T");
    run.lOutPrint = true;
    run.lTextOut = true;
    run.lFixedText = hook("SMNoTab").logicalOr(false);
    ls.lToPrinter = false;
  }
  // 11. The output dialog or the spreadsheet key.
  if (!outputChoice()) return false;
  // 12.-15.
  ls.cColSep = columnSeparator();
  const double sorLap = num(setting("SMSor_Lap"));
  ls.nPageRows = sorLap > 0 ? static_cast<int>(sorLap) : isSet(nRows) ? static_cast<int>(num(nRows, 60)) : 60;
  if (isSet(hook("SMDBFGEN"))) {
    run.lOutPrint = false;
    if (const Value n = hook("SMDBFNEV"); isSet(n)) run.cOutFile = n.stringOr("");
  }
  if (!aSum.isArray()) aSum = Value::array();
  // 16. List type and keys.
  if (sizeOf(aSum) > 0 && !c().keys.cKeyExpr.empty()) {
    if (!listTypeSetUp()) return false;
  }
  // 17. Print files are written in text mode.
  const std::string kind = run.cOutKind.stringOr("");
  if ((kind == "N" || kind == "F") && graphic()) {
    if (!graficBefore) graficBefore = true;
    setSetting("SMGrafic", Value(false));
  }
  // 18. Form feed before the list; the page counter.
  Value numStart(false);
  run.lNewJob = LAPDOB(aFeed, Value(1), &numStart).logicalOr(true);
  run.lNumStart = numStart.logicalOr(false);
  if (!nPage.isNumeric() || run.lNewJob) nPage = Value(0);
  return true;
}

bool ListRun::outputChoice() {
  ListRunState& run = r();
  const int key = static_cast<int>(num(run.nOutKey));
  if (key != 17 && key != 24) return true;
  if (key == 17) {
    std::vector<Value> argv = {Value(run.cOutFile), run.cOutKind, Value(run.lOutPrint), Value(), Value(run.lTextOut)};
    const Value save = NYOMFILE(Args(std::span<Value>(argv)));
    run.cOutFile = std::string(rt::rtrim(argv[0].stringOr("")));
    run.cOutKind = argv[1];
    run.lOutPrint = argv[2].logicalOr(true);
    run.lTextOut = argv[4].logicalOr(false);
    run.lPageSave = save.logicalOr(false);
    if (run.lTextOut) run.lOutPrint = true;
  } else {
    run.lPageSave = true;
    const Value ex = hook("ExFileName");
    if (isSet(ex)) {
      run.cOutFile = ex.stringOr("");
      rt::assignVar("ExFileName", Value(""));
    } else {
      claimDir = workDrive();
      run.cOutFile = claimSpreadsheetStem(claimDir);
      claimed = true;
    }
    run.cOutKind = Value("X");
    run.lOutPrint = false;
  }
  const std::string kind(rt::alltrim(run.cOutKind.stringOr("")));
  if (kind.empty()) return false;
  run.cPrintFile = run.cOutFile;
  if (kind == "P") {
    rt::assignVar("SMPdfSav", setting("SMPdf").isLogical() ? setting("SMPdf") : hook("SMPdfSav"));
    setSetting("SMPdf", Value(true));
    if (!graficBefore) graficBefore = graphic();
    setSetting("SMGrafic", Value(true));
  } else if (run.lPageSave) {
    setSetting("SMSor_Lap", Value(1000000));
    setSetting("SMDbOssz", Value(false));
  }
  listState().lToPrinter = run.cPrintFile.empty();
  return true;
}

bool ListRun::listTypeSetUp() {
  ListRunState& run = r();
  ListKeyState& keys = c().keys;
  if (nSummaryKind.isNil()) {
    const int type = listTypeDialog(run.lOutPrint);
    if (type > 0) nSummaryKind = Value(type);
    if (type > 0 && run.lOutPrint && hookExists("Pr_Csik")) {
      if (const auto stripes = stripesDialog()) {
        soremBefore = setting("SMnSorem");
        if (!isSet(soremBefore)) setSetting("SMnSorem", Value(1));
        run.lStripes = *stripes;
      }
    }
  }
  if (nSummaryKind.isNil() || num(nSummaryKind) <= 0) return false;
  keys.nKeyLevels = 1;
  keys.aKeyValues = Value::array();
  keys.aKeyTexts = Value::array();
  const int type = static_cast<int>(num(nSummaryKind));
  table::WorkArea* work = table::workAreas().area(workArea());
  if (type == 1) {
    keys.nKeyLevels = 0;
  } else if (type == 2 || type == 3) {
    keys.lKeysOn = true;
    run.lNewPagePerGroup = type == 3;
    if (workTable() && work) {
      const int fields = work->fieldCount() - 1;
      keys.nKeyLevels = std::max(fields, 1);
      int chosen = 0;
      if (xKeyCount.isLogical() && keys.nKeyLevels > 1) chosen = keyCountDialog(keys.nKeyLevels);
      if (chosen > 0) xKeyCount = Value(chosen);
      // A caller's count beyond the work table's key fields would read fields it has not.
      if (xKeyCount.isNumeric() && isSet(xKeyCount) && static_cast<int>(xKeyCount.asNumber()) != keys.nKeyLevels) {
        keys.nKeyLevels = std::clamp(static_cast<int>(xKeyCount.asNumber()), 1, keys.nKeyLevels);
        keys.lLevelsChosen = keys.nKeyLevels != std::max(fields, 1);
      }
    }
  } else {
    keys.lKeysOn = true;
    keys.lKeyTexts = true;
    rebuildKeyColumns();
  }
  return true;
}

void ListRun::rebuildKeyColumns() {
  ListKeyState& keys = c().keys;
  std::vector<Value> cols;
  std::vector<Value> pics;
  const bool withPics = aPicture.isArray();
  auto pictureOf = [&](const Value& spec) -> Value {
    for (size_t j = 1; j <= sizeOf(aFldSpecW); ++j)
      if (elementOf(aFldSpecW, j).isArray() && spec.isArray() && elementOf(aFldSpecW, j).asArray() == spec.asArray())
        return elementOf(aPicture, j);
    return Value();
  };
  auto columnFor = [&](const Value& searched) -> Value {
    for (size_t j = 1; j <= sizeOf(aFldSpecW); ++j) {
      std::vector<Value> argv = {elementOf(aFldSpecW, j), searched};
      if (byName("FKERES", argv).logicalOr(false)) return elementOf(aFldSpecW, j);

    }
    return Value();
  };
  table::WorkArea* work = table::workAreas().area(workArea());
  if (!workTable()) {
    keys.nKeyLevels = 1;
    table::WorkArea* listed = table::workAreas().area(startArea);
    int field = 0;
    if (listed)
      for (int f = 1; f <= listed->fieldCount() && !field; ++f)
        if (rt::at(rt::upper(listed->fieldName(f)), rt::upper(keys.cKeyExpr)) > 0) field = f;
    Value col;
    if (field && rt::upper(std::string(rt::alltrim(keys.cKeyExpr))) == rt::upper(listed->fieldName(field)))
      col = columnFor(Value(field));
    if (col.isNil()) {
      const std::string head = field ? lookup::FEJGEN(aDataBase, Value(field)) : std::string();
      const std::string expr = keys.cKeyExpr;
      const rt::BlockPtr key = table::compileIndexExpression(expr);
      col = Value::array({Value(head), Value(rt::CodeBlock::fromFunction([key](Args) { return key->call({}); }))});
    }
    cols.push_back(col);
    pics.push_back(pictureOf(col));
  } else {
    keys.nKeyLevels = work ? std::max(work->fieldCount() - 1, 1) : 1;
    const Value sortField = hook("aSortField");
    if (sortField.isArray() && static_cast<int>(sizeOf(sortField)) == keys.nKeyLevels) {
      for (int k = 1; k <= keys.nKeyLevels; ++k) {
        const Value sf = elementOf(sortField, static_cast<size_t>(k));
        Value col = columnFor(sf);
        if (col.isNil()) {
          std::vector<Value> h = {aDataBase, sf};
          std::vector<Value> b = {nWork, Value(k + 1)};
          Value type;
          lookup::CADATGEN(sf, &type);
          col = Value::array({byName("FEJGEN_W", h), byName("WKULCSGEN", b), type});
        }
        cols.push_back(col);
        pics.push_back(pictureOf(col));
      }
    } else {
      keys.nKeyLevels = 1;
      const Value ordMezo = hook("aOrdMezo");
      const Value col = elementOf(ordMezo, static_cast<size_t>(std::max(work ? work->order() : 1, 1)));
      cols.push_back(col);
      pics.push_back(Value());
    }
  }
  for (size_t j = 1; j <= sizeOf(aSum); ++j) {
    cols.push_back(elementOf(aSum, j));
    pics.push_back(pictureOf(elementOf(aSum, j)));
  }
  c().layout.aFields = Value::array(std::move(cols));
  if (withPics) aPicture = Value::array(std::move(pics));
}

bool ListRun::prepareOutput() {
  ListRunState& run = r();
  ListState& ls = listState();
  if (run.lTextOut || (xJob.isArray() && sizeOf(xJob) == 1)) {
    run.lTextOut = true;
    run.lOutPrint = true;
    ls.lToPrinter = false;
    if (xJob.isArray() && sizeOf(xJob) == 1) {
      text.adopt(static_cast<int>(num(elementOf(xJob, 1), -1)));
    } else {
      const std::string file = rt::resolveTaskPath(delimitedFileName(run.cPrintFile, ls.cColSep));
      if (!text.create(file)) return false;
    }
    run.nHandle = text.handleValue();
    return true;
  }
  if (!run.lOutPrint) return true;
  if (graphic()) return openListJob(xJob, r().lNewJob, landscape);
  if (ls.lToPrinter) {
    if (!PRINTEROK()) return false;
  } else {
    SETPRTO(Value(printFilePath(run.cPrintFile)));
  }
  return true;
}

void ListRun::firstPage() {
  ListState& ls = listState();
  std::vector<Value> argv = {cFirm, nPage, Value(title), Value(r().lNewJob), Value(), Value(ls.nPageRows),
                             Value(r().lNumStart)};
  byName("FEJLECIR", argv);
  nPage = argv[1];
  if (graphic()) {
    const int max = RPMAXROW();
    if (!isSet(nRows) || max < ls.nPageRows) ls.nPageRows = max;
  }
}

bool ListRun::keyChanged() {
  ListKeyState& keys = c().keys;
  Value value;
  {
    table::AreaScope in(workArea());
    // Compiled as index keys are, the same way the key state takes its values.
    value = keys.cKeyExpr.empty() ? Value() : table::compileIndexExpression(keys.cKeyExpr)->call({});
  }
  if (same(value, keys.xKeyValue)) return false;
  bool counts = true;
  if (keys.lLevelsChosen) {
    counts = false;
    for (int k = 1; k <= keys.nKeyLevels; ++k)
      if (!same(fieldOf(workArea(), k + 1), elementOf(keys.aKeyValues, static_cast<size_t>(k)))) counts = true;
  }
  if (counts) {
    ListState& ls = listState();
    if (printed() && num(R_P_ROW()) > ls.nPageRows - 2) heading(Value::number(pageBase));
    const Value before = cloneOf(keys.aKeyValues);
    std::vector<Value> argv = {nWork, Value(keys.lKeyTexts), Value(), c().layout.aColAlign, Value(r().lOutPrint),
                               Value(r().nTableArea), nSummaryKind, nPage};
    byName("LSTSUMIR", argv);
    nPage = argv[7];
    if (r().lNewPagePerGroup) {
      bool newPage = true;
      if (isSet(nPageKeys)) {
        newPage = false;
        for (int k = 1; k <= static_cast<int>(num(nPageKeys)); ++k)
          if (!same(elementOf(before, static_cast<size_t>(k)), elementOf(keys.aKeyValues, static_cast<size_t>(k))))
            newPage = true;
      }
      if (newPage && printed()) {
        pageBase += num(nPage);
        nPage = Value(0);
        if (isSet(bTitleAdd)) title = titleSaved + rt::evalBlock(bTitleAdd).stringOr("");
        Value& last = listState().aLastShown;
        if (last.isArray() && sizeOf(last) > 0 && elementOf(last, 1).isString())
          last.asArray()->items[0] = Value(rt::space(len(elementOf(last, 1).asString())));
        heading(Value::number(pageBase));
      }
    }
    if (keyRowHook) {
      std::vector<Value> k = {bKulcsVBkE};
      byName("KULCSVBIR", k);
    }
  } else {
    // A change below the chosen levels: the next record compares with this one.
    keys.xKeyValue = value;
  }
  ++groups;
  return counts;
}


void ListRun::addSums(size_t i, const Value& raw, const std::string& shown, bool deleted) {
  ListColumnLayout& lay = c().layout;
  const Value width = elementOf(lay.aColWidth, i);
  if (r().lTextOut || !width.isArray() || deleted) return;
  if (shown.find(',') != std::string::npos && lay.aColSumFlag.isArray() && i <= sizeOf(lay.aColSumFlag))
    lay.aColSumFlag.asArray()->items[i - 1] = Value(true);
  // The value as the column shows it: rounded to its decimals, whatever text was printed.
  double v = raw.isNumeric() ? raw.asNumber() : raw.isString() ? num(VALSTRTRAN(raw.asString())) : 0;
  v = rt::roundHalfAway(v, static_cast<int>(num(elementOf(width, 2))));
  const Value sums = elementOf(lay.aColSums, i);
  if (!sums.isArray()) return;
  const int dec = static_cast<int>(num(elementOf(width, 2)));
  for (Value& acc : sums.asArray()->items) acc = Value::number(rt::roundHalfAway(num(acc) + v, 10), dec);
}

void ListRun::loop() {
  ListRunState& run = r();
  ListState& ls = listState();
  ListKeyState& keys = c().keys;
  ListColumnLayout& lay = c().layout;
  auto& areas = table::workAreas();
  // Before the first record.
  startRec = areas.area(workArea()) ? areas.area(workArea())->recNo() : 0;
  if (table::WorkArea* l = areas.area(startArea)) startListedRec = l->recNo();
  if (keys.nKeyLevels > 0) {
    keys.aKeyTexts = Value::array(std::vector<Value>(static_cast<size_t>(keys.nKeyLevels)));
    keys.aKeyValues = Value::array(std::vector<Value>(static_cast<size_t>(keys.nKeyLevels)));
  }
  if (keys.lKeysOn) {
    std::vector<Value> argv = {nWork, Value(keys.lKeyTexts)};
    byName("KULCSGEN", argv);
  }
  if (!run.lOutPrint) {
    run.cOutFile = tableOutputName(run.cOutFile);
    std::vector<Value> argv = {Value(run.cOutFile), lay.aFields, aSum, run.cOutKind};
    run.nTableArea = static_cast<int>(num(byName("DBFGEN", argv)));
  }
  const size_t cols = sizeOf(lay.aFields);
  if (keyRowHook && printed()) {
    std::vector<Value> k = {bKulcsVBkE};
    byName("KULCSVBIR", k);
  }
  colEnd.assign(cols + 1, 0);
  const double sorem = num(setting("SMnSorem"), 1);
  const std::string sep = ls.cColSep;
  while (!eof()) {
    table::WorkArea* work = areas.area(workArea());
    table::WorkArea* listed = areas.area(startArea);
    if (!work || !listed) break;
    if (!recordList.isArray() && workTable()) {
      if (work->deleted()) {
        work->skip(1);
        continue;
      }
      followWork();
    }
    if (recordList.isArray()) {
      listed->goTo(static_cast<uint32_t>(num(elementOf(recordList, listPos))));
      ++listPos;
    }
    if (keys.lKeysOn && !run.lTextOut) keyChanged();
    bool showAll = false;
    if (printed() && !keys.lKeyTexts) {
      if (num(R_P_ROW()) + sorem > ls.nPageRows && !work->eof()) {
        heading(Value::number(pageBase));
        showAll = true;
      }
      if (run.lStripes) {
        const double row = num(R_P_ROW());
        if (graphic()) {
          RVONAL(Value(1), lay.nListWidth, row + sorem, Value(1));
          R_SAY(row + 2, 0, Value(""));
        } else {
          R_SAY(row + sorem, 0, Value(rt::replicate("─", lay.nListWidth)));
          advance(1);
        }
      } else if (!onlyTotals) {
        advance(sorem);
      }
    }
    const bool rowEmph = !spPrintV && lPrnVezS.isBlock() && rt::evalBlock(lPrnVezS).logicalOr(false);
    if (rowEmph && printed()) code(5);
    std::string row;
    const bool deleted = listed->deleted();
    for (size_t i = 1; i <= cols; ++i) {
      const Value spec = elementOf(lay.aFields, i);
      Value raw;
      bool haveRaw = false;
      std::string shown;
      if (!keys.lKeyTexts && !onlyTotals) {
        if (run.lOutPrint) {
          const bool colEmph = !spPrintV && lPrnVezO.isArray() && isSet(elementOf(lPrnVezO, i));
          if (colEmph && printed()) code(5);
          std::string cell;
          const Value pic = elementOf(aPicture, i);
          if (isSet(pic) && pic.isString()) {
            raw = lookup::ADATGEN(spec);
            haveRaw = true;
            cell = rt::transform(raw, pic.asString());
            if (run.lTextOut) {
              if (run.lFixedText) {
                const int commas = static_cast<int>(std::count(cell.begin(), cell.end(), ','));
                cell = rt::space(commas) + rt::strtran(cell, ",", "");
              } else {
                cell = rt::strtran(cell, ",", "");
              }
              cell = rt::strtran(cell, ".", ",");
            }
          } else {
            cell = lookup::CADATGEN(spec);
          }
          if (ls.lCheckRepeats && isSet(elementOf(aNoRepeat, i)) && ls.aLastShown.isArray() &&
              i <= sizeOf(ls.aLastShown)) {
            Value& last = ls.aLastShown.asArray()->items[i - 1];
            const bool suppressed = last.isString() && last.asString() == cell && !showAll;
            last = Value(cell);
            if (suppressed) cell = rt::space(len(cell));
            else showAll = true;
          }
          if (run.lTextOut) {
            if (run.lFixedText) {
              row += cell + " ";
              const Value next = elementOf(lay.aColAlign, i + 1);
              if (i < cols && next.isNumeric() && next.asNumber() > len(row))
                row = rt::padr(row, static_cast<size_t>(next.asNumber()));
            } else {
              row += delimitedField(rt::alltrim(cell), sep) + sep;
            }
          } else {
            const Value align = elementOf(lay.aColAlign, i);
            std::vector<Value> before = {Value(1), align};
            byName("SPCGEN", before);
            if (align.isString()) {
              const int width = static_cast<int>(num(VALSTRTRAN(align.asString())));
              shown = util::callIfExists("MEMOJELZ", {Value(cell), Value(width)}).stringOr("") + " ";
            } else {
              shown = cell;
            }
            R_SAY(num(R_P_ROW()), num(R_P_COL()), Value(shown));
            if (i < cols) {
              std::vector<Value> after = {Value(-1), align};
              byName("SPCGEN", after);
            }
            if (colEmph) code(6);
            colEnd[i] = num(R_P_COL());
          }
        } else if (!deleted && run.nTableArea > 0) {
          table::WorkArea* out = areas.area(run.nTableArea);
          raw = lookup::ADATGEN(spec);
          haveRaw = true;
          if (out) {
            if (i == 1) out->append();
            if (static_cast<int>(i) <= out->fieldCount()) {
              const char type = out->file().fields()[i - 1].type;
              Value v = raw;
              if ((type == 'N' || type == 'F') && !v.isNumeric()) v = VALSTRTRAN(v.stringOr(""));
              try {
                out->fieldPut(static_cast<int>(i), v);
              } catch (const rt::RuntimeError&) {
                // A value of another type than its column is left out of the table.
              }
            }
          }
        }
      }
      if (!haveRaw && elementOf(lay.aColWidth, i).isArray()) raw = lookup::ADATGEN(spec);
      addSums(i, raw, shown, deleted);
    }
    if (run.lTextOut) text.writeRow(row);
    if (deleted && printed() && !keys.lKeyTexts && !onlyTotals) R_SAY(num(R_P_ROW()), num(R_P_COL()), Value(" T!"));
    if (!spPrintV && lPrnVezS.isBlock() && rt::evalBlock(lPrnVezS).logicalOr(false) && printed()) code(6);
    if (!recordList.isArray()) work->skip(1);
    if (bFilter.isBlock() && !work->eof()) {
      followWork();
      while (!work->eof() && !rt::evalBlock(bFilter).logicalOr(true)) {
        work->skip(1);
        followWork();
      }
      if (work->eof()) bEof = Value(rt::CodeBlock::fromFunction([](Args) { return Value(true); }));
    }
    ++nListed;
    if (recordList.isArray()) {
      if (listPos > sizeOf(recordList)) {
        if (run.cOutKind.stringOr("") == "X" && hookExists("ExSpecProc"))
          util::callIfExists(hook("ExSpecProc").stringOr(""), {lay.aFields, Value(run.nTableArea)});
        break;
      }
    } else {
      if (gui::inkey(-1) == 27 && FMEGALLIT()) {
        interrupted = true;
        break;
      }
      if (printed() && num(R_P_ROW()) > ls.nPageRows && !work->eof()) heading(Value());
    }
  }
}

void ListRun::closing() {
  ListRunState& run = r();
  ListState& ls = listState();
  ListKeyState& keys = c().keys;
  ListColumnLayout& lay = c().layout;
  title = titleSaved;
  while (gui::inkey(-1) != 0) {
  }
  if (keys.lKeysOn) {
    if (printed() && num(R_P_ROW()) > ls.nPageRows - 2) heading(Value());
    std::vector<Value> argv = {nWork, Value(keys.lKeyTexts), Value(), lay.aColAlign, Value(run.lOutPrint),
                               Value(run.nTableArea), nSummaryKind, nPage};
    byName("LSTSUMIR", argv);
    nPage = argv[7];
  }
  if (sizeOf(aSum) > 0 && !sumProc) {
    std::vector<Value> argv = {nWork, Value(keys.lKeyTexts), Value(true), lay.aColAlign, Value(run.lOutPrint),
                               Value(run.nTableArea), nSummaryKind, nPage, Value(onlyTotals)};
    byName("LSTSUMIR", argv);
    nPage = argv[7];
  }
  if (!printed()) return;
  const double sorem = num(setting("SMnSorem"), 1);
  // The browse's own footings, when the list has no sums of its own.
  if (run.lFooting && sizeOf(aSum) == 0) {
    if (gui::Browse* grid = browse::gridOf(run.oBrowse)) {
      advance(1);
      code(5);
      const size_t cols = sizeOf(lay.aFields);
      for (size_t i = 1; i <= cols && i < colEnd.size(); ++i) {
        auto col = grid->getColumn(static_cast<int>(i));
        if (!col) continue;
        const std::string foot = col->footing.substr(0, col->footing.find(';'));
        if (rt::alltrim(foot).empty()) continue;
        const double end = colEnd[i] - (i < cols ? 1 : 0);
        R_SAY(num(R_P_ROW()), std::max(end - len(foot), 0.0), Value(foot));
      }
      code(6);
    }
  }
  if (S_DBOSSZ().logicalOr(true) && !sumProc) {
    const double row = lay.nFirstSumPos > 8 ? num(R_P_ROW()) : num(R_P_ROW()) + sorem;
    std::string line = "Db:" + std::to_string(nListed);
    if (keys.lKeyTexts) line += "/" + std::to_string(groups + 1);
    R_SAY(row, 0, Value(line));
  }
  if (const Value rows = hook("SpSpPrint"); rows.isArray()) {
    const Value pic = hook("SpSpPicture");
    for (const Value& rowValue : rows.asArray()->items) {
      const Value items = rowValue.isArray() ? rowValue : Value::array({rowValue});
      for (size_t j = 1; j <= sizeOf(items); ++j) {
        const Value v = elementOf(items, j);
        const Value usePic = v.isNumeric() && pic.isString() && !pic.asString().empty() ? pic : Value();
        if (j == 1) R_SAY(num(R_P_ROW()) + 1, 0, v, usePic);
        else R_SAY(num(R_P_ROW()), num(R_P_COL()), v, usePic);
      }
    }
  }
  if (spPrintV) rt::evalBlock(hook("FuSpPrintV"));
  if (interrupted)
    R_SAY(num(R_P_ROW()) + 2, 0,
          Value(R_NYELV("Megszakított lista", "Unterbrochene Liste", "Printing interrupted")));
}

void ListRun::complete() {
  ListRunState& run = r();
  ListState& ls = listState();
  auto& areas = table::workAreas();
  // Every list leaves the tables on the records it started on.
  if (table::WorkArea* work = areas.area(workArea())) {
    work->goTo(startRec);
    if (workTable()) followWork();
    else if (recordList.isArray()) work->goTo(startListedRec);
  }
  if (run.lTextOut) {
    text.close();
    if (!graphic() || (hook("oWin").isObject() && !hookExists("TFileName"))) closeProgress();
    return;
  }
  run.lClose = LAPDOB(aFeed, Value(2), nullptr).logicalOr(true);
  if (graphicPrinted()) {
    if (run.lClose && !isSet(xJob) && LPDF(hook("oPrint"))) progressOpen = false;
    finishListJob(xJob, run.lClose, direct, cAnswer, run.lPrFilePar, run.cOutFile);
  } else if (run.lOutPrint) {
    if (ls.lToPrinter) {
      PRINTCODES(PR_VEZ(1));
      PRINTCODES(PR_VEZ(9));
      if (run.lClose) {
        if (ls.lDosLandscape) code(21);
        else print::PrinterDevice::eject();
      }
    }
    closeProgress();
  } else {
    closeProgress();
  }
  saved_->restorePaging();
  if (!graphicPrinted()) saved_->restorePrintFile();
  if (!run.lOutPrint && run.nTableArea > 0) {
    table::WorkArea* out = areas.area(run.nTableArea);
    if (out) {
      const int64_t records = out->lastRec();
      const Value structure = table::structureToArray(out->structure());
      std::string path = out->file().path();
      areas.close(run.nTableArea);
      if (run.cOutKind.stringOr("") == "X") {
        const std::string stem = path.substr(0, path.size() - std::filesystem::path(path).extension().string().size());
        const bool mail = num(run.nOutKey) == 24 && !hookExists("SMNoMail");
        finishSpreadsheet(stem, run.cOutKind.isNil() ? Value() : c().layout.aColHeads, titleSaved, records, structure, mail);
      }
    }
    run.nTableArea = 0;
  }
  if (isSet(hook("SMBrExit")) && run.oBrowse.isObject())
    util::callIfExists("POSTAPPEVENT", {Value(1048580), Value(27), Value(), run.oBrowse});
}

void ListRun::run() {
  RunSettings saved;
  saved_ = &saved;
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("lPdf", Value(false));
  scope.declare("SMPdfSav", setting("SMPdf"));
  ReportRun reportRun;
  bKulcsVBkE = hook("bKulcsVBkE");
  keyRowHook = bKulcsVBkE.isBlock();
  spPrintV = hook("FuSpPrintV").isBlock();
  sumProc = isSet(hook("cSumProc"));
  onlyTotals = isSet(hook("SMCSAKVEG"));
  direct = hookExists("DIREKTPRNT");
  struct Finally {
    ListRun& run;
    int selected = table::workAreas().current();
    ~Finally() {
      try {
        // The caller's area is selected again, whatever the routines of the run selected.
        table::workAreas().select(selected);
        if (run.claimed) releaseSpreadsheetClaim(run.claimDir, run.r().cOutFile);
        run.closeProgress();
        run.writeBackJob();
        run.writeBackPage();
      } catch (...) {
      }
    }
  } finally{*this, table::workAreas().current()};
  if (!setUp()) return;
  if (!prepareOutput()) return;
  ListRunState& runState = r();
  ListState& ls = listState();
  if (runState.lOutPrint && hook("FuSpPrintK").isBlock()) rt::evalBlock(hook("FuSpPrintK"));
  // The run's title goes to the page headings; the descriptor, which other windows share, keeps its own.
  titleSaved = elementOf(elementOf(aDataBase, 1), 2).stringOr("");
  title = titleSaved;
  if (isSet(bTitleAdd)) title += rt::evalBlock(bTitleAdd).stringOr("");
  std::vector<Value> argv = {aDataBase, aSum, Value(c().keys.lKeyTexts), Value(runState.lOutPrint), aPicture,
                             Value(), runState.nHandle, Value(), Value(false)};
  const Value align = byName("FEJLECGEN", argv);
  if (argv[5].isArray()) c().layout.aColHeads = argv[5];
  runState.oBrowse = argv[7];
  runState.lFooting = argv[8].logicalOr(false);
  if (!align.isArray() || sizeOf(align) == 0) return;
  c().layout.aColAlign = align;
  if (listLayout().landscape) ls.lDosLandscape = true;
  if (listLayout().pageLength > 0) ls.nPageRows = listLayout().pageLength;
  ls.lCheckRepeats = false;
  if (aNoRepeat.isArray() && sizeOf(aNoRepeat) > 0) {
    ls.aLastShown = Value::array(std::vector<Value>(sizeOf(c().layout.aFields)));
    ls.lCheckRepeats = true;
  }
  if (!graphicPrinted()) {
    const Value w = PRNTJELZ();
    if (w.isObject()) {
      progressOpen = true;
      if (!runState.lOutPrint || !graphic()) rt::assignVar("oWin", w);
    }
    if (ls.lToPrinter && runState.lOutPrint && ls.lDosLandscape) code(22);
  }
  if (printed()) firstPage();
  loop();
  if (!runState.lTextOut) closing();
  complete();
}

}  // namespace

void LISTAZ(Args args) {
  ListRun run(args);
  run.run();
}

VAB_REGISTER(report_listaz) {
  rt::registerFunction("LISTAZ", [](Args a) {
    LISTAZ(a);
    return Value();
  }, 0, 17);
}

}  // namespace vab::report
