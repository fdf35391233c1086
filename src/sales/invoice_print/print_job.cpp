#include "sales/invoice_print/print_job.h"

#include <numeric>
#include <span>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/partners/country.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/order_switches.h"
#include "sales/helpers/page_defaults.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kWhat = "A számla nyomtatása";

Value var(std::string_view name) { return util::varValue(name); }
double varNumber(std::string_view name) { return var(name).numberOr(0); }
void setVar(std::string_view name, const Value& v) { rt::assignVar(name, v); }

std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

table::WorkArea* area(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }
void select(int n) {
  if (n > 0) table::workAreas().select(n);
}

// A field of the header by position; NIL beyond its fields.
Value headerField(table::WorkArea& h, int pos) { return pos <= h.fieldCount() ? h.fieldGet(pos) : Value(); }
Value headerField(table::WorkArea& h, std::string_view name) {
  const int pos = h.fieldPos(name);
  return pos > 0 ? h.fieldGet(pos) : Value();
}

// Calls a routine by name with the arguments in `args`, which it may change (by reference).
Value callWithRefs(std::string_view name, std::vector<Value>& args) {
  return rt::callFunction(name, rt::Args(std::span<Value>(args)));
}

// What a print changes in the engine's settings comes back however the print ends.
struct EngineRestore {
  PrintJob& job;
  bool pdfChanged = false;
  bool marginChanged = false;
  ~EngineRestore() {
    if (pdfChanged) setVar("SMPdf", job.lPdfElozo);
    if (marginChanged) SETBALMARGO(Value(job.nMargoElozo));
  }
};

// A deleted header prints its deleted lines: deleted records stay visible while its lines are
// walked.
struct ShowDeleted {
  bool old;
  bool on;
  explicit ShowDeleted(bool show) : old(rt::currentTask().settings.deleted), on(show) {
    if (on) rt::currentTask().settings.deleted = false;
  }
  ~ShowDeleted() {
    if (on) rt::currentTask().settings.deleted = old;
  }
};

// The note printed under a line: "TMEGJ", else "SZTMEGJ"; "" when the table has neither.
std::string lineNote(table::WorkArea& t) {
  int pos = t.fieldPos("TMEGJ");
  if (pos == 0) pos = t.fieldPos("SZTMEGJ");
  return pos > 0 ? std::string(rt::alltrim(t.fieldGet(pos).stringOr(""))) : std::string();
}

// The stages a print needs; the first one missing, nullptr when all are there.
const char* missingStage() {
  for (const char* s : {kHeaderStage, kLineStage, kTotalsStage, kPayableStage, kClosingStage})
    if (!rt::functionExists(s)) return s;
  return nullptr;
}

void newPage(PrintJob& job) {
  select(job.nFejArea);
  if (job.lSuru) leaveCompressed(job);
  printPageHeader(job);
  select(job.nTetArea);
}

