// The open-item searches. Both read the invoice, voucher and link tables without locks and write
// nothing but their own work table: the links are written by the voucher side's linking routines
// (PB_PONT2 of the cash vouchers, BB_PONT2 of the bank documents), which lock what they write and
// report their own refusals. The work table is claimed by an exclusive create and erased on every
// way out; the caller's work area, hot keys, deleted-record setting and path list come back.
#include "finance/settlement/open_item_search.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "finance/settlement/view_support.h"
#include "finance/tables/ledger_common.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "print/lists/work_tables.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF4 = -3;
constexpr double kOpenAbove = 0.01;

using rt::text;
bool beginsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
double filler(double x) { return rt::roundHalfAway(x, 2); }
// Above 0.01 once rounded to the fillér: 0.005 and 0.01 are not.
bool open(double x) { return rt::money::compare(filler(x), kOpenAbove) > 0; }

// A number that a routine answers as a number or as a text ("Val(Fizet(...))").
double numberOf(const Value& v) {
  if (v.isNumeric()) return v.numberOr(0);
  if (v.isString()) return rt::parseNumber(std::string(rt::alltrim(v.asString())));
  return 0;
}

using vab::say;
void noData() { callIfExists("MMG", {Value(0)}); }

// The links of a voucher ("B" bank, "P" cash) towards both invoice sides.
double linkedOf(const Value& number, const char* kind) {
  if (rt::isEmpty(number)) return 0;
  return rt::money::add(callIfExists("SZAMVISZ", {number, Value("-"), Value(), Value(kind)}).numberOr(0),
                        callIfExists("SZAMVISZ", {number, Value("+"), Value(), Value(kind)}).numberOr(0));
}

table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldByName(table::WorkArea& w, const char* name) {
  const int p = w.fieldPos(name);
  return p > 0 ? w.fieldGet(p) : Value();
}
// Forints are no currency: an empty code or "HUF".
std::string currencyOf(const Value& v) {
  std::string c(rt::alltrim(text(v)));
  return c == "HUF" ? std::string() : c;
}

// A bank document's value in `cDev` (its forint amount without one), as the bank side gives it.
double bankValue(const Value& cDev) { return numberOf(callIfExists("BBDEVOSSZD", {cDev})); }

// The work table of one search: "WD" + time of day, claimed by an exclusive create; the fields
// W1 kind text, W2 number text, W3 remainder, W4 date, W5 value, W6 currency, W7 record number.
struct SearchTable : view::WorkTable {
  bool open(int numberWidth, const std::string& title, const std::vector<Value>& headings) {
    return create({{"W1", 'C', 13, 0}, {"W2", 'C', numberWidth, 0}, {"W3", 'N', 13, 2}, {"W4", 'D', 8, 0},
                   {"W5", 'N', 13, 2}, {"W6", 'C', 3, 0}, {"W7", 'N', 6, 0}},
                  headings, {title, true, true});
  }
  void add(const std::string& kind, const std::string& number, double remainder, const Value& date, double value,
           const std::string& currency, uint32_t recNo) {
    table::WorkArea& t = *w();
    t.append();
    t.fieldPut(1, Value(kind));
    t.fieldPut(2, Value(number));
    t.fieldPut(3, Value::number(remainder, 2));
    if (date.isDate()) t.fieldPut(4, date);
    t.fieldPut(5, Value::number(value, 2));
    if (!currency.empty()) t.fieldPut(6, Value(currency));
    t.fieldPut(7, Value(static_cast<long>(recNo)));
  }
  // The rows written: false (said) without any, else the table current on its first row.
  bool ready() {
    table::WorkArea& t = *w();
    t.commit();
    if (t.lastRec() == 0) {
      noData();
      return false;
    }
    table::workAreas().select(files.area);
    t.goTop();
    return true;
  }
};

// What every search puts back however it ends: the deleted-record setting, the work area, the
// hot keys and the path list.
struct SearchFrame {
  bool deleted;
  int area;
  Value savedPath;
  std::string workDrive;
  SearchFrame() : deleted(rt::currentTask().settings.deleted), area(table::workAreas().current()) {
    rt::currentTask().settings.deleted = true;
    workDrive = RDRIVEGEN(savedPath);
  }
  ~SearchFrame() {
    rt::currentTask().settings.deleted = deleted;
    table::workAreas().select(area);
    if (!workDrive.empty() && savedPath.isArray()) callIfExists("SETPATH", {savedPath});
  }
};

