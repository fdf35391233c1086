#include "master/prices/stored_lines.h"

#include <map>
#include <mutex>
#include <utility>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "docstore/numbers.h"
#include "master/prices/decimals.h"
#include "platform/rt/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;

namespace {

table::WorkArea& line(const char* op) { return table::workAreas().need(op); }

double num(table::WorkArea& a, int pos) {
  if (pos < 1 || pos > a.fieldCount()) return 0;
  return a.fieldGet(pos).numberOr(0);
}

double round(double v, int places) { return rt::roundHalfAway(v, places); }

bool beginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string upperAlias(table::WorkArea& a) { return rt::upper(a.alias()); }

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

// The VAT of a line: whole forints on a domestic line; in the currency's decimals on a foreign
// one, as the entry form and the header totals count it.
double vatOf(double net, double percent, bool domestic) {
  return round(rt::money::percentOf(net, percent), domestic ? 0 : defaultCurrencyDecimals());
}

// The header table of an invoice or delivery-note line by its table's alias.
Value headerByAlias(table::WorkArea& a) {
  return rt::publics::get(beginsWith(upperAlias(a), "SZALL") ? "szallfej" : "szlafej");
}

double headerDiscount(table::WorkArea& a) {
  const Value header = headerByAlias(a);
  if (!TableDesc::isDescriptor(header)) return 0;
  const int back = table::workAreas().current();
  const double d = db::SZAMLAENG(header);
  table::workAreas().select(back);
  return d;
}

// The VAT code as the line stores it (SZTAFA); else the article's code at the document date
// (SZLAAFA), or, while that service is missing, the article's code as stored.
bool storedLineVat(table::WorkArea& a, double& percent) {
  const int pos = a.fieldPos("SZTAFA");
  if (pos > 0) {
    percent = vatPercentOf(a.fieldGet(pos));
    return true;
  }
  if (rt::functionExists("SZLAAFA")) {
    const int back = table::workAreas().current();
    percent = vatPercentOf(rt::callFunction("SZLAAFA"));
    table::workAreas().select(back);
    return true;
  }
  return false;
}

// The article table's current record (the caller's relation put it on the line's article).
double currentArticleVat() {
  auto& areas = table::workAreas();
  int area = 0;
  const Value act = util::callIfExists("ACTAGTOR");
  if (act.isNumeric()) area = static_cast<int>(act.asInt());
  else if (TableDesc::isDescriptor(rt::publics::get("agtor"))) area = areas.areaOf(TableDesc(rt::publics::get("agtor")).alias());
  table::WorkArea* art = area > 0 ? areas.area(area) : nullptr;
  if (!art || art->eof() || art->fieldCount() < 6) return 0;
  return vatPercentOf(art->fieldGet(6));
}

// The article of field 3 looked up by its code.
Value articleField(table::WorkArea& a, int field) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return Value();
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(agtor, a.fieldGet(3), Value(field), Value(false));
  table::workAreas().select(back);
  return v;
}

// Order and offer headers: the flag of the last document seen, per task and header table, so
// that a list walking one order's lines looks its header up once, and neither another window
// nor an offer with the same number gets the wrong flag.
struct OrderFlag {
  Value number;
  bool domestic = true;
};
std::mutex gOrderMutex;
std::map<std::pair<int, std::string>, OrderFlag> gOrderFlags;
[[maybe_unused]] const int kOrderFlagsDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gOrderMutex);
  std::erase_if(gOrderFlags, [task](const auto& e) { return e.first.first == task; });
});

bool domesticCurrency(const Value& currency) {
  if (!currency.isString()) return isEmptyArg(currency);
  const std::string c(rt::alltrim(currency.asString()));
  return c.empty() || c == "HUF";
}

}  // namespace

double vatPercentOf(const Value& code) {
  if (code.isNumeric()) return code.asNumber();
  return code.isString() ? rt::val(code.asString()).value : 0;
}

std::string amountText(double amount) {
  const Value w = rt::publics::get("Sz_ArLen");
  return rt::str(amount, w.isNumeric() ? static_cast<int>(w.asInt()) : 11, 2);
}

// ---- customer-order and offer lines ------------------------------------------------------

