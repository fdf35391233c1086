#include "master/prices/entry_lines.h"

#include <string>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;

namespace {

double round(double v, int places) { return rt::roundHalfAway(v, places); }
bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

// Element `pos` of a form's value list; NIL when the list or the element is not there.
Value formValue(const char* list, int pos) {
  Value v;
  if (pos < 1 || !rt::findVar(list, v) || !v.isArray()) return Value();
  const rt::ArrayPtr& a = v.asArray();
  return static_cast<size_t>(pos) <= a->size() ? a->at(pos) : Value();
}
double formNumber(int pos) { return formValue("aGet", pos).numberOr(0); }

// Where the line form's table keeps a field; 0 when it has none.
int linePos(const char* field) {
  table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->fieldPos(field) : 0;
}

// A rate or currency indicator that is given (not 0, empty text or NIL).
bool given(const Value& v) { return !isEmptyArg(v); }

// The entered article's VAT code: through the form's own service when it is there, else the
// article's code from the article table (adjusted to the document date where the form does).
Value enteredArticleVat(const char* service, std::vector<Value> args, bool noVat, bool atDate) {
  if (rt::functionExists(service)) return rt::callFunction(service, std::move(args));
  if (noVat) return Value(" 0");
  const Value code = formValue("aGet", 3);
  const Value agtor = rt::publics::get("agtor");
  if (isEmptyArg(code) || !TableDesc::isDescriptor(agtor)) return Value("  ");
  const int back = table::workAreas().current();
  Value vat = lookup::KODKIF(agtor, code, Value(6), Value(false));
  table::workAreas().select(back);
  if (atDate && rt::functionExists("AFAELL2006")) vat = rt::callFunction("AFAELL2006", {vat});
  return vat;
}

}  // namespace

// ---- invoice and delivery-note line entry ------------------------------------------------

bool BELFSZROGZ() {
  Value header;
  if (rt::findVar("aFejGet", header) && header.isArray()) {
    const Value currency = formValue("aFejGet", 19);
    if (!currency.isString()) return isEmptyArg(currency);
    const std::string c(rt::alltrim(currency.asString()));
    return c.empty() || c == "HUF";
  }
  if (!table::workAreas().currentArea()) return true;
  return detail::invoiceLineDomestic();
}

double GKEREKEAR(bool* domestic) {
  const bool dom = BELFSZROGZ();
  if (domestic) *domestic = dom;
  return round(rt::money::percentOff(formNumber(5), formNumber(6)), unitDecimals(dom));
}

double GKEREKAR(bool* domestic) {
  bool dom = true;
  double price = GKEREKEAR(&dom);
  if (domestic) *domestic = dom;
  if (const int pos = linePos("ARENGEDM1"); pos > 0)
    price = round(rt::money::percentOff(price, formNumber(pos)), unitDecimals(dom));
  return price;
}

double GNETAR() {
  bool dom = true;
  const double unit = GKEREKAR(&dom);
  const int places = lineDecimals(dom);
  double value = round(rt::money::times(formNumber(4), unit), places);
  if (const int pos = linePos("SZSULYSZ"); pos > 1) {
    const Value flag = formValue("aGet", pos);
    if (flag.isString() && flag.asString().rfind('I', 0) == 0) value = round(rt::money::times(value, formNumber(pos - 1)), places);
  }
  return value;
}

double GBRUTTOSZAM(int kind, const Value& rate, const Value& altField, const Value& domestic) {
  double net = GNETAR();
  const bool dom = domestic.logicalOr(false);
  Value code;
  if (rt::functionExists("TAGKIF")) {
    code = rt::callFunction("TAGKIF", {Value(6), domestic, altField});
  } else if (dom) {
    code = enteredArticleVat("", {}, false, true);
  } else if (altField.isNumeric() && altField.asNumber() > 0) {
    const Value agtor = rt::publics::get("agtor");
    const Value article = formValue("aGet", 3);
    if (TableDesc::isDescriptor(agtor) && !isEmptyArg(article)) {
      const int back = table::workAreas().current();
      code = lookup::KODKIF(agtor, article, altField, Value(false));
      table::workAreas().select(back);
      if (rt::functionExists("AFAELL2006")) code = rt::callFunction("AFAELL2006", {code});
    }
  } else {
    code = Value(" 0");
  }
  const double percent = vatPercentOf(code);
  Value pos;
  if (rt::findVar("nFejEngPos", pos) && pos.numberOr(0) > 0) {
    const Value discount = formValue("aFejGet", static_cast<int>(pos.asInt()));
    if (!isEmptyArg(discount)) net = rt::money::percentOff(net, discount.numberOr(0));
  }
  if (!given(rate)) {
    const double vat = round(rt::money::percentOf(net, percent), 0);
    return kind == 1 ? rt::money::add(vat, net) : vat;
  }
  const double r = rate.numberOr(0);
  const int currencyPlaces = defaultCurrencyDecimals();
  const double vat = round(rt::money::percentOf(net, percent), currencyPlaces);
  switch (kind) {
    case 0: return round(rt::money::times(vat, r), currencyPlaces);
    case 1: return round(rt::money::times(rt::money::add(net, vat), r), decimals().sztDev);
    case 2: return vat;
    default: return rt::money::add(net, vat);
  }
}