double runJob(const std::shared_ptr<PrintJob>& jobPtr, rt::Value& vatChoice, rt::Value& language) {
  PrintJob& job = *jobPtr;
  auto& areas = table::workAreas();
  job.nFejArea = areas.current();
  table::WorkArea* h = area(job.nFejArea);
  if (!h) return 0;
  const std::string headerAlias = rt::upper(h->alias());
  job.nSorLap = var("SMSor_Lap").numberOr(0);
  if (job.nSorLap == 0) job.nSorLap = 60;
  job.Ossz = 0;

  // Print type: a delivery note is not asked; an invoice header printed as one is official.
  // The official print chosen into PDF goes into a PDF file in graphic output.
  bool pdfChosen = false;
  if (job.lSzall) {
    job.nNyTip = headerAlias.starts_with("SZLA") ? 3 : 1;
  } else if (rt::functionExists("SZLANYTIP")) {
    std::vector<Value> args{Value(0), Value(), Value(false)};
    job.nNyTip = static_cast<int>(callWithRefs("SZLANYTIP", args).numberOr(0));
    job.nPldPos = static_cast<int>(args[0].numberOr(0));
    pdfChosen = args[2].logicalOr(false);
  } else {
    // Without the print-type choice every print is a test print: nothing is counted or reported.
    job.nNyTip = 1;
    job.nPldPos = h->fieldPos("SZLAPLD");
  }
  if (job.nNyTip == 0) return 0;
  select(job.nFejArea);

  callIfExists("SETSZPRSOR");
  setVar("nK_Pos0", var("K_POS"));
  TETELAFA(job.nTetAfa);
  job.cSzlaSzam = trimmed(headerField(*h, "SZAMLSZAM"));
  // A delivery note printed as one stays a delivery note: only an invoice is raised to 2.
  if (!job.lSzall) callIfExists("KSZLKESZALL", {Value(2)});
  select(job.nFejArea);

  job.nDevSzorz = headerField(*h, 20).numberOr(0);
  job.cVevo = headerField(*h, 5);
  job.nSzfEng = db::SZF_ENG();
  job.lSzfEng = job.nSzfEng != 0;
  job.lForint = job.lSzall ? rt::isEmpty(headerField(*h, 19)) : job.nDevSzorz == 0;
  job.lBelfoldi = partners::BELFOLDI(Value(4), headerField(*h, 6));
  select(job.nFejArea);

  const Value note = headerField(*h, "SZMEGJ");
  Value teljDat = headerField(*h, 2);
  if (rt::functionExists("AFADAT")) teljDat = rt::callFunction("AFADAT", {teljDat, note});
  setVar("dTeljDat", teljDat);
  job.lHelyes = callIfExists("SPECSZLA").numberOr(0) == 1;
  select(job.nFejArea);
  job.lFejTorolt = h->deleted();
  if (rt::functionExists("ELOSZOSSZ")) {
    const Value ref = callIfExists("ELOSZSZAM");
    job.nEloleg = rt::callFunction("ELOSZOSSZ", {ref, Value(job.nDevSzorz != 0), Value(true)}).numberOr(0);
    select(job.nFejArea);
  }

  job.lSula = util::logicalIfExists("LSULAVA", {}, false);
  job.lSuru = LTETELSURU();
  const bool rizev = variantOn("RIZEVAZIT");
  job.nNyelvPos = NYELVPOS("M");
  if (!job.lForint && (VANFILE("IDNYSZLA.TXT") || job.lSula) && rt::functionExists("NYELVVAL")) {
    std::vector<Value> args{Value(), language};
    job.cNyelv = rt::upper(callWithRefs("NYELVVAL", args).stringOr("M"));
    language = args[1];
    if (job.cNyelv.empty()) job.cNyelv = std::string("M");  // assigning the literal trips g++ 12's -Wrestrict
    select(job.nFejArea);
    if (job.cNyelv != "M") {
      job.nNyelvPos = NYELVPOS(job.cNyelv);
      setVar("aAdat", callIfExists("SZEGYEBBE", {headerField(*h, 1), Value(job.cNyelv), note}));
      select(job.nFejArea);
    }
  }
  job.lProforma = job.lSzall && rt::varExists("Proforma");

  EngineRestore restore{job};
  job.lGrafic = var("SMGrafic").logicalOr(false);
  if (job.lGrafic) {
    job.lPdfSzla = PDFSZLA() || (pdfChosen && pdfClassReady());
    if (job.lPdfSzla) {
      job.lPdfElozo = var("SMPdf");
      restore.pdfChanged = true;
      setVar("SMPdf", Value(true));
    }
    job.nMargoElozo = SETBALMARGO();
    restore.marginChanged = true;
    SETBALMARGO(Value(0));
    setVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("12.Courier New"));
  } else {
    if (!util::logicalIfExists("PRINTTESZT", {}, false)) return 0;
    callIfExists("PRNTJELZ");
    callIfExists("SETDEVICEP");
  }
  select(job.nFejArea);
  setVar("nK_Pos0", var("K_POS"));

  if (!rizev) printPageHeader(job);
  if (job.lGrafic) job.nSorLap = G_SOR_LAP() - 2;
  if (const int max = SZSORMAX(); max > 0 && max < 66) job.nSorLap = max;

  // The article tables, and the line table related to both.
  int artArea[2] = {0, 0};
  openArticleTables(artArea[0], artArea[1]);
  if (table::WorkArea* a = area(artArea[0])) {
    job.agtorPos[0] = a->fieldPos("AVAMTARIFA");
    job.agtorPos[1] = a->fieldPos("AAFAE");
  }
  const Value lineDesc = rt::publics::get(headerAlias.starts_with("SZALL") ? "szalltet" : "szlatet");
  if (!DBSELECT(lineDesc, Value(false), Value(1))) {
    select(job.nFejArea);
    return 0;
  }
  job.nTetArea = areas.current();
  table::WorkArea* t = area(job.nTetArea);
  t->clearRelations();
  for (int a : artArea)
    if (a > 0) t->addRelation(a, "CIKKSZAM");

  if (rizev) {
    job.nMaxSor = 55;
    setVar("K_ROW", Value::number(varNumber("K_ROW") + 6));
    t->seek(Value(job.cSzlaSzam));
    const bool plain = t->found() && rt::isEmpty(t->fieldGet(12)) && rt::isEmpty(t->fieldGet(13));
    setVar("nMASzlatip", Value(plain ? 1 : 2));
    select(job.nFejArea);
    printPageHeader(job);
    select(job.nTetArea);
    job.lSuru = true;
  }

  {
    ShowDeleted show(job.lFejTorolt);
    const int numberPos = t->fieldPos("SZAMLSZM");
    if (numberPos > 0 && t->seek(Value(job.cSzlaSzam))) {
      while (!t->eof() && trimmed(t->fieldGet(numberPos)) == job.cSzlaSzam) {
        if (t->fieldGet("ELMENNY").numberOr(0) == 0 || (t->deleted() && !job.lFejTorolt)) {
          t->skip();
          continue;
        }
        job.nNetto = prices::NETAR(job.lFejTorolt);
        if (lineNeedsNewPage(R_P_ROW().numberOr(0), job.nSorLap, noteRows(lineNote(*t)))) newPage(job);
        const uint32_t rec = t->recNo();
        rt::callFunction(kLineStage, {job.value()});
        select(job.nTetArea);
        if (t->recNo() != rec) t->goTo(rec);
        t->skip();
      }
    }
  }

  if (job.lHelyes && job.lParVolt) {
    const Value aKul = Value::array({Value::number(job.aKul[0]), Value::number(job.aKul[1]), Value::number(job.aKul[2]), Value::number(job.aKul[3])});
    util::callOrSay(kDiffStage, {aKul, Value(job.nTetAfa), Value(job.lSuru), Value(true), var("nMASzlatip")}, kWhat);
  }
  select(job.nFejArea);
  if (totalsNeedNewPage(R_P_ROW().numberOr(0), job.nSorLap, job.lGrafic)) printPageHeader(job);
  job.Ossz = std::accumulate(job.aAfaNetto.begin(), job.aAfaNetto.end(), 0.0);

  rt::callFunction(kTotalsStage, {job.value()});
  select(job.nFejArea);
  rt::callFunction(kPayableStage, {job.value()});
  select(job.nFejArea);
  std::vector<Value> args{job.value(), vatChoice};
  callWithRefs(kClosingStage, args);
  vatChoice = args[1];
  select(job.nFejArea);
  return job.nFizetendo;
}

}  // namespace

