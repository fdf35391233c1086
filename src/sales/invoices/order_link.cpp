#include "sales/invoices/order_link.h"

#include <functional>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/invoices/doc_state.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/sheet_columns.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace doc {

Value get(const Value& aGet, int n) {
  if (!aGet.isArray() || n < 1 || n > static_cast<int>(aGet.asArray()->size())) return {};
  return aGet.asArray()->at(n);
}

void set(const Value& aGet, int n, const Value& value, const Value& text) {
  if (!aGet.isArray() || n < 1 || n > static_cast<int>(aGet.asArray()->size())) return;
  Value& slot = aGet.asArray()->items[static_cast<size_t>(n - 1)];
  slot = value.isNil() ? lookup::emptyValue(slot) : value;
  callIfExists("GETSET", {Value(n), value, text});
}

int lastKey() { return static_cast<int>(form::NLASTKEY().numberOr(0)); }

bool creditNote() {
  Value v;
  return rt::findVar("lJovair", v) && v.logicalOr(false);
}

Value descriptor(const char* name) {
  Value v;
  return rt::findVar(name, v) && TableDesc::isDescriptor(v) ? v : Value();
}

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

const char* pick3(const char* hu, const char* de, const char* en) {
  const int l = lang();
  return l == 2 ? de : l == 3 ? en : hu;
}

bool startsWith(const Value& s, std::string_view prefix) { return s.isString() && s.asString().starts_with(prefix); }

}  // namespace doc

namespace {

using doc::pick3;

bool same(const Value& a, const Value& b) { return rt::valuesEqual(a, b, true); }

Value num(double d) { return Value::number(d); }

// Element n of a descriptor part: desc[part][n].
Value descItem(const Value& desc, int part, int n) {
  const Value p = doc::get(desc, part);
  return doc::get(p, n);
}

// The current work area, put back on scope exit.
struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
};

table::WorkArea* select(const Value& desc, int order) {
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(order))) return nullptr;
  return table::workAreas().currentArea();
}

std::string articleText(const Value& article, table::WorkArea& line) {
  const Value agtor = doc::descriptor("agtor");
  std::string name = agtor.isNil() ? std::string() : lookup::KODKIF(agtor, article, Value(2), Value(false)).stringOr("");
  name = std::string(rt::utf8Left(name, 20));
  if (util::logicalIfExists("RIGEP", {}, false)) {
    const int remark = line.fieldPos("RTMEGJ");
    const std::string note = remark > 0 ? line.fieldGet(remark).stringOr("") : std::string();
    name = rt::padr(std::string(rt::rtrim(rt::utf8Left(name, 10))) + "/" + note, 25);
  }
  return name;
}

double stockOf(const Value& site, const Value& article) {
  return callIfExists("AKTKESZ", {site, article, Value(true), Value(false)}).numberOr(0);
}

// The open lines of one order into aRendTet (nine-element entries).
void collectLines(const Value& order, const Value& site) {
  DocState& st = docState();
  table::WorkArea* lines = select(doc::descriptor("rendtet"), 1);
  if (!lines) return;
  const int dec = lines->fieldDef(4).dec;
  const bool articleFirst = util::logicalIfExists("CIKKSOR", {}, false);
  if (!lines->seek(order, false)) return;
  for (; !lines->eof() && same(lines->fieldGet(1), order); lines->skip()) {
    if (lines->deleted()) continue;
    const double ordered = lines->fieldGet(4).numberOr(0), delivered = lines->fieldGet(7).numberOr(0);
    if (ordered <= delivered) continue;
    const Value article = lines->fieldGet(3);
    const uint32_t rec = lines->recNo();
    const Value text(articleText(article, *lines));
    const Value stock(rt::str(stockOf(site, article), 10, dec));
    lines->goTo(rec);
    st.aRendTet.asArray()->items.push_back(Value::array(
        {articleFirst ? article : text, lines->fieldGet(4), Value(rt::str(ordered - delivered, 10, dec)), stock,
         lines->fieldGet(5), lines->fieldGet(6), articleFirst ? text : article, lines->fieldGet(2), Value(false)}));
    st.aRendTetRec.asArray()->items.push_back(num(rec));
  }
  st.nCikkSzPos = articleFirst ? 1 : 7;
}

void clearLines() {
  DocState& st = docState();
  st.aRendTet = Value::array();
  st.aRendTetRec = Value::array();
}

// F5 in the pickers: the order's form for viewing.
Value viewBlock(std::function<Value()> number) {
  return Value(rt::CodeBlock::fromFunction([number = std::move(number)](rt::Args) {
    const Value n = number();
    if (!rt::isEmpty(n)) rt::callFunction("RENDFKARB", {n, Value(4)});
    return Value();
  }, "{||RENDFKARB(nRend,4)}"));
}

