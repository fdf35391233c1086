#include "sales/invoice_print2/print_run.h"

#include <filesystem>
#include <span>
#include <variant>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/partners/country.h"
#include "platform/gui/controls.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/utf8.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/pdf/pdf_view.h"
#include "print/preview/end_point.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/closing_texts.h"
#include "sales/helpers/document_folders.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/export_data.h"
#include "sales/helpers/order_switches.h"
#include "sales/helpers/output_device.h"
#include "sales/helpers/page_defaults.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/closing.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/variants/captions.h"
#include "ui/browse/numpicture.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kWhat = "A számla nyomtatása (2. forma)";

Value var(std::string_view name) { return util::varValue(name); }
double kPos() { return var("K_POS").numberOr(0); }
double row() { return R_P_ROW().numberOr(0); }

table::WorkArea* area(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }
void select(int n) {
  if (n > 0) table::workAreas().select(n);
}

Value fieldOf(table::WorkArea* w, int pos) { return w && pos > 0 && pos <= w->fieldCount() ? w->fieldGet(pos) : Value(); }
Value fieldOf(table::WorkArea* w, std::string_view name) { return fieldOf(w, w ? w->fieldPos(name) : 0); }

Value callWithRefs(std::string_view name, std::vector<Value>& args) {
  return rt::callFunction(name, rt::Args(std::span<Value>(args)));
}

// The left margin the job set comes back however the run ends (SMPdf is a PRIVATE of the run and
// ends with it).
struct MarginBack {
  bool changed = false;
  int margin = 0;
  ~MarginBack() {
    if (changed) SETBALMARGO(Value(margin));
  }
};

// The stripe bitmap is given back however the run ends.
struct StripeBack {
  PrintRun2& run;
  ~StripeBack() {
    if (run.oSorMinta.isObject()) run.oSorMinta.asObject()->callMethod("Destroy", {});
    run.oSorMinta = Value();
  }
};

// The scalar run values reachable by name, each with its upper-case name.
template <class F>
void eachScalar(PrintRun2& r, F&& f) {
  f("LSZALL", r.lSzall); f("NFEJAREA", r.nFejArea); f("NTETAREA", r.nTetArea); f("NAGTORAREA", r.nAgtorArea);
  f("NAGTOR1AREA", r.nAgtor1Area); f("CSZAMLASZAM", r.cSzamlaSzam); f("LSZAMLA", r.lSzamla); f("NNYTIP", r.nNyTip);
  f("NPLDPOS", r.nPldPos); f("CDOKNEV", r.cDokNev); f("LARAK", r.lArak); f("LPDF", r.lPdf); f("NSORLAP", r.nSorLap);
  f("LSURU", r.lSuru); f("LCSIKOS", r.lCsikos); f("LSORMINTA", r.lSorMinta); f("LEGZAKT", r.lEgzakt);
  f("LFOLITPEK", r.lFolitpek); f("LBIDOMOZI", r.lBidomozi); f("NTETELAFA", r.nTetelAfa); f("NVONALPLUSZ", r.nVonalPlusz);
  f("NDEVSZORZO", r.nDevSzorzo); f("NFEJENG", r.nFejEng); f("LFEJENG", r.lFejEng); f("LFORINT", r.lForint);
  f("LKEREKFT", r.lKerekFt); f("LBELFOLDI", r.lBelfoldi); f("LHELYESBITO", r.lHelyesbito); f("LFEJTOROLT", r.lFejTorolt);
  f("CNYELV", r.cNyelv); f("NNYELVPOS", r.nNyelvPos); f("CDEVNEM", r.cDevNem); f("NELOLEGOSSZ", r.nElolegOssz);
  f("NLAP", r.nLap); f("OSSZ", r.Ossz); f("NNETTO", r.nNetto); f("NAFAOSSZ", r.nAfaOssz); f("LVOLTPAR", r.lVoltPar); f("LVANFA", r.lVanFA); f("LVANTA", r.lVanTA);
  f("LVANFORDADO", r.lVanFordAdo); f("NTETEL", r.nTetel); f("NFTOSSZ", r.nFtOssz); f("NEXPNETTO", r.nExpNetto);
  f("NKGOSSZ", r.nKgOssz); f("NOSSZCIMPOS", r.nOsszCimPos); f("NOSSZPOS", r.nOsszPos); f("COSSZPIC", r.cOsszPic);
  f("NTSZHOSSZ", r.nTSzHossz); f("NTMEGJPOS", r.nTMegjPos); f("NTMEGJ1POS", r.nTMegj1Pos); f("NSZTAFAPOS", r.nSzTAfaPos);
  f("LTMEGJ", r.lTMegj); f("CMENNYPIC", r.cMennyPic); f("CENGPIC", r.cEngPic); f("NVTSZPOS", r.nVtszPos);
  f("NMESZORZPOS", r.nMeSzorzPos); f("NAAFAEPOS", r.nAAfaEPos); f("NABTOPOS", r.nABtoPos); f("LABTO", r.lABto);
  f("NFIZETENDO", r.nFizetendo);
}