// The browse of a search: columns W1, W2, W4, the computed free value, W5 and, with a currency,
// W6; totals of W3; Enter opens the row's document; F4 links it. Nothing is editable.
void browse(const SearchTable& t, const std::string& title, const Value& freeColumn, bool withCurrency, const Value& enter,
            const Value& f4) {
  const Value keys = SAVSETK();
  SETKEY_R(kF4, f4);
  std::vector<Value> cols{Value(1), Value(2), Value(4), freeColumn, Value(5)};
  if (withCurrency) cols.push_back(Value(6));
  const Value columns = Value::array(cols);
  const std::string help = WMG("KS") + R_NYELV(",F4:Összerendelés", ",F4:Verbinden", ",F4:Associate");
  util::callOrSay("KODBROWSE",
                  {t.desc, Value::array({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}),
                   Value::array({Value(title), Value(help)}), columns, Value::array({Value(3)}), Value(), Value(), Value(), Value(false),
                   Value(), Value(), enter, Value(), Value::array(std::vector<Value>(cols.size(), Value(false)))},
                  "A táblázat");
  RESTSETK(keys);
}

// Links `value` of the voucher at record `rec` of the bank or the cash table to `invoice` through
// the voucher side's linking routine (BB_PONT2, PB_PONT2), which locks what it writes and says its
// refusals; `number` nil names a cash voucher by its own field. The answer is the value linked: the
// routine leaves in its amounts what it could not link.
double linkVoucher(bool bank, uint32_t rec, const Value& number, const Value& invoice, const Value& direction, const Value& invoiceKind,
                   const Value& currency, double value) {
  const Value amounts = Value::array({Value::number(value, 2)});
  Value save, area;
  if (DBSET(rt::publics::get(bank ? "bankbiz" : "ptarfej"), save, Value(1), &area)) {
    table::WorkArea* v = current();
    v->goTo(rec);
    if (bank)
      util::callOrSay("BB_PONT2", {number, amounts, Value::array({invoice}), Value(), direction, invoiceKind, currency},
                      "A bankbizonylat összerendelése");
    else
      util::callOrSay("PB_PONT2", {number.isNil() ? v->fieldGet(1) : number, amounts, Value::array({invoice}), Value(), v->fieldGet(2),
                                   invoiceKind, currency},
                      "A pénztárbizonylat összerendelése");
    if (table::WorkArea* back = table::workAreas().area(static_cast<int>(area.numberOr(0)))) table::workAreas().select(back->number());
    DBREST(save);
  }
  const double left = amounts.asArray()->at(1).numberOr(value);
  return rt::money::compare(left, 0) == 0 ? value : rt::money::sub(value, left);
}

void refresh(const Value& browser) {
  if (browser.isObject()) form::callObj(browser, "RefreshCurrent");
}

// The key of a table's field 1 for a number given as text: its numeric value for a numeric field.
Value numberKey(table::WorkArea& w, const std::string& number) {
  if (w.fieldDef(1).type == 'N') return Value::number(rt::parseNumber(std::string(rt::alltrim(number))));
  return Value(number);
}

// The order of the index whose tag or file is `name` in the descriptor, 0 when it has none.
int orderNamed(const Value& desc, const std::string& name) {
  if (!TableDesc::isDescriptor(desc)) return 0;
  const auto& items = desc.asArray()->items;
  for (size_t i = 3; i < items.size(); ++i)
    if (items[i].isArray() && rt::upper(indexSpecFrom(items[i]).name) == name) return static_cast<int>(i - 2);
  return 0;
}

// PTDKEREK's value, read once per run.
std::mutex decimalsMutex;
std::optional<int> decimals;

}  // namespace

// ---- shared values -------------------------------------------------------------------------

int PTDKEREK() {
  std::lock_guard lock(decimalsMutex);
  if (!decimals) {
    // A file that holds no whole number of decimals from 0 to 6 leaves the default.
    const double v = ledger_common::markerNumber(FILEPATH("PTDKEREK.TXT"), "PTDKEREK.TXT", 2);
    decimals = v >= 0 && v <= 6 && v == std::floor(v) ? static_cast<int>(v) : 2;
  }
  return *decimals;
}

