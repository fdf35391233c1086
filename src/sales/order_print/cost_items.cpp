#include "sales/order_print/cost_items.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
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
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/order_lines.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/words.h"
#include "util/workarea_save.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

namespace {

constexpr int kRuleWidth = 88;
constexpr const char* kFont = "12.Courier New";
constexpr const char* kQty = "9999999.99";
constexpr const char* kPrice = "9999999.9";
constexpr const char* kAmount = "9999999999";

std::string pic(double v, const char* picture) { return rt::transform(Value::number(v), picture); }

double rowsPerPage() {
  if (graphicPrint()) return G_SOR_LAP() - 4;
  const Value rows = rt::publics::get("SMSor_Lap");
  return rt::isEmpty(rows) ? 60 : rows.numberOr(60);
}

bool optionOn(const Value& options, size_t n) {
  if (!options.isArray() || options.asArray()->items.size() < n) return false;
  return rt::upper(trimmed(options.asArray()->items[n - 1])) == "I";
}

// The article fields the estimate prints: name, unit, VAT code, sale price I.
struct Article {
  std::string name, unit, vatCode;
  double price1 = 0;
};
Article article(const Value& code) {
  Article a;
  const Value v = lookup::KODKIF(rt::publics::get("agtor"), code,
                                 Value::array({Value(2), Value(3), Value(6), Value(7)}), Value(false));
  if (!v.isArray() || v.asArray()->items.size() < 4) return a;
  const auto& f = v.asArray()->items;
  a.name = trimmed(f[0]);
  a.unit = f[1].stringOr("");
  a.vatCode = f[2].stringOr("");
  a.price1 = f[3].numberOr(0);
  return a;
}

// The cost centre and the multiplier of an item, from the fields that the estimating
// installation's item table has for them. The standard layout has neither (its fields 9 and 10
// are the supplier and the supplier-order link): no cost centre, a multiplier of 1.
std::string costCentre(table::WorkArea& w) {
  const int pos = w.fieldPos("RTKTGHELY");
  if (pos <= 0) return {};
  const Value v = w.fieldGet(pos);
  if (v.isNumeric()) return rt::str(v.asNumber(), w.fieldDef(pos).len, w.fieldDef(pos).dec);
  return v.stringOr("");
}
double multiplier(table::WorkArea& w) {
  const int pos = w.fieldPos("RTSZORZO");
  if (pos <= 0) return 1;
  const Value v = w.fieldGet(pos);
  const double m = v.isNumeric() ? v.asNumber() : v.isString() ? rt::parseNumber(v.asString()) : 0;
  return m == 0 ? 1 : m;
}

struct ItemRef {  // EstimateItemRef
  std::string costCentre;
  uint32_t rec = 0;
};
struct VatSlot {  // EstimateVatSlot with its sums
  double rate = 0;
  double net = 0;
  double vat = 0;
};

// The row the values of an item or component row go to: one down when the name ran past `limit`.
double valuesRow(double limit) { return col() > varNumber("K_POS") + limit ? row() + 1 : row(); }
void values(double r, double qty, const std::string& unit, double price, double value) {
  const double kPos = varNumber("K_POS");
  say(r, kPos + 51, rt::padl(pic(qty, kQty), 10));
  say(r, kPos + 64, unit);
  say(r, kPos + 69, pic(price, kPrice));
  say(r, kPos + 78, pic(value, kAmount));
}

void subtotal(const std::string& code, double amount) {
  const double kPos = varNumber("K_POS");
  const double r = row() + 1;
  say(r, kPos + 50, code + " összesen:");
  say(r, kPos + 78, pic(amount, kAmount));
}

}  // namespace