Value toValue(bool b) { return Value(b); }
Value toValue(int n) { return Value(n); }
Value toValue(double d) { return Value::number(d); }
Value toValue(const std::string& s) { return Value(s); }
void fromValue(bool& b, const Value& v) { b = v.logicalOr(false); }
void fromValue(int& n, const Value& v) { n = static_cast<int>(v.numberOr(0)); }
void fromValue(double& d, const Value& v) { d = v.numberOr(0); }
void fromValue(std::string& s, const Value& v) { s = v.stringOr(""); }

// The dense reset after a page header of the closing block: the pitch, the first column and a
// new segment, as the first page had them.
void denseReset(PrintRun2& run) {
  if (!(run.lGrafic && run.lSuru)) return;
  PRSETBAZISNEXT();
  const std::string twelve = PR_V(2);
  PRINTCODES(twelve);
  const std::string condensedOff = PR_V(4);
  PRINTCODES(condensedOff);
  rt::assignVar("K_POS", var("nK_Pos0"));
  ZTEGMENTINIT(Value("12.Courier New"));
}

void printReverseCharge(PrintRun2& run) {
  if (run.aFordAdo.empty()) return;
  R_SAY(row() + 2, kPos() + 3, Value("Fordított adós termék"));
  for (const auto& [prefix, net, kg] : run.aFordAdo) {
    const std::string amount = SZAMLENELL(rt::transform(Value::number(net), "99,999,999"), 10, Value(true), Value(1));
    R_SAY(row() + 1, kPos() + 3,
          Value("Vtsz: " + prefix + amount + " HUF" + rt::transform(Value::number(kg), "9999,999") + " KG"));
  }
}

void printRemark(PrintRun2& run, table::WorkArea* h) {
  if (!NEMKPVEVO(fieldOf(h, "FIZETOKOD"))) return;
  const Value remark = fieldOf(h, 17);
  if (rt::isEmpty(remark)) return;
  const std::string text = remark.stringOr("");
  const size_t lines = rt::mlCount(text, 79);
  if (row() + static_cast<double>(lines) > run.nSorLap - 4) printPageHeader2(run);
  R_SAY(row() + 2, kPos(), Value(IDSTR(10, run.nNyelvPos)));
  for (size_t i = 1; i <= lines; ++i) {
    const std::string l = rt::memoLine(text, 79, i);
    if (!rt::alltrim(l).empty()) R_SAY(row() + 1, kPos(), Value(l));
  }
}

// One closing text: its rows counted first, a new page when they would not fit, then printed.
void closingText(PrintRun2& run, Value (*text)(const Value&, const Value&)) {
  const Value language(run.cNyelv);
  const double n = text(Value(true), language).numberOr(0);
  if (row() + n > run.nSorLap - 4) {
    printPageHeader2(run);
    denseReset(run);
  }
  select(run.nFejArea);
  text(Value(), language);
}