double PTKEREKITT(const Value& number) {
  // An installation without the item table has no rounding items.
  if (!TableDesc::isDescriptor(rt::publics::get("ptartet"))) return 0;
  TableVisit v("ptartet", 1);
  table::WorkArea* w = v.w();
  if (!w) return 0;
  const std::string num = number.isString() ? number.asString() : DATATOSTR(number);
  const Value key = numberKey(*w, num);
  double sum = 0;
  if (!w->seek(key, false)) return 0;
  for (; !w->eof() && rt::valuesEqual(w->fieldGet(1), key, false); w->skip(1))
    if (!w->deleted() && beginsWith(text(w->fieldGet(5)), "Kerek")) sum = rt::money::add(sum, w->fieldGet(6).numberOr(0));
  return sum;
}

double PTBIZERT(const Value& cDev) {
  table::WorkArea* h = current();
  if (!h || h->eof()) return 0;
  double value = h->fieldGet(6).numberOr(0);
  const bool inForints = rt::isEmpty(cDev);
  if (inForints && !currencyOf(h->fieldGet(17)).empty())
    value = rt::roundHalfAway(rt::money::times(value, h->fieldGet(18).numberOr(0)), PTDKEREK());
  if (inForints) {
    const Value number = h->fieldGet(1);
    const int area = h->number();
    value = rt::money::sub(value, PTKEREKITT(number));
    table::workAreas().select(area);
  }
  return value;
}

double BIZFOGLERT(const Value& bankSerial, const Value& cashNumber) {
  return rt::money::add(linkedOf(cashNumber, "P"), linkedOf(bankSerial, "B"));
}

// ---- vouchers that can pay an invoice ----------------------------------------------------

