#include "finance/cash/handover.h"

#include <algorithm>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

using detail::at;
Value pub(const char* name) { return rt::publics::get(name); }
using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
using vab::say;

bool supplierSide(const Value& aAtad) { return aAtad.isArray() && aAtad.asArray()->size() == 6; }

// The width of a text element as the form holds it (GETTOR and the defaults fill them with
// blanks of the field's width); `fallback` when the element holds no text yet.
size_t widthOf(const Value& aGet, int n, size_t fallback) {
  const Value v = at(aGet, n);
  return v.isString() && !v.asString().empty() ? rt::utf8Length(v.asString()) : fallback;
}

// The first invoice of the hand-over (NIL when none).
Value firstInvoice(const Value& aAtad) {
  const Value list = at(aAtad, 5);
  return list.isArray() && list.asArray()->size() > 0 ? list.asArray()->at(1) : Value();
}

// The invoice number as the header's key holds it: a text of the key's width (so "12" never
// finds "123"), or a number; NIL when it cannot be one.
Value invoiceKey(const Value& d, const Value& number) {
  CurrentAreaBack back;
  if (!DBSELECT(d, Value(false), Value(1))) return {};
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 1) return {};
  const auto& f = w->fieldDef(1);
  if (f.type == 'C') {
    const std::string t = number.isString() ? number.asString() : std::string(rt::alltrim(DATATOSTR(number)));
    return Value(rt::padr(t, f.len));
  }
  if (number.isNumeric()) return number;
  size_t used = 0;
  const std::string t(rt::alltrim(text(number)));
  const double v = rt::parseNumber(t, &used);
  return used == 0 || used != t.size() ? Value() : Value::number(v, f.dec);
}

// A field of an invoice header by position (value mode: NIL when the table is not described or
// the invoice not found).
Value invoiceField(const char* desc, const Value& number, int field) {
  const Value d = pub(desc);
  if (!TableDesc::isDescriptor(d) || number.isNil() || field < 1) return {};
  const Value key = invoiceKey(d, number);
  if (key.isNil()) return {};
  return lookup::KODKIF(d, key, Value(field), Value(false));
}

// The default legal title of item row 1 for the kind and the invoices' side (aKpJogCim: receipt
// against sales, receipt against supplier, expense against supplier, expense against sales).
int defaultTitleIndex(const std::string& kind, bool salesSide) {
  if (kind == "B") return salesSide ? 1 : 2;
  return salesSide ? 4 : 3;
}
std::string defaultTitle(int index) {
  const Value list = util::varValue("aKpJogCim");
  const Value e = at(list, index);
  return e.isString() ? e.asString() : std::string();
}

}  // namespace

double handOverTotal(const Value& amounts) {
  double sum = 0;
  if (!amounts.isArray()) return 0;
  for (const Value& a : amounts.asArray()->items)
    if (a.isNumeric()) sum = rt::money::add(sum, std::abs(a.asNumber()));
  return sum;
}

std::string noCurrencyDeskText(const std::string& currency) { return "Nincs " + currency + " pénztár !"; }

bool handOverPreFill(VoucherWindow& w) {
  const Value& a = w.aAtad;
  if (!a.isArray()) return true;
  const ItemLayout l = windowLayout();
  const int r1 = l.rowStart(1), r2 = l.rowStart(2);
  const bool supplier = supplierSide(a);
  // 1. The link direction.
  w.lAtad = true;
  w.cIrany = text(at(a, 1)) == "B" ? "+" : "-";
  const std::string kind = w.cBeKi;
  // 2. The default legal title of row 1.
  const std::string title = defaultTitle(defaultTitleIndex(kind, w.cIrany == "+"));
  if (!rt::alltrim(title).empty()) aGetPut(w.aGet, r1 + kRowTitle, Value(rt::padr(title, widthOf(w.aGet, r1 + kRowTitle, 3))));
  w.cSzlaKod = std::string(rt::alltrim(title));
  // 3. The amount: every invoice's share, whatever its sign.
  const double amount = handOverTotal(at(a, 4));
  aGetPut(w.aGet, r1 + kRowAmount, Value::number(amount, 2));
  // 4. The partner.
  // The partner code is a number in the voucher (a caller's text is read as one).
  Value partner = at(a, 2);
  if (partner.isString()) partner = Value::number(rt::parseNumber(rt::alltrim(partner.asString())), 0);
  if (!partner.isNil() && !partner.isNumeric()) partner = Value();
  if (!partner.isNil()) aGetPut(w.aGet, kPartner, partner);
  if (!rt::isEmpty(partner)) {
    const Value name = lookup::KODKIF(pub("partner"), partner, Value(2), Value(false));
    aGetPut(w.aGet, kPartnerName, Value(rt::padr(text(name), widthOf(w.aGet, kPartnerName, 30))));
  }
  // 5. The currency and rate of the first invoice.
  const Value first = firstInvoice(a);
  if (supplier && !TableDesc::isDescriptor(pub("bszlafej"))) {
    say("A szállítói számlák nincsenek nyilvántartva ebben a változatban.");
    return false;
  }
  Value currency, rate;
  if (supplier) {
    currency = invoiceField("bszlafej", first, 20);
    rate = invoiceField("bszlafej", first, 21);
  } else {
    const int pos = static_cast<int>(pub("nSzDevPos").numberOr(0));
    if (pos > 0) {
      currency = invoiceField("szlafej", first, pos);
      rate = invoiceField("szlafej", first, pos + 1);
    }
  }
  const std::string dev(rt::alltrim(DEVSET(currency)));
  if (dev != "HUF") {
    // 6. A currency voucher needs a desk of its currency (found only among several desks).
    Value desk;
    if (!VANDEVPENZ(Value(dev), &desk)) {
      say(noCurrencyDeskText(dev));
      return false;
    }
    w.nPenztar = desk;
    aGetPut(w.aGet, kCurrency, Value(dev));
    const Value fulfil = at(w.aGet, kFulfilment);
    if (!rt::isEmpty(rate) && fulfil.isDate() && fulfil.asDate() == rt::clock::today()) aGetPut(w.aGet, kRate, rate);
    w.cDev = dev;
    rt::assignVar("cTphKod", Value(SORSZGEN(w.nPenztar, Value(kind))));
    w.lFt = false;
    return true;
  }
  // The invoices are in forints: a desk of another currency chosen later converts their total.
  w.cDev = "HUF";
  // 7. The cash rounding item of a forint payment.
  if (KELLKEREK5() && !firmBegins("VOZOVE")) {
    const double rounded = KEREKIT5(amount);
    if (!rt::money::same(rounded, amount)) {
      const double diff = rt::money::sub(rounded, amount);
      aGetPut(w.aGet, r2 + kRowAmount, Value::number(diff, 2));
      const Value t = KERJCKERES(text(at(w.aGet, kKind)).empty() ? kind : text(at(w.aGet, kKind)), diff);
      aGetPut(w.aGet, r2 + kRowTitle, at(t, 1));
      aGetPut(w.aGet, r2 + kRowAccount, at(t, 2));
      aGetPut(w.aGet, r2 + kRowText, Value(rt::padr(text(at(t, 3)), widthOf(w.aGet, r2 + kRowText, 35))));
    }
  }
  return true;
}