void printClosingTexts(PrintRun2& run) {
  if (run.lSzall) {
    if (SZALLZAR(Value(true), Value(run.cNyelv)).numberOr(0) != 0) closingText(run, &SZALLZAR);
    return;
  }
  if (const Value end = var("nTetelVeg"); end.isNumeric()) R_SAY(end.numberOr(0), 0, Value(""));
  closingText(run, &SZLAZAR);
  if (run.lVanFA) util::callOrSay("SPECAFASZ", {}, kWhat);
  if (run.lVanTA) util::callOrSay("SPECAFASZTA", {}, kWhat);
  select(run.nFejArea);
  closingText(run, &SZLAZAR1);
  if (run.lVanFordAdo) {
    if (row() + 4 > run.nSorLap - 3) printPageHeader2(run);
    FORDADOTERM();
  }
}

void savePdf(PrintRun2& run) {
  if (!DIRCREATE("PDFDIR")) return;  // said by the folder maker
  const std::string name = invoicePdfName(run.cSzamlaSzam, !run.lSzamla);
  // The file is written anew: an old one of that name is never offered in its place.
  std::string path;
  std::error_code ec;
  if (rt::tryResolvePath(rt::taskDataDir(), name, path)) std::filesystem::remove(path, ec);
  PDFSAVE(Value(name));
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // said by the save
  NYOMTATPDF(name);  // asks whether to view or print it
}

void endGraphic(PrintRun2& run) {
  util::callIfExists("ZTEGMENTCLOSE");
  RPAGECLOSE(Value::number(kPos()), Value(TO_852(MARIR())), true);
  if (!run.lPdf) {
    util::callIfExists("RPREVIEW", {Value(TESZTPRN())});
    RPRINTCLOSE();
  }
  util::callIfExists("ABLAKZAR");
  if (run.lPdf) {
    savePdf(run);
    const Value o = currentPrintObject();
    if (o.isObject()) o.asObject()->callMethod("Destroy", {});
    rt::assignVar("oPrint", Value());
  }
}

void endText() {
  if (const double n = MARSOR(); n > 50) R_SAY(n, 0, Value(MARIR()));
  print::PrinterDevice::eject();
  SETDEVICES();
  util::callIfExists("ABLAKZAR");
}

// Works out once what the blocks read of the tables: the article and line tables with their
// relations, and the optional fields' positions.
bool openTables(PrintRun2& run, const std::string& headerAlias) {
  auto& areas = table::workAreas();
  openArticleTables(run.nAgtorArea, run.nAgtor1Area);
  if (table::WorkArea* a = area(run.nAgtorArea)) {
    run.nVtszPos = a->fieldPos("AVAMTARIFA");
    run.nMeSzorzPos = a->fieldPos("AMESZORZ");
    run.nAAfaEPos = a->fieldPos("AAFAE");
    run.nABtoPos = a->fieldPos("ABTO");
    run.lABto = run.nABtoPos > 0;
  }
  const Value lineDesc = rt::publics::get(headerAlias.starts_with("SZALL") ? "szalltet" : "szlatet");
  if (!TableDesc::isDescriptor(lineDesc) || !DBSELECT(lineDesc, Value(false), Value(1))) return false;
  run.nTetArea = areas.current();
  table::WorkArea* t = area(run.nTetArea);
  t->clearRelations();
  for (int a : {run.nAgtorArea, run.nAgtor1Area})
    if (a > 0) t->addRelation(a, "CIKKSZAM");
  run.nTSzHossz = static_cast<int>(rt::utf8Length(DATATOSTR(t->fieldGet(2))));
  run.nTMegjPos = t->fieldPos("TMEGJ");
  if (run.nTMegjPos == 0) run.nTMegjPos = t->fieldPos("SZTMEGJ");
  run.lTMegj = run.nTMegjPos > 0;
  run.nTMegj1Pos = t->fieldPos("SZTMEGJ1");
  run.cMennyPic = PIC_GEN(DATATOSTR(t->fieldGet(4)), false, 0);
  if (const int eng = t->fieldPos("ARENGEDM"); eng > 0) run.cEngPic = browse::B_P_GEN(DATATOSTR(t->fieldGet(eng)));
  run.nSzTAfaPos = t->fieldPos("SZTAFA");
  return true;
}