void mergedScan(const Value& aGet, const Value& customer, table::WorkArea& heads) {
  DocState& st = docState();
  const Value rendtet = doc::descriptor("rendtet");
  const int headArea = heads.number();
  const bool ownStore = callIfExists("VOSERAKPOS").numberOr(0) > 0;
  const Value site = ownStore ? Value(0) : doc::get(aGet, 23);
  const bool found = heads.seek(customer, false);
  table::WorkArea* lines = select(rendtet, 1);
  table::workAreas().select(headArea);
  if (!found || !lines) return;
  const rt::Date today = rt::clock::today();
  for (; !heads.eof() && same(heads.fieldGet(6), customer); heads.skip()) {
    if (heads.deleted()) continue;
    const rt::Date ordered = heads.fieldGet(3).asDate();
    if (today.julian() - ordered.julian() > 31) continue;
    if (!doc::startsWith(doc::get(aGet, 7), kJovairJel)) {
      if (!util::logicalIfExists("LNOKOTUZIT", {}, false))
        doc::set(aGet, 6, heads.fieldGet(7), Value::array({doc::descriptor("partner"), Value(2)}));
      doc::set(aGet, 7, heads.fieldGet(5));
      doc::set(aGet, 10, heads.fieldGet(9), Value::array({doc::descriptor("fizmod"), rt::publics::get("nFMMezo")}));
    }
    const Value number = heads.fieldGet(2);
    const Value deadline = heads.fieldGet(8);
    if (!lines->seek(number, false)) continue;
    for (; !lines->eof() && same(lines->fieldGet(1), number); lines->skip()) {
      if (lines->deleted()) continue;
      const double q = lines->fieldGet(4).numberOr(0), d = lines->fieldGet(7).numberOr(0);
      if (q <= d) continue;
      const Value article = lines->fieldGet(3);
      const uint32_t rec = lines->recNo();
      const Value agtor = doc::descriptor("agtor");
      const std::string name = agtor.isNil() ? std::string() : lookup::KODKIF(agtor, article, Value(2), Value(false)).stringOr("");
      const Value stock(rt::str(stockOf(site, article), 10, 2));
      lines->goTo(rec);
      st.aRendTet.asArray()->items.push_back(Value::array(
          {number, article, Value(std::string(rt::utf8Left(name, 20))), lines->fieldGet(4), Value(rt::str(q - d, 10, 2)),
           stock, lines->fieldGet(5), lines->fieldGet(6), deadline, lines->fieldGet(2), Value(false)}));
      st.aRendTetRec.asArray()->items.push_back(num(rec));
    }
    st.nCikkSzPos = 2;
  }
}

}  // namespace

void openOrderScan(const Value& aGet) {
  AreaBack back;
  DocState& st = docState();
  const Value customer = doc::get(aGet, 5);
  table::WorkArea* heads = select(doc::descriptor("rendfej"), 2);
  if (!heads) return;
  if (util::logicalIfExists("OSSZREND", {}, false)) {
    mergedScan(aGet, customer, *heads);
    return;
  }
  std::vector<Value> orders;
  if (heads->seek(customer, false) && heads->fieldGet("RKESZ").numberOr(0) == 0) {
    const int headArea = heads->number();
    table::WorkArea* lines = select(doc::descriptor("rendtet"), 1);
    table::workAreas().select(headArea);
    for (; lines && !heads->eof() && same(heads->fieldGet(6), customer); heads->skip()) {
      if (heads->deleted()) continue;
      const Value number = heads->fieldGet(2);
      double open = 0;
      if (lines->seek(number, false))
        for (; !lines->eof() && same(lines->fieldGet(1), number); lines->skip()) {
          const double q = lines->fieldGet("RTMENNY").numberOr(0), d = lines->fieldGet("RTSZME").numberOr(0);
          if (!lines->deleted() && q > d) open = rt::money::add(open, rt::money::sub(q, d));
        }
      if (rt::money::compare(open, 0.01) >= 0) orders.push_back(Value::array({number, heads->fieldGet("RSZALLDAT"), Value::number(open)}));
    }
  }
  const bool any = !orders.empty();
  st.aVevoRendek = Value::array(std::move(orders));
  if (rt::isEmpty(st.nRendSay)) st.nRendSay = Value(7);
  const char* notice = any ? pick3("Van rendelése  ", "Offene Bestellung", "Open order exist")
                           : pick3("Nincs rendelése", "Keine Bestellung ", "No open order");
  const Value slot = callIfExists("ABLAKSAYS", {st.nRendSay, Value(3), Value(40), Value(notice)});
  if (slot.isNumeric()) st.nRendSay = slot;
}