void KTETFEJLEC(Value& page, const Value& currency) {
  const double kRow = varNumber("K_ROW"), kPos = varNumber("K_POS");
  const bool graphic = graphicPrint();
  const int counter = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(counter);
  double r0;
  if (counter > 1) {
    if (graphic) {
      rt::callFunction("RSEGMENTCLOSE");
      RPAGECLOSE(Value::number(kPos));
      RPAGEINIT(Value(counter));
      ZTEGMENTINIT(Value(kFont));
    } else {
      print::PrinterDevice::eject();
    }
    const std::string word = IDSTR(1, 1);
    say(std::min(kRow - 1, 0.0), kPos + 70 - static_cast<double>(rt::utf8Length(word)), rt::str(counter, 3) + word);
    r0 = kRow + 2;
  } else {
    r0 = row() + 2;
  }
  const std::string cur = rt::isEmpty(currency) || !currency.isString() ? std::string(" Ft") : currency.asString();
  std::string rule;
  for (int i = 0; i < kRuleWidth; ++i) rule += "═";

  Value exactBefore;
  double r = r0;
  if (graphic) {
    exactBefore = PRSETEXACT(Value(true));
    RVONAL(Value(2), kRuleWidth, r0 + 1, Value::number(kPos));
    r = r0 + 2;
  } else {
    say(r0, kPos, rule);
    r = r0 + 1;
  }
  say(r, kPos, "Tét.Cikk.Termék megnevezése");
  say(r, col() + 22, std::string("ÁFA   Menny. Menny. Egységár ") + (varTrue("lSzallito") ? "     Érték" : "Rend.érték"));
  say(r + 1, kPos, "sz. sz.");
  say(r + 1, col() + 43, "%            egys.   " + cur + "/Me        " + cur);
  if (graphic) {
    RVONAL(Value(2), kRuleWidth, r + 2, Value::number(kPos));
    say(r + 2, kPos, "");
    PRSETEXACT(exactBefore);
  } else {
    say(r + 2, kPos, rule);
  }
}

std::vector<ComponentLine> BEEPGYUJTV(const Value& articleNo, double quantity, double mult) {
  std::vector<ComponentLine> out;
  // The bill of materials is described only where the installation keeps one.
  if (!TableDesc::isDescriptor(rt::publics::get("beepul"))) return out;
  {
    const TableVisit visit("beepul", 1);
    table::WorkArea* w = visit.w();
    if (!w) return out;
    const std::string product(rt::rtrim(articleNo.stringOr("")));
    if (product.empty() || !w->seek(Value(product), false)) return out;
    for (; !w->eof() && std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) == product; w->skip(1)) {
      if (w->deleted()) continue;
      ComponentLine c;
      c.article = w->fieldGet("BJAASZAM").stringOr("");
      c.quantity = rt::money::times(w->fieldGet("BJMENNY").numberOr(0), quantity);
      out.push_back(std::move(c));
    }
  }
  // The prices once the visit is over: the look-up gives its caller's work area back.
  for (ComponentLine& c : out) {
    c.price = rt::money::times(article(Value(c.article)).price1, mult);
    c.value = rt::money::times(c.price, c.quantity);
  }
  return out;
}