double runPrint(PrintRun2& run, rt::PrivateScope& scope, Value& vatChoice, Value& language) {
  auto& areas = table::workAreas();
  run.nFejArea = areas.current();
  table::WorkArea* h = area(run.nFejArea);
  if (!h) return 0;
  const std::string headerAlias = rt::upper(h->alias());
  run.nSorLap = var("SMSor_Lap").numberOr(0);
  run.lSuru = LTETELSURU();
  run.lCsikos = !FILEPATH("PRSZCSIK.TXT").empty();
  run.lFolitpek = variantOn("FOLITPEK");
  if (run.nSorLap == 0) run.nSorLap = 60;
  run.Ossz = 0;

  // Kind of document: the print kind of an invoice is asked before anything is opened.
  if (run.lSzamla) {
    if (rt::functionExists("SZLANYTIP")) {
      std::vector<Value> args{Value(0)};
      run.nNyTip = static_cast<int>(callWithRefs("SZLANYTIP", args).numberOr(0));
      run.nPldPos = static_cast<int>(args[0].numberOr(0));
    } else {
      // Without the print-kind choice every print is a test print: no copy is counted.
      run.nNyTip = 1;
      run.nPldPos = h->fieldPos("SZLAPLD");
    }
    select(run.nFejArea);
    if (run.nNyTip == 0) return 0;
    if (rt::isEmpty(fieldOf(h, 3))) {
      run.lSzamla = false;
      run.cDokNev = "Száll. ";
    }
  }
  if (!run.lSzamla && !FILEPATH("SZALLARN.TXT").empty()) run.lArak = false;
  rt::assignVar("lSzamla", Value(run.lSzamla));

  MarginBack margin;
  StripeBack stripes{run};
  run.lGrafic = var("SMGrafic").logicalOr(false);
  if (run.lGrafic) {
    run.lPdf = PDFSZLA();
    select(run.nFejArea);
    if (run.lPdf) scope.declare("SMPdf", Value(true));
    margin.margin = SETBALMARGO();
    margin.changed = true;
    SETBALMARGO(Value(0));
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("12.Courier New"));
    PRSETEXACT(Value(true));
  } else {
    if (!util::logicalIfExists("PRINTTESZT", {}, false)) return 0;
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ"));
    util::callIfExists("SETDEVICEP");
  }
  select(run.nFejArea);

  util::callIfExists("SETSZPRSOR");
  rt::assignVar("nK_Pos0", var("K_POS"));
  TETELAFA(run.nTetelAfa);
  if (run.nTetelAfa == 2) run.nVonalPlusz = 8;
  run.cSzamlaSzam = std::string(rt::alltrim(fieldOf(h, "SZAMLSZAM").stringOr("")));
  util::callIfExists("KSZLKESZALL", {Value(run.lSzamla ? 2 : 1)});
  select(run.nFejArea);

  run.nDevSzorzo = fieldOf(h, 20).numberOr(0);
  run.nFejEng = db::SZF_ENG();
  run.lFejEng = run.nFejEng != 0;
  run.lForint = run.lSzamla ? run.nDevSzorzo == 0 : rt::isEmpty(fieldOf(h, 19));
  run.lKerekFt = run.lForint;
  run.lBelfoldi = partners::BELFOLDI(Value(4), fieldOf(h, 6));
  select(run.nFejArea);
  const Value remark = fieldOf(h, "SZMEGJ");
  Value teljDat = fieldOf(h, 2);
  if (rt::functionExists("AFADAT")) teljDat = rt::callFunction("AFADAT", {teljDat, remark});
  rt::assignVar("dTeljDat", teljDat);
  run.lHelyesbito = util::callIfExists("SPECSZLA").numberOr(0) == 1;
  select(run.nFejArea);

  // Language: asked only for a foreign-currency document where the installation wants it.
  run.nNyelvPos = NYELVPOS(run.cNyelv);
  run.lBidomozi = variantOn("BIDOMOZI");
  if (!run.lForint && (run.lBidomozi || !FILEPATH("IDNYSZLA.TXT").empty()) && rt::functionExists("NYELVVAL")) {
    std::vector<Value> args{Value(), language};
    const std::string chosen = rt::upper(rt::alltrim(callWithRefs("NYELVVAL", args).stringOr("M")));
    language = args[1];
    select(run.nFejArea);
    if (!chosen.empty()) run.cNyelv = chosen;
    if (run.cNyelv != "M") {
      run.nNyelvPos = NYELVPOS(run.cNyelv);
      if (run.lBidomozi || variantOn("SUTU")) {
        if (run.lBidomozi) run.nTetelAfa = 1;
        rt::assignVar("aAdat", SZEGYEBBE(fieldOf(h, 1), Value(run.cNyelv), remark));
        select(run.nFejArea);
      }
    }
  }
  run.nVonalPlusz = run.nTetelAfa == 2 ? 8 : 0;

  run.cDevNem = SZFDEVNEM().stringOr("");
  select(run.nFejArea);
  run.lFejTorolt = h->deleted();
  if (rt::functionExists("ELOSZOSSZ")) {
    const Value ref = util::callIfExists("ELOSZSZAM");
    select(run.nFejArea);
    run.nElolegOssz = rt::callFunction("ELOSZOSSZ", {ref, Value(run.nDevSzorzo != 0), Value(true)}).numberOr(0);
    select(run.nFejArea);
  }

  // A deleted header prints its deleted lines: deleted records stay visible while the blocks run.
  rt::ShowDeletedScope show(run.lFejTorolt);
  printPageHeader2(run);

  // The stripe behind the item lines, loaded once for the run.
  if (run.lGrafic && run.lCsikos) {
    if (const std::string file = FILEPATH("SORMINTA.BMP"); !file.empty()) {
      std::string path;
      if (rt::tryResolvePath(rt::taskDataDir(), file, path)) {
        auto bmp = std::make_shared<gui::Bitmap>();
        std::vector<Value> args{Value(path)};
        run.lSorMinta = bmp->callMethod("LoadFile", rt::Args(std::span<Value>(args))).logicalOr(false);
        run.oSorMinta = Value(rt::ObjectPtr(bmp));
        run.cSorMintaPath = path;
      }
    }
  }

  if (run.lGrafic) run.nSorLap = G_SOR_LAP() - 2;
  if (const int max = SZSORMAX(); max > 0 && max < 66) run.nSorLap = max;

  if (!openTables(run, headerAlias)) {
    // The lines cannot be read (the table said why): the started job is dropped, not printed.
    if (run.lGrafic) {
      util::callIfExists("ZTEGMENTCLOSE");
      RPRINTCLOSE();
    } else {
      SETDEVICES();
    }
    util::callIfExists("ABLAKZAR");
    rt::assignVar("oPrint", Value());
    select(run.nFejArea);
    return 0;
  }
  if (run.lGrafic) {
    const std::string firm = rt::upper(FELHNEV());
    run.lEgzakt = firm.starts_with("NEPO") || run.lFolitpek;
    PRSETEXACT(Value(run.lEgzakt));
  }

  // The body: item lines, VAT breakdown and totals, the payable amount.
  select(run.nTetArea);
  util::callOrSay(kLines2Stage, {run.value()}, kWhat);
  select(run.nFejArea);
  util::callOrSay(kTotals2Stage, {run.value()}, kWhat);
  select(run.nFejArea);
  util::callOrSay(kPayable2Stage, {run.value()}, kWhat);
  select(run.nFejArea);
  h = area(run.nFejArea);

  // The closing block.
  printReverseCharge(run);
  denseReset(run);
  printRemark(run, h);
  select(run.nFejArea);
  if (variantOn("SUTU") && !run.lBidomozi && run.nNyelvPos > 1 && run.nLap == 1) {
    SZCSOMNYOMW(Value(run.nNyelvPos));
    select(run.nFejArea);
  }
  if (run.lSzamla && !run.lBelfoldi) {
    if (rt::functionExists("SZAFASZIR")) {
      std::vector<Value> args{vatChoice};
      callWithRefs("SZAFASZIR", args);
      vatChoice = args[0];
    } else {
      util::callOrSay("SZAFASZIR", {}, kWhat);
    }
    select(run.nFejArea);
  }
  printClosingTexts(run);
  select(run.nFejArea);

  if (run.nNyTip > 1 && run.nPldPos > 0 && rt::upper(h->alias()).starts_with("SZLA") && !run.lSzall)
    NYOMPLDOK(Value(run.nPldPos));
  select(run.nFejArea);
  DB_IO(Value(h->number()), DBIO_COMMIT);

  const std::string draft = PR_V(9);
  PRINTCODES(draft);
  const std::string tenCpi = PR_V(1);
  PRINTCODES(tenCpi);

  if (run.lGrafic) endGraphic(run);
  else endText();
  select(run.nFejArea);
  return run.nFizetendo;
}

}  // namespace

