#include "sales/invoice_print/page_header.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/field_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_files.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;

namespace header_parts {

Value fieldOf(table::WorkArea& h, std::string_view name) {
  const int pos = h.fieldPos(name);
  return pos > 0 ? h.fieldGet(pos) : Value();
}
Value fieldOf(table::WorkArea& h, int pos) { return pos > 0 && pos <= h.fieldCount() ? h.fieldGet(pos) : Value(); }

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

std::string lookUp(const char* tableName, const Value& code, int field, bool prefix) {
  return trimmed(lookup::KODKIF(rt::publics::get(tableName), code, Value(field), Value(prefix)));
}

int partnerFieldPos(std::string_view name) {
  auto& areas = table::workAreas();
  const int area = areas.current();
  int pos = 0;
  const Value partner = rt::publics::get("partner");
  if (TableDesc::isDescriptor(partner) && DBSELECT(partner, Value(false))) {
    if (table::WorkArea* p = areas.currentArea()) pos = p->fieldPos(name);
  }
  if (areas.area(area)) areas.select(area);
  return pos;
}

std::string partnerCountry(const Value& partner) {
  const Value country = lookup::KODKIF(rt::publics::get("partner"), partner, Value(4), Value(false));
  return lookUp("orszag", country, 2, false);
}

void codes(int first, int second) {
  const std::string a = PR_V(first);
  const std::string b = PR_V(second);
  PRINTCODES(a + b);
}

void code(int n) {
  const std::string c = PR_V(n);
  PRINTCODES(c);
}

void say(double row, double col, const std::string& text) { R_SAY(row, col, Value(text)); }
void sayBold(double row, double col, const std::string& text) { sayBetween(row, col, text, 5, 6); }

// A text of more than 35 characters goes out condensed: the codes and the text as one text.
void sayCondensedIfLong(double row, double col, const std::string& text) {
  if (rt::utf8Length(text) <= 35) return say(row, col, text);
  const std::string tenCpi = PR_V(1);
  const std::string condensedOn = PR_V(3);
  const std::string twelveCpi = PR_V(2);
  const std::string condensedOff = PR_V(4);
  say(row, col, tenCpi + condensedOn + text + twelveCpi + condensedOff);
}

int specialKind(bool& special) {
  special = false;
  if (!rt::functionExists("SPECSZLA")) return 0;
  std::vector<Value> args{Value(false)};
  const Value kind = rt::callFunction("SPECSZLA", rt::Args(std::span<Value>(args)));
  special = args[0].logicalOr(false);
  return static_cast<int>(kind.numberOr(0));
}

void reselect(int area) {
  if (table::workAreas().area(area)) table::workAreas().select(area);
}

double toCondensedGrid() {
  const double kPos = util::varValue("K_POS").numberOr(0) * 1.33;
  rt::assignVar("K_POS", Value::number(kPos));
  return kPos;
}

void registerHeaderLayout(const char* name, void (*layout)(const PageHeaderState&, table::WorkArea&)) {
  rt::registerFunction(name, [layout](rt::Args a) {
    const auto* s = a[1].isObject() ? dynamic_cast<const PageHeaderState*>(a[1].asObject().get()) : nullptr;
    table::WorkArea* h = table::workAreas().currentArea();
    if (!s || !h) return Value();
    const int area = h->number();
    layout(*s, *h);
    reselect(area);
    return Value();
  }, 1, 1);
}

bool graphicOutput() { return util::varValue("SMGrafic").logicalOr(false); }

std::string documentNumber(table::WorkArea& h) {
  const Value number = fieldOf(h, "SZAMLSZAM");
  return number.isNumeric() ? std::string(rt::ltrim(DATATOSTR(number))) : trimmed(number);
}

}  // namespace header_parts

using namespace header_parts;

namespace {

const char* const kWhat = "A számla fejlécének nyomtatása";

double varNumber(std::string_view name) { return util::varValue(name).numberOr(0); }

Value table(const char* name) { return rt::publics::get(name); }

// The date format of the header, put back however the header ends.
class DateFormatScope {
 public:
  DateFormatScope() : was_(rt::currentTask().settings.dateFormat) { rt::currentTask().settings.dateFormat = "yyyy.mm.dd"; }
  ~DateFormatScope() { rt::currentTask().settings.dateFormat = was_; }
  DateFormatScope(const DateFormatScope&) = delete;
  DateFormatScope& operator=(const DateFormatScope&) = delete;

