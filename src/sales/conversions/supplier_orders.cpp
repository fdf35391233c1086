#include "sales/conversions/supplier_orders.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/progress.h"
#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversion_common.h"
#include "sales/helpers/document_numbers.h"
#include "sales/helpers/variants.h"
#include "sales/helpers/write_unit.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr const char* kKind = "SREND";
constexpr int kRefField = 10;

std::vector<Value>& items(const Value& a) { return a.asArray()->items; }
Value at(const Value& a, size_t n) { return a.isArray() && n >= 1 && n <= items(a).size() ? items(a)[n - 1] : Value(); }
size_t count(const Value& a) { return a.isArray() ? items(a).size() : 0; }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : rt::transform(v, ""))); }

// An item the clerk left out carries one element more than the record of its kind.
bool excluded(const Value& item, bool week) { return count(item) >= (week ? 6u : 5u); }

Value pickerWindow(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
}

// The reference of a supplier-order line as the customer item keeps it: the order number in the
// width of a document number, the item number in the width of its field.
std::string reference(const Value& number, const Value& itemNo, size_t width) {
  const std::string n = trimmed(number), i = trimmed(itemNo);
  return rt::padl(n, std::max(n.size(), SZLA_PIC().size())) + rt::padl(i, std::max(i.size(), width));
}

table::WorkArea* areaNo(const Value& area) {
  return area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
}

// Finds the customer item {order, item, ...} in area w through its order-and-item key.
bool findItem(table::WorkArea* w, const Value& item) {
  if (w->order() != 2) w->setOrder(2);
  const Value key = callIfExists("IND_KIF", {at(item, 1), at(item, 2)});
  return !key.isNil() && w->seek(key, false) && !w->eof();
}

enum class Ref { Written, Ours, Other, Missing, Held };

// The reference into the item; one already there is kept.
Ref writeReference(table::WorkArea* w, const Value& item, const std::string& ref) {
  if (!findItem(w, item)) return Ref::Missing;
  const uint32_t rec = w->recNo();
  if (!w->dbrlock(rec)) return Ref::Held;  // a lock this run holds already is had at once
  const std::string now = w->fieldGet(kRefField).stringOr("");
  Ref r = Ref::Written;
  if (rt::rtrim(now) == rt::rtrim(ref)) {
    r = Ref::Ours;
  } else if (!rt::isEmpty(Value(now))) {
    r = Ref::Other;
  } else {
    w->fieldPut(kRefField, Value(ref));
    w->commit();
  }
  w->dbrunlock(rec);
  return r;
}

