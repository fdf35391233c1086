#include "finance/cash_closing/voucher_print.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/job_tables.h"
#include "finance/tables/ledger_common.h"
#include "platform/print/printer_device.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/document_folders.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/output_device.h"
#include "sales/invoice_print/print_switches.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/words.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kPicture = "999,999,999.99";
constexpr const char* kFont = "12.Courier New CE";

// ---- small output helpers ----

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
void code(int n) { PRINTCODES(PR_V(n)); }
// A text in bold at a row and column; bold is switched off after it.
void sayBold(double r, double c, const std::string& text) {
  say(r, c, PR_V(5) + text);
  code(6);
}
int len(const std::string& s) { return static_cast<int>(rt::utf8Length(s)); }
std::string repeat(const char* unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldOf(table::WorkArea* w, const char* name) {
  const int pos = w ? w->fieldPos(name) : 0;
  return pos > 0 ? w->fieldGet(pos) : Value();
}
std::string textOf(table::WorkArea* w, const char* name) { return fieldOf(w, name).stringOr(""); }
double numberOf(table::WorkArea* w, const char* name) { return fieldOf(w, name).numberOr(0); }

// Two voucher numbers are the same voucher: equal numbers, or equal texts but for trailing blanks.
bool sameVoucher(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  return false;
}

// An amount through the voucher picture, fitted to 14 columns with Hungarian separators.
std::string hungarian(double amount) {
  return sales::SZAMLENELL(Value(rt::transform(Value::number(amount, 2), kPicture)), Value(14), Value(), Value(true));
}
std::string pictured(double amount) { return rt::transform(Value::number(amount, 2), kPicture); }

// A marker file's whole value from 1 to 3; 0 when the file is missing or holds anything else.
int markerCount(const std::string& path, const char* name) {
  if (path.empty()) return 0;
  const double n = ledger_common::markerNumber(path, name, 0);
  return n >= 1 && n <= 3 && n == std::floor(n) ? static_cast<int>(n) : 0;
}

// ---- one voucher's body ----

struct CprintVoucher {
  bool graphic = false;
  bool narrow = false;
  int perPage = 2;
  int blockGap = 2;
  std::string currency;                 // empty for a forint voucher
  std::vector<std::string> signatories;  // the signatory lines, starting as one empty line
  bool attachmentsPrinted = false;
  std::string projectSuffix;
};

std::string personName(table::WorkArea* h, const char* field) {
  const int pos = h->fieldPos(field);
  if (pos <= 0 || rt::isEmpty(h->fieldGet(pos))) return {};
  const Value name = rt::functionExists("SZEMKIF") ? rt::callFunction("SZEMKIF", {Value(pos)}) : Value();
  return name.stringOr("");
}
bool hasPerson(table::WorkArea* h, const char* field) {
  const int pos = h->fieldPos(field);
  return pos > 0 && !rt::isEmpty(h->fieldGet(pos));
}

std::string voucherNumberText(table::WorkArea* h) { return trimmed(fieldOf(h, "PTSZAM")); }
bool expense(table::WorkArea* h) { return textOf(h, "PTKIBE") == "K"; }

void attachments(table::WorkArea* h, CprintVoucher& v, double r, int c) {
  const Value count = fieldOf(h, "PTMELL");
  if (!rt::isEmpty(count)) {
    say(r, c, "Mellékletek: " + rt::str(count.numberOr(0), 3, 0) + " db");
    v.attachmentsPrinted = true;
  }
  if (!v.attachmentsPrinted) say(row() + 1, c, "");
}

// Page slots of the wide layout: the print position moves to the next slot; a full page is closed.
void arrangeSlot(CprintVoucher& v, bool& closePage) {
  const double r = row();
  double slot = 0;
  if (v.perPage == 1) {
    closePage = true;
  } else if (v.perPage == 2) {
    slot = r < 36 ? 36 : 65;
  } else {
    slot = r < 24 ? 24 : r < 48 ? 48 : 65;
  }
  if (slot > 0) {
    say(slot, 0, " ");
    if (slot == 65) closePage = true;
  }
  if (!v.graphic) {
    // The head is back at column 0: the next text on this row is placed from there.
    PRINTCODES("\r");
    print::PrinterDevice::setPrc(print::PrinterDevice::prow(), 0);
  }
}

void wideBody(table::WorkArea* h, CprintVoucher& v, bool deleted) {
  const double gap = v.blockGap;
  const bool out = expense(h);
  const double amount = numberOf(h, "PTOSSZEG");
  const std::string partner(rt::alltrim(textOf(h, "PTPARTNER")));
  const std::string amountText = std::string(rt::ltrim(hungarian(amount))) + (v.currency.empty() ? " Ft" : v.currency);
  const std::string words = BETUVEL(amount, Value(v.currency));
  const std::string signText = out ? "átvevőjének" : "befizetőjének";
  const std::string firm = util::varValue("FelhNev").stringOr("");

  // Firm, date, site and title.
  double r = row();
  code(5);
  say(r, 2, firm);
  if (deleted) say(r, 33, "STORNIROZOTT");
  const Value date = fieldOf(h, "PTDATUM");
  say(r, 56, "Dátum : " + (date.isDate() ? rt::dtoc(date.asDate()) : std::string()));
  const Value tphely = util::varValue("tphely"), site = util::varValue("TelepSzam");
  say(r + 1, 2, std::string(rt::rtrim(lookup::KODKIF(tphely, site, Value(4), Value(false)).stringOr(""))));
  const Value tax = lookup::KODKIF(tphely, site, Value(7), Value(false));
  if (!rt::isEmpty(tax)) say(r + 1, 51, "Adószám : " + sales::ADOSZAM(tax));
  std::string prefix;
  if (firmBegins("RAZUN")) prefix = out ? "KI" : "BE";
  say(r + 2, 19, PR_V(7) + prefix + voucherNumberText(h) + " számú " + (out ? "kiadási" : "bevételi") + " pénztárbizonylat");
  code(8);
  code(6);

  // Partner, amount and the amount in words.
  r = row() + gap;
  if (out) {
    say(r, 2, "Pénztár fizessen az alábbiak szerint");
    sayBold(r, col() + 1, partner);
    say(r, col(), "-nak");
  } else {
    sayBold(r, 2, partner);
    say(r, col(), " által (megbízásából) fizetett");
  }
  r = row() + 1;
  sayBold(r, 2, amountText);
  say(r, col(), ", azaz ");
  const double at = col() + 1;
  if (at + 4 + len(words) <= 80) sayBold(r, at, words + (out ? "-ot" : ""));
  else sayBold(r + 1, 2, words + (out ? "-ot" : ""));
  if (!out) say(row() + 1, 2, "átvételét igazoljuk. Az összeget bevételeztük az alábbiak szerint:");

  // Items and totals.
  r = row() + gap;
  say(r, 2, "Fők.szám Szöveg" + std::string(51, ' ') + "Összeg");
  if (v.graphic) {
    RVONAL(Value(2), 72, r + 1, Value(2));
    R_P_ROW(Value::number(r + 1));
  } else {
    say(r + 1, 2, repeat("═", 72));
  }
  TETNYOMT(fieldOf(h, "PTSZAM"), kPicture, deleted, v.projectSuffix);
  r = row() + 1;
  if (v.graphic) {
    RVONAL(Value(1), 72, r, Value(2));
    R_P_ROW(Value::number(r));
  } else {
    say(r, 2, repeat("─", 72));
  }
  code(5);
  r = row() + 1;
  const Value rate = fieldOf(h, "PTDSZORZ");
  const std::string currencyCode = textOf(h, "PTDEVNEM");
  const bool withRate = !rt::isEmpty(rate);
  if (withRate) say(r, 44, "Összesen (" + currencyCode + ") :");
  else say(r, 50, "Összesen :");
  say(r, 60, hungarian(amount));
  code(6);
  if (withRate) {
    say(r + 1, 2, "( " + std::string(rt::alltrim(rt::fixedText(rate.numberOr(0), 5))) + " " + currencyCode + "/HUF )");
    sayBold(r + 1, 44, "Összesen (HUF) :" + pictured(cash::PTDEVTOFT(rate.numberOr(0), amount)));
  }

  // Attachments, signatories and signature lines.
  attachments(h, v, v.perPage == 3 && v.graphic ? row() : row() + 1, 5);
  static const struct {
    const char* field;
    const char* label;
    bool breakAfter;
  } people[] = {{"PTKIALL", "Kiállító   : ", false},
                {"PTELLEN", "Ellenőr    : ", true},
                {"PTUTAL", "Utalványozó: ", true},
                {"PTPENZTAR", "Pénztáros  : ", false}};
  for (const auto& p : people) {
    if (!hasPerson(h, p.field)) continue;
    v.signatories.back() += p.label + rt::padr(personName(h, p.field), 35);
    if (p.breakAfter && len(v.signatories.back()) > 50) v.signatories.emplace_back();
  }
  for (const std::string& line : v.signatories)
    if (!line.empty()) say(row() + 1, 5, std::string(rt::rtrim(line)));
  r = row() + gap;
  say(r, 2, "Az összeg " + signText + " aláírása: " + std::string(12, '_'));
  const std::string cashier = "Pénztáros: " + std::string(12, '_');
  say(r, 74 - len(cashier), cashier);
}

void narrowBody(table::WorkArea* h, CprintVoucher& v, bool deleted) {
  const bool out = expense(h);
  const double amount = numberOf(h, "PTOSSZEG");
  const std::string partner(rt::alltrim(textOf(h, "PTPARTNER")));
  const std::string amountText =
      std::string(rt::ltrim(pictured(amount))) + (v.currency.empty() ? " Ft" : v.currency) + ", azaz ";
  const std::string words = BETUVEL(amount, Value(v.currency));

  double r = row() + 2;
  say(r, 0, util::varValue("FelhNev").stringOr(""));
  if (deleted) say(r, 23, "STORNIROZOTT");
  const Value date = fieldOf(h, "PTDATUM");
  say(r + 1, 0, "Dátum : " + (date.isDate() ? rt::dtoc(date.asDate()) : std::string()));
  say(r + 2, 0, voucherNumberText(h) + " sz." + (out ? "kiadási" : "bevételi") + " pénztárbizonylat");
  r = row() + 2;
  if (out) {
    say(r, 0, "Pénztár fizessen az alábbiak szerint");
    say(r + 1, 0, partner + "-nak");
    say(r + 2, 0, amountText);
    const std::string w = words + "-ot";
    if (len(w) < 50) say(r + 2, col(), w);
    else say(r + 3, 0, w);
  } else {
    say(r, 0, partner + " által fizetett");
    say(r + 1, 0, amountText);
    say(r + 2, 0, words);
    say(r + 3, 0, "átvételét igazoljuk az alábbiak szerint");
  }
  r = row() + 2;
  say(r, 0, "Szöveg" + std::string(26, ' ') + "Összeg");
  say(r + 1, 0, std::string(39, '-'));
  TETNYOMT(fieldOf(h, "PTSZAM"), kPicture, deleted, v.projectSuffix);
  say(row() + 1, 0, std::string(39, '-'));
  say(row() + 1, 15, "Összesen :" + pictured(amount));
  attachments(h, v, row() + 1, 0);
  if (hasPerson(h, "PTKIALL"))
    say(row() + 1, 0, std::string(rt::rtrim("Kiállító   : " + rt::padr(personName(h, "PTKIALL"), 35))));
  if (hasPerson(h, "PTPENZTAR"))
    say(row() + 1, 0, std::string(rt::rtrim("Pénztáros  : " + rt::padr(personName(h, "PTPENZTAR"), 35))));
  say(row() + 2, 0, std::string(out ? "átvevőjének" : "Befizető") + " aláírása: " + std::string(12, '_'));
  say(row() + 1, 0, "Pénztáros: " + std::string(12, '_'));
  say(row() + 2, 0, "");
}

// ---- the customer variant's PDF file ----

void pdfToFolder(const Value& number, const std::string& projectSuffix) {
  if (!sales::DIRCREATE("PDFDIR")) return;  // the folder maker has said why
  const std::string name = voucherPdfName(number, projectSuffix, true);
  const std::string stored = "PDFDIR\\" + name;
  std::string path;
  std::error_code ec;
  if (rt::tryResolvePath(rt::taskDataDir(), stored, path)) std::filesystem::remove(path, ec);
  PDFSAVE(Value(stored));
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // the save has said why
  if (!rt::functionExists("FtpKuld")) return;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  rt::callFunction("FtpKuld", {Value(name), Value(folder), Value(""), Value(name)});
  if (rt::functionExists("PBizToCsv")) rt::callFunction("PBizToCsv", {Value(true)});
}

std::string safeName(std::string text) {
  for (char& c : text)
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32) c = '_';
  for (size_t p; (p = text.find("..")) != std::string::npos;) text.replace(p, 2, "_");
  return text;
}

}  // namespace