void KTGVNYOM(const Value& number, const Value& offer, Value& page, const Value& options) {
  auto& areas = table::workAreas();
  const int startArea = areas.current();
  const double full = rowsPerPage();
  const double kPos = varNumber("K_POS");
  const bool delivery = varTrue("lSzallito");
  const bool sorted = optionOn(options, 1), components = optionOn(options, 2), subtotals = optionOn(options, 3);
  table::WorkArea* header = areas.currentArea();
  const Value currency = header && header->fieldCount() >= 15 ? header->fieldGet(15) : Value("");

  std::vector<VatSlot> rates;
  Value itemArea;
  DBSELECT(rt::publics::get(printTables().items), Value(false), Value(1), {}, &itemArea);
  table::WorkArea* items = areas.area(static_cast<int>(itemArea.numberOr(0)));
  if (!items || !items->seek(number, false)) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(WMG("H")), Value("A tételek nem találhatók !")});
  } else {
    KTETFEJLEC(page, currency);
    std::vector<ItemRef> refs;
    refs.reserve(100);
    for (; !items->eof() && sameCode(items->fieldGet(1), number); items->skip(1)) {
      if (items->deleted() || items->fieldGet(4).numberOr(0) == 0) continue;
      refs.push_back(ItemRef{costCentre(*items), items->recNo()});
    }
    if (sorted)
      std::stable_sort(refs.begin(), refs.end(), [](const ItemRef& a, const ItemRef& b) { return a.costCentre < b.costCentre; });
    const int remarkPos = items->fieldPos("RTMEGJ");
    std::string current = refs.empty() ? std::string() : refs.front().costCentre;
    double sub = 0;
    int counter = 0;
    for (const ItemRef& ref : refs) {
      areas.select(items->number());
      items->goTo(ref.rec);
      if (ref.costCentre != current && subtotals) {
        subtotal(current, sub);
        current = ref.costCentre;
        sub = 0;
      }
      if (row() >= full) KTETFEJLEC(page, currency);
      areas.select(items->number());
      const double qty = items->fieldGet(4).numberOr(0);
      const double mult = multiplier(*items);
      const Value code = items->fieldGet(3);
      const double price = rt::money::times(prices::KEREK1AR(), mult);
      areas.select(items->number());
      const double value = rt::money::times(price, qty);
      sub = rt::money::add(sub, value);
      const Article a = article(code);
      areas.select(items->number());

      say(row() + 1, kPos, rt::str(++counter, 3));
      say(row(), col() + 1, a.name);
      // The VAT code goes with the values: a name past its column takes them one row down.
      const double r = valuesRow(50);
      say(r, kPos + 50, a.vatCode);
      values(r, qty, a.unit, price, value);

      if (components) {
        for (const ComponentLine& c : BEEPGYUJTV(code, qty, mult)) {
          const Article part = article(Value(c.article));
          say(row() + 1, kPos + 6, "- " + part.name);
          values(valuesRow(51), c.quantity, part.unit, c.price, c.value);
        }
        areas.select(items->number());
      }

      const double rate = prices::vatPercentOf(Value(a.vatCode));
      auto slot = std::find_if(rates.begin(), rates.end(), [rate](const VatSlot& s) { return s.rate == rate; });
      if (slot == rates.end()) slot = rates.insert(rates.end(), VatSlot{rate, 0, 0});
      slot->net = rt::money::add(slot->net, value);

      if (remarkPos > 0) {
        const std::string remark = items->fieldGet(remarkPos).stringOr("");
        if (!rt::isEmpty(Value(remark)))
          for (const std::string& line : rt::memoLines(remark, 79))
            if (!rt::alltrim(line).empty()) say(row() + 1, kPos + 3, line);
      }
      if (row() >= full) KTETFEJLEC(page, currency);
    }
    if (subtotals && !refs.empty()) subtotal(current, sub);
  }

  double total = 0;
  for (const VatSlot& s : rates) total = rt::money::add(total, s.net);
  if (!delivery) {
    const std::string kind = offer.logicalOr(false) ? "Ajánlat" : "Rendelés";
    double r = row() + 2;
    say(r, kPos + 30, kind + " összege (netto) :");
    sayBetween(r, kPos + 78, pic(total, kAmount), 5, 6);

    std::stable_sort(rates.begin(), rates.end(), [](const VatSlot& a, const VatSlot& b) { return a.rate < b.rate; });
    say(row() + 1, kPos, " ");
    // Each rate's tax from its net sum, never summed from the items.
    for (VatSlot& s : rates) s.vat = rt::roundHalfAway(rt::money::percentOf(s.net, s.rate), 0);
    // With no item there is no rate and no VAT row.
    if (rates.size() > 1) {
      for (const VatSlot& s : rates) {
        r = row() + 1;
        say(r, kPos + 32, rt::str(s.rate, 2) + " % " + "adóalap :");
        say(r, kPos + 50, pic(s.net, "999999999.99"));
        if (s.vat > 0) {
          r = row() + 1;
          say(r, kPos + 32, "Forgalmi adó " + rt::str(s.rate, 2) + " % :");
          say(r, kPos + 78, pic(s.vat, kAmount));
        }
        total = rt::money::add(total, s.vat);
      }
    } else if (rates.size() == 1) {
      r = row() + 1;
      say(r, kPos + 30, "Ált. forgalmi adó " + rt::str(rates[0].rate, 2) + " % :");
      say(r, kPos + 78, pic(rates[0].vat, kAmount));
      total = rt::money::add(total, rates[0].vat);
    }
    r = row() + 2;
    say(r, kPos + 30, kind + " összege (brutto):");
    sayBetween(r, kPos + 78, pic(total, kAmount), 5, 6);

    r = row() + 2;
    say(r, kPos, "Azaz ");
    const std::string words = BETUVEL(total);
    sayAmountWords(r, col(), words);
  }
  areas.select(startArea);
}

VAB_REGISTER(order_print_cost_items) {
  rt::registerFunction(
      "KTGVNYOM",
      [](rt::Args a) {
        if (a.count() >= 3) {
          KTGVNYOM(a[1], a[2], a.ref(3), a[4]);
        } else {
          Value page(0);
          KTGVNYOM(a[1], a[2], page, a[4]);
        }
        return Value();
      },
      1, 4);
  rt::registerFunction(
      "KTETFEJLEC",
      [](rt::Args a) {
        if (a.count() >= 1) {
          KTETFEJLEC(a.ref(1), a[2]);
        } else {
          Value page(0);
          KTETFEJLEC(page, a[2]);
        }
        return Value();
      },
      0, 2);
  rt::registerFunction(
      "BEEPGYUJTV",
      [](rt::Args a) {
        std::vector<Value> lines;
        for (const ComponentLine& c : BEEPGYUJTV(a[1], a[2].numberOr(0), a[3].numberOr(0)))
          lines.push_back(Value::array({Value(c.article), Value::number(c.quantity), Value::number(c.price), Value::number(c.value)}));
        return Value::array(std::move(lines));
      },
      1, 3);
}

}  // namespace vab::sales::order_print
