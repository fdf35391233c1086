#include "sales/invoice_print2/page_header.h"

#include <QImage>
#include <fstream>
#include <iterator>
#include <span>

#include "db/access/access.h"
#include "master/partners/field_checks.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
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
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/graphic_header.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_files.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/invoice_print/page_header.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/lines/line_helpers.h"
#include "sales/variants/captions.h"
#include "ui/lookup/advance_checks.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;

namespace {

Value var(std::string_view name) { return util::varValue(name); }
double row() { return R_P_ROW().numberOr(0); }
size_t len(std::string_view s) { return rt::utf8Length(s); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

Value fieldOf(table::WorkArea* h, int pos) { return h && pos > 0 && pos <= h->fieldCount() ? h->fieldGet(pos) : Value(); }
Value fieldOf(table::WorkArea* h, std::string_view name) { return fieldOf(h, h ? h->fieldPos(name) : 0); }

Value tableOf(const char* name) { return rt::publics::get(name); }
Value lookUp(const char* table, const Value& code, int field, bool withCode) {
  return lookup::KODKIF(tableOf(table), code, Value(field), Value(withCode));
}

void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
void code(int n) {
  const std::string c = PR_V(n);
  PRINTCODES(c);
}

// What one header call works out once and its blocks share.
struct Head {
  table::WorkArea* h = nullptr;
  int headerArea = 0;
  int nNyTip = 0, nTetelAfa = 0, nNyelvPos = 1;
  bool grafic = false, lKeret = false, lSuru = false, lLpt = false, lJoxa = false, lLogo = false;
  bool lSzamla = true;
  std::string cLogo, firm;
  Value cTelep;
  double kRow = 6, kPos = 6;
  double nBal = 6, nJobb = 46, nPlusz = 0, nKeretAlja = 0;
  std::string cDevNem = " Ft";
  std::string idstr(int n) const { return IDSTR(n, nNyelvPos); }
  Value siteValue(int field) const { return lookUp("tphely", cTelep, field, false); }
  std::string site(int field) const {
    const Value v = siteValue(field);
    return v.isString() ? trimmed(v) : std::string(rt::alltrim(DATATOSTR(v)));
  }
};

// A long line is printed condensed: the codes go out before and after it.
void sayLongLine(double r, double c, const std::string& text) {
  if (len(text) <= 44) return say(r, c, text);
  code(3);
  code(1);
  say(r, c, text);
  code(4);
  code(2);
}

// The buyer's tax number: a foreign one as it stands, a Hungarian one in its hyphenated form.
std::string taxForm(const std::string& tax) { return rt::val(tax).value == 0 ? tax : ADOSZAM(Value(tax)); }

// Line n of a text whose lines end in CR LF (or LF), trimmed; "" past its end.
std::string lineOf(const std::string& text, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string::npos) return {};
    start = nl + 1;
  }
  const size_t nl = text.find('\n', start);
  return std::string(rt::alltrim(rt::strtran(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), "\r", "")));
}

// The position of an optional field of a code table, 0 without it; the work area stays.
int fieldPosIn(const char* table, std::string_view field) {
  auto& areas = table::workAreas();
  const int before = areas.current();
  int pos = 0;
  const Value desc = tableOf(table);
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1)))
    if (table::WorkArea* w = areas.currentArea()) pos = w->fieldPos(field);
  if (areas.area(before)) areas.select(before);
  return pos;
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.numberOr(0) == b.numberOr(0);
  return trimmed(a) == trimmed(b);
}

std::string cashText(table::WorkArea* h) {
  const int pos = h->fieldPos("SZKPVEVO");
  return (pos > 0 ? h->fieldGet(pos) : fieldOf(h, "SZMEGJ")).stringOr("");
}
std::string cashPart(const std::string& text, int part) {
  return util::callIfExists("KPVEVOADAT", {Value(text), Value(part)}).stringOr("");
}