namespace {
bool BELFREND(table::WorkArea& a) {
  const std::string alias = upperAlias(a);
  const char* headerName = !alias.empty() && alias.back() == 'A' ? "rendfeja" : "rendfej";
  const Value number = a.fieldGet(1);
  const std::pair<int, std::string> key{rt::currentTask().id(), headerName};
  {
    std::lock_guard lock(gOrderMutex);
    auto it = gOrderFlags.find(key);
    if (it != gOrderFlags.end() && docstore::sameDocumentNumber(it->second.number, number)) return it->second.domestic;
  }
  bool domestic = true;
  const Value header = rt::publics::get(headerName);
  if (TableDesc::isDescriptor(header)) {
    const int back = table::workAreas().current();
    domestic = domesticCurrency(lookup::KODKIF(header, number, Value(15), Value(false)));
    table::workAreas().select(back);
  }
  std::lock_guard lock(gOrderMutex);
  // A task that ended leaves its entry behind; keep the memo small.
  if (gOrderFlags.size() > 256) gOrderFlags.clear();
  gOrderFlags[key] = {number, domestic};
  return domestic;
}
}  // namespace

double KEREK1AR(bool* domestic) {
  table::WorkArea& a = line("KEREK1AR");
  const bool dom = BELFREND(a);
  if (domestic) *domestic = dom;
  return round(rt::money::percentOff(num(a, 5), num(a, 6)), unitDecimals(dom));
}

double NET1AR(bool force) {
  table::WorkArea& a = line("NET1AR");
  if (a.deleted() && !force) return 0;
  bool dom = true;
  const double unit = KEREK1AR(&dom);
  return round(rt::money::times(num(a, 4), unit), lineDecimals(dom));
}

std::string BRUTTSZAM(int kind) {
  table::WorkArea& a = line("BRUTTSZAM");
  const double net = NET1AR();
  const bool dom = BELFREND(a);
  // The line's VAT at the document date; while that service is missing, the code as stored.
  double percent = 0;
  if (rt::functionExists("SZLAAFA")) {
    const int back = table::workAreas().current();
    percent = vatPercentOf(rt::callFunction("SZLAAFA"));
    table::workAreas().select(back);
  } else if (!storedLineVat(a, percent)) {
    percent = vatPercentOf(articleField(a, 6));
  }
  const double vat = vatOf(net, percent, dom);
  return amountText(kind == 1 ? rt::money::add(net, vat) : vat);
}

std::string RFTSZAM(int kind, double rate) {
  const Decimals d = decimals();
  if (kind == 1) return amountText(round(rt::money::times(NET1AR(), rate), d.sztBelf));
  return amountText(round(rt::money::times(KEREK1AR(), rate), d.szeBelf));
}

// ---- invoice and delivery-note lines -----------------------------------------------------

namespace {
rt::PerTask<KnownLineHeader::Known>& knownHeaders() {
  static rt::PerTask<KnownLineHeader::Known> m;
  return m;
}
std::string rtrimmedText(const Value& v) { return v.isString() ? std::string(rt::rtrim(v.asString())) : std::string(); }
int currencyField(const std::string& headerAlias) { return beginsWith(headerAlias, "REND") ? 15 : 19; }

// BELFSZLA: the header published by the document function (DB_File), else the one the line
// table's alias names; one keyed look-up per call, which leaves the header table on it.
bool BELFSZLA(table::WorkArea& a) {
  Value header;
  std::string headerAlias;
  Value published;
  if (rt::findVar("DB_File", published) && TableDesc::isDescriptor(published)) {
    header = published;
  } else {
    const std::string alias = upperAlias(a);
    const char* name = beginsWith(alias, "SZALL") ? "szallfej" : beginsWith(alias, "REND") ? "rendfej" : "szlafej";
    header = rt::publics::get(name);
  }
  if (!TableDesc::isDescriptor(header)) return true;
  headerAlias = rt::upper(TableDesc(header).alias());
  if (const KnownLineHeader::Known* k = knownHeaders().find(rt::currentTask().id());
      k && k->on && k->alias == headerAlias && k->number == rtrimmedText(a.fieldGet(1)))
    return domesticCurrency(k->currency);
  const int field = currencyField(headerAlias);
  const int back = table::workAreas().current();
  const Value currency = lookup::KODKIF(header, a.fieldGet(1), Value(field), Value(false));
  table::workAreas().select(back);
  return domesticCurrency(currency);
}
}  // namespace

