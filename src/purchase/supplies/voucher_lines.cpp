#include "purchase/supplies/voucher_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplies/item_values.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/variants.h"
#include "sales/order_print/letter_parts.h"
#include "ui/browse/numpicture.h"
#include "ui/form/form_values.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr const char* kAmountPic = "999,999,999.99";
constexpr const char* kNotFound = "Hibás kód !";

double margin() { return varNumber("K_POS"); }

// The wide layout's 80 columns do not fit a graphic page in the document pitch: there the table
// is printed condensed, as the wide supplier-order letter prints its rows, its margin kept in
// the narrower columns. The PRIVATE lBszSuru says whether the condensed pitch is on.
bool condensedOn() { return util::varValue("lBszSuru").logicalOr(false); }
void condensed(bool on) {
  if (!graphicPrint() || !sales::variantOn("FOFADO") || !rt::varExists("lBszSuru") || condensedOn() == on) return;
  rt::assignVar("lBszSuru", Value(on));
  if (on) {
    PRSETBAZISNEXT();
    rt::assignVar("K_POS", Value::number(margin() * 1.405));
    std::string pitch = PR_V(1);
    pitch += PR_V(3);
    PRINTCODES(pitch);
  } else {
    rt::assignVar("K_POS", Value::number(margin() / 1.405));
    PRINTCODES(PR_V(4));
  }
}

// A rule of `length` at `r`: drawn on a graphic page, characters on a text printer.
void rule(bool dbl, double length, double r) {
  const double m = margin();
  if (graphicPrint()) {
    RVONAL(Value(dbl ? 2 : 1), length, r, Value::number(m));
    say(r, m, "");
    return;
  }
  std::string line;
  for (int i = 0; i < static_cast<int>(length); ++i) line += dbl ? "═" : "─";
  say(r, m, line);
}

// A wide-layout amount: the picture's text in Hungarian notation, trailing decimal zeros gone.
std::string hungarian(const std::string& text, int width) {
  return sales::SZAMLENELL(Value(text), Value(width), Value(true), Value(true));
}

// A numeric field's text as STR gives it at the field's width and decimals.
std::string fieldText(const table::WorkArea& w, int n, double v) {
  const table::FieldDef f = w.fieldDef(n);
  return rt::str(v, f.len, f.dec);
}

// An article's name, unit and VAT code; the look-up's not-found text for a code without a
// record. The article table is left on the record found.
struct Article {
  std::string name, unit, vat;
  int area = 0;
  bool found = false;
};
Article articleOf(const Value& code, int back) {
  Article a{kNotFound, kNotFound, kNotFound};
  const Value desc = rt::publics::get("agtor");
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) {
    a.area = table::workAreas().current();
    table::WorkArea* w = table::workAreas().currentArea();
    if (!rt::isEmpty(code) && w->seek(code) && !w->eof()) {
      a.found = true;
      a.name = trimmed(w->fieldGet(2));
      a.unit = w->fieldGet(3).stringOr("");
      a.vat = w->fieldGet(6).stringOr("");
    }
  }
  selectArea(back);
  return a;
}

// The rates met, in the order met, each with its net sum.
class VatTable {
 public:
  void add(double rate, double net) {
    for (auto& [r, sum] : rates_)
      if (r == rate) {
        sum = rt::money::add(sum, net);
        return;
      }
    rates_.emplace_back(rate, net);
  }
  struct Rate {
    double rate = 0, net = 0, vat = 0;
  };
  // Ascending by rate; the VAT of a rate from its net sum, rounded once to whole forints.
  std::vector<Rate> byRate() const {
    std::vector<Rate> out;
    for (const auto& [r, sum] : rates_) out.push_back({r, sum, rt::roundHalfAway(rt::money::percentOf(sum, r), 0)});
    std::stable_sort(out.begin(), out.end(), [](const Rate& a, const Rate& b) { return a.rate < b.rate; });
    return out;
  }

 private:
  std::vector<std::pair<double, double>> rates_;
};

struct Body {
  bool wide = false, prices = true, positions = false, domestic = true, isReturn = false;
  double rows = 60, net = 0, saleTotal = 0;
  int width = 75, itemWidth = 2, running = 0;
  int serialPos = 0, salePos = 0, discountPos = 0;
  std::string pricePic, discountPic;
  Value currency;
  double multiplier = 0;
  VatTable vat;
};