// The first line of a marker file, "" without it.
std::string firstLineOf(const std::string& found) {
  std::string path, line;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, path)) return {};
  std::ifstream in(path, std::ios::binary);
  std::getline(in, line);
  return std::string(rt::rtrim(rt::strtran(line, "\r", "")));
}
std::string wholeFile(const std::string& found) {
  std::string path;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, path)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ruleUnder(Head& s, bool drawInFrame) {
  if (s.grafic) {
    if (!s.lKeret || drawInFrame) RVONAL(Value(2), 80 + s.nPlusz, row() + 1, Value::number(s.nBal));
    say(row() + 1, 0, "");
  } else {
    say(row() + 1, s.nBal, rt::replicate("═", static_cast<size_t>(80 + s.nPlusz)));
  }
}

// The seller and buyer blocks.
void partyBlocks(Head& s) {
  table::WorkArea* h = s.h;
  const Value payer = fieldOf(h, "FIZETOKOD"), customer = fieldOf(h, "VEVOKOD");
  const bool realPayer = NEMKPVEVO(payer);
  const bool otherCustomer = !sameCode(payer, customer);
  const double bal = s.nBal, jobb = s.nJobb;

  if (s.lLpt) {
    say(s.kRow + 2, jobb, s.idstr(4));
    say(row(), bal, s.idstr(3));
  } else {
    say(row() + 2, bal, s.idstr(3));
    say(row(), jobb, s.idstr(4));
  }

  std::string cVevo, cMaradek;
  if (realPayer) {
    const bool withCode = !(s.lJoxa || s.firm.starts_with("VUQ"));
    cVevo = trimmed(lookUp("partner", payer, 2, withCode));
  } else {
    cVevo = cashPart(cashText(h), 1);
  }
  if (len(cVevo) > 45) DARABOL(cVevo, cMaradek, 45);

  double nSor = 0;
  if (s.lLpt) {
    say(row() + 2, jobb, cVevo);
    nSor = row();
    if (!s.lLogo) say(nSor, bal, s.site(3));
    say(nSor + 1, jobb, cMaradek);
    code(6);
  } else {
    say(row() + 2, bal, s.site(3));
    nSor = row();
    say(nSor, jobb, cVevo);
    say(nSor + 1, jobb, cMaradek);
  }

  const std::string cAdo = trimmed(lookUp("partner", payer, 10, false));
  if (lines::KELLFADO()) rt::assignVar("cVevoAdosz", Value(cAdo));

  // Addresses: the payer's lines, postal code and town first.
  const std::string address = realPayer ? rt::strtran(trimmed(lookUp("partner", payer, 6, false)), "|", "\r\n")
                                        : cashPart(cashText(h), 2);
  if (!s.lLogo) sayAddress(nSor + 2, bal, s.site(4));
  say(nSor + 2, jobb, s.lJoxa ? lineOf(address, 1) : CIMMEZO(address, 2));
  if (!s.lLogo) sayAddress(nSor + 3, bal, s.site(5));
  std::string line3 = lineOf(address, 3);
  if (!rt::isEmpty(SZFDEVNEM())) {
    const Value country = lookUp("partner", payer, 4, false);
    line3 += " " + trimmed(lookUp("orszag", country, 2, false));
  }
  table::workAreas().select(s.headerArea);
  const std::string secondLine = lineOf(address, 2);
  if (s.lJoxa && otherCustomer) {
    sayBetween(nSor + 3, jobb, secondLine, 5, 6);
    say(nSor + 3, jobb + 6, line3);
  } else {
    say(nSor + 3, jobb, line3);
  }

  // Phone row, and the delivery address when the payer is not the customer.
  say(row() + 1, bal, s.site(6));
  cVevo.clear();
  cMaradek.clear();
  if (otherCustomer) {
    sayBetween(row(), jobb, "Szállítási cím", 5, 6);
    const std::string custAddress = util::callIfExists("PARTCIM", {customer}).stringOr("");
    table::workAreas().select(s.headerArea);
    cVevo = trimmed(lookUp("partner", customer, 2, true)) + ", " + CIMMEZO(custAddress, 2) + ", " + CIMMEZO(custAddress, 3);
    if (len(cVevo) > 45) DARABOL(cVevo, cMaradek, 45);
  } else if (s.lJoxa) {
    sayBetween(row(), jobb, secondLine, 5, 6);
  }
  table::workAreas().select(s.headerArea);

  // Bank row.
  std::string bank = trimmed(BANKVALASZ(fieldOf(h, 1)));
  table::workAreas().select(s.headerArea);
  if (bank.empty()) bank = s.site(8);
  say(row() + 1, bal, s.idstr(5) + ": " + bank);
  if (!otherCustomer) {
    if (variantOn("LW_C") || !FILEPATH("VEVTELSZ.TXT").empty()) say(row(), jobb, trimmed(lookUp("partner", customer, 8, false)));
  } else {
    sayLongLine(row(), jobb, cVevo);
  }

  // Tax row: the buyer's tax number, or the rest of a long delivery line.
  say(row() + 1, bal, s.idstr(6) + " : " + trimmed(Value(ADOSZAM(s.siteValue(7)))));
  bool taxPrinted = false;
  if (!otherCustomer && !cAdo.empty()) {
    say(row(), jobb, "Adóig.szám : " + taxForm(cAdo));
    taxPrinted = true;
  } else if (otherCustomer && !cMaradek.empty()) {
    sayLongLine(row(), jobb, cMaradek);
  }

  const Value licence = lookUp("partner", payer, 21, false);
  if (var("lJovedeki").logicalOr(false)) {
    say(row() + 1, bal, firstLineOf(FILEPATH("JOVEDEKI.TXT")));
    say(row(), jobb, "Műk.eng.szám: " + trimmed(licence));
  }
  Value plant;
  if (partners::NOVENYVED(&plant)) {
    say(row() + 1, bal, std::string(rt::rtrim(plant.stringOr(""))));
    say(row(), jobb, "Növ.v.eng.szám: " + trimmed(licence));
  }

  // Clerk row; the buyer's tax number comes here when the tax row was taken otherwise.
  const double nSor2 = row() + 1;
  if (const std::string clerk = s.site(9); !clerk.empty()) say(nSor2, bal, "Ügyintézőnk: " + clerk);
  if (!taxPrinted && !cAdo.empty() && otherCustomer) say(nSor2, jobb, "Adóig.szám : " + taxForm(cAdo));

  if (const std::string file = FILEPATH("EV_IGSZ.TXT"); !file.empty()) say(row() + 1, bal, wholeFile(file));

  // EU tax numbers: the own site's, then the customer's.
  const std::string ownEu = trimmed(lookUp("tphely", var("TelepSzam"), 10, false));
  if (!ownEu.empty()) {
    say(row() + 1, bal, s.idstr(20) + " : " + ownEu);
    table::workAreas().select(s.headerArea);
    std::string custEu;
    if (const int pos = fieldPosIn("partner", "PEUADO"); pos > 0) custEu = trimmed(lookUp("partner", customer, pos, false));
    if (!custEu.empty()) say(row(), jobb, s.idstr(20) + " : " + custEu);
  }
  table::workAreas().select(s.headerArea);
}

