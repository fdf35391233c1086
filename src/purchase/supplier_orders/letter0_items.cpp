#include "purchase/supplier_orders/letter0_items.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_parts.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr int kRule = 78;
constexpr double kLastRow = 60;
constexpr const char* kWhole = "999999999";

std::string repeated(const char* glyph, int n = kRule) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

// A field of an article as stored; its empty value for a code the table lacks.
Value articleField(const Value& code, int field) {
  return lookup::KODKIF(rt::publics::get("agtor"), code, Value(field), Value(false));
}

// The heading lines of the item table by language and installation.
std::vector<std::string> headingLines(int language, const std::string& currency) {
  switch (language) {
    case 1:
      if (firmBegins("NOKO"))
        return {"Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny.",
                "sz.                                                                      egys."};
      if (sales::variantOn("LKATOZE"))
        return {"Tét.Termék megnevezése                       Egys.ár    Menny. Menny.    Érték",
                "sz. Cikkszám                                                    egys.      " + currency};
      return {"Tét.Termék megnevezése                                  Egys.ár  Menny. Menny.",
              "sz. Cikkszám                                                             egys."};
    case 2:
      return {"Pos.Artikel Nr.           Artikel Bezeichnung          Preis/Stk. Menge  Menge",
              "                                                                         Einh."};
    case 3:
      return {"Pos.Specifikation                                    Unitprice   Amount  Unit"};
    default:
      return {};
  }
}

// A new sheet inside the item table: the page counted in nLap, then the heading again.
void itemPageBreak(const Value& hungarian, const Value& currency, int language) {
  const int page = static_cast<int>(varNumber("nLap")) + 1;
  rt::assignVar("nLap", Value(page));
  newLetterSheet(graphicPrint(), page);
  STETFEJLH(hungarian, currency, Value(language));
}

// A number in bold at a row and column, in `picture`, with `tail` after it.
void boldNumber(double r, double c, double value, const char* picture, const std::string& tail = {}) {
  sales::sayBetween(r, c, rt::transform(Value::number(value, 2), picture) + tail, 5, 6);
}

// The net total, and for a domestic order the VAT analysis and the gross total.
void printTotals(double left, bool domestic, const std::string& letter, const std::string& currency, double net,
                 std::vector<LetterVatRate> rates) {
  say(row() + 2, left + 31, letter == "M" ? "Összesen  (netto) :" : sales::IDSTR(9, 2));
  if (domestic) boldNumber(row(), left + 69, net, kWhole);
  else boldNumber(row(), left + 59, net, "999,999,999.99", " " + currency);
  if (!domestic) return;

  std::stable_sort(rates.begin(), rates.end(), [](const LetterVatRate& a, const LetterVatRate& b) { return a.rate < b.rate; });
  say(row() + 1, 0, " ");
  double gross = net;
  auto rateText = [](double rate) { return rt::str(rate, 2); };
  if (rates.size() > 1) {
    for (const LetterVatRate& r : rates) {
      const double vat = letterRateVat(r.base, r.rate);
      say(row() + 1, left + 33, rateText(r.rate) + " % " + "adóalap :");
      R_SAY(row(), left + 51, Value::number(r.base, 2), Value(kWhole));
      if (vat > 0) {
        say(row() + 1, left + 33, "Forgalmi adó " + rateText(r.rate) + " % :");
        R_SAY(row(), left + 69, Value::number(vat), Value(kWhole));
      }
      gross = rt::money::add(gross, vat);
    }
  } else if (rates.size() == 1) {
    const double vat = letterRateVat(rates[0].base, rates[0].rate);
    say(row() + 1, left + 31, "Ált. forgalmi adó " + rateText(rates[0].rate) + " % :");
    R_SAY(row(), left + 69, Value::number(vat), Value(kWhole));
    gross = rt::money::add(gross, vat);
  }
  say(row() + 2, left + 31, "Összesen  (brutto):");
  boldNumber(row(), left + 69, gross, kWhole);
}

}  // namespace

void addToLetterRate(std::vector<LetterVatRate>& rates, double rate, double value) {
  auto it = std::find_if(rates.begin(), rates.end(), [rate](const LetterVatRate& r) { return r.rate == rate; });
  if (it == rates.end()) {
    rates.push_back(LetterVatRate{rate, static_cast<int>(rates.size()) + 1, 0});
    it = rates.end() - 1;
  }
  it->base = rt::money::add(it->base, value);
}

double letterRateVat(double base, double rate) { return rt::roundHalfAway(rt::money::percentOf(base, rate), 0); }

bool SRENDBELF() {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return true;
  const int pos = h->fieldPos("SDEVIZA");
  if (pos <= 0) return true;
  const std::string currency = rt::upper(trimmed(h->fieldGet(pos)));
  return currency.empty() || currency == "HUF";
}

void STETFEJLH(const Value& /*hungarian: not read*/, const Value& currencyArg, const Value& languageArg) {
  const double kPos = varNumber("K_POS");
  const bool graphic = graphicPrint();
  std::string currency = currencyArg.isString() ? currencyArg.asString() : std::string();
  if (trimmed(currency).empty()) currency = " Ft";
  const int language = languageArg.isNumeric() ? static_cast<int>(languageArg.asNumber()) : 1;

  double r = row() + 2;
  if (graphic) {
    RVONAL(Value(2), kRule, row() + 1, Value::number(kPos));
  } else {
    say(r, kPos, repeated("═"));
    r += 1;
  }
  for (const std::string& line : headingLines(language, currency)) say(r++, kPos, line);
  if (graphic) {
    RVONAL(Value(2), kRule, row() + 1, Value::number(kPos));
    say(r, kPos, "");
  } else {
    say(r, kPos, repeated("═"));
  }
}