std::string voucherPdfName(const Value& number, const std::string& projectSuffix, bool customer) {
  const std::string n = safeName(trimmed(number));
  if (!customer) return "P" + n + ".pdf";
  return "Penztar" + n + safeName(projectSuffix) + ".pdf";
}

void TETNYOMT(const Value& number, const std::string& picture, bool headerDeleted, std::string& projectSuffix) {
  const bool jobLine = VANDBFILE("fokszm") && !FILEPATH("PBMSZPR.TXT").empty();
  const bool narrow = cash::KESKENYPP();
  const bool projects = projectTableExists();
  rt::ShowDeletedScope showDeleted(headerDeleted);
  Value save;
  if (!DBSET(util::varValue("ptartet"), save, Value(1))) return;
  table::WorkArea* t = current();
  if (t && t->seek(number)) {
    for (; !t->eof() && sameVoucher(t->fieldGet(1), number); t->skip(1)) {
      if (t->deleted() && !headerDeleted) continue;
      const double amount = numberOf(t, "PTTOSSZEG");
      const std::string text = textOf(t, "PTTSZOVEG");
      const Value amountValue = Value::number(amount, 2);
      if (narrow) {
        say(row() + 1, 0, rt::padr(text, 25) + rt::transform(amountValue, picture));
      } else {
        const std::string fitted =
            sales::SZAMLENELL(Value(rt::transform(amountValue, picture)), Value(14), Value(), Value(true));
        say(row() + 1, 2, rt::padr(textOf(t, "PTTFOKSZ"), 9) + rt::padr(text, 35) + std::string(14, ' ') + fitted);
      }
      const std::string job(rt::rtrim(textOf(t, "PTTMFOK")));
      if (jobLine && !rt::alltrim(job).empty()) say(row() + 1, 2, "Munkaszám : " + job);
      if (projects) {
        const std::string project = jobProject(fieldOf(t, "PTTEMASZAM"));
        if (!project.empty() && projectSuffix.find("_" + project) == std::string::npos) projectSuffix += "_" + project;
      }
    }
  }
  DBREST(save);
}