// The caption row and the data row of the payment and date table.
void paymentTable(Head& s) {
  table::WorkArea* h = s.h;
  const bool frame = s.lKeret;
  const std::string docWord = s.lSzamla ? "  Számla" : "Szállító";
  if (s.nTetelAfa < 2) {
    say(row() + 1, s.nBal, "Hivatk.szám Fizet.mód    Telj.dátuma  Számla kelte  Fiz.határidő " + docWord + " száma");
  } else {
    const double col = s.nBal + (frame ? 1 : 0);
    std::string caption;
    switch (s.nNyelvPos) {
      case 1:
        caption = (s.firm.starts_with("JOX") ? "Szállító szám" + std::string(frame ? 1 : 2, ' ')
                                             : "Hivatk.szám" + std::string(frame ? 3 : 4, ' ')) +
                  "Fizet.mód          Telj.dátuma  Számla kelte  Fiz.határidő  " + (frame ? "" : " ") + docWord + "szám";
        break;
      case 2:
        caption = "Bestell.Nr." + std::string(frame ? 5 : 6, ' ') + "Zahlung             Datum     Rechnungsdat. Zahlungsdat. " +
                  (frame ? "" : " ") + (s.lSzamla ? "  Rechnung Nr." : " Liefersch.Nr.");
        break;
      case 3:
        caption = "Order No." + std::string(frame ? 5 : 6, ' ') + "Payment              Date        Date of Inv.   Due Date" +
                  std::string(frame ? 5 : 6, ' ') + "Invoice No.";
        break;
      default:
        break;
    }
    if (!caption.empty()) say(row() + 1, col, caption);
  }

  const std::string cRendSzam = trimmed(fieldOf(h, "VRENDSZAM"));
  const double nAdatSor = row() + 1;
  const double off = frame ? 1 : 0;
  const bool shortRef = len(cRendSzam) <= 12;
  double c = s.nBal;
  if (shortRef) {
    say(nAdatSor, s.nBal + off, cRendSzam);
    c = R_P_COL().numberOr(s.nBal);
  }
  std::string cFizMod = trimmed(lookUp("fizmod", fieldOf(h, "FIZETMOD"), 2, false));
  if (s.nNyelvPos > 1) cFizMod = IDKODNEV(tableOf("fizmod"), Value(s.nNyelvPos), fieldOf(h, "FIZETMOD"));
  table::workAreas().select(s.headerArea);
  const double modeCol = std::max(c + 1, s.nBal + (s.nTetelAfa == 2 ? 15 : 12));
  if (c > s.nBal + 13 || len(cFizMod) > 12) {
    if (s.grafic) PRSETEXACT(Value(false));
    if (len(cFizMod) > 12) {
      const std::string on = PR_V(3);
      say(nAdatSor, modeCol, on + cFizMod);
      code(4);
      say(nAdatSor, R_P_COL().numberOr(modeCol), "\r");
    } else {
      say(nAdatSor, modeCol, cFizMod + "\r");
    }
    if (s.grafic) PRSETEXACT(Value(true));
  } else {
    say(nAdatSor, modeCol, cFizMod);
  }
  code(2);
  R_SAY(nAdatSor, s.nBal + 27 + s.nPlusz, fieldOf(h, "SZALLDAT"));
  if (s.lSzamla) {
    R_SAY(nAdatSor, s.nBal + 40 + s.nPlusz, fieldOf(h, "SZAMLDAT"));
    R_SAY(nAdatSor, s.nBal + 54 + s.nPlusz, fieldOf(h, "FIZHAT"));
  }
  const std::string cTip = variantOn("LRAZUN") ? SZKTIP(fieldOf(h, "FIZETMOD")) : "";
  const bool fourDigits = var("lEv2000").logicalOr(true);
  sayBetween(nAdatSor, s.nBal + (fourDigits ? 69 : 70) + s.nPlusz + (frame ? 0 : 1),
             cTip + trimmed(fieldOf(h, "SZAMLSZAM")), 5, 6);
  code(2);
  if (!shortRef) say(nAdatSor + 1, s.nBal + off, cRendSzam);
}