double GNETARDFT(double rate) { return round(rt::money::times(GNETAR(), rate), decimals().sztDev); }

// ---- customer-order and offer line entry -------------------------------------------------

double RGKEREKAR(const Value& currency) {
  return round(rt::money::percentOff(formNumber(5), formNumber(6)), unitDecimals(!given(currency)));
}

double RGNETAR(const Value& currency) {
  return round(rt::money::times(formNumber(4), RGKEREKAR(currency)), lineDecimals(!given(currency)));
}

double RGBRUTTOSZAM(int kind, const Value& rate, bool domestic) {
  const double net = RGNETAR(rate);
  if (!given(rate) || domestic) {
    const Value noVat(!domestic);
    const double percent = vatPercentOf(enteredArticleVat("RTAGKIF", {Value(6), noVat}, !domestic, true));
    double result = round(rt::money::percentOf(net, percent), 0);
    if (kind == 1) result = rt::money::add(result, net);
    if (given(rate)) result = round(rt::money::times(result, rate.numberOr(0)), 2);
    return result;
  }
  return round(rt::money::times(net, rate.numberOr(0)), 2);
}

// ---- supplier-order line entry -----------------------------------------------------------

double SGKEREKAR() { return formNumber(5); }

double SGNETAR(const Value& currency) {
  return round(rt::money::times(formNumber(4), formNumber(5)), lineDecimals(!given(currency)));
}

double SGBRUTTOSZAM(int kind, const Value& rate) {
  const double net = SGNETAR(rate);
  if (given(rate)) return round(rt::money::times(net, rate.numberOr(0)), 2);
  const double percent = vatPercentOf(enteredArticleVat("STAGKIF", {Value(6), Value(false)}, false, false));
  const double vat = round(rt::money::percentOf(net, percent), 0);
  return kind == 1 ? rt::money::add(vat, net) : vat;
}

// ---- incoming-supply line entry ----------------------------------------------------------

namespace {
bool supplyRate(const Value& rate) { return given(rate) && !(rate.isNumeric() && rate.asNumber() == 1); }
}  // namespace

double BGNETAR(const Value& rate, const Value& second) {
  const bool foreign = supplyRate(rate) || given(second);
  return round(rt::money::times(formNumber(4), formNumber(5)), lineDecimals(!foreign));
}

double BGBRUTTOSZAM(int kind, const Value& rate) {
  const double net = BGNETAR(rate, Value());
  if (supplyRate(rate)) return round(rt::money::times(net, rate.numberOr(0)), 2);
  const double percent = vatPercentOf(enteredArticleVat("TAGKIF", {Value(6), Value(true)}, false, true));
  const double vat = round(rt::money::percentOf(net, percent), 0);
  return kind == 1 ? rt::money::add(vat, net) : vat;
}

// ---- quick-sale line entry ---------------------------------------------------------------

double GEKEREKEAR() {
  const Value discount = formValue("aGet", 6);
  const double d = discount.isNumeric() ? discount.asNumber() : 0;
  return round(rt::money::percentOff(formNumber(5), d), decimals().szeBelf);
}

double GENETAR() { return round(rt::money::times(formNumber(4), GEKEREKEAR()), decimals().sztBelf); }