// The last step of a supplier order: every customer item it took gets the reference of its line.
// extra: {width of the item number, {order, item, line}...}. An item held by
// another station keeps the unit for the next start.
bool finishOrder(const WriteUnit& u) {
  const Value desc = doc::descriptor("rendtet");
  if (!TableDesc::isDescriptor(desc)) return false;
  const int back = table::workAreas().current();
  if (!DBSELECT(desc, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  const size_t width = static_cast<size_t>(std::max(1.0, at(u.extra, 1).numberOr(2)));
  bool done = true;
  for (const Value& e : items(at(u.extra, 2))) {
    const Ref r = writeReference(w, e, reference(u.number, at(e, 3), width));
    if (r == Ref::Held) done = false;
  }
  if (back > 0) table::workAreas().select(back);
  return done;
}

// One supplier-order line being built.
struct Line {
  Value article;
  double price = 0;
  double qty = 0;
  Value week;
};

// A customer item taken for the order: held under its record lock until its reference is in.
struct Taken {
  Value item;
  uint32_t rec = 0;
  int line = 0;
};

std::string itemName(const Value& item) { return trimmed(at(item, 1)) + "/" + trimmed(at(item, 2)); }

}  // namespace

namespace supplier_orders_detail {

Value gather(table::WorkArea* w, int weekPos, bool fofado, bool progress) {
  std::vector<Value> suppliers;
  std::unordered_map<double, size_t> rowOf;
  double n = 0;
  if (progress) MOZIZ(Value("E"), Value("Szállítói rendelések összeállítása"));
  for (w->goTop(); !w->eof(); w->skip()) {
    if (progress) MOZIZ(Value(++n, 0));
    if (w->deleted()) continue;
    if (!rt::isEmpty(w->fieldGet(kRefField))) continue;
    const Value code = w->fieldGet(9);
    if (rt::isEmpty(code)) continue;
    const Value ordered = w->fieldGet(4);
    if (rt::money::compare(w->fieldGet(7).numberOr(0), ordered.numberOr(0)) >= 0) continue;
    if (fofado && rt::rtrim(w->fieldGet(11).stringOr("")) != "I") continue;
    std::vector<Value> rec{w->fieldGet(1), w->fieldGet(2), w->fieldGet(3), ordered};
    if (weekPos > 0) rec.push_back(w->fieldGet(weekPos));
    const double key = code.numberOr(0);
    auto it = rowOf.find(key);
    if (it == rowOf.end()) {
      it = rowOf.emplace(key, suppliers.size()).first;
      suppliers.push_back(Value::array({code, Value(0), Value(0.0, 2), Value::array()}));
    }
    auto& row = items(suppliers[it->second]);
    row[1] = Value(row[1].numberOr(0) + 1, 0);
    row[2] = Value(rt::money::add(row[2].numberOr(0), ordered.numberOr(0)), 2);
    items(row[3]).push_back(Value::array(std::move(rec)));
  }
  if (progress) MOZIZ(Value("U"));
  return Value::array(std::move(suppliers));
}

}  // namespace supplier_orders_detail

void RTETLIST(const Value& nRow, const Value& aSzallito, const Value& aRendFej, const Value& lHetBont) {
  const size_t r = static_cast<size_t>(nRow.numberOr(0));
  const Value supplier = at(aSzallito, r);
  if (!supplier.isArray()) return;
  const bool week = lHetBont.logicalOr(false);
  const Value agtor = doc::descriptor("agtor");
  const std::string pic = SZLA_PIC();
  std::vector<Value> rows;
  const Value list = at(supplier, 4);
  for (const Value& item : items(list)) {
    std::vector<Value> row{Value(rt::transform(at(item, 1), pic)),
                           Value(std::string(rt::left(trimmed(lookup::KODKIF(agtor, at(item, 3), Value(2), Value(false))), week ? 40 : 50))),
                           Value(rt::transform(at(item, 4), "999,999,999.99"))};
    if (week) row.push_back(at(item, 5));
    row.push_back(Value(!excluded(item, week)));
    rows.push_back(Value::array(std::move(row)));
  }
  const Value shown = Value::array(rows);
  const Value oldF5 = setKey(F5, Value());
  const std::string name = at(at(aRendFej, r), 1).stringOr("");
  const size_t width = week ? 5 : 4;
  callIfExists("BVALASZT", {pickerWindow(1, 1, 23, 76), Value::array({Value("Rendelés " + name + " számára"), Value(WMG("K+"))}), shown,
                            Value::array({Value("Rendelés"), Value("Áru megnevezése"), Value("Mennyiség"), Value(week ? "Hét" : "")}),
                            Value(true), conv::markRowColours(width, width)});
  // A row unmarked leaves its item out; marking it again does not bring it back.
  for (size_t i = 0; i < count(shown) && i < count(list); ++i) {
    Value& item = items(list)[i];
    if (!at(items(shown)[i], width).logicalOr(true) && !excluded(item, week)) items(item).push_back(Value(false));
  }
  setKey(F5, oldF5);
}

void RENDBEIR(const Value& area, const Value& item, const Value& number, const Value& itemNo, const Value& width) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* w = areaNo(area);
  if (!w || !item.isArray()) return;
  areas.select(static_cast<int>(area.asNumber()));
  writeReference(w, item, reference(number, itemNo, static_cast<size_t>(std::max(1.0, width.numberOr(2)))));
  if (back > 0) areas.select(back);
}

void SRENDMOD(const Value& nRow, const Value& aRendFej) {
  const Value row = at(aRendFej, static_cast<size_t>(nRow.numberOr(0)));
  if (!row.isArray()) return;
  rt::callFunction("SRENDFKARB", {at(row, 2), Value(2)});
}

