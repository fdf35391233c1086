#include "stock/lots/cost_of_sales/source_walk.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock::cos {

using rt::Value;
using util::callIfExists;

namespace {

// A chain of movements longer than this leads nowhere (a broken or circular chain).
constexpr int kMaxSteps = 10;
constexpr const char* kNotFound = " Hibás kód !";

std::string text(const Value& v) { return std::string(rt::rtrim(DATATOSTR(v))); }
std::string numText(const Value& v) { return v.isNumeric() ? rt::strDefault(v.asNumeric()) : DATATOSTR(v); }

// The link key of another goods movement: Str(number, 8) + Str(0, 5).
std::string movementKey(const Value& movement) {
  const double n = movement.isNumeric() ? movement.asNumber() : rt::val(movement.stringOr("")).value;
  return rt::str(n, 8, 0) + rt::str(0, 5, 0);
}

std::string linkKey(table::WorkArea& l) { return l.fieldGet(1).stringOr("") + rt::str(l.fieldGet(2).numberOr(0), 3, 0); }

bool openingStock(const Value& source) { return rt::ltrim(DATATOSTR(source)).starts_with("11111"); }

// The caller's PRIVATE line list (an array, shared), NIL when it declared none.
Value adminList() {
  Value v;
  return rt::findVar("aAdmin", v) && v.isArray() ? v : Value();
}
void addLine(const Value& list, const std::string& line) {
  if (list.isArray()) list.asArray()->items.push_back(Value::array({Value(line)}));
}

struct SupplyHead {
  bool found = false;
  double supplier = 0;
  std::string currency;
};

SupplyHead supplyHead(const Value& source) {
  SupplyHead h;
  LotVisit heads("bszfej", 1);
  table::WorkArea* w = heads.w();
  if (!w || w->fieldCount() < 6) return h;
  if (!w->seek(asFieldType(*w, 2, source), false)) return h;
  h.found = true;
  h.supplier = w->fieldGet(5).numberOr(0);
  h.currency = rt::upper(rt::alltrim(w->fieldGet(6).stringOr("")));
  return h;
}

void addTo(const Value& currency, int element, double amount) {
  if (!currency.isArray() || currency.asArray()->size() < static_cast<size_t>(element)) return;
  Value& slot = currency.asArray()->at(element);
  slot = Value::number(rt::money::add(slot.numberOr(0), amount), 2);
}

}  // namespace

LotVisit::LotVisit(const char* descriptor, int order) {
  const Value desc = rt::publics::get(descriptor);
  if (!TableDesc::isDescriptor(desc)) return;
  bool& hide = rt::currentTask().settings.deleted;
  hid_ = !hide;
  hide = true;
  Value area;
  if (!DBSET(desc, save_, Value(order), &area)) return;
  areaNo_ = static_cast<int>(area.numberOr(0));
  area_ = table::workAreas().area(areaNo_);
}

LotVisit::~LotVisit() {
  if (area_) {
    table::workAreas().select(areaNo_);
    DBREST(save_);
  }
  if (hid_) rt::currentTask().settings.deleted = false;
}

Value asFieldType(table::WorkArea& w, int pos, const Value& v) {
  const table::FieldDef f = w.fieldDef(pos);
  if (f.type == 'N' && v.isString()) return Value::number(rt::val(v.asString()).value, 0);
  if (f.type == 'C' && v.isNumeric()) return Value(rt::str(v.asNumber(), f.len, 0));
  return v;
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.isNumeric() && b.isNumeric() && a.asNumber() == b.asNumber();
  if (!a.isString() || !b.isString()) return false;
  return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
}

std::string soldItemKey(const Value& document, const Value& item) {
  std::string doc = DATATOSTR(document);
  if (rt::utf8Length(doc) < 10) doc = rt::padr(doc, 10);
  return doc + rt::str(item.numberOr(0), 3, 0);
}

std::string BESZADAT(const Value& lot) {
  LotVisit lots("beszall", 1);
  table::WorkArea* b = lots.w();
  if (!b || !b->seek(lot, false)) return std::string(" Bevét:") + kNotFound;
  const Value source = b->fieldGet(6);
  const Value item = b->fieldGet(7);
  std::string s = " Bevét:" + DATATOSTR(source);
  if (!rt::isEmpty(item)) s += "/" + rt::str(item.numberOr(0), 4, 0);
  else s += openingStock(source) ? " nyk." : " forg";
  return s;
}

double DEVBESZAR(const Value& document, const Value& item) {
  LotVisit items("bsztet", 1);
  table::WorkArea* t = items.w();
  if (!t) return 0;
  const Value doc = asFieldType(*t, 1, document);
  if (!t->seek(doc, false)) return 0;
  while (!t->eof() && sameCode(t->fieldGet(1), doc) && t->fieldGet(2).numberOr(0) != item.numberOr(0)) t->skip(1);
  if (!t->eof() && sameCode(t->fieldGet(1), doc)) return t->fieldGet(5).numberOr(0);
  return 0;
}