void drawLogo(Head& s) {
  if (!s.lLogo) return;
  const double kr = s.kRow, kp = s.kPos;
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), s.cLogo, path)) return;
  if (PDFSZLA()) {
    util::callIfExists("NyomtatBmpPdf", {Value(path), Value::number(kp + 3), Value::number(kr + 7.5),
                                         Value::number(kp + 28), Value::number(kr + 3.5)});
    return;
  }
  QImage picture;
  if (!picture.load(QString::fromStdString(path)) || picture.height() == 0) return;
  const LogoBox b = logoBox(double(picture.width()) / picture.height(), s.firm.starts_with("NEPO"), s.nBal);
  if (auto p = currentRPrinter()) p->image(TR_X(b.left), TR_Y(kr + b.bottom), TR_X(b.right), TR_Y(kr + b.top), picture);
}

void drawFrame(Head& s) {
  if (!s.lKeret) return;
  const double kr = s.kRow, bal = s.nBal, bottom = s.nKeretAlja;
  RBOX(kr + 2, bal, bottom + 0.85, bal + 88);
  RVONAL1(kr + 2, bal + 44, bottom + 0.85, bal + 44);
  RVONAL1(bottom + 1, bal, bottom + 1, bal + 88);
  for (double c : {0.0, 14.5, 33.5, 46.5, 60.5, 74.5, 88.0}) RVONAL1(bottom + 1, bal + c, bottom + 3.8, bal + c);
}