// The amount column of the totals.
void totalAmount(const Body& b, double amount) {
  const double m = margin();
  if (b.wide) {
    say(row(), m + 68, hungarian(rt::transform(Value::number(amount, 2), kAmountPic), 12));
  } else {
    R_SAY(row(), m + 61, Value::number(amount, 2), Value(kAmountPic));
  }
}

void wideItem(Body& b, table::WorkArea& t, const Article& a, double& value) {
  const double m = margin();
  value = BERTSZAM1(Value());
  say(row(), m + b.itemWidth + 2, t.fieldGet("BCIKKSZAM").stringOr(""));
  say(row(), col() + 3, hungarian(fieldText(t, t.fieldPos("BEMENNY"), t.fieldGet("BEMENNY").numberOr(0)), 10));
  say(row(), col() + 1, a.unit);
  say(row(), col() + 1, hungarian(rt::transform(t.fieldGet("BEEGYSAR"), b.pricePic), 10));
  const double discount = b.discountPos > 0 ? t.fieldGet(b.discountPos).numberOr(0) : 0;
  say(row(), col() + 2,
      discount != 0 ? rt::transform(Value::number(discount, 2), b.discountPic) : std::string(b.discountPic.size(), ' '));
  say(row(), col() + 1, hungarian(rt::transform(Value::number(BKEDVEAR(), 2), b.pricePic), 10));
  say(row(), col() + 1, hungarian(rt::transform(Value::number(value, 2), kAmountPic), 12));
  codes(3);
  say(row() + 1, m + b.itemWidth + 2, a.name);
  codes(4);
  if (condensedOn()) codes(3);
}

void standardItem(Body& b, table::WorkArea& t, const Article& a, const std::string& vatCode, double value) {
  const double m = margin();
  const int itemArea = table::workAreas().current();
  say(row(), col() + 1, a.name);
  if (b.serialPos > 0) {
    const std::string serial(rt::rtrim(t.fieldGet(b.serialPos).stringOr("")));
    if (!trimmed(serial).empty()) say(row(), col() + 2, (firmBegins("LUSA") ? "Szavatosság : " : "Gyáriszám : ") + serial);
  }
  if (b.positions && a.found) {
    selectArea(a.area);
    const std::string text = util::callIfExists("RAKPOS").stringOr("");
    selectArea(itemArea);
    if (!text.empty()) {
      const bool oneLine = text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
      if (oneLine && static_cast<double>(rt::utf8Length(text)) + col() + 3 < 88) {
        say(row(), col() + 3, text);
      } else {
        for (const std::string& line : rt::memoLines(text, 79)) {
          const std::string l = trimmed(line);
          if (!l.empty()) say(row() + 1, m + b.itemWidth + 1, l);
        }
      }
    }
  }
  const double qty = t.fieldGet("BEMENNY").numberOr(0), price = t.fieldGet("BEEGYSAR").numberOr(0);
  if (b.salePos > 0) {
    const double sale = t.fieldGet(b.salePos).numberOr(0);
    const double saleValue = rt::money::times(qty, sale);
    R_SAY(row(), m + 55, Value::number(sale, 2), Value("999999.99"));
    R_SAY(row(), col(), Value::number(saleValue, 2), Value("99999999.99"));
    b.saleTotal = rt::money::add(b.saleTotal, saleValue);
  }
  const auto shown = [&b](double v) { return b.isReturn ? std::fabs(v) : v; };
  codes(5);
  say(row() + 1, m + 3, trimmed(t.fieldGet("BCIKKSZAM")));
  codes(6);
  say(row(), m + 37, vatCode);
  codes(5);
  R_SAY(row(), m + 39, Value::number(shown(qty), 2), Value("9999999.99"));
  say(row(), m + 50, a.unit);
  codes(6);
  if (b.prices) {
    R_SAY(row(), col(), Value::number(shown(price), 2), Value("999999.99"));
    R_SAY(row(), col(), Value::number(shown(value), 2), Value("99999999.99"));
  }
}

