#include "sales/invoice_print/advance_invoices.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoice_print/totals.h"
#include "sales/variants/doc_helpers.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kTooMuch = "Az előleg értéke meghaladja a számla értékét !|Csak a számla értékéig kívánja felhasználni ?";

std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }

// SUBSTR of a text: from the 1-based `from`, at most `n` characters ("" past the end).
std::string part(const std::string& s, size_t from, size_t n = std::string::npos) {
  return from >= 1 && from <= s.size() ? s.substr(from - 1, n) : std::string();
}

// The width of the number field of a table, 10 when it has none.
size_t numberWidth(table::WorkArea& w) {
  const int pos = w.fieldPos("SZAMLSZAM");
  return pos > 0 ? static_cast<size_t>(w.fieldDef(pos).len) : 10;
}

int currencyPos() {
  const int p = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  return p > 0 ? p : 19;
}

Value fieldOr(table::WorkArea& w, int pos) { return pos >= 1 && pos <= w.fieldCount() ? w.fieldGet(pos) : Value(); }

std::vector<Value>& items(Value& a) { return a.asArray()->items; }
using rt::at;
double num(const Value& a, size_t i) { return at(a, i).numberOr(0); }
void put(Value& a, size_t i, double x) {
  if (a.isArray() && i >= 1 && i <= a.asArray()->size()) a.asArray()->items[i - 1] = Value::number(x);
}

// The rates 25 and 27 count as one (the rate change between them).
bool counterpart(double a, double b) { return (a == 25 && b == 27) || (a == 27 && b == 25); }

// SZLAOSSZ of an advance invoice by name: the totals routine reads the header table current.
double totalOf(const Value& number, bool net, const Value& code, bool force, bool inCurrency) {
  return util::callIfExists("SZLAOSSZ", {number, Value(net), code, force ? Value(true) : Value(), Value(), Value(), Value(),
                                         inCurrency ? Value(true) : Value()})
      .numberOr(0);
}