void TBIZKERES(const Value& cSzlaTip, const Value& xSzlaSzam, const Value& nPartKod, const Value& cDevArg) {
  VAB_PROC("TBIZKERES");
  table::WorkArea* invoice = current();
  if (!invoice || invoice->eof()) return;
  const Value caller = callIfExists("GETKBROWS");
  SearchFrame frame;
  rt::PrivateScope scope;
  scope.declare("cID", Value());
  scope.declare("lUjraSzam", Value());
  const bool sales = text(cSzlaTip) == "K";
  const std::string cDev(rt::rtrim(text(cDevArg)));
  const bool moneyIn = sales ? !beginsWith(text(invoice->fieldGet(7)), "Jóváír") : beginsWith(text(invoice->fieldGet(2)), "J:");
  auto payable = std::make_shared<double>(
      std::fabs(numberOf(callIfExists("FIZET", {Value(sales ? "K" : "B"), Value(!cDev.empty())}))));
  const int lang = R_NYELV_KOD();
  const std::vector<std::vector<const char*>> heads{
      {"Bizonylat típus", "Bizonylat-;szám", "Nem össze-;rendelt érték", "Bizonylat;dátuma", "Bizonylat;értéke", "Dev."},
      {"Typ", "Scheinnummer", "Wert nicht;Verbindet", "Datum", "Wert des;Belegs", "Devise"},
      {"Type", "Number", "Free;value", "Date", "Value of;the record", "Currency"}};
  const auto& h = heads[static_cast<size_t>(std::clamp(lang, 1, 3) - 1)];
  std::vector<Value> headings;
  for (const char* s : h) headings.emplace_back(s);
  headings.emplace_back("");
  const std::string title = std::string(rt::alltrim(DATATOSTR(xSzlaSzam))) + (sales ? " értékesítési" : " szállítói") + " számlához rendelhető bizonylatok";
  SearchTable t;
  if (!t.open(10, title, headings)) return;
  scope.declare("cID", Value(t.id));
  scope.declare(t.id, t.desc);
  const std::string bankKind = R_NYELV("Bankbizonylat", "Bankschein", "Bank record");
  const std::string cashKind = R_NYELV("Pénztárbiz.", "Kassenschein", "Cash record");

  // Bank documents of the partner, in its money direction.
  if (const Value bank = rt::publics::get("bankbiz"); TableDesc::isDescriptor(bank)) {
    Value save, area;
    if (DBSET(bank, save, Value(3), &area)) {
      table::WorkArea* b = current();
      const int kindPos = b->fieldPos("BBTIPUS"), partnerPos = b->fieldPos("BBPARNER");
      if (kindPos > 0 && partnerPos > 0 && b->seek(nPartKod, false))
        for (; !b->eof() && b->fieldGet(partnerPos).numberOr(-1) == nPartKod.numberOr(-2); b->skip(1)) {
          if (b->deleted() || !beginsWith(text(b->fieldGet(kindPos)), moneyIn ? "+" : "-")) continue;
          const uint32_t rec = b->recNo();
          const Value serial = b->fieldGet(1);
          const double value = bankValue(cDevArg);
          const double rest = rt::money::sub(value, linkedOf(serial, "B"));
          table::workAreas().select(b->number());
          b->goTo(rec);
          if (!open(rest)) continue;
          const Value date = callIfExists("BANKBIZDAT");
          table::workAreas().select(b->number());
          b->goTo(rec);
          std::string docCurrency(rt::alltrim(text(fieldByName(*b, "BBSZDEVIZA"))));
          if (docCurrency.empty()) docCurrency = rt::alltrim(text(fieldByName(*b, "BBDEVIZA")));
          std::string shown;
          if (!cDev.empty()) shown = !docCurrency.empty() && docCurrency != cDev ? docCurrency : cDev;
          t.add(bankKind, DATATOSTR(serial), rest, date.isDate() ? date : fieldByName(*b, "BBDATUM"), value, shown, rec);
          table::workAreas().select(b->number());
          b->goTo(rec);
        }
      DBREST(save);
    }
  }
  // Cash vouchers of the partner.
  bool numericCash = true;
  if (const Value cash = rt::publics::get("ptarfej"); TableDesc::isDescriptor(cash)) {
    Value save, area;
    if (DBSET(cash, save, Value(4), &area)) {
      table::WorkArea* c = current();
      numericCash = c->fieldDef(1).type == 'N';
      if (c->seek(nPartKod, false))
        for (; !c->eof() && c->fieldGet(4).numberOr(-1) == nPartKod.numberOr(-2); c->skip(1)) {
          if (c->deleted() || text(c->fieldGet(2)) != (moneyIn ? "B" : "K")) continue;
          if (!cDev.empty() && std::string(rt::alltrim(text(c->fieldGet(17)))) != cDev) continue;
          const uint32_t rec = c->recNo();
          const Value number = c->fieldGet(1);
          const Value date = c->fieldGet(3);
          const double value = PTBIZERT(cDevArg);
          const double rest = rt::money::sub(value, linkedOf(number, "P"));
          table::workAreas().select(c->number());
          c->goTo(rec);
          if (!open(rest)) continue;
          t.add(cashKind, DATATOSTR(number), rest, date, value, cDev, rec);
          table::workAreas().select(c->number());
          c->goTo(rec);
        }
      DBREST(save);
    }
  }
  auto linked = std::make_shared<bool>(false);
  if (t.ready()) {
    const int workArea = t.files.area;
    auto freeOf = [workArea, numericCash] {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || r->eof()) return 0.0;
      const std::string number(rt::alltrim(text(r->fieldGet(2))));
      const bool bank = beginsWith(text(r->fieldGet(1)), "B");
      const Value n = numericCash || bank ? Value::number(rt::parseNumber(number)) : r->fieldGet(2);
      const double linkedNow = bank ? BIZFOGLERT(n, Value()) : BIZFOGLERT(Value(), n);
      table::workAreas().select(workArea);
      return filler(rt::money::sub(r->fieldGet(5).numberOr(0), linkedNow));
    };
    const Value freeColumn = Value::array({Value(h[2]), view::blockOf([freeOf] { return Value::number(freeOf(), 2); }, "{||FoglErt()}"),
                                           Value("N"), Value("9999999999.99")});
    const Value enter = view::blockOf([workArea, numericCash] {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (r && !r->eof()) util::callOrSay("SZMEGNEZ", {r->fieldGet(1), r->fieldGet(2), Value(numericCash)}, "A bizonylat megtekintése");
      table::workAreas().select(workArea);
      return Value();
    }, "{||SzMegnez(W1,W2,lPBKonv)}");
    const std::string dir = sales ? "+" : "-";
    const Value f4 = view::blockOf([=] {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || r->eof()) return Value(true);
      const double value = std::min(freeOf(), *payable);
      if (rt::money::compare(value, 0) <= 0) {
        say("A számla már teljesített !");
        return Value(true);
      }
      const std::string number(rt::alltrim(text(r->fieldGet(2))));
      const uint32_t rec = static_cast<uint32_t>(r->fieldGet(7).numberOr(0));
      const bool bank = beginsWith(text(r->fieldGet(1)), "B");
      // A cash voucher with a text number is named by its own field.
      const Value n = bank || numericCash ? Value::number(rt::parseNumber(number)) : Value();
      const double done = linkVoucher(bank, rec, n, xSzlaSzam, Value(dir), cSzlaTip, cDevArg, value);
      *payable = filler(rt::money::sub(*payable, done));
      table::workAreas().select(workArea);
      refresh(callIfExists("GETKBROWS"));
      *linked = true;
      return Value(true);
    }, "{||lRefresh:=XB_PONT2(xSzlaSzam,cDir,cSzlaTip,cDev,lPBKonv,@nFizetendo)}");
    browse(t, title, freeColumn, !cDev.empty(), enter, f4);
  }
  table::workAreas().select(frame.area);
  if (*linked) refresh(caller);
}