void totals(Body& b) {
  const double m = margin();
  say(row() + 1, m + 30, "Összesen :");
  totalAmount(b, b.net);
  if (b.saleTotal > 0) R_SAY(row() + 1, m + 61, Value::number(b.saleTotal, 2), Value(kAmountPic));
  if (!b.domestic) {
    // An empty multiplier is a voucher in forints: its amount is the net total itself.
    const double multiplier = b.multiplier == 0 ? 1 : b.multiplier;
    say(row() + 1, m + 30, "Szállítmány összege (Ft-ban):");
    totalAmount(b, rt::roundHalfAway(rt::money::times(b.net, multiplier), 1));
    return;
  }
  double total = b.net;
  const std::vector<VatTable::Rate> rates = b.vat.byRate();
  if (rates.size() > 1) {
    for (const VatTable::Rate& r : rates) {
      say(row() + 1, m + 32, rt::str(r.rate, 2) + " % " + "adóalap :");
      R_SAY(row(), m + 48, Value::number(r.net, 2), Value(kAmountPic));
      if (r.vat > 0) {
        say(row() + 1, m + 32, "Forgalmi adó " + rt::str(r.rate, 2) + " % :");
        totalAmount(b, r.vat);
      }
      total = rt::money::add(total, r.vat);
    }
  } else if (rates.size() == 1) {
    say(row() + 1, m + 30, "Ált. forgalmi adó " + rt::str(rates[0].rate, 2) + " % :");
    totalAmount(b, rates[0].vat);
    total = rt::money::add(total, rates[0].vat);
  }
  // No item counted: no rate, so no VAT line; the gross total is the net one.
  say(row() + 1, m + 30, "Szállítmány összege (brutto):");
  totalAmount(b, total);
}

void remark(int headerArea) {
  selectArea(headerArea);
  table::WorkArea* h = table::workAreas().area(headerArea);
  const int pos = h ? h->fieldPos("BMEGJ") : 0;
  const std::string text = pos > 0 ? h->fieldGet(pos).stringOr("") : std::string();
  if (trimmed(text).empty()) return;
  for (const std::string& line : rt::memoLines(text, 79))
    if (!trimmed(line).empty()) say(row() + 1, margin(), line);
}

}  // namespace

void BSZTETFEJ(const Value& pageArg, const Value& currencyArg) {
  const int page = static_cast<int>(pageArg.numberOr(0));
  if (page > 1) condensed(false);
  const double m0 = margin();
  if (page > 1) {
    if (graphicPrint()) {
      rt::callFunction("RSEGMENTCLOSE");
      RPAGECLOSE(Value::number(m0));
      RPAGEINIT(Value(page));
      ZTEGMENTINIT(Value(SMPRFONT_G()));
    } else {
      print::PrinterDevice::eject();
    }
    say(std::max(row(), 1.0), 72, rt::str(page, 2) + ".lap");
  }
  const std::string currency = currencyArg.stringOr("");
  const std::string label = trimmed(currency).empty() || rt::upper(currency).starts_with("HUF") ? std::string(" Ft") : currency;
  if (sales::variantOn("FOFADO")) {
    condensed(true);
    const double m = margin();
    rule(true, 80, row() + 2);
    say(row() + 1, m, "Tét. Cikkszám             Mennyiség Menny. Egységár Kedv.Kedv.csökk.   Érték" + label);
    say(row() + 1, m, "sz.  Terméknév                       egys. ÁFA nélk.  %    egységár    ÁFA nélk.");
    rule(true, 80, row() + 1);
    return;
  }
  const double m = m0;
  rule(true, 75, row() + 2);
  say(row() + 1, m, "Tét.Cikk.Termék megnevezése");
  say(row(), col() + 10, "ÁFA   Menny. Menny.Egységár");
  say(row(), col() + 6, "Érték");
  say(row() + 1, m, "sz. sz.");
  say(row(), col() + 31, "%");
  say(row(), col() + 12, "egys.  " + label + "/Me");
  say(row(), col() + 8, label);
  rule(true, 75, row() + 1);
}