// The two heading lines of the item columns.
void itemHeading(Head& s) {
  const bool ft = s.cDevNem.starts_with(" Ft");
  std::string l1, l2;
  if (s.nTetelAfa == 2) {
    const std::string vat = s.nNyelvPos == 1 ? "ÁFA" : s.idstr(11);
    const std::string articleCap = variantOn("FOLITPEK") ? std::string(19, ' ') : "(Cikksz:ITJ/SZJ/VT)";
    const std::string currencyCap = ft ? " Érték Ft" : "Érték " + s.cDevNem;
    switch (s.nNyelvPos) {
      case 1:
        if (s.lSuru) {
          l1 = "Tét.Termék megnevezése " + articleCap + "              Menny.Mennyiség  Egységár       Érték  " + vat +
               "  Áthárított    " + currencyCap;
          l2 = "sz.                                                      egys.           ÁFA nélk.   ÁFA nélk. " +
               std::string(" % ") + " ÁFA összege      ÁFA-val";
        } else {
          l1 = "Tét.Termék megnevezése Menny.Mennyiség Egységár      Érték  ÁFA  Áthárított   " + currencyCap;
          l2 = "sz. Cikkszám ITJ/SZJ/VT egys.          ÁFA nélk.  ÁFA nélk.  %  ÁFA összege      ÁFA-val";
        }
        break;
      case 2:
        if (s.lSuru) {
          l1 = "Pos.Specifikation                                        Einh.    Menge Einh.Preis     Betrag  " + vat +
               "      Betrag    Betrag " + s.cDevNem;
          l2 = std::string(85, ' ') + "ohne Mws  " + " % " + "     des Mws       mit Mws";
        } else {
          l1 = "Pos.Specifikation      Einh.  Menge Einh.Preis      Betrag  " + vat + "       Betrag  Betrag " + s.cDevNem;
          l2 = std::string(50, ' ') + "ohne Mws  " + " % " + "      des Mws     mit Mws";
        }
        break;
      case 3:
        if (s.lSuru) {
          l1 = "Pos.Specifikation                                        Unit   Quantity Unitprice     Amount  " + vat +
               "      Amount    Amount " + s.cDevNem;
          l2 = std::string(86, ' ') + "w/o VAT  " + " % " + "      of VAT        w. VAT";
        } else {
          l1 = "Pos.Specifikation      Unit Quantity Unitprice      Amount  " + vat + "      Amount   Amount " + s.cDevNem;
          l2 = std::string(51, ' ') + "w/o VAT  " + " % " + "      of VAT       w. VAT";
        }
        break;
      default:
        return;
    }
    if (s.lSuru) {
      if (s.grafic) PRSETBAZISNEXT();
      code(1);
      code(3);
      const double widened = var("K_POS").numberOr(0) * 1.33;
      rt::assignVar("K_POS", Value::number(widened));
      s.nBal *= 1.33;
    }
  } else {
    l1 = "Tét.Termék megnevezése            ÁFA  Menny.    Menny.    Egységár  " +
         std::string(s.lSzamla ? "Számlaérték" : "      Érték");
    if (s.nTetelAfa == 1) {
      l2 = "sz. Cikkszám       ITJ/SZJ/VT      %    egys." + std::string(14, ' ') +
           (ft ? "ÁFA Ft*   Net./bru.Ft" : "ÁFA " + s.cDevNem + "* Net./bru." + s.cDevNem);
    } else {
      l2 = "sz. Cikkszám       ITJ/SZJ/VT      %    egys." + std::string(16, ' ') + s.cDevNem + "/Me" +
           std::string(10, ' ') + s.cDevNem;
    }
  }
  say(row() + 1, s.nBal, l1);
  say(row() + 1, s.nBal, l2);
}