void PTARBNY(const Value& number, const Value& lastOfBatch, Value& perPageArg) {
  const std::string layoutsPath = FILEPATH("PBIZDB_L.TXT");
  const std::string copiesPath = FILEPATH("PBIZDB_P.TXT");
  const bool pageLength = !FILEPATH("PBFELLAP.TXT").empty();
  const bool single = !lastOfBatch.isLogical();
  const bool graphic = graphicPrint();
  const bool narrow = cash::KESKENYPP();

  // The job state of a single print lives as long as this call.
  std::optional<rt::PrivateScope> scope;
  bool toFolder = false;
  if (single) {
    scope.emplace();
    scope->declare("oWin");
    scope->declare("oPrint");
    scope->declare("oLapTxt");
    // Where invoices print into PDF, so does the voucher (the setting is this job's own).
    if (graphic && sales::PDFSZLA()) scope->declare("SMPdf", Value(true));
    toFolder = util::varValue("SMPdf").logicalOr(false) && cash::LRULAMUZ();
  }

  if (graphic) {
    if (single) {
      rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
      RPRINTINIT();
      RPAGEINIT(Value(1));
      ZTEGMENTINIT(Value(kFont));
    }
    if (!LPDF(currentPrintObject())) {
      if (auto p = currentRPrinter(); p && !p->aPageSeg) {
        RPAGEINIT(Value(1));
        ZTEGMENTINIT(Value(kFont));
      }
    }
  } else {
    if (!PRINTEROK()) return;
    sales::SETDEVICEP();
    if (single) rt::assignVar("oWin", callIfExists("PRNTJELZ"));
    if (pageLength) P_FELLAP(1);
  }

  bool closePage = single ? true : lastOfBatch.asLogical();
  CprintVoucher v;
  v.graphic = graphic;
  v.narrow = narrow;
  if (!perPageArg.isNumeric()) perPageArg = rt::publics::get("nPbnysz");
  v.perPage = static_cast<int>(perPageArg.numberOr(0));
  if (single) {
    if (const int n = markerCount(layoutsPath, "PBIZDB_L.TXT"); n > 0) {
      perPageArg = Value(n);
      v.perPage = n;
      if (n > 1 && !graphic) closePage = false;
      if (n == 3) v.blockGap = 1;
    }
  }
  int copies = 1;
  if (const int n = markerCount(copiesPath, "PBIZDB_P.TXT"); n > 0) copies = n;

  if (narrow) code(2);
  else PRINTCODES(PR_V(1) + PR_V(4));

  bool found = false;
  {
    rt::DateFormatScope dates("yyyy.mm.dd");
    Value save;
    if (DBSET(util::varValue("ptarfej"), save, Value(1))) {
      table::WorkArea* h = current();
      for (int copy = 1; copy <= copies && h; ++copy) {
        v.signatories.assign(1, std::string());
        if (!h->seek(number)) continue;
        found = true;
        const std::string currency = textOf(h, "PTDEVNEM");
        v.currency = cash::PTFT(Value(currency)) ? std::string() : currency;
        const bool deleted = h->deleted();
        if (narrow) {
          narrowBody(h, v, deleted);
        } else {
          wideBody(h, v, deleted);
          arrangeSlot(v, closePage);
        }
        double spacing = 0;
        if (copies == 2 && copy == 1) spacing = 34;
        if (copies == 3) spacing = copy == 1 ? 22 : copy == 2 ? 43 : 0;
        if (spacing > 0) say(spacing, 0, "");
      }
      DBREST(save);
    }
  }
  if (single && !found)
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A " + trimmed(number) + " számú pénztárbizonylat nem található !")});

  if (graphic) {
    if (closePage) {
      RPAGECLOSE();
      if (single && (!found || toFolder)) {
        // Nothing to show, or the customer variant's own file: no preview, no empty PDF.
        if (found) pdfToFolder(number, v.projectSuffix);
        callIfExists("ABLAKZAR");
        RPRINTCLOSE();
      } else if (single) {
        callIfExists("ABLAKZAR");
        callIfExists("RPREVIEW", {Value(cash::TESZT())});
        RPRINTCLOSE();
      }
    }
  } else {
    if (!narrow && (found || !single) && (closePage || row() >= 65)) print::PrinterDevice::eject();
    if (pageLength) P_FELLAP(2);
    if (single) {
      sales::SETDEVICES();
      callIfExists("ABLAKZAR");
    } else {
      sales::SETDEVICES(Value(), lastOfBatch);
    }
  }
}

VAB_REGISTER(finance_closing_voucher_print) {
  rt::registerFunction("PTARBNY", [](rt::Args a) {
    Value perPage = a[3];
    PTARBNY(a[1], a[2], perPage);
    if (a.count() >= 3) a.ref(3) = perPage;
    return Value();
  }, 0, 3);
}

}  // namespace vab::finance::closing