void SRNYOMH0(const Value& number, const Value& hungarian, const Value& request, const Value& leftArg, const Value& currencyArg,
              const Value& letterArg) {
  // 1. The language, whether the order is domestic (on its header), the caller's area.
  const std::string letter = letterArg.isString() && !trimmed(letterArg).empty() ? rt::upper(trimmed(letterArg)) : "M";
  const int language = sales::NYELVPOS(letter);
  const bool domestic = SRENDBELF();
  const int back = table::workAreas().current();
  const double left = leftArg.numberOr(varNumber("K_POS"));
  const std::string currency = currencyArg.isString() ? currencyArg.asString() : std::string();
  const bool graphic = graphicPrint();
  const bool noko = firmBegins("NOKO"), lkatoze = sales::variantOn("LKATOZE");

  // 2. The items, read without a file lock.
  const Value items = rt::publics::get(request.logicalOr(false) ? "srendtta" : "srendtet");
  table::WorkArea* w = nullptr;
  if (TableDesc::isDescriptor(items) && DBSELECT(items, Value(false), Value(1))) w = table::workAreas().currentArea();
  const int width = w ? std::max(1, w->fieldDef(w->fieldPos("STTETSZ") > 0 ? w->fieldPos("STTETSZ") : 2).len) : 2;

  // 3. An order without items says so.
  if (!w || !w->seek(number) || w->eof()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value("Hibás rendelés !"), Value("A rendeléstételek nem találhatók !")});
    selectArea(back);
    return;
  }
  const int itemArea = table::workAreas().current();

  // 4. The heading.
  STETFEJLH(hungarian, Value(currency), Value(language));
  int counter = 0;
  double net = 0;
  std::vector<LetterVatRate> rates;
  const Value meegys = rt::publics::get("meegys"), agtor = rt::publics::get("agtor");

  // 5. The items of the order.
  for (; !w->eof() && sameCode(w->fieldGet(1), number); w->skip(1)) {
    if (w->deleted()) continue;
    const Value qty = w->fieldGet(4), price = w->fieldGet(5), code = w->fieldGet(3);
    if (qty.numberOr(0) == 0) continue;
    if (row() > kLastRow) {
      itemPageBreak(hungarian, Value(currency), language);
      selectArea(itemArea);
    }
    R_SAY(row() + 1, left, Value(rt::str(++counter, width)));
    const std::string name = trimmed(sales::IDKODNEV(agtor, Value(letter), code));
    const Value unitCode = articleField(code, 3);  // the stored code, blanks and all, is the unit's key
    const double rate = domestic ? rt::val(trimmed(articleField(code, 6))).value : 0;
    selectArea(itemArea);
    if (noko) {
      say(row(), col() + 1, trimmed(code));
      if (rt::utf8Length(name) > 41) {
        if (graphic) PRSETEXACT(Value(false));
        sales::sayBetween(row(), col() + 1, name, 3, 4);
        if (graphic) {
          PRSETEXACT(Value(true));
        } else {
          // The head goes back to the margin: the next column is counted from there again.
          PRINTCODES("\r");
          print::PrinterDevice::setPrc(print::PrinterDevice::prow(), 0);
        }
      } else {
        say(row(), col() + 1, name);
      }
    } else {
      say(row(), col() + 1, name);
      say(row() + 1, left + width + 1, trimmed(code));
    }

    // 6.-7. The value and the price columns.
    const double value = rt::roundHalfAway(rt::money::times(price.numberOr(0), qty.numberOr(0)), 2);
    if (lkatoze && language == 1) {
      R_SAY(row(), left + 42, price);
      R_SAY(row(), left + 53, qty);
      say(row(), left + 63, trimmed(unitCode));
      R_SAY(row(), left + 69, Value::number(value, 2), Value(kWhole));
    } else {
      R_SAY(row(), left + 53, price);
      R_SAY(row(), left + 64, qty);
      say(row(), left + 74, trimmed(sales::IDKODNEV(meegys, Value(letter), unitCode)));
    }
    selectArea(itemArea);

    // 8. The totals of the installation that prints values.
    if (lkatoze) {
      addToLetterRate(rates, rate, value);
      net = rt::money::add(net, value);
    }
  }

  // 6. The rule under the items.
  if (graphic) {
    RVONAL(Value(1), kRule, row() + 1, Value::number(left));
    say(row() + 1, left, "");
  } else {
    say(row() + 1, left, repeated("─"));
  }
  if (row() > kLastRow) itemPageBreak(hungarian, Value(currency), language);

  // 7. The totals.
  if (lkatoze) printTotals(left, domestic, letter, currency, net, std::move(rates));
  selectArea(back);
}

VAB_REGISTER(purchase_supplier_letter0_items) {
  rt::registerFunction("SRENDBELF", [](rt::Args) { return Value(SRENDBELF()); }, 0, 0);
  rt::registerFunction("STETFEJLH", [](rt::Args a) { return STETFEJLH(a[1], a[2], a[3]), Value(); }, 0, 3);
  rt::registerFunction("SRNYOMH0", [](rt::Args a) { return SRNYOMH0(a[1], a[2], a[3], a[4], a[5], a[6]), Value(); }, 1, 6);
}

}  // namespace vab::purchase::supplier_orders