void KSTBIZKERES() {
  table::WorkArea* w = current();
  if (!w || w->eof()) return;
  if (w->fieldGet(13).numberOr(0) >= 6) {
    say("A számla már teljesített !");
    return;
  }
  const int devPos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  const Value currency = devPos > 0 && devPos <= w->fieldCount() ? Value(currencyOf(w->fieldGet(devPos))) : Value("");
  TBIZKERES(Value("K"), w->fieldGet(1), w->fieldGet(6), currency);
}

// ---- invoices that a voucher can settle --------------------------------------------------

void TSZLAKERES(const Value& cBizTip) {
  VAB_PROC("TSZLAKERES");
  table::WorkArea* v = current();
  if (!v || v->eof()) return;
  const bool bank = text(cBizTip) == "B";
  const Value caller = callIfExists("GETKBROWS");
  SearchFrame frame;
  rt::PrivateScope scope;
  scope.declare("cID", Value());
  const int voucherArea = v->number();
  const uint32_t voucherRec = v->recNo();
  const Value number = v->fieldGet(1);
  Value partner;
  bool moneyIn = false;
  std::string currency;
  double rate = 0;
  double rest = 0;
  if (bank) {
    partner = fieldByName(*v, "BBPARNER");
    moneyIn = beginsWith(text(fieldByName(*v, "BBTIPUS")), "+");
    currency = currencyOf(fieldByName(*v, "BBSZDEVIZA"));
    rate = fieldByName(*v, "BBSZDEVSZ").numberOr(0);
    if (currency.empty()) {
      currency = currencyOf(fieldByName(*v, "BBDEVIZA"));
      rate = fieldByName(*v, "BBDEVSZORZ").numberOr(0);
    }
    rest = rt::money::sub(bankValue(currency.empty() ? Value() : Value(currency)), linkedOf(number, "B"));
  } else {
    partner = v->fieldGet(4);
    moneyIn = text(v->fieldGet(2)) == "B";
    currency = currencyOf(v->fieldGet(17));
    rate = v->fieldGet(18).numberOr(0);
    rest = rt::money::sub(v->fieldGet(6).numberOr(0), linkedOf(number, "P"));
  }
  table::workAreas().select(voucherArea);
  v->goTo(voucherRec);
  rest = filler(rest);
  if (rt::isEmpty(partner) || partner.numberOr(0) == 0) {
    say("A bizonylaton nincs partner azonosító,|nem rendelhető össze számlával !");
    return;
  }
  if (rt::money::compare(rest, 0.01) < 0) {
    say("A bizonylat teljes összegben felhasznált,|már nem rendelhető össze számlával !");
    return;
  }
  const bool longNumbers = VANFILE("SZLASELM.TXT");
  const std::vector<Value> headings{Value("Számlatípus"), Value("Számlaszám"), Value("Nem teljesített;összeg"), Value("Bizonylat;dátuma"),
                                    Value("Számla;értéke"), Value("Dev."), Value("")};
  const std::string title = std::string(rt::alltrim(DATATOSTR(number))) + (bank ? " bank" : " pénztár") + "bizonylathoz rendelhető számlák";
  SearchTable t;
  if (!t.open(longNumbers ? 25 : 10, title, headings)) return;
  scope.declare("cID", Value(t.id));
  scope.declare(t.id, t.desc);

  // One side's invoices of the partner: sales (SZLAFEJ) or supplier (BSZLAFEJ).
  auto walk = [&](bool sales) {
    const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
    if (!TableDesc::isDescriptor(desc)) return;
    // Sales invoices by payer (SZLAFVE); without that index the whole table is read.
    const int order = sales ? orderNamed(desc, "SZLAFVE") : 3;
    Value save, area;
    if (!DBSET(desc, save, Value(order), &area)) return;
    table::WorkArea* s = current();
    const int partnerPos = sales ? 6 : 7;
    const int devPos = sales ? static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0)) : 20;
    const bool seeking = order > 0;
    if (seeking ? s->seek(partner, false) : (s->goTop(), true))
      for (; !s->eof(); s->skip(1)) {
        const bool mine = s->fieldGet(partnerPos).numberOr(-1) == partner.numberOr(-2);
        if (!mine) {
          if (seeking) break;
          continue;
        }
        if (s->deleted()) continue;
        const bool credit = sales ? beginsWith(text(s->fieldGet(7)), "Jóváírás") : beginsWith(text(s->fieldGet(2)), "J:");
        const bool wanted = sales ? (credit ? !moneyIn : moneyIn) : (credit ? moneyIn : !moneyIn);
        if (!wanted) continue;
        const uint32_t rec = s->recNo();
        const std::string cur = devPos > 0 && devPos <= s->fieldCount() ? currencyOf(s->fieldGet(devPos)) : std::string();
        const double openAmount = std::fabs(numberOf(callIfExists("FIZET", {Value(sales ? "K" : "B"), Value(!cur.empty())})));
        table::workAreas().select(s->number());
        s->goTo(rec);
        if (!open(openAmount)) continue;
        double value = 0;
        if (sales) {
          value = std::fabs(numberOf(callIfExists("SZLA_OSSZ", {Value(!cur.empty())})));
          table::workAreas().select(s->number());
          s->goTo(rec);
        } else {
          value = std::fabs(s->fieldGet(cur.empty() ? 12 : 22).numberOr(0));
        }
        std::string shown = DATATOSTR(s->fieldGet(1));
        if (sales && longNumbers) shown = std::string(rt::rtrim(shown)) + " / " + std::string(rt::rtrim(text(s->fieldGet(credit ? 17 : 7))));
        const std::string kind = std::string(sales ? "Érték." : "Száll.") + (credit ? "jóváír." : "számla ");
        t.add(kind, shown, openAmount, s->fieldGet(sales ? 4 : 3), value, cur, voucherRec);
        table::workAreas().select(s->number());
        s->goTo(rec);
      }
    DBREST(save);
  };
  walk(true);
  walk(false);

  auto linked = std::make_shared<bool>(false);
  if (t.ready()) {
    const int workArea = t.files.area;
    // The invoice of a row: its number before the " / " of the long form; a supplier invoice's
    // number is its own serial.
    auto invoiceOf = [workArea](bool& salesSide) -> Value {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || r->eof()) return {};
      salesSide = beginsWith(text(r->fieldGet(1)), "É");
      std::string n = text(r->fieldGet(2));
      if (const size_t cut = n.find(" / "); cut != std::string::npos) n.resize(cut);
      if (!salesSide) return Value::number(rt::parseNumber(std::string(rt::alltrim(n))));
      return Value(std::string(rt::rtrim(n)));
    };
    auto paidOf = [workArea, invoiceOf]() {
      bool salesSide = true;
      const Value n = invoiceOf(salesSide);
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || n.isNil()) return 0.0;
      const bool inCurrency = !rt::isEmpty(r->fieldGet(6));
      double paid = 0;
      Value save, area;
      if (DBSET(rt::publics::get(salesSide ? "szlafej" : "bszlafej"), save, Value(1), &area)) {
        table::WorkArea* s = current();
        const Value key = s->fieldDef(1).type == 'C' && n.isString() ? Value(rt::padr(n.asString(), static_cast<size_t>(s->fieldDef(1).len)))
                                                                      : (s->fieldDef(1).type == 'C' ? Value(DATATOSTR(n)) : Value::number(n.numberOr(0)));
        if (s->seek(key, false) && !s->eof())
          paid = std::fabs(numberOf(callIfExists("TELJ", {Value(salesSide ? "K" : "B"), Value(inCurrency)})));
        table::workAreas().select(static_cast<int>(area.numberOr(0)));
        DBREST(save);
      }
      table::workAreas().select(workArea);
      return paid;
    };
    auto freeOf = [workArea, paidOf] {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || r->eof()) return 0.0;
      const double value = r->fieldGet(5).numberOr(0);
      return filler(rt::money::sub(value, paidOf()));
    };
    const Value freeColumn = Value::array({Value("Nem teljesített;összeg"), view::blockOf([freeOf] { return Value::number(freeOf(), 2); }, "{||SzlaFoglErt()}"),
                                           Value("N"), Value("9999999999.99")});
    const Value enter = view::blockOf([workArea, invoiceOf] {
      bool salesSide = true;
      const Value n = invoiceOf(salesSide);
      table::WorkArea* r = table::workAreas().area(workArea);
      if (r && !n.isNil()) util::callOrSay("SZMEGNEZ", {r->fieldGet(1), n}, "A számla megtekintése");
      table::workAreas().select(workArea);
      return Value();
    }, "{||SzMegnez(W1,cSzla)}");
    auto remaining = std::make_shared<double>(rest);
    const Value f4 = view::blockOf([=] {
      table::WorkArea* r = table::workAreas().area(workArea);
      if (!r || r->eof()) return Value(true);
      bool salesSide = true;
      const Value invoiceNo = invoiceOf(salesSide);
      const bool invoiceInForints = rt::isEmpty(r->fieldGet(6));
      double limit = *remaining;
      // A currency voucher offered to a forint invoice: its remainder in forints at its own rate.
      const bool converted = !currency.empty() && invoiceInForints;
      if (converted) {
        if (rt::money::compare(rate, 0) <= 0) {
          say("A bizonylat árfolyama nincs megadva,|az összerendelés nem lehetséges !");
          return Value(true);
        }
        const int places = static_cast<int>(callIfExists("DEVKEREK").numberOr(2));
        limit = rt::roundHalfAway(rt::money::times(limit, rate), places);
      }
      table::workAreas().select(workArea);
      const double value = std::min(freeOf(), limit);
      if (rt::money::compare(value, 0) <= 0) {
        say("A számla már teljesített !");
        return Value(true);
      }
      const double done = linkVoucher(bank, voucherRec, number, invoiceNo, Value(salesSide ? "+" : "-"), Value(salesSide ? "K" : "B"),
                                      currency.empty() ? Value() : Value(currency), value);
      // What was linked, back in the voucher's own terms.
      const double doneOwn = converted ? rt::money::quotient(done, rate, 2) : done;
      *remaining = std::max(0.0, filler(rt::money::sub(*remaining, doneOwn)));
      table::workAreas().select(workArea);
      refresh(callIfExists("GETKBROWS"));
      *linked = true;
      return Value(true);
    }, "{||lRefresh:=SzXB_PONT2(xBizSzam,cBizTip,cSzlaTip,cBankDev,@nMarad,W6)}");
    browse(t, title, freeColumn, !currency.empty(), enter, f4);
  }
  table::workAreas().select(frame.area);
  if (*linked) refresh(caller);
}