 private:
  std::string was_;
};

// The site and payment-mode tables are closed after every head; the header stays current.
void closeCodeTables(int headerArea) {
  for (const char* t : {"tphely", "fizmod"})
    if (TableDesc::isDescriptor(table(t))) DB_IO(table(t), DBIO_CLOSE);
  reselect(headerArea);
}

// The cash customer's text split by the finance helper: part 1 the name, part 2 the address;
// "" without the helper (said once per head, where the name is taken).
std::string cashCustomerPart(const std::string& text, int part) {
  return util::callIfExists("KPVEVOADAT", {Value(text), Value(part)}).stringOr("");
}

// The standard layout: the values on the pre-printed form.
void standardLayout(table::WorkArea& h, PageHeaderState& s, bool cashPayer, const std::string& cashText) {
  const double R = s.nRow, C = s.nCol, C2 = s.nCol2;
  const Value payer = fieldOf(h, "FIZETOKOD"), buyer = fieldOf(h, "VEVOKOD");
  const Value site = s.nTelep;
  auto siteField = [&site](int n) { return lookUp("tphely", site, n, false); };
  const bool deleted = h.deleted();

  sayBold(R, C2, s.cNev);
  sayBold(R, C, siteField(3));
  sayBold(R + 1, C2, s.cNev2);
  if (deleted) sayBold(R + 1, C, "STORNIROZOTT SZÁMLA");

  std::string address;
  if (cashPayer) {
    address = cashCustomerPart(cashText, 2);
  } else {
    address = rt::strtran(lookUp("partner", payer, 6, !s.lSula), "|", "\r\n");
  }
  sayCondensedIfLong(R + 2, C, siteField(4));
  say(R + 2, C2, CIMMEZO(address, 2));
  sayCondensedIfLong(R + 3, C, siteField(5));
  std::string line3 = CIMMEZO(address, 3);
  if (!s.lBelfoldi) line3 += " " + partnerCountry(payer);
  say(R + 3, C2, line3);
  say(R + 4, C, siteField(6));
  // A header table without the cheque field prints nothing there.
  say(R + 4, C2, DATATOSTR(fieldOf(h, "CSEKK")));
  say(R + 5, C, s.cBank.empty() ? siteField(8) : s.cBank);

  // The buyer's name, when another partner than the payer, takes the payer name's places.
  std::string buyerName, buyerRest;
  if (payer.numberOr(0) != buyer.numberOr(0)) {
    buyerName = lookUp("partner", buyer, 2, false);
    DARABOL(buyerName, buyerRest, 45);
  }
  const bool cut = !buyerRest.empty();
  say(R + 5, C2, buyerName);
  say(R + 6, C + 20, ADOSZAM(lookup::KODKIF(table("tphely"), site, Value(7), Value(false))));
  if (cut) say(R + 6, C2, buyerRest);

  // The payer's tax number: on row 6, or on the next free row when the buyer's name took it.
  std::string taxLine;
  {
    if (const int padoPos = partnerFieldPos("PADO"); padoPos > 0) {
      const std::string tax = ADOSZAM(lookup::KODKIF(table("partner"), payer, Value(padoPos), Value(false)));
      if (!rt::alltrim(tax).empty()) taxLine = "Adóig.szám : " + std::string(rt::alltrim(tax));
    }
  }
  if (!taxLine.empty() && !cut) say(R + 6, C2, taxLine);

  Value permit;
  const bool permits = partners::NOVENYVED(&permit);
  if (!taxLine.empty() && cut && !permits) say(R + 7, C2, taxLine);
  if (permits) {
    say(R + 7, C, permit.stringOr(""));
    say(R + 7, C2, "Növ.v.eng.szám: " + lookUp("partner", payer, 21, false));
    if (!taxLine.empty() && cut) say(R + 8, C2, taxLine);
  }

  say(R + 9, C, trimmed(fieldOf(h, "VRENDSZAM")));
  {
    const std::string mode = lookUp("fizmod", fieldOf(h, "FIZETMOD"), 2, false);
    double col = std::max(R_P_COL().numberOr(0) + 1, C + 14);
    std::string text = mode;
    if (rt::utf8Length(mode) > 13) {
      const std::string on = PR_V(3);
      const std::string off = PR_V(4);
      text = on + mode + off + "\r";
      if (util::varValue("SMGrafic").logicalOr(false) && LPDF(currentPrintObject())) col /= 1.6;
    }
    // Printed twice at the same place: a darker print on a text printer.
    say(R + 9, col, text);
    say(R + 9, col, text);
  }
  R_SAY(R + 9, C + 26, fieldOf(h, "SZALLDAT"));
  R_SAY(R + 9, C + 39, fieldOf(h, "SZAMLDAT"));
  R_SAY(R + 9, C + 52, fieldOf(h, "FIZHAT"));
  {
    const std::string prefix = variantOn("LRAZUN") ? SZKTIP(fieldOf(h, "FIZETMOD")) : std::string();
    const std::string text = documentNumber(h);
    const bool fourDigits = util::varValue("lEv2000").logicalOr(false);
    sayBold(R + 9, C + (fourDigits ? 69 : 70), prefix + text);
  }

  say(R + 12, C, "Ügyintézőnk : " + siteField(9));
  if (const Value order = fieldOf(h, "RENDSZAM"); !rt::isEmpty(order))
    say(R + 12, C + 40, "Ügyintézőjük : " + lookUp("rendfej", order, 4, false));

  // The note under the data; a cash customer's note holds the customer and is not printed.
  const std::string note = fieldOf(h, "SZMEGJ").stringOr("");
  if (!cashPayer && !rt::alltrim(note).empty()) {
    const size_t lines = rt::mlCount(note, 79);
    for (size_t i = 1; i <= lines; ++i) {
      const std::string line(rt::rtrim(rt::memoLine(note, 79, i)));
      if (line.empty()) continue;
      say(R_P_ROW().numberOr(0) + 1, C, line);
    }
  }
  if (R_P_ROW().numberOr(0) < R + 17) say(R + 17, 0, " ");
}

}  // namespace

