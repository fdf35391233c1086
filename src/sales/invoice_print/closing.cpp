#include "sales/invoice_print/closing.h"

#include <filesystem>
#include <span>

#include "db/access/access.h"
#include "platform/os/windows_api.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/pdf/pdf_view.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/closing_texts.h"
#include "sales/helpers/document_folders.h"
#include "sales/helpers/output_device.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/fieldput.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kWhat = "A számla nyomtatása";
constexpr int kNoteLimit = 62;     // last row of the note and the closing texts
constexpr int kExportLimit = 60;   // last row of the export data
constexpr int kFooterMinRow = 50;  // a footer row of a character printer lies below this one

using vab::say;

double row() { return R_P_ROW().numberOr(0); }
double kPos() { return util::varValue("K_POS").numberOr(0); }

table::WorkArea* header(const PrintJob& job) {
  auto& areas = table::workAreas();
  if (job.nFejArea > 0) {
    if (table::WorkArea* a = areas.area(job.nFejArea)) {
      areas.select(job.nFejArea);
      return a;
    }
  }
  return areas.currentArea();
}

Value field(table::WorkArea* h, std::string_view name) {
  const int pos = h ? h->fieldPos(name) : 0;
  return pos > 0 ? h->fieldGet(pos) : Value();
}

// A new page; with the margin reset the form goes back to the column it started in first.
void pageBreak(PrintJob& job, bool marginReset) {
  if (marginReset) {
    const Value start = util::varValue("nK_Pos0");
    if (start.isNumeric() && start.numberOr(0) != kPos()) rt::assignVar("K_POS", start);
  }
  printPageHeader(job);
}

void printNote(PrintJob& job, table::WorkArea* h) {
  const std::string alias = h ? rt::upper(h->alias()) : std::string();
  if (job.lSzall || !alias.starts_with("SZLA")) return;
  if (!NEMKPVEVO(field(h, "FIZETOKOD"))) return;
  const Value noteValue = field(h, "SZMEGJ");
  if (rt::isEmpty(noteValue)) return;
  const std::string note = noteValue.stringOr("");
  const size_t lines = rt::mlCount(note, 79);
  const bool rizev = variantOn("RIZEVAZIT");
  const double limit = rizev ? job.nMaxSor : kNoteLimit;
  if (row() + 2 + static_cast<double>(lines) > limit) pageBreak(job, true);
  const char* caption = rizev && job.nNyelvPos > 1 ? "Megjegyzés-Bemerkung:" : "Megjegyzés:";
  R_SAY(row() + 2, kPos(), Value(caption));
  for (size_t i = 1; i <= lines; ++i) {
    const std::string text = rt::memoLine(note, 79, i);
    if (!rt::alltrim(text).empty()) R_SAY(row() + 1, kPos(), Value(text));
  }
}

void printExportData(PrintJob& job) {
  if (job.lForint) return;
  const Value data = util::varValue("aAdat");
  if (!data.isArray()) return;
  std::vector<std::string> texts;
  for (const Value& v : data.asArray()->items)
    if (v.isString() && !rt::isEmpty(v)) texts.push_back(v.asString());
  if (row() + static_cast<double>(texts.size()) > kExportLimit) pageBreak(job, true);
  R_SAY(row() + 1, kPos() + 1, Value(""));
  for (const std::string& t : texts) R_SAY(row() + 1, kPos() + 1, Value(t));
}

void printVatText(PrintJob& job, Value& vatChoice) {
  if (job.lBelfoldi || job.lSzall) return;
  if (row() > job.nMaxSor) printPageHeader(job);
  if (!rt::functionExists("SZAFASZIR")) {
    util::callOrSay("SZAFASZIR", {}, kWhat);
    return;
  }
  std::vector<Value> args{vatChoice};
  rt::callFunction("SZAFASZIR", rt::Args(std::span<Value>(args)));
  vatChoice = args[0];
}

void printClosingTexts(PrintJob& job) {
  const Value language(job.cNyelv);
  const Value count(true);
  auto lines = [&](Value (*text)(const Value&, const Value&)) { return text(count, language).numberOr(0); };
  if (job.lSzall) {
    const double n = lines(&SZALLZAR);
    if (n == 0) return;
    if (row() + n > job.nSorLap - 4) printPageHeader(job);
    header(job);
    SZALLZAR(Value(), language);
    return;
  }
  const double n = lines(&SZLAZAR) + lines(&SZLAZAR1);
  if (row() + n > kNoteLimit) pageBreak(job, true);
  header(job);
  SZLAZAR(Value(), language);
  if (job.lFordAfa) util::callOrSay("SPECAFASZ", {}, kWhat);
  if (job.lTargyMentes) util::callOrSay("SPECAFASZTA", {}, kWhat);
  header(job);
  SZLAZAR1(Value(), language);
}

// What the job changed in the engine's settings comes back however the stage ends.
struct SettingsBack {
  PrintJob& job;
  bool done = false;
  void now() {
    if (done || !job.lGrafic) return;
    done = true;
    if (job.lPdfSzla) rt::assignVar("SMPdf", job.lPdfElozo);
    SETBALMARGO(Value(job.nMargoElozo));
  }
  ~SettingsBack() { now(); }
};