void closingRule(Head& s) {
  if (s.grafic) {
    RVONAL(Value(2), 80 + s.nPlusz + (s.lSuru ? 35 : 0), row() + 1, Value::number(s.nBal));
    say(row() + 1, 0, "");
  } else {
    say(row() + 1, s.nBal, rt::replicate("═", static_cast<size_t>(80 + s.nPlusz)));
  }
}

}  // namespace

std::string documentTitle(const TitleFacts& f) {
  std::string t;
  if (f.credit) {
    t = "Jóváírás";
    if (f.language == 1 && f.correctiveFile) t = "Helyesbítő számla";
    if (!f.invoice) t = "Visszáru szállító";
  } else {
    t = f.invoice ? IDSTR(2, f.language) : IDSTR(18, f.language);
    if (f.invoice && f.advance) t = "ELŐLEGSZÁMLA";
  }
  if (f.special == 1) t = "HELYESBÍTŐ SZÁMLA";
  if (f.special == 2) t = "SZTORNÓ SZÁMLA";
  if (f.invoice && (f.specialFlag || f.special > 0)) t = "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT";
  if (f.invoice && !f.deleted && f.printKind == 1) t = "PRÓBA SZÁMLA";
  return t;
}

LogoBox logoBox(double ratio, bool nepo, double nBal) {
  if (ratio >= 4) return {nBal, 35, 3.5, 7.5};
  if (nepo) return {nBal + 12.5, nBal + 31.5, 3.2, 8.0};
  return {nBal + 5, 29, 3.5, 7.5};
}