bool handOverTexts(VoucherWindow& w) {
  const Value& a = w.aAtad;
  if (!a.isArray()) return true;
  const ItemLayout l = windowLayout();
  const int r1 = l.rowStart(1);
  // A stored voucher opened with the invoices keeps what it has: only empty elements are filled.
  const bool onlyEmpty = w.nJel != 1;
  auto fill = [&](int n, const Value& v) {
    if (onlyEmpty && !rt::isEmpty(at(w.aGet, n))) return;
    aGetPut(w.aGet, n, v);
  };
  // 1. A credit title in row 1.
  const std::string title(rt::rtrim(text(at(w.aGet, r1 + kRowTitle))));
  bool credit = false;
  for (int i : {2, 4}) {
    const std::string t(rt::rtrim(defaultTitle(i)));
    credit = credit || (!t.empty() && t == title);
  }
  std::string invoiceText, listText;
  Value fulfil;
  int accountField = 0;
  const Value first = firstInvoice(a);
  if (supplierSide(a)) {
    // 2. Supplier invoices: their own number, the first line's text, the supplier account.
    if (!at(a, 6).isNil()) {
      invoiceText = trimmed(at(a, 6));
      fulfil = invoiceField("bszlafej", first, 3);
      listText = std::string(rt::alltrim(util::callIfExists("BSZASZOV", {first}).stringOr("")));
    }
    accountField = PARTFOK(false);
  } else {
    // 3. Sales invoices: the number, the invoice date, the customer account.
    if (!first.isNil()) {
      invoiceText = std::string(rt::alltrim(DATATOSTR(first)));
      fulfil = invoiceField("szlafej", first, 2);
    }
    accountField = PARTFOK(true);
  }
  // 4. The fulfilment date: the invoice's, never after today.
  if (fulfil.isDate() && !fulfil.asDate().empty()) fill(kFulfilment, fulfil);
  if (const Value f = at(w.aGet, kFulfilment); f.isDate() && rt::clock::today() < f.asDate())
    aGetPut(w.aGet, kFulfilment, Value(rt::clock::today()));
  // 5. The text of row 1.
  if (!invoiceText.empty()) {
    if (credit) invoiceText += " jóváír.";
    const std::string t = listText.empty() ? invoiceText + " számla.kiegy." : invoiceText + " szla " + listText;
    fill(r1 + kRowText, Value(rt::padr(t, widthOf(w.aGet, r1 + kRowText, 35))));
  }
  // 6. The partner's account.
  if (accountField > 0 && !rt::isEmpty(at(w.aGet, kPartner))) {
    const Value acc = lookup::KODKIF(pub("partner"), at(w.aGet, kPartner), Value(accountField), Value(false));
    if (!rt::isEmpty(acc)) fill(r1 + kRowAccount, Value(rt::padr(text(acc), widthOf(w.aGet, r1 + kRowAccount, 9))));
  }
  return true;
}

bool handOverAutoWrite(VoucherWindow& w) {
  if (w.nJel != 1 || !w.aAtad.isArray()) return false;
  w.lMentve = saveVoucher(w);
  return w.lMentve;
}

VAB_REGISTER(finance_cash_handover) {
  setWindowHook(Hook::PreFill, handOverPreFill);
  setWindowHook(Hook::HandOver, handOverTexts);
  setWindowHook(Hook::AutoWrite, handOverAutoWrite);
}

}  // namespace vab::finance::cash