Value PrintRun2::getMember(std::string_view name) {
  const std::string n = rt::upper(name);
  Value out;
  eachScalar(*this, [&](const char* key, auto& member) {
    if (n == key) out = toValue(member);
  });
  return out;
}

void PrintRun2::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upper(name);
  eachScalar(*this, [&](const char* key, auto& member) {
    if (n == key) fromValue(member, v);
  });
}

PrintRun2* printRun2Of(const Value& v) {
  if (!v.isObject()) return nullptr;
  return dynamic_cast<PrintRun2*>(v.asObject().get());
}

void printPageHeader2(PrintRun2& run) {
  select(run.nFejArea);
  std::vector<Value> args{Value(run.nLap), Value(run.nNyTip), Value(run.nTetelAfa), Value(run.nNyelvPos), Value(run.lSzall)};
  if (rt::functionExists(kHeader2Stage)) {
    callWithRefs(kHeader2Stage, args);
    run.nLap = static_cast<int>(args[0].numberOr(run.nLap));
  } else {
    util::callOrSay(kHeader2Stage, {}, kWhat);
    ++run.nLap;
  }
  select(run.nFejArea);
}

double SZ2NYOM(const Value& lSzall, Value& vatChoice, Value& language) {
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "aAdat", "nK_Pos0", "nTetelVeg", "cVevoAdosz", "dTeljDat"})
    scope.declare(n);
  scope.declare("K_ROW", Value(6));
  scope.declare("K_POS", Value(6));
  auto run = std::make_shared<PrintRun2>();
  run->lSzall = lSzall.logicalOr(false);
  run->lSzamla = !run->lSzall;
  scope.declare("lSzamla", Value(run->lSzamla));
  return runPrint(*run, scope, vatChoice, language);
}

VAB_REGISTER(sales_invoice_print2_run) {
  rt::registerFunction("SZ2NYOM", [](rt::Args a) {
    Value vat = a[2], lang = a[3];
    const double r = SZ2NYOM(a[1], vat, lang);
    if (a.count() >= 2) a.ref(2) = vat;
    if (a.count() >= 3) a.ref(3) = lang;
    return Value::number(r);
  }, 0, 3);
}

}  // namespace vab::sales