bool RENDELL(const Value& aGet) {
  AreaBack back;
  DocState& st = docState();
  if (util::logicalIfExists("OSSZREND", {}, false)) return true;
  const int key = doc::lastKey();
  if (key == 3 || key == 24 || key == 5) return true;
  if (!st.aVevoRendek.isArray() || st.aVevoRendek.asArray()->items.empty()) return true;
  if (doc::creditNote()) return true;
  const Value rendfej = doc::descriptor("rendfej");
  const Value typed = doc::get(aGet, 22);
  const Value customer = doc::get(aGet, 5);
  Value chosen;
  if (rt::isEmpty(typed)) {
    const Value old = callIfExists("SETKEY_R", {Value(-4), viewBlock([] { return doc::get(callIfExists("GETAVROW"), 1); })});
    const Value help = Value(callIfExists("WMG", {Value("K")}).stringOr("") + ",F5:" +
                             callIfExists("R_NYELV", {Value::array({Value("Megnéz"), Value("Ansehen"), Value("View"), Value("Videti")})}).stringOr("Megnéz"));
    const Value headings = Value::array({descItem(rendfej, 3, 2), descItem(rendfej, 3, 8), descItem(doc::descriptor("rendtet"), 3, 4)});
    const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
    chosen = callIfExists("BVALASZT", {window, Value::array({descItem(rendfej, 1, 2), help}), st.aVevoRendek, headings, Value(false)});
    callIfExists("SETKEY_R", {Value(-4), old});
  } else {
    chosen = typed;
    bool listed = false;
    for (const Value& e : st.aVevoRendek.asArray()->items) listed = listed || same(doc::get(e, 1), typed);
    if (!listed) {
      const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
      chosen = RKODEDIT(rendfej, Value(2), window, customer, Value());
    }
    table::workAreas().select(back.area);
  }
  clearLines();
  if (rt::isEmpty(chosen)) return true;
  doc::set(aGet, 22, chosen);
  table::WorkArea* heads = select(rendfej, 1);
  if (heads && heads->seek(chosen, false)) {
    doc::set(aGet, 7, heads->fieldGet(5));
    doc::set(aGet, 6, heads->fieldGet(7), Value::array({doc::descriptor("partner"), Value(2)}));
    doc::set(aGet, 10, heads->fieldGet(9), Value::array({doc::descriptor("fizmod"), rt::publics::get("nFMMezo")}));
    doc::set(aGet, 4, Value());
    if (!rt::isEmpty(heads->fieldGet(15))) doc::set(aGet, 19, heads->fieldGet(15));
    const Value agent = heads->fieldGet(17);
    if (!rt::isEmpty(agent) && aGet.asArray()->size() > 25) {
      const Value header = doc::descriptor("DB_File");
      const int pos = header.isNil() ? 0 : static_cast<int>(DBFLDPOS(header, Value("SZUGYNOK")).numberOr(0));
      if (pos > 0) doc::set(aGet, pos, agent, Value::array({doc::descriptor("ugynokok"), Value(2)}));
    }
    collectLines(chosen, doc::get(aGet, 23));
  }
  return true;
}

void RENDTGYUJT(const Value& order) {
  AreaBack back;
  clearLines();
  Value aGet;
  rt::findVar("aGet", aGet);
  collectLines(order, doc::get(aGet, 23));
}

Value RKODEDIT(const Value& desc, const Value& order, const Value& window, const Value& key, const Value& editable) {
  table::WorkArea* w = select(desc, order.isNumeric() ? static_cast<int>(order.asNumber()) : 1);
  if (!w) return {};
  const Value field2 = w->fieldGet(2);
  Value result = lookup::emptyValue(field2);
  if (field2.isString()) result = Value(std::string(w->fieldDef(2).len, ' '));
  w->goTop();
  if (!w->seek(key, false)) return result;
  const int area = w->number();
  auto field6 = [area]() {
    table::WorkArea* a = table::workAreas().area(area);
    return a ? a->fieldGet(6) : Value();
  };
  const Value old = callIfExists("SETKEY_R", {Value(-4), viewBlock([area] {
                                                table::WorkArea* a = table::workAreas().area(area);
                                                return a ? a->fieldGet(2) : Value();
                                              })});
  auto block = [](std::function<bool()> f, const char* src) {
    return Value(rt::CodeBlock::fromFunction([f = std::move(f)](rt::Args) { return Value(f()); }, src));
  };
  const Value before = block([field6, key] { return rt::compareValues(field6(), key) < 0; }, "{||FieldGet(6)<xKey}");
  const Value after = block([field6, key] { return rt::compareValues(field6(), key) > 0; }, "{||FieldGet(6)>xKey}");
  std::vector<Value> columns;
  for (int n = 2; n <= 7; ++n) columns.push_back(Value(n));
  const Value title = Value::array({descItem(desc, 1, 2), callIfExists("WMG", {Value("KV")})});
  const Value choice = callIfExists("KODBROWSE", {desc, window, title, Value::array(std::move(columns)), Value(), Value(),
                                                  Value(2), Value(), Value(false), before, after, Value(), Value(), editable});
  callIfExists("SETKEY_R", {Value(-4), old});
  if (choice.isArray() && !choice.asArray()->items.empty()) result = choice.asArray()->at(1);
  return result;
}

VAB_REGISTER(sales_order_link) {
  rt::registerFunction("RENDELL", [](rt::Args a) { return Value(RENDELL(a[1])); }, 0, 1);
  rt::registerFunction("RENDTGYUJT", [](rt::Args a) {
    RENDTGYUJT(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("RKODEDIT", [](rt::Args a) { return RKODEDIT(a[1], a[2], a[3], a[4], a[5]); }, 0, 5);
}

}  // namespace vab::sales
