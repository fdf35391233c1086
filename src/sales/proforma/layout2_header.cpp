#include "sales/proforma/layout2_header.h"

#include <algorithm>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/print_job.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::proforma {

using rt::Value;

namespace {

Value var(std::string_view name) { return util::varValue(name); }
double col() { return R_P_COL().numberOr(0); }
size_t len(std::string_view s) { return rt::utf8Length(s); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }
std::string spaces(size_t n) { return std::string(n, ' '); }

void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
void sayBold(double r, double c, const std::string& text) { sales::sayBetween(r, c, text, 5, 6); }
void code(int n) {
  const std::string c = PR_V(n);
  PRINTCODES(c);
}

Value fieldOf(table::WorkArea* w, std::string_view name) {
  const int pos = w ? w->fieldPos(name) : 0;
  return pos > 0 ? w->fieldGet(pos) : Value();
}

Value lookUp(const char* table, const Value& key, int field) {
  return lookup::KODKIF(rt::publics::get(table), key, Value(field), Value(false));
}
// A looked-up value as text, trimmed; a number in its STR form.
std::string lookUpText(const char* table, const Value& key, int field) {
  const Value v = lookUp(table, key, field);
  return v.isString() ? trimmed(v) : std::string(rt::alltrim(DATATOSTR(v)));
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.numberOr(0) == b.numberOr(0);
  return trimmed(a) == trimmed(b);
}

// A partner name cut at 45 characters into its first part and the rest.
std::pair<std::string, std::string> nameParts(const Value& partner) {
  std::string name = lookUpText("partner", partner, 2), rest;
  if (len(name) > 45) DARABOL(name, rest, 45);
  return {name, rest};
}

// Line n (from 1) of an address whose lines are separated by "|", trimmed; "" past its end.
std::string addressLine(const std::string& address, size_t n) {
  size_t start = 0;
  for (size_t i = 1; i < n; ++i) {
    const size_t bar = address.find('|', start);
    if (bar == std::string::npos) return {};
    start = bar + 1;
  }
  const size_t bar = address.find('|', start);
  return std::string(rt::alltrim(address.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
}

// The order data row: reference, payment mode, "Előszámla", dates and the order number.
void orderDataRow(table::WorkArea* h, int headerArea, double r, double c, bool invoice, bool grafic) {
  const std::string reference = trimmed(fieldOf(h, "RVRENDSZAM"));
  // An empty text does not move the graphic print column, so the mode name then follows the
  // title row as it does after a long reference; the character printer is positioned at c.
  if (len(reference) <= 12 && !(grafic && reference.empty())) say(r, c, reference);
  const std::string mode = lookUpText("fizmod", fieldOf(h, "RFIZETMOD"), 2);
  table::workAreas().select(headerArea);
  const double at = col();
  if (at > c + 10 && len(mode) > 12) {
    const std::string condensedOn = PR_V(3);
    say(r, at + 1, condensedOn + mode);
    code(4);
    // The character printer's head goes back to the line's start after the narrower letters.
    if (!grafic) say(r, col(), "\r");
  } else {
    say(r, std::max(at + 1, c + 11), mode);
  }
  code(2);
  say(r, c + 27, "Előszámla");
  if (invoice) {
    R_SAY(r, c + 41, Value(rt::clock::today()));
    const Value due = util::callIfExists("EFIZHATGEN", {fieldOf(h, "RFIZETMOD")});
    table::workAreas().select(headerArea);
    R_SAY(r, c + 55, due);
  }
  const Value number = fieldOf(h, "RRENDSZAM");
  sayBold(r, c + 71, number.isNumeric() ? rt::str(number.numberOr(0), 10) : number.stringOr(""));
  code(2);
}

}  // namespace

std::string proformaTitle(const std::string& reference, bool invoice) {
  if (reference.starts_with("Jóváírás")) return "Jóváírás";
  return invoice ? "E L Ő S Z Á M L A" : "Szállítólevél";
}

std::string orderDataTitles(bool invoice) {
  return "Megr.száma  Fiz.mód       Telj.dátuma  Számla kelte  Fiz.határidő " + std::string(invoice ? "  Számla" : "Szállító") +
         " száma";
}

ItemTitles itemTitles(const std::string& currency, bool invoice) {
  const bool forint = currency.starts_with(" Ft");
  const std::string vat = forint ? "ÁFA" : spaces(3);
  const std::string percent = forint ? " % " : spaces(3);
  return {"Tét.Termék megnevezése" + spaces(11) + vat + "   Menny.    Menny.    Egységár  " +
              (invoice ? "Számlaérték" : "      Érték"),
          "sz. Cikkszám     ITJ/SZTJ" + spaces(8) + percent + "    egys." + spaces(16) + currency + "/Me" + spaces(10) +
              currency};
}

void ESZ2FEJNYOM(Value& page, const Value&) {
  auto& areas = table::workAreas();
  const int headerArea = areas.current();
  table::WorkArea* h = areas.currentArea();
  const bool invoice = var("lSzamla").logicalOr(true);
  const bool grafic = var("SMGrafic").logicalOr(false);

  const std::string title = proformaTitle(fieldOf(h, "RVRENDSZAM").stringOr(""), invoice);
  std::string currency = " Ft";
  const Value orderCurrency = util::callIfExists("ESZFDEVNEM");
  areas.select(headerArea);
  const bool foreign = !rt::isEmpty(orderCurrency);
  if (foreign) currency = orderCurrency.stringOr("");

  const int nLap = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(nLap);
  const double r = var("K_ROW").numberOr(6), c = var("K_POS").numberOr(6);
  if (nLap > 1 && grafic) {
    RPAGECLOSE(Value::number(c));
    RPAGEINIT(Value(nLap));
    ZTEGMENTINIT(Value("12.Courier New"));
  }
  code(10);
  code(4);
  code(2);
  if (nLap > 1) say(0, c + 72, rt::str(nLap, 3) + ".lap");
  if (!h) return;

  code(5);
  code(7);
  say(r, c + 29, title);
  code(6);
  code(8);
  if (h->deleted()) sayBold(r + 1, c + 32, "STORNIROZOTT");
  sayBold(r + 2, c + 40, "Vevő");
  sayBold(r + 2, c, "Szállító");

  const Value site = var("TelepSzam");
  const Value payer = fieldOf(h, "RFIZETOKOD"), customer = fieldOf(h, "RVEVOKOD");
  const auto [payerName, payerRest] = nameParts(payer);
  sayBold(r + 4, c + 40, payerName);
  sayBold(r + 4, c, lookUpText("tphely", site, 3));
  sayBold(r + 5, c + 40, payerRest);

  const std::string address = trimmed(lookUp("partner", payer, 6));
  sales::sayAddress(r + 6, c, lookUpText("tphely", site, 4));
  say(r + 6, c + 40, addressLine(address, 2) + " " + addressLine(address, 1));
  sales::sayAddress(r + 7, c, lookUpText("tphely", site, 5));
  std::string line3 = addressLine(address, 3);
  if (foreign) line3 += " " + lookUpText("orszag", lookUp("partner", payer, 4), 2);
  say(r + 7, c + 40, line3);
  say(r + 8, c, lookUpText("tphely", site, 6));

  std::string customerName, customerRest;
  if (!sameCode(payer, customer)) std::tie(customerName, customerRest) = nameParts(customer);
  areas.select(headerArea);
  say(r + 9, c, "Bankszámlaszám: " + lookUpText("tphely", site, 8));
  say(r + 9, c + 40, customerName);
  say(r + 10, c, "Adóig.szám: " + lookUpText("tphely", site, 7));
  say(r + 10, c + 40, customerRest);
  say(r + 11, c, "Ügyintézőnk : " + lookUpText("tphely", site, 9));
  areas.select(headerArea);

  say(r + 12, c, rt::replicate("═", 80));
  say(r + 13, c, orderDataTitles(invoice));
  orderDataRow(h, headerArea, r + 14, c, invoice, grafic);
  const std::string reference = trimmed(fieldOf(h, "RVRENDSZAM"));
  double next = r + 15;
  if (len(reference) > 12) {
    say(r + 15, c, reference);
    next = r + 16;
  }
  say(next, c, rt::replicate("═", 80));
  const ItemTitles titles = itemTitles(currency, invoice);
  say(next + 1, c, titles.first);
  say(next + 2, c, titles.second);
  say(next + 3, c, rt::replicate("─", 80));

  for (const char* t : {"tphely", "fizmod"})
    if (const Value d = rt::publics::get(t); TableDesc::isDescriptor(d)) DB_IO(d, DBIO_CLOSE);
  if (areas.area(headerArea)) areas.select(headerArea);
}

VAB_REGISTER(sales_proforma_layout2_header) {
  rt::registerFunction("ESZ2FEJNYOM", [](rt::Args a) {
    Value page = a[1];
    ESZ2FEJNYOM(page, a[2]);
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 2);
}

}  // namespace vab::proforma