Value PrintJob::getMember(std::string_view name) {
  const std::string n = rt::upper(name);
  if (n == "LSZALL") return Value(lSzall);
  if (n == "NFEJAREA") return Value(nFejArea);
  if (n == "NTETAREA") return Value(nTetArea);
  if (n == "NNYTIP") return Value(nNyTip);
  if (n == "NPLDPOS") return Value(nPldPos);
  if (n == "NLAP") return Value(nLap);
  if (n == "NSORLAP") return Value::number(nSorLap);
  if (n == "NTETAFA") return Value(nTetAfa);
  if (n == "CSZLASZAM") return Value(cSzlaSzam);
  if (n == "CVEVO") return cVevo;
  if (n == "NDEVSZORZ") return Value::number(nDevSzorz);
  if (n == "LFORINT") return Value(lForint);
  if (n == "NSZFENG") return Value::number(nSzfEng);
  if (n == "LSZFENG") return Value(lSzfEng);
  if (n == "LBELFOLDI") return Value(lBelfoldi);
  if (n == "LHELYES") return Value(lHelyes);
  if (n == "LFEJTOROLT") return Value(lFejTorolt);
  if (n == "NELOLEG") return Value::number(nEloleg);
  if (n == "CNYELV") return Value(cNyelv);
  if (n == "NNYELVPOS") return Value(nNyelvPos);
  if (n == "LSULA") return Value(lSula);
  if (n == "LSURU") return Value(lSuru);
  if (n == "NMAXSOR") return Value(nMaxSor);
  if (n == "LPROFORMA") return Value(lProforma);
  if (n == "LPDFSZLA") return Value(lPdfSzla);
  if (n == "OSSZ") return Value::number(Ossz);
  if (n == "NCIMPOS") return Value::number(nCimPos);
  if (n == "NERTPOS") return Value::number(nErtPos);
  if (n == "LPARVOLT") return Value(lParVolt);
  if (n == "NTETELSZAM") return Value(nTetelSzam);
  if (n == "NNETTO") return Value::number(nNetto);
  if (n == "NFIZETENDO") return Value::number(nFizetendo);
  if (n == "NFTOSSZ") return Value::number(nFtOssz);
  if (n == "NAFAOSSZ") return Value::number(nAfaOssz);
  if (n == "NELAFAOSSZ") return Value::number(nElAfaOssz);
  return {};
}