namespace search_detail {
void resetForTests() {
  std::lock_guard lock(decimalsMutex);
  decimals.reset();
}
}  // namespace search_detail

VAB_REGISTER(finance_settle_open_item_search) {
  rt::registerFunction("TBIZKERES", [](rt::Args a) { return TBIZKERES(a[1], a[2], a[3], a[4]), Value(); }, 0, 4);
  rt::registerFunction("KSTBIZKERES", [](rt::Args) { return KSTBIZKERES(), Value(); }, 0, 0);
  rt::registerFunction("TSZLAKERES", [](rt::Args a) { return TSZLAKERES(a[1]), Value(); }, 0, 4);
  rt::registerFunction("PTBIZERT", [](rt::Args a) { return Value::number(PTBIZERT(a[1]), 2); }, 0, 1);
  rt::registerFunction("PTKEREKITT", [](rt::Args a) { return Value::number(PTKEREKITT(a[1]), 2); }, 0, 1);
  rt::registerFunction("PTDKEREK", [](rt::Args) { return Value(PTDKEREK()); }, 0, 0);
  rt::registerFunction("BIZFOGLERT", [](rt::Args a) { return Value::number(BIZFOGLERT(a[1], a[2]), 2); }, 0, 2);
}

}  // namespace vab::finance::settle