KnownLineHeader::KnownLineHeader(table::WorkArea& header) {
  Known& k = knownHeaders().mine();
  before_ = k;
  k.alias = rt::upper(header.alias());
  const int field = currencyField(k.alias);
  k.on = !header.eof() && field <= header.fieldCount();
  k.number = k.on ? rtrimmedText(header.fieldGet(1)) : std::string();
  k.currency = k.on ? header.fieldGet(field) : Value();
}
KnownLineHeader::~KnownLineHeader() { knownHeaders().mine() = before_; }

namespace detail {
bool invoiceLineDomestic() { return BELFSZLA(line("BELFSZLA")); }
void forgetOrderFlags() {
  std::lock_guard lock(gOrderMutex);
  gOrderFlags.clear();
}
}  // namespace detail

double KEREKAR(bool* domestic) {
  table::WorkArea& a = line("KEREKAR");
  const bool dom = BELFSZLA(a);
  if (domestic) *domestic = dom;
  return round(rt::money::percentOff(num(a, 5), num(a, 6)), unitDecimals(dom));
}

double NETAR(bool force, bool* domestic) {
  table::WorkArea& a = line("NETAR");
  if (a.deleted() && !force) return 0;
  bool dom = true;
  const double unit = KEREKAR(&dom);
  if (domestic) *domestic = dom;
  const int places = lineDecimals(dom);
  double value = round(rt::money::times(num(a, 4), unit), places);
  const int weight = a.fieldPos("SZSULYSZ");
  if (weight > 1) {
    const Value flag = a.fieldGet(weight);
    if (flag.isString() && beginsWith(flag.asString(), "I")) value = round(rt::money::times(value, num(a, weight - 1)), places);
  }
  return value;
}

std::string SZFTSZAM(int kind, const Value& rate) {
  table::WorkArea& a = line("SZFTSZAM");
  if (a.eof()) return rt::space(static_cast<int64_t>(amountText(0).size()));
  const double value = kind == 1 ? NETAR() : KEREKAR();
  return amountText(round(rt::money::times(value, rate.numberOr(0)), SZLAKEREK(Value(kind), rate)));
}

std::string SZFTSZAME(int kind, const Value& rate) {
  table::WorkArea& a = line("SZFTSZAME");
  const double discount = headerDiscount(a);
  if (a.eof()) return rt::space(static_cast<int64_t>(amountText(0).size()));
  const double value = rt::money::times(kind == 1 ? NETAR() : KEREKAR(), rate.numberOr(0));
  return amountText(round(discount != 0 ? rt::money::percentOff(value, discount) : value, SZLAKEREK(Value(kind), rate)));
}

std::string BRUTTOSZAM(int kind, bool withHeaderDiscount) {
  table::WorkArea& a = line("BRUTTOSZAM");
  if (a.eof()) return rt::space(static_cast<int64_t>(amountText(0).size()));
  bool dom = true;
  const double net = NETAR(false, &dom);
  double percent = 0;
  if (!storedLineVat(a, percent)) percent = currentArticleVat();
  const double vat = vatOf(net, percent, dom);
  double result = kind == 1 ? rt::money::add(vat, net) : vat;
  if (withHeaderDiscount) {
    const double discount = headerDiscount(a);
    if (discount != 0) result = rt::money::percentOff(result, discount);
  }
  return amountText(result);
}

double BRUTTO1() {
  table::WorkArea& a = line("BRUTTO1");
  bool dom = true;
  const double net = NETAR(false, &dom);
  double percent = 0;
  if (!storedLineVat(a, percent)) percent = vatPercentOf(articleField(a, 6));
  double gross = rt::money::add(net, vatOf(net, percent, dom));
  const double discount = headerDiscount(a);
  if (discount != 0) gross = rt::money::percentOff(gross, discount);
  return gross;
}

// ---- supplier-order lines ----------------------------------------------------------------

double SKEREK1AR() { return num(line("SKEREK1AR"), 5); }

double SNET1AR(bool force, bool domestic) {
  table::WorkArea& a = line("SNET1AR");
  if (a.deleted() && !force) return 0;
  return round(rt::money::times(num(a, 4), num(a, 5)), lineDecimals(domestic));
}