void BSZNYOM(const Value& id, Value& page, bool domestic, bool prices, bool positions) {
  VAB_PROC("BSZNYOM");
  // 1. The header's values; the items.
  const int headerArea = table::workAreas().current();
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return;
  Body b;
  b.domestic = domestic;
  b.prices = prices;
  b.positions = positions;
  // Stock positions asked for where the routine that gives them is not there: named once, then
  // the voucher without them.
  if (b.positions && !rt::functionExists("RAKPOS")) {
    util::callOrSay("RAKPOS", {}, txt("A raktári pozíció", "Die Lagerposition", "The stock position"));
    b.positions = false;
  }
  b.wide = sales::variantOn("FOFADO");
  b.width = b.wide ? 80 : 75;
  {
    Value perPage = util::varValue("SMSor_Lap");
    b.rows = rt::isEmpty(perPage) ? 60 : perPage.numberOr(60);
    if (graphicPrint()) b.rows = G_SOR_LAP() - 4;
  }
  b.isReturn = h->fieldGet(3).stringOr("").starts_with("Visszáru");
  b.currency = h->fieldGet(6);
  b.multiplier = h->fieldGet(7).numberOr(0);
  rt::PrivateScope scope;
  scope.declare("lBszSuru", Value(false));
  {
    const Value date = h->fieldGet(4);
    const int notePos = h->fieldPos("BMEGJ");
    const Value completed = util::callIfExists("AFADAT", {date, notePos > 0 ? h->fieldGet(notePos) : Value("")});
    scope.declare("dTeljDat", completed.isNil() ? date : completed);
  }
  const Value itemDesc = rt::publics::get("bsztet");
  if (TableDesc::isDescriptor(itemDesc) && DBSELECT(itemDesc, Value(false), Value(1))) {
    const int itemArea = table::workAreas().current();
    table::WorkArea* t = table::workAreas().currentArea();
    b.itemWidth = std::max(1, t->fieldDef(2).len);
    b.pricePic = rt::padl(PIC_GEN(fieldText(*t, t->fieldPos("BEEGYSAR"), 0), false, 0), 12, "9");
    b.discountPos = t->fieldPos("BARENGEDM");
    if (b.discountPos > 0) b.discountPic = browse::B_P_GEN(fieldText(*t, b.discountPos, 0));
    b.serialPos = t->fieldPos("BGYARISZAM");
    b.salePos = t->fieldPos("BTELADAR");

    // 2. The supply's first item.
    const double number = id.numberOr(0);
    const auto ours = [t, number] { return !t->eof() && t->fieldGet("BSZLSZM").numberOr(0) == number; };
    t->seek(Value::number(number));
    if (!ours()) {
      rt::callFunction("RMESSAGEBOX", {Value(), Value("Hibás szállító !"), Value("A tételek nem találhatók !")});
    } else {
      // 3.-6. The table, a page changed only before an item.
      page = Value(static_cast<int>(page.numberOr(0)) + 1);
      BSZTETFEJ(page, b.currency);
      for (; ours(); t->skip()) {
        const double qty = t->fieldGet("BEMENNY").numberOr(0);
        if (qty == 0 || t->deleted()) continue;
        double value = rt::money::times(qty, t->fieldGet("BEEGYSAR").numberOr(0));
        if (row() >= b.rows) {
          page = Value(static_cast<int>(page.numberOr(0)) + 1);
          BSZTETFEJ(page, b.currency);
        }
        ++b.running;
        say(row() + 1, margin(), rt::str(b.running, b.itemWidth));
        const Article a = articleOf(t->fieldGet("BCIKKSZAM"), itemArea);
        std::string vatCode = a.vat;
        if (const Value valid = util::callIfExists("AFAELL2006", {Value(vatCode)}); valid.isString()) vatCode = valid.asString();
        selectArea(itemArea);
        if (b.wide) wideItem(b, *t, a, value);
        else standardItem(b, *t, a, vatCode, value);
        selectArea(itemArea);
        b.vat.add(rt::val(vatCode).value, value);
        b.net = rt::money::add(b.net, value);
      }
      // 7.-8. The rule under the table; the totals.
      rule(false, b.width, row() + 1);
      if (b.prices) totals(b);
    }
  }
  // 9. The header's remark, whatever came before.
  remark(headerArea);
  condensed(false);
}

VAB_REGISTER(purchase_voucher_lines) {
  rt::registerFunction("BSZNYOM", [](rt::Args a) {
    Value page = a[2];
    BSZNYOM(a[1], page, a[3].logicalOr(false), a[4].logicalOr(true), a[5].logicalOr(false));
    if (a.count() >= 2) a.ref(2) = page;
    return Value();
  }, 1, 5);
  rt::registerFunction("BSZTETFEJ", [](rt::Args a) {
    BSZTETFEJ(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::purchase::supplies