Value TEAGKIF(int field) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return Value();
  const Value code = formValue("aGet", 3);
  const int back = table::workAreas().current();
  Value v = lookup::KODKIF(agtor, code, Value(field), Value(false));
  table::workAreas().select(back);
  table::WorkArea* art = table::workAreas().area(table::workAreas().areaOf(TableDesc(agtor).alias()));
  const bool vatCode = art && field >= 1 && field <= art->fieldCount() && rt::upper(art->fieldName(field)) == "AAFA";
  if (isEmptyArg(code)) return lookup::emptyValue(v);
  if (vatCode && rt::functionExists("AFAELL2006")) v = rt::callFunction("AFAELL2006", {v});
  return v;
}

double GEBRUTTOAR() {
  return round(rt::money::percentOf(GEKEREKEAR(), rt::money::add(100, vatPercentOf(TEAGKIF(6)))), decimals().sztBelf);
}

double GEBRUTTOSZAM(int kind) {
  const double net = GENETAR();
  const double vat = round(rt::money::percentOf(net, vatPercentOf(TEAGKIF(6))), 0);
  return kind == 1 ? rt::money::add(net, vat) : vat;
}

// ---- registration ------------------------------------------------------------------------

namespace {
int kindOf(const Value& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; }
Value byRef(rt::Args& a, size_t pos, double (*fn)(bool*)) {
  bool d = true;
  const double v = fn(&d);
  if (a.count() >= pos) a.ref(pos) = Value(d);
  return Value::number(v);
}
}  // namespace

VAB_REGISTER(prices_entry_lines) {
  using rt::Args;
  auto reg = [](const char* name, rt::NativeFn fn, int min, int max) { rt::registerFunction(name, std::move(fn), min, max); };
  reg("BELFSZROGZ", [](Args) { return Value(BELFSZROGZ()); }, 0, 0);
  reg("GKEREKEAR", [](Args a) { return byRef(a, 2, [](bool* d) { return GKEREKEAR(d); }); }, 0, 2);
  reg("GKEREKAR", [](Args a) { return byRef(a, 2, [](bool* d) { return GKEREKAR(d); }); }, 0, 2);
  reg("GNETAR", [](Args) { return Value::number(GNETAR()); }, 0, 1);
  reg("GBRUTTOSZAM", [](Args a) { return Value::number(GBRUTTOSZAM(kindOf(a[1]), a[2], a[3], a[4])); }, 0, 4);
  reg("GNETARDFT", [](Args a) { return Value::number(GNETARDFT(a[1].numberOr(0))); }, 0, 1);
  reg("RGKEREKEAR", [](Args a) { return Value::number(RGKEREKAR(a[1])); }, 0, 1);
  reg("RGKEREKAR", [](Args a) { return Value::number(RGKEREKAR(a[1])); }, 0, 1);
  reg("RGNETAR", [](Args a) { return Value::number(RGNETAR(a[1])); }, 0, 1);
  reg("RGBRUTTOSZAM", [](Args a) { return Value::number(RGBRUTTOSZAM(kindOf(a[1]), a[2], a[3].logicalOr(false))); }, 0, 3);
  reg("SGKEREKEAR", [](Args) { return Value::number(SGKEREKAR()); }, 0, 1);
  reg("SGKEREKAR", [](Args) { return Value::number(SGKEREKAR()); }, 0, 1);
  reg("SGNETAR", [](Args a) { return Value::number(SGNETAR(a[1])); }, 0, 1);
  reg("SGBRUTTOSZAM", [](Args a) { return Value::number(SGBRUTTOSZAM(kindOf(a[1]), a[2])); }, 0, 2);
  reg("BGNETAR", [](Args a) { return Value::number(BGNETAR(a[1], a[2])); }, 0, 2);
  reg("BGBRUTTOSZAM", [](Args a) { return Value::number(BGBRUTTOSZAM(kindOf(a[1]), a[2])); }, 0, 2);
  reg("GEKEREKEAR", [](Args) { return Value::number(GEKEREKEAR()); }, 0, 0);
  reg("GENETAR", [](Args) { return Value::number(GENETAR()); }, 0, 0);
  reg("GEBRUTTOAR", [](Args) { return Value::number(GEBRUTTOAR()); }, 0, 0);
  reg("GEBRUTTOSZAM", [](Args a) { return Value::number(GEBRUTTOSZAM(kindOf(a[1]))); }, 0, 1);
  reg("TEAGKIF", [](Args a) { return TEAGKIF(kindOf(a[1])); }, 1, 1);
}

}  // namespace vab::prices