// The VAT codes of the code table, in its order; a code above 0 that repeats an earlier one is
// left out (codes of 0 percent stay, each stands for its own exemption).
std::vector<std::string> vatCodes() {
  std::vector<std::string> codes;
  const Value fado = rt::publics::get("fado");
  if (!TableDesc::isDescriptor(fado)) return codes;
  auto& areas = table::workAreas();
  const int back = areas.current();
  if (DBSELECT(fado, Value(false))) {
    table::WorkArea* f = areas.currentArea();
    const uint32_t rec = f->recNo();
    for (f->goTop(); !f->eof(); f->skip()) codes.push_back(f->fieldGet(1).stringOr(""));
    f->goTo(rec);
  }
  if (back > 0) areas.select(back);
  for (size_t i = codes.size(); i-- > 1;) {
    if (rt::val(codes[i]).value <= 0) continue;
    for (size_t j = 0; j < i; ++j)
      if (codes[j] == codes[i]) {
        codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  return codes;
}

}  // namespace

namespace {

std::string ownNumber() {
  table::WorkArea* w = table::workAreas().currentArea();
  return w && w->fieldCount() >= 1 ? w->fieldGet(1).stringOr("") : std::string();
}

// A number completed beside the number `own` (the document that names it).
std::string completed(const std::string& number, const std::string& own) {
  if (own.starts_with("19") || own.starts_with("20")) return rt::padr(number, std::max<size_t>(number.size(), 10));
  const std::string n(rt::rtrim(number));
  if (n.size() < 9) return (n.starts_with("99") ? "19" : "20") + n;
  return number;
}

std::string normalised(const std::string& written, int& length, const std::string& own) {
  std::string n = written;
  if (const size_t comma = n.find(','); comma != std::string::npos) {
    n = n.substr(0, comma);
    length = static_cast<int>(n.size());
  }
  if (const size_t blank = n.find(' '); blank != std::string::npos) {
    n = n.substr(0, blank);
    if (n.size() < 8) {
      n = rt::padr(n, 8);
      length = 8;
    } else if (n.size() == 9) {
      n = rt::padr(n, 10);
      length = 9;
    }
  }
  const std::string t = trimmed(n);
  // The old numbering ("99..." and the lettered series) is shorter than the present one.
  const bool old = part(t, 1, 2) > "98";
  if (t.size() < (old ? 7u : 9u)) return "";
  return completed(n, own);
}

}  // namespace

std::string SZSZAMKIEG(const std::string& number) { return completed(number, ownNumber()); }

std::string ELOSZLASZAM(const std::string& written, int& length) { return normalised(written, length, ownNumber()); }

double ELOSZOSSZ(const std::string& reference, bool currency, bool noRecompute) {
  auto& areas = table::workAreas();
  table::WorkArea* h = areas.currentArea();
  if (!h) return 0;
  const int area = areas.current();
  const size_t width = numberWidth(*h);
  const Value finalDate = fieldOr(*h, 2);
  // Every number is completed beside the final invoice's own, not beside an advance found.
  const std::string own = ownNumber();
  double total = 0;
  std::string text = rt::upper(trimmed(reference));
  if (!text.starts_with("E:") && !text.starts_with("R:")) return 0;

  std::string n = rt::padr(part(text, 3, width), width);
  int length = static_cast<int>(width);
  if (!isDigit(n[width - 1])) {
    n[width - 1] = ' ';
    --length;
  }
  n = normalised(n, length, own);
  text = part(text, 3 + static_cast<size_t>(length));
  if (trimmed(n).empty()) return 0;

  const uint32_t rec = h->recNo();
  const int order = h->order();
  if (order != 1) h->setOrder(1);
  const int dev = currencyPos();
  for (;;) {
    const bool found = !trimmed(n).empty() && h->seek(Value(rt::padr(n, width)), false);
    if (found) {
      const Value advanceDate = fieldOr(*h, 2);
      if (!noRecompute && util::logicalIfExists("AFAVALT2006", {finalDate, advanceDate}, false)) {
        // Recomputed at the final invoice's performance date, which the totals read by name.
        rt::PrivateScope scope;
        scope.declare("dTeljDatV", finalDate);
        const Value number = h->fieldGet(1);
        if (!currency) total = rt::money::add(total, totalOf(number, false, Value(), true, false));
        else if (given(fieldOr(*h, dev + 1))) total = rt::money::add(total, totalOf(number, false, Value(), true, true));
        areas.select(area);
      } else {
        total = rt::money::add(total, fieldOr(*h, currency ? dev + 2 : 12).numberOr(0));
      }
    }
    if (!found || text.empty()) break;
    int next = static_cast<int>(width);
    n = normalised(part(text, 2, width), next, own);
    text = part(text, 2 + static_cast<size_t>(next));
  }
  if (order != 1) h->setOrder(order);
  h->goTo(rec);
  return total;
}

void ELOSZBONT(const Value& number, Value& vats, Value& nets, const Value& rates, Value& elVats, Value& elNets,
               Value& elRates, const Value& signArg, bool rateChangeOnly) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  const double sign = given(signArg) ? signArg.numberOr(1) : 1;
  const Value head = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(head)) return;
  int headArea = areas.areaOf(TableDesc(head).alias());
  if (headArea == 0) {
    if (!DBSELECT(head, Value(false), Value(1))) return;
    headArea = areas.current();
  }
  table::WorkArea* h = areas.area(headArea);
  const uint32_t headRec = h->recNo();
  std::vector<std::string> codes = vatCodes();

  if (!elVats.isArray()) {
    elVats = Value::array();
    elNets = Value::array();
    elRates = Value::array();
  }
  if (!elNets.isArray()) elNets = Value::array();
  if (!elRates.isArray()) elRates = Value::array();

  const std::string currency = trimmed(lookup::KODKIF(head, number, Value(currencyPos()), Value(false)).stringOr(""));
  const bool foreign = DEVIZAS(currency);
  const int d = foreign ? prices::defaultCurrencyDecimals() : 0;
  const auto rnd = [d](double x) { return rt::roundHalfAway(x, d); };

  // The codes of the final invoice that the code table lacks.
  if (rates.isArray())
    for (const Value& r : rates.asArray()->items) {
      const std::string code = at(r, 3).stringOr("");
      bool held = false;
      for (const std::string& c : codes) held = held || c.starts_with(code);
      if (!held) codes.push_back(code);
    }

  std::optional<bool> cap;  // the clerk's answer, asked once in a call
  bool first = true;
  for (const std::string& code : codes) {
    areas.select(headArea);
    double net = rnd(totalOf(number, true, Value(code), first, foreign));
    areas.select(headArea);
    double vat = rnd(totalOf(number, false, Value(code), false, foreign));
    first = false;
    if (net <= 0) continue;
    const double rate = ratePercent(code);

    // The advance's row of this rate.
    size_t el = 0;
    for (size_t i = 1; i <= elRates.asArray()->size() && el == 0; ++i) {
      const double r = num(at(elRates, i), 1);
      if (r == rate || counterpart(r, rate)) el = i;
    }
    if (el == 0) {
      items(elNets).push_back(Value::number(0));
      items(elVats).push_back(Value::number(0));
      el = elNets.asArray()->size();
      items(elRates).push_back(Value::array({Value::number(rate), Value(static_cast<int>(el))}));
    }
    const double elRate = num(at(elRates, el), 1);

    // The invoice's row: the same rate, or its counterpart across the rate change.
    size_t row = 0;
    double invRate = 0;
    bool rateChange = false;
    if (rates.isArray())
      for (size_t i = 1; i <= rates.asArray()->size() && row == 0; ++i) {
        const double r = num(at(rates, i), 1);
        if (r == elRate || counterpart(r, elRate)) {
          row = static_cast<size_t>(num(at(rates, i), 2));
          invRate = r;
          rateChange = r != elRate;
        }
      }
    const auto addToAdvance = [&] {
      put(elNets, el, rnd(rt::money::add(num(elNets, el), net)));
      put(elVats, el, rnd(rt::money::add(num(elVats, el), vat)));
    };
    if (row == 0) {
      addToAdvance();  // a rate the invoice does not carry: kept, nothing deducted
      continue;
    }
    // More advance than the invoice has left at this rate: used up to the rate's value when
    // the clerk says so. A credited advance adds to the invoice and is never capped.
    if (sign > 0 && rt::money::compare(num(nets, row), net) < 0) {
      if (!cap) cap = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kTooMuch), Value(), Value("IN")})
                                    .stringOr("N"))
                          .starts_with("I");
      if (*cap) {
        net = num(nets, row);
        vat = num(vats, row);
      }
    }
    // Only this code's amounts are deducted: the advance's row may already hold earlier ones.
    addToAdvance();
    if (rateChangeOnly && rateChange) {
      const double diff = rt::money::sub(rnd(rt::money::percentOf(net, invRate)), rnd(rt::money::percentOf(net, elRate)));
      put(vats, row, rnd(rt::money::sub(num(vats, row), diff)));
    } else {
      put(vats, row, rnd(rt::money::sub(num(vats, row), sign * vat)));
      put(nets, row, rnd(rt::money::sub(num(nets, row), sign * net)));
      if (!rateChangeOnly && rateChange) put(vats, row, rnd(rt::money::percentOf(num(nets, row), invRate)));
    }
  }
  areas.select(headArea);
  h->goTo(headRec);
  if (back > 0) areas.select(back);
}

VAB_REGISTER(sales_advance_invoices) {
  using rt::Args;
  rt::registerFunction("SZSZAMKIEG", [](Args a) { return Value(SZSZAMKIEG(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("ELOSZLASZAM", [](Args a) {
    int length = static_cast<int>(a[2].numberOr(0));
    const std::string r = ELOSZLASZAM(a[1].stringOr(""), length);
    if (a.count() >= 2) a.ref(2) = Value(length);
    return Value(r);
  }, 1, 2);
  rt::registerFunction("ELOSZOSSZ", [](Args a) {
    return Value::number(ELOSZOSSZ(a[1].stringOr(""), given(a[2]), given(a[3])));
  }, 1, 3);
  rt::registerFunction("ELOSZBONT", [](Args a) {
    Value vats = a[2], nets = a[3], elVats = a[5], elNets = a[6], elRates = a[7];
    ELOSZBONT(a[1], vats, nets, a[4], elVats, elNets, elRates, a[8], given(a[10]));
    if (a.count() >= 5) a.ref(5) = elVats;
    if (a.count() >= 6) a.ref(6) = elNets;
    if (a.count() >= 7) a.ref(7) = elRates;
    return Value();
  }, 4, 10);
}

}  // namespace vab::sales