void savePdf(PrintJob& job, table::WorkArea* h) {
  if (!DIRCREATE("PDFDIR")) return;  // said by the folder maker
  const std::string name = invoicePdfName(std::string(rt::alltrim(field(h, "SZAMLSZAM").stringOr(""))), job.lSzall);
  // The file is written anew: an old one of that name never goes to the printer in its place.
  std::string path;
  std::error_code ec;
  if (rt::tryResolvePath(rt::taskDataDir(), name, path)) std::filesystem::remove(path, ec);
  PDFSAVE(Value(name));
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // said by the save
  if (!NYOMTATPDF(name, Value(false))) say("A PDF állomány nem küldhető a nyomtatóra:|" + path);
}

void endGraphic(PrintJob& job, table::WorkArea* h, SettingsBack& back) {
  util::callIfExists("ZTEGMENTCLOSE");
  const std::string footer = TO_852(MARIR());
  RPAGECLOSE(Value::number(kPos()), Value(footer), true);
  if (!job.lPdfSzla) {
    // The end point asks whether to print, preview or leave.
    util::callIfExists("RPREVIEW", {Value(TESZTPRN())});
    RPRINTCLOSE();
  }
  util::callIfExists("ABLAKZAR");
  if (job.lPdfSzla) {
    savePdf(job, h);
    back.now();
    const Value o = currentPrintObject();
    if (o.isObject()) o.asObject()->callMethod("Destroy", {});
    rt::assignVar("oPrint", Value());
  }
  back.now();
}

void endText() {
  if (const double n = MARSOR(); n > kFooterMinRow) R_SAY(n, 0, Value(MARIR()));
  print::PrinterDevice::eject();
  SETDEVICES();
  util::callIfExists("ABLAKZAR");
}

}  // namespace

std::string invoicePdfName(const std::string& number, bool deliveryNote) {
  std::string n = number;
  for (char& c : n)
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32) c = '_';
  return std::string("PDFDIR\\") + (deliveryNote ? "L" : "S") + n + ".pdf";
}

bool headerAmountsOpen() {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return false;
  const int pos = h->fieldPos("SZLAPLD");
  if (pos > 0 && h->fieldGet(pos).numberOr(0) != 0) return false;
  return !invoiceReported();
}

bool putHeaderAmounts(const std::vector<std::pair<int, Value>>& fields) {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || h->eof()) return false;
  // Decided under the record lock on the record as it is on disk now: another station may have
  // printed the invoice since this one read it.
  const bool held = h->isLocked(h->recNo());
  if (!held && !DB_IO(Value(h->number()), DBIO_RLOCK)) return false;
  h->goTo(h->recNo());
  std::vector<std::pair<int, Value>> changed;
  for (const auto& [pos, v] : fields) {
    if (pos < 1 || pos > h->fieldCount()) continue;
    const Value now = h->fieldGet(pos);
    const bool same = now.isNumeric() && v.isNumeric() ? now.numberOr(0) == v.numberOr(0)
                                                        : rt::rtrim(now.stringOr("")) == rt::rtrim(v.stringOr(""));
    if (!same) changed.emplace_back(pos, v);
  }
  const bool open = changed.empty() || headerAmountsOpen();
  bool ok = open;
  if (open && !changed.empty()) {
    for (const auto& [pos, v] : changed) ok = FIELDPUT_R(pos, v) && ok;
    DB_IO(Value(h->number()), DBIO_COMMIT);
  }
  if (!held) DB_IO(Value(h->number()), DBIO_UNLOCK);
  if (!open)
    say("A számla már más összeggel készült, a fejléc adatai nem változnak:|" +
        std::string(rt::alltrim(h->fieldGet(1).stringOr(""))));
  return ok;
}

double SZZARNYOM(PrintJob& job, Value& vatChoice) {
  SettingsBack back{job};
  table::WorkArea* h = header(job);
  printNote(job, h);
  printExportData(job);
  h = header(job);
  printVatText(job, vatChoice);
  h = header(job);
  printClosingTexts(job);
  h = header(job);

  // A deleted (storno) invoice is printed as such and counts no copy.
  if (h && job.nNyTip > 1 && job.nPldPos > 0 && rt::upper(h->alias()).starts_with("SZLA") && !job.lSzall &&
      !job.lFejTorolt)
    NYOMPLDOK(Value(job.nPldPos));
  h = header(job);
  if (h) DB_IO(Value(h->number()), DBIO_COMMIT);

  const std::string draft = PR_V(9);
  PRINTCODES(draft);
  const std::string tenCpi = PR_V(1);
  PRINTCODES(tenCpi);

  if (job.lGrafic) endGraphic(job, h, back);
  else endText();
  header(job);
  return job.nFizetendo;
}

VAB_REGISTER(sales_invoice_print_closing) {
  rt::registerFunction(kClosingStage, [](rt::Args a) {
    PrintJob* job = printJobOf(a[1]);
    if (!job) return Value::number(0);
    Value vat = a[2];
    const double r = SZZARNYOM(*job, vat);
    if (a.count() >= 2) a.ref(2) = vat;
    return Value::number(r);
  }, 1, 2);
}

}  // namespace vab::sales