std::string SBRUTTSZAM(int kind, bool domestic) {
  const double net = SNET1AR(false, domestic);
  const double vat = vatOf(net, currentArticleVat(), domestic);
  return amountText(kind == 1 ? rt::money::add(vat, net) : vat);
}

// ---- quick-sale lines --------------------------------------------------------------------

double EKEREKEAR() {
  table::WorkArea& a = line("EKEREKEAR");
  return round(rt::money::percentOff(num(a, 5), num(a, 6)), decimals().szeBelf);
}

double ENETAR() {
  table::WorkArea& a = line("ENETAR");
  return round(rt::money::times(num(a, 4), EKEREKEAR()), decimals().sztBelf);
}

Value EAGKIF(int field) {
  table::WorkArea& a = line("EAGKIF");
  const Value code = a.fieldGet(3);
  const Value v = articleField(a, field);
  return isEmptyArg(code) ? lookup::emptyValue(v) : v;
}

double EBRUTAR() { return round(rt::money::percentOf(ENETAR(), rt::money::add(100, vatPercentOf(EAGKIF(6)))), decimals().sztBelf); }

double EBRUTTOSZAM(int kind) {
  const double net = ENETAR();
  const double vat = round(rt::money::percentOf(net, vatPercentOf(EAGKIF(6))), 0);
  return kind == 1 ? rt::money::add(net, vat) : vat;
}

// ---- registration ------------------------------------------------------------------------

namespace {
int kindOf(const Value& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; }
bool given(const Value& v) { return !isEmptyArg(v); }
void setFlag(rt::Args& a, bool flag) {
  if (a.count() >= 1) a.ref(1) = Value(flag);
}
}  // namespace

VAB_REGISTER(prices_stored_lines) {
  using rt::Args;
  auto reg = [](const char* name, rt::NativeFn fn, int min, int max) { rt::registerFunction(name, std::move(fn), min, max); };
  reg("KEREK1AR", [](Args a) { bool d = true; const double v = KEREK1AR(&d); setFlag(a, d); return Value::number(v); }, 0, 1);
  reg("NET1AR", [](Args a) { return Value::number(NET1AR(given(a[1]))); }, 0, 1);
  reg("BRUTTSZAM", [](Args a) { return Value(BRUTTSZAM(kindOf(a[1]))); }, 0, 1);
  reg("RFTSZAM", [](Args a) { return Value(RFTSZAM(kindOf(a[1]), a[2].numberOr(0))); }, 0, 2);
  reg("KEREKAR", [](Args a) { bool d = true; const double v = KEREKAR(&d); setFlag(a, d); return Value::number(v); }, 0, 1);
  reg("NETAR", [](Args a) { return Value::number(NETAR(given(a[1]))); }, 0, 1);
  reg("SZFTSZAM", [](Args a) { return Value(SZFTSZAM(kindOf(a[1]), a[2])); }, 0, 2);
  reg("SZFTSZAME", [](Args a) { return Value(SZFTSZAME(kindOf(a[1]), a[2])); }, 0, 2);
  reg("BRUTTOSZAM", [](Args a) { return Value(BRUTTOSZAM(kindOf(a[1]), given(a[2]))); }, 0, 2);
  reg("BRUTTO1", [](Args) { return Value::number(BRUTTO1()); }, 0, 0);
  reg("SKEREK1AR", [](Args) { return Value::number(SKEREK1AR()); }, 0, 0);
  reg("SNET1AR", [](Args a) { return Value::number(SNET1AR(given(a[1]), a[2].logicalOr(false))); }, 0, 2);
  reg("SBRUTTSZAM", [](Args a) { return Value(SBRUTTSZAM(kindOf(a[1]), a[2].logicalOr(false))); }, 0, 2);
  reg("EKEREKEAR", [](Args) { return Value::number(EKEREKEAR()); }, 0, 0);
  reg("ENETAR", [](Args) { return Value::number(ENETAR()); }, 0, 0);
  reg("EAGKIF", [](Args a) { return EAGKIF(kindOf(a[1])); }, 1, 1);
  reg("EBRUTAR", [](Args) { return Value::number(EBRUTAR()); }, 0, 0);
  reg("EBRUTTOSZAM", [](Args a) { return Value::number(EBRUTTOSZAM(kindOf(a[1]))); }, 0, 1);
}

}  // namespace vab::prices