Value BSZKERES(const Value& movementIn) {
  VAB_PROC("BSZKERES");
  // The lot table is the caller's current area; it is walked here in its lot-number order.
  LotVisit lots("beszall", 1);
  table::WorkArea* b = lots.w();
  if (!b) return {};
  const Value list = adminList();
  Value result;
  LotVisit links("kgykszl", 1);
  table::WorkArea* l = links.w();
  if (!l) return {};
  Value movement = movementIn;
  for (int steps = 0; steps < kMaxSteps; ++steps) {
    // Only the movement's first link is followed.
    if (!l->seek(Value(movementKey(movement)), false)) break;
    const Value lot = l->fieldGet(3);
    if (list.isArray())
      addLine(list, rt::padr("Egyéb forg.:" + rt::str(movement.isNumeric() ? movement.asNumber() : rt::val(movement.stringOr("")).value, 10, 0) +
                                 ".sz.",
                             26) +
                        " Me.:" + numText(l->fieldGet(4)) + BESZADAT(lot) + " Bsz.:" + numText(lot));
    if (!b->seek(lot, false)) break;
    const Value source = b->fieldGet(6);
    if (!rt::isEmpty(b->fieldGet(7)) || rt::ltrim(DATATOSTR(source)).starts_with("111111")) {
      result = b->fieldGet(1);
      break;
    }
    movement = source;
  }
  return result;
}

double BESZKOD(const Value& lotIn, const Value& quantity, const Value& currency) {
  VAB_PROC("BESZKOD");
  LotVisit lots("beszall", 1);
  table::WorkArea* b = lots.w();
  if (!b) return 0;
  double result = 0;
  Value lot = lotIn;
  // Each round either ends or moves one movement chain further back; an opening-stock lot's
  // own chain ends it, a broken chain is cut.
  for (int round = 0; round < kMaxSteps && !rt::isEmpty(lot); ++round) {
    if (!b->seek(lot, false)) break;
    const Value source = b->fieldGet(6);
    const Value item = b->fieldGet(7);
    if (!rt::isEmpty(item)) {
      // A lot with no supply header behind it (an uncovered return's 22222222 lot) has no
      // supplier: 0, never the look-up's error text.
      const SupplyHead h = supplyHead(source);
      if (!h.found) break;
      result = h.supplier;
      if (!h.currency.empty() && h.currency != "HUF") {
        const double amount = rt::money::times(DEVBESZAR(source, item), quantity.numberOr(0));
        addTo(currency, h.currency == "EUR" ? 1 : 2, amount);
      }
      break;
    }
    lot = BSZKERES(source);
  }
  return result;
}

double BESZKERES(const Value&, const Value& currency, const Value&, bool deliveryNote) {
  VAB_PROC("BESZKERES");
  table::WorkArea* sold = table::workAreas().currentArea();
  if (!sold || sold->eof()) return 0;
  const int docPos = sold->fieldPos("SZAMLSZM"), itemPos = sold->fieldPos("TETSZ");
  if (docPos <= 0 || itemPos <= 0) return 0;
  const std::string key = soldItemKey(sold->fieldGet(docPos), sold->fieldGet(itemPos));
  const Value list = adminList();
  double result = 0;
  LotVisit links("kgykszl", 1);
  table::WorkArea* l = links.w();
  if (!l || !l->seek(Value(key), false)) return 0;
  for (; !l->eof() && linkKey(*l) == key; l->skip(1)) {
    if (l->deleted()) continue;
    const std::string kind = l->fieldCount() >= 5 ? text(l->fieldGet(5)) : std::string();
    if (deliveryNote ? !kind.starts_with("I") : !kind.empty()) continue;
    const Value lot = l->fieldGet(3);
    const Value quantity = l->fieldGet(4);
    if (list.isArray()) addLine(list, rt::padr("Ért.számla:" + key, 26) + " Me.:" + numText(quantity) + BESZADAT(lot) + " Bsz.:" + numText(lot));
    result = BESZKOD(lot, quantity, currency);
  }
  return result;
}

void BARUMOZG(const Value&, const Value&, const Value&, const Value& deliveryNote) {
  VAB_PROC("BARUMOZG");
  const Value currency = Value::array({Value(0), Value(0)});
  rt::PrivateScope scope;
  const Value lines = scope.declare("aAdmin", Value::array());
  BESZKERES(Value(0), currency, Value(), deliveryNote.logicalOr(false));
  if (lines.asArray()->items.empty()) return;
  const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), Value(ABROWSESZIN()), Value(true), Value(3), Value(1)});
  callIfExists("BVALASZT", {window, Value::array({Value("Árumozgás"), callIfExists("WMG", {Value("K")})}), lines,
                            Value::array({Value("Bizonylat")}), Value(false)});
}

VAB_REGISTER(stock_cos_source_walk) {
  using rt::Args;
  rt::registerFunction("BESZKERES", [](Args a) {
    return Value::number(BESZKERES(a[1], a[2], a[3], a[4].logicalOr(false)), 0);
  }, 0, 4);
  rt::registerFunction("BESZKOD", [](Args a) { return Value::number(BESZKOD(a[1], a[2], a[3]), 0); }, 1, 3);
  rt::registerFunction("BSZKERES", [](Args a) { return BSZKERES(a[1]); }, 1, 1);
  rt::registerFunction("BESZADAT", [](Args a) { return Value(BESZADAT(a[1])); }, 1, 1);
  rt::registerFunction("DEVBESZAR", [](Args a) { return Value::number(DEVBESZAR(a[1], a[2]), 2); }, 2, 2);
  rt::registerFunction("BARUMOZG", [](Args a) {
    BARUMOZG(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::stock::cos