void PrintJob::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upper(name);
  if (n == "NLAP") nLap = static_cast<int>(v.numberOr(0));
  else if (n == "NELOLEG") nEloleg = v.numberOr(0);
  else if (n == "OSSZ") Ossz = v.numberOr(0);
  else if (n == "NCIMPOS") nCimPos = v.numberOr(0);
  else if (n == "NERTPOS") nErtPos = v.numberOr(0);
  else if (n == "LPARVOLT") lParVolt = v.logicalOr(false);
  else if (n == "NTETELSZAM") nTetelSzam = static_cast<int>(v.numberOr(0));
  else if (n == "NFIZETENDO") nFizetendo = v.numberOr(0);
  else if (n == "NAFAOSSZ") nAfaOssz = v.numberOr(0);
  else if (n == "NELAFAOSSZ") nElAfaOssz = v.numberOr(0);
}

PrintJob* printJobOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  return dynamic_cast<PrintJob*>(v.asObject().get());
}

void openArticleTables(int& agtorArea, int& agtor1Area) {
  const char* const artTables[] = {"agtor", "agtor1"};
  int* artAreas[] = {&agtorArea, &agtor1Area};
  for (int i = 0; i < 2; ++i) {
    const Value desc = rt::publics::get(artTables[i]);
    if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) *artAreas[i] = table::workAreas().current();
  }
}

void printPageHeader(PrintJob& job) {
  select(job.nFejArea);
  std::vector<Value> args{Value(job.nLap), Value(job.nNyTip), Value(job.nTetAfa), Value(job.nNyelvPos), Value(job.lSzall)};
  // The job itself follows the five arguments; the header changes the page counter.
  args.push_back(job.value());
  callWithRefs(kHeaderStage, args);
  job.nLap = static_cast<int>(args[0].numberOr(job.nLap));
}

int noteRows(const std::string& note) {
  const std::string_view t = rt::alltrim(note);
  return t.empty() ? 0 : static_cast<int>(rt::mlCount(t, 79));
}

bool lineNeedsNewPage(double row, double nSorLap, int rows) { return row > nSorLap - 3 - rows; }

bool totalsNeedNewPage(double row, double nSorLap, bool graphic) { return graphic ? row > nSorLap - 6 : row > nSorLap; }

void leaveCompressed(const PrintJob& job) {
  if (job.lGrafic) PRSETBAZISNEXT();
  // Each code takes effect when it is asked for: one at a time, twelve per inch first.
  const std::string twelve = PR_V(2);
  PRINTCODES(twelve);
  const std::string condensedOff = PR_V(4);
  PRINTCODES(condensedOff);
  setVar("K_POS", var("nK_Pos0"));
}

void sayBetween(double row, double col, const std::string& text, int on, int off) {
  const std::string onCode = PR_V(on);
  R_SAY(row, col, Value(onCode + text));
  const std::string offCode = PR_V(off);
  if (!offCode.empty()) PRINTCODES(offCode);
}

void sayAddress(double row, double col, const std::string& text) {
  if (rt::utf8Length(text) <= 35) return R_SAY(row, col, Value(text));
  const std::string tenCpi = PR_V(1);
  const std::string condensedOn = PR_V(3);
  const std::string twelveCpi = PR_V(2);
  const std::string condensedOff = PR_V(4);
  R_SAY(row, col, Value(tenCpi + condensedOn + text + twelveCpi + condensedOff));
}

double SZNYOM(const Value& lSzall, Value& vatChoice, Value& language) {
  if (const char* missing = missingStage()) {
    util::callOrSay(missing, {}, std::string(kWhat) + " (1. forma)");
    return 0;
  }
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "aAdat", "nK_Pos0", "nMASzlatip", "dTeljDat"}) scope.declare(n);
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(5));
  auto job = std::make_shared<PrintJob>();
  job->lSzall = lSzall.logicalOr(false);
  return runJob(job, vatChoice, language);
}

VAB_REGISTER(sales_invoice_print_job) {
  rt::registerFunction("SZNYOM", [](rt::Args a) {
    Value vat = a[2], lang = a[3];
    const double r = SZNYOM(a[1], vat, lang);
    if (a.count() >= 2) a.ref(2) = vat;
    if (a.count() >= 3) a.ref(3) = lang;
    return Value::number(r);
  }, 0, 3);
}

}  // namespace vab::sales