void REND_SREND() {
  writeUnitsFinish(kKind);
  auto& areas = table::workAreas();
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(13)));
  const Value heads = doc::descriptor("rendfej"), lines = doc::descriptor("rendtet");
  if (!TableDesc::isDescriptor(heads) || !TableDesc::isDescriptor(lines) || !DBSELECT(heads, Value(false), Value(1)) ||
      !DBSELECT(lines, Value(false), Value(1)))
    return;
  table::WorkArea* t = areas.currentArea();
  const int itemsArea = areas.current();
  const int weekPos = t->fieldPos("RTSZHET");
  const bool week = weekPos > 0;
  const bool fofado = variantOn("FOFADO");

  const Value aSzallito = supplier_orders_detail::gather(t, weekPos, fofado, true);
  if (count(aSzallito) == 0) {
    callIfExists("RMESSAGEBOX", {Value(), Value("Nincs adat !"), Value("Nincs feldolgozásra váró vevői rendelés adat !")});
    return;
  }

  // The suppliers to order from.
  const Value partner = doc::descriptor("partner");
  std::vector<Value> rows;
  for (const Value& s : items(aSzallito))
    rows.push_back(Value::array({lookup::KODKIF(partner, at(s, 1), Value(3)), at(s, 2), at(s, 3), Value(true)}));
  Value aRendFej = Value::array(rows);
  Value oldF5 = setKey(F5, blockArgs([aSzallito, aRendFej, week](rt::Args a) {
    RTETLIST(Value(static_cast<double>(conv::pickerRow(a)), 0), aSzallito, aRendFej, Value(week));
    return Value();
  }, "{|a,b,c|RTETLIST(c,aSzallito,aRendFej,lHetBont)}"));
  callIfExists("BVALASZT", {pickerWindow(3, 12, 20, 63), Value::array({Value("Rendelések a szállítók számára"), Value(WMG("K+") + ",F5:Rendelés")}),
                            aRendFej, Value::array({Value("Szállító cég"), Value("Tétel db"), Value("Mennyiség"), Value("")}), Value(true),
                            conv::markRowColours(4, 4)});
  setKey(F5, oldF5);

  if (!conv::yes("A szállítói rendelések létrehozása indítható ?", "Feldolgozás")) return;
  const bool merge = conv::yes("Az azonos tételeket összevonja ?", "Összevonás");

  const Value orderHeads = doc::descriptor("srendfej"), orderLines = doc::descriptor("srendtet");
  if (!TableDesc::isDescriptor(orderHeads) || !TableDesc::isDescriptor(orderLines) || !DBSELECT(orderLines, Value(false), Value(1)))
    return;
  table::WorkArea* ol = areas.currentArea();
  // As many lines as the item number can count.
  const int itemWidth = ol->fieldDef(2).len > 0 ? ol->fieldDef(2).len : 2;
  int maxLines = 1;
  for (int k = 0; k < itemWidth; ++k) maxLines *= 10;
  --maxLines;
  if (!DBSELECT(orderHeads, Value(false), Value(1))) return;
  const int headsArea = areas.current();

  const Value agtor = doc::descriptor("agtor");
  std::vector<std::string> takenElsewhere, notFitting;
  bool stopped = false;
  for (size_t r = 1; r <= count(aRendFej); ++r) {
    Value& row = items(aRendFej)[r - 1];
    if (!at(row, 4).logicalOr(false)) continue;
    // A unit another station left half-written is finished first, so that its items show as
    // ordered when they are read again below.
    writeUnitsFinish(kKind);
    const Value supplier = at(aSzallito, r);
    std::vector<Value> chosen;
    for (const Value& item : items(at(supplier, 4)))
      if (!excluded(item, week)) chosen.push_back(item);
    if (fofado)
      std::stable_sort(chosen.begin(), chosen.end(), [](const Value& a, const Value& b) { return at(a, 3).stringOr("") < at(b, 3).stringOr(""); });

    // Each item taken under its lock, its reference read again; the lines built as they will be
    // written.
    std::vector<Line> built;
    std::vector<Taken> taken;
    areas.select(itemsArea);
    for (const Value& item : chosen) {
      if (!findItem(t, item)) {
        takenElsewhere.push_back(itemName(item));
        continue;
      }
      const uint32_t rec = t->recNo();
      if (!t->dbrlock(rec)) {  // read again under the lock
        takenElsewhere.push_back(itemName(item));
        continue;
      }
      if (t->deleted() || !rt::isEmpty(t->fieldGet(kRefField))) {
        t->dbrunlock(rec);
        takenElsewhere.push_back(itemName(item));
        continue;
      }
      const Value article = at(item, 3);
      double price = lookup::KODKIF(agtor, article, Value(9), Value(false)).numberOr(0);
      if (fofado || price == 0) price = lookup::KODKIF(agtor, article, Value(13), Value(false)).numberOr(0);
      const double qty = at(item, 4).numberOr(0);
      int line = 0;
      if (merge)
        for (size_t k = 0; k < built.size(); ++k)
          if (rt::rtrim(built[k].article.stringOr("")) == rt::rtrim(article.stringOr("")) && built[k].price == price) {
            built[k].qty += qty;
            line = static_cast<int>(k + 1);
            break;
          }
      if (line == 0) {
        if (static_cast<int>(built.size()) >= maxLines) {
          t->dbrunlock(rec);
          notFitting.push_back(itemName(item));
          continue;
        }
        built.push_back({article, price, qty, week ? at(item, 5) : Value()});
        line = static_cast<int>(built.size());
      }
      taken.push_back({item, rec, line});
    }
    const auto release = [&] {
      for (const Taken& k : taken) t->dbrunlock(k.rec);
    };
    // Every item this run would have ordered went elsewhere: no order without its items.
    if (!chosen.empty() && taken.empty()) {
      row.asArray()->items[3] = Value(false);
      continue;
    }

    auto& g = items(aGet);
    g[0] = Value(1);
    g[2] = Value(rt::clock::today());
    g[5] = at(supplier, 1);
    g[6] = Value(rt::clock::today());
    areas.select(headsArea);
    std::vector<Value> header(13);
    for (size_t k = 0; k < 13; ++k)
      if (k != 1 && !rt::isEmpty(g[k])) header[k] = g[k];
    std::vector<Value> lineValues;
    for (const Line& l : built) {
      std::vector<Value> v(8);
      v[2] = l.article;
      v[3] = Value(l.qty, 2);
      v[4] = Value(l.price, 2);
      if (week && !l.week.isNil()) v[6] = l.week;
      lineValues.push_back(Value::array(std::move(v)));
    }
    std::vector<Value> refs;
    for (const Taken& k : taken) refs.push_back(Value::array({at(k.item, 1), at(k.item, 2), Value(k.line)}));
    WriteUnit u;
    u.kind = kKind;
    u.headerTable = "srendfej";
    u.lineTable = "srendtet";
    u.headerNumberField = 2;
    u.numberDate = g[6];
    u.header = Value::array(std::move(header));
    u.lines = Value::array(std::move(lineValues));
    u.extra = Value::array({Value(itemWidth), Value::array(std::move(refs))});
    const WriteOutcome outcome = writeUnitWrite(u);
    release();
    if (outcome == WriteOutcome::NoNumber) {
      row.asArray()->items[3] = Value(false);
      continue;
    }
    g[1] = u.number;
    row.asArray()->items[2] = u.number;
    if (outcome != WriteOutcome::Written) {
      stopped = true;
      break;
    }
    areas.select(headsArea);
  }
  areas.select(itemsArea);
  if (t->order() != 1) t->setOrder(1);
  if (stopped) conv::say("A szállítói rendelés írása félbemaradt, a következő indításkor befejeződik !");
  const auto joined = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : ", ") + e;
    return s;
  };
  if (!takenElsewhere.empty())
    conv::say("Ezeket a tételeket közben más munkahely rendelte meg vagy használja, kimaradtak:|" + joined(takenElsewhere));
  if (!notFitting.empty())
    conv::say("Ezek a tételek nem fértek a szállítói rendelésbe, a következő futás ismét felajánlja:|" + joined(notFitting));

  // The orders made, for a look and for changes.
  std::vector<Value> made;
  for (size_t r = 1; r <= count(aRendFej); ++r) {
    const Value row = at(aRendFej, r);
    if (at(row, 4).logicalOr(false)) made.push_back(Value::array({at(row, 1), at(row, 3), at(row, 2)}));
  }
  if (made.empty()) return;
  const Value review = Value::array(made);
  oldF5 = setKey(F5, blockArgs([review](rt::Args a) {
    SRENDMOD(Value(static_cast<double>(conv::pickerRow(a)), 0), review);
    return Value();
  }, "{|a,b,c|SRENDMOD(c,aRendFej)}"));
  callIfExists("BVALASZT", {pickerWindow(3, 12, 20, 63), Value::array({Value("Rendelések áttekintése, módosítása"), Value(WMG("K") + ",F5:Módosít")}),
                            review, Value::array({Value("Szállító cég"), Value("Rendelésszám"), Value("Tétel db")}), Value(true)});
  setKey(F5, oldF5);
}

VAB_REGISTER(sales_supplier_orders) {
  rt::registerEntryPoint("REND_SREND", [](rt::Args) { REND_SREND(); return Value(); }, 0, 1);
  registerWriteUnitFinish(kKind, finishOrder);
  rt::registerFunction("RTETLIST", [](rt::Args a) { RTETLIST(a[1], a[2], a[3], a[4]); return Value(); }, 2, 4);
  rt::registerFunction("RENDBEIR", [](rt::Args a) { RENDBEIR(a[1], a[2], a[3], a[4], a[5]); return Value(); }, 4, 5);
  rt::registerFunction("SRENDMOD", [](rt::Args a) { SRENDMOD(a[1], a[2]); return Value(); }, 2, 2);
}

}  // namespace vab::sales