Value PageHeaderState::getMember(std::string_view name) {
  const std::string n = rt::upper(name);
  if (n == "NLAP") return Value(nLap);
  if (n == "NNYTIP") return Value(nNyTip);
  if (n == "NTETAFA") return Value(nTetAfa);
  if (n == "NNYELV") return Value(nNyelv);
  if (n == "LSZALL") return Value(lSzall);
  if (n == "LPROFORMA") return Value(lProforma);
  if (n == "LSULA") return Value(lSula);
  if (n == "LSURU") return Value(lSuru);
  if (n == "LBELFOLDI") return Value(lBelfoldi);
  if (n == "NTELEP") return nTelep;
  if (n == "CDEVNEM") return Value(cDevNem);
  if (n == "CNEV") return Value(cNev);
  if (n == "CNEV2") return Value(cNev2);
  if (n == "CBANK") return Value(cBank);
  if (n == "NPLDSOR") return Value::number(nPldSor);
  if (n == "NROW") return Value::number(nRow);
  if (n == "NCOL") return Value::number(nCol);
  if (n == "NCOL2") return Value::number(nCol2);
  return {};
}

std::string CIMMEZO(const std::string& address, int mode) {
  auto line = [&address](size_t n) { return std::string(rt::alltrim(rt::memoLine(address, 79, n))); };
  if (mode != 2) return mode >= 1 ? line(static_cast<size_t>(mode)) : std::string();
  const std::string second = line(2);
  return second.empty() ? line(1) : second + " " + line(1);
}