void SZ2FEJNYOM(Value& page, const Value& type, const Value& tetelAfa, const Value& language, const Value& delivery) {
  auto& areas = table::workAreas();
  Head s;
  s.headerArea = areas.current();
  s.h = areas.currentArea();
  if (!s.h) return;
  // Every date of the header prints in this form; the caller's format comes back on every return.
  rt::DateFormatScope dates("yyyy.mm.dd");
  s.nNyTip = static_cast<int>(type.numberOr(0));
  s.nTetelAfa = static_cast<int>(tetelAfa.numberOr(0));
  s.nNyelvPos = std::max(1, static_cast<int>(language.numberOr(1)));
  s.grafic = var("SMGrafic").logicalOr(false);
  const std::string printFile = rt::upper(print::PrinterDevice::printFile());
  s.lLpt = printFile.empty() || printFile.starts_with("LPT");
  s.lKeret = SZLAKERET();
  s.lSuru = LTETELSURU();
  s.firm = rt::upper(FELHNEV());
  s.lJoxa = s.firm.starts_with("JOXA");
  s.lSzamla = var("lSzamla").logicalOr(true);
  s.cLogo = FILEPATH("CEGLOGO.BMP");
  if (variantOn("SUTU") && s.nNyelvPos > 1)
    if (const std::string other = FILEPATH("CEGLOGOE.BMP"); !other.empty()) s.cLogo = other;
  s.lLogo = s.grafic && !s.cLogo.empty();
  areas.select(s.headerArea);
  s.cTelep = fieldOf(s.h, 23);

  TitleFacts f;
  f.credit = trimmed(fieldOf(s.h, "VRENDSZAM")).starts_with("Jóváírás");
  f.correctiveFile = VANFILE("HELYESSZ.TXT");
  f.invoice = s.lSzamla;
  f.language = s.nNyelvPos;
  if (!f.credit && s.lSzamla) f.advance = lookup::ELOSZLA();
  areas.select(s.headerArea);
  if (rt::functionExists("SPECSZLA")) {
    std::vector<Value> args{Value(false)};
    f.special = static_cast<int>(rt::callFunction("SPECSZLA", rt::Args(std::span<Value>(args))).numberOr(0));
    f.specialFlag = args[0].logicalOr(false);
  }
  areas.select(s.headerArea);
  f.deleted = s.h->deleted();
  f.printKind = s.nNyTip;
  const std::string cCim = documentTitle(f);

  if (const Value cur = SZFDEVNEM(); !rt::isEmpty(cur)) s.cDevNem = cur.stringOr("");
  areas.select(s.headerArea);

  int nLap = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(nLap);

  code(4);
  code(2);
  if (s.grafic && s.lSuru && nLap > 1) {
    PRSETBAZISNEXT();
    rt::assignVar("K_POS", var("nK_Pos0"));
  }
  code(10);
  s.kRow = var("K_ROW").numberOr(6);
  s.kPos = var("K_POS").numberOr(6);
  s.nBal = s.kPos;
  s.nJobb = s.kPos + (s.nTetelAfa == 2 ? 44 : 40);
  s.nPlusz = s.nTetelAfa == 2 ? 8 : 0;

  if (nLap > 1) {
    if (s.grafic) {
      RPAGECLOSE(Value::number(s.kPos));
      RPAGEINIT(Value(nLap));
      ZTEGMENTINIT(Value("12.Courier New"));
    }
    const std::string caption = s.idstr(1);
    say(0, s.nBal + 76 + s.nPlusz - static_cast<double>(len(caption)), rt::str(nLap, 3) + caption);
  }

  if (s.lSzamla && !s.h->deleted()) {
    if (const double r = SZPLDSOR(); r >= 0) {
      std::string copy = SZPLDSZOV(Value(s.nNyTip));
      if (s.nNyelvPos > 1) copy = std::string(rt::utf8Left(copy, 2)) + s.idstr(7);
      say(r, s.nBal, copy);
    }
  }
  areas.select(s.headerArea);
  if (s.kRow > 1 && MARSOR() < 10 && s.lSzamla) say(s.kRow == 2 ? 1 : s.kRow - 2, s.nBal, MARIR());
  areas.select(s.headerArea);

  if (!s.cDevNem.starts_with(" Ft") && s.nNyelvPos > 1 && variantOn("BIDOMOZI")) {
    SZFEJNYOMW(Value(s.nNyelvPos), Value(nLap), delivery);
    areas.select(s.headerArea);
    return;
  }

  if (s.lLpt) code(5);
  sayBetween(s.kRow, s.nBal + 32 + (s.nTetelAfa == 2 ? 6 : 0) - (static_cast<double>(len(cCim)) - 11) / 2, cCim, 7, 8);
  if (s.h->deleted()) say(s.kRow + 1, s.nBal + 28 + (s.nTetelAfa == 2 ? 6 : 0), "STORNIROZOTT SZÁMLA");
  if (s.lKeret) {
    s.nBal += 1;
    s.nJobb += 1;
  }

  partyBlocks(s);
  if (s.lKeret) {
    s.nBal -= 1;
    s.nKeretAlja = row() + 1;
  }
  ruleUnder(s, false);
  paymentTable(s);
  ruleUnder(s, true);
  areas.select(s.headerArea);

  if (s.grafic) {
    drawLogo(s);
    drawFrame(s);
  }
  itemHeading(s);
  closingRule(s);

  for (const char* t : {"tphely", "fizmod"})
    if (TableDesc::isDescriptor(tableOf(t))) DB_IO(tableOf(t), DBIO_CLOSE);
  if (areas.area(s.headerArea)) areas.select(s.headerArea);
}

VAB_REGISTER(sales_invoice_print2_header) {
  rt::registerFunction("SZ2FEJNYOM", [](rt::Args a) {
    Value page = a[1];
    SZ2FEJNYOM(page, a[2], a[3], a[4], a[5]);
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 5);
}

}  // namespace vab::sales