void SZFEJNYOM(Value& page, const Value& type, const Value& tetAfa, const Value& language, const Value& delivery) {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return;
  const int headerArea = table::workAreas().current();
  DateFormatScope dates;

  auto state = std::make_shared<PageHeaderState>();
  PageHeaderState& s = *state;
  s.nNyTip = static_cast<int>(type.numberOr(0));
  s.nTetAfa = static_cast<int>(tetAfa.numberOr(0));
  s.nNyelv = static_cast<int>(language.numberOr(1));
  s.lSzall = delivery.logicalOr(false);
  s.lSula = util::logicalIfExists("LSULAVA", {}, false);
  s.lSuru = LTETELSURU();
  const bool rizev = variantOn("RIZEVAZIT");
  s.lProforma = rt::varExists("Proforma") && s.lSzall;
  table::workAreas().select(headerArea);

  s.nTelep = fieldOf(*h, 23);
  const Value currency = SZFDEVNEM();
  s.lBelfoldi = rt::isEmpty(currency);
  s.cDevNem = s.lBelfoldi ? std::string(" Ft") : trimmed(currency);

  s.nLap = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(s.nLap);
  codes(4, 2);
  const bool graphic = util::varValue("SMGrafic").logicalOr(false);
  if (graphic && s.lSuru && s.nLap > 1) {
    PRSETBAZISNEXT();
    rt::assignVar("K_POS", util::varValue("nK_Pos0"));
  }
  {
    const std::string letter = PR_V(10);
    PRINTCODES(letter);
    const std::string boldOff = PR_V(6);
    PRINTCODES(boldOff);
  }
  s.nRow = varNumber("K_ROW");
  s.nCol = varNumber("K_POS");
  s.nCol2 = s.nCol + 40 + (s.nTetAfa == 2 ? 4 : 0);

  if (s.nLap > 1) {
    if (graphic) {
      util::callIfExists("ZTEGMENTCLOSE");
      RPAGECLOSE(Value::number(s.nCol));
      RPAGEINIT(Value(s.nLap));
      ZTEGMENTINIT(Value("12.Courier New"));
    }
    const std::string word = IDSTR(1, s.nNyelv);
    const double end = s.nTetAfa == 2 ? 84 : 76;
    say(0, s.nCol + end - static_cast<double>(rt::utf8Length(word)), rt::str(s.nLap, 3) + word);
  }

  // The copy caption; a deleted document has none.
  if (s.nNyTip != 0 && !((s.lSula || rizev) && s.lSzall)) {
    const std::string caption = s.nNyTip == 1 ? std::string("PRÓBA SZÁMLA") : SZPLDSZOV(Value(s.nNyTip));
    table::workAreas().select(headerArea);
    if (!h->deleted() && !caption.empty()) {
      s.nPldSor = SZPLDSOR();
      if (s.nPldSor == 0) say(0, s.nCol, caption);
      else if (s.nPldSor > 0) say(s.nPldSor, s.nCol, caption);
    }
  }

  // The payer's name: the partner's, or the cash customer's from the header.
  table::workAreas().select(headerArea);
  const Value payer = fieldOf(*h, "FIZETOKOD");
  const bool cashPayer = !NEMKPVEVO(payer);
  std::string cashText;
  table::workAreas().select(headerArea);
  if (cashPayer) {
    cashText = h->fieldPos("SZKPVEVO") > 0 ? fieldOf(*h, "SZKPVEVO").stringOr("") : fieldOf(*h, "SZMEGJ").stringOr("");
    if (!rt::functionExists("KPVEVOADAT")) util::callOrSay("KPVEVOADAT", {}, kWhat);
    s.cNev = cashCustomerPart(cashText, 1);
  } else {
    const bool prefix = !(s.lSula || variantOn("LKEBUR"));
    s.cNev = lookUp("partner", payer, 2, prefix);
  }
  DARABOL(s.cNev, s.cNev2, 45);
  table::workAreas().select(headerArea);

  if (s.nRow > 1 && MARSOR() < 10) {
    const std::string footer = MARIR();
    say(s.nRow <= 2 ? s.nRow - 1 : s.nRow - 2, s.nCol, footer);
  }
  table::workAreas().select(headerArea);

  if (!s.lSula || !s.lBelfoldi) {
    s.cBank = trimmed(BANKVALASZ(fieldOf(*h, 1)));
    table::workAreas().select(headerArea);
  }

  if (!s.lSula && !rizev) {
    standardLayout(*h, s, cashPayer, cashText);
  } else {
    util::callOrSay(rizev ? kExportHeaderLayout : kFramedHeaderLayout, {Value(rt::ObjectPtr(state))}, kWhat);
  }
  closeCodeTables(headerArea);
}

VAB_REGISTER(sales_invoice_print_header) {
  rt::registerFunction(kHeaderStage, [](rt::Args a) {
    Value page = a[1];
    SZFEJNYOM(page, a[2], a[3], a[4], a[5]);
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 6);
  rt::registerFunction("CIMMEZO", [](rt::Args a) {
    return Value(CIMMEZO(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0))));
  }, 2, 2, true);
}

}  // namespace vab::sales
