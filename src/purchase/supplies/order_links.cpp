#include "purchase/supplies/order_links.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "purchase/supplies/posting.h"
#include "purchase/supplies/store_detail.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;
using namespace lookup::common;

namespace {

// The caller's work area with its record and order, given back however a list ends.
struct AreaKept {
  table::WorkAreas& areas = table::workAreas();
  int area = areas.current();
  uint32_t rec = areas.currentArea() ? areas.currentArea()->recNo() : 0;
  int order = areas.currentArea() ? areas.currentArea()->order() : 0;
  AreaKept() = default;
  AreaKept(const AreaKept&) = delete;
  AreaKept& operator=(const AreaKept&) = delete;
  ~AreaKept() {
    if (area <= 0) return;
    areas.select(area);
    if (table::WorkArea* w = areas.currentArea()) {
      if (w->order() != order) w->setOrder(order);
      if (rec && w->recNo() != rec) w->goTo(rec);
    }
  }
};

// The hot keys F2 to F10 put aside (and cleared) for a list's time and given back however it ends.
struct KeysAside {
  Value keys = util::callIfExists("SAVSETK");
  KeysAside() = default;
  ~KeysAside() { util::callIfExists("RESTSETK", {keys}); }
  KeysAside(const KeysAside&) = delete;
  KeysAside& operator=(const KeysAside&) = delete;
};

struct KeyParts {
  std::string order;
  int item = 0;
};
// A memo line or an order-item key read as the link reads it: the order number before the
// first "," (blanks trimmed), the item number in the two places after it.
KeyParts partsOf(const std::string& line) {
  KeyParts k;
  const size_t comma = line.find(',');
  if (comma == std::string::npos) {
    k.order = std::string(rt::alltrim(line));
    return k;
  }
  k.order = std::string(rt::alltrim(line.substr(0, comma)));
  k.item = static_cast<int>(rt::parseNumber(rt::ltrim(line.substr(comma + 1, 2))));
  return k;
}
using store_detail::memoLines;

using store_detail::openArea;

std::string fieldText(table::WorkArea& w, int n) {
  const Value v = w.fieldGet(n);
  return v.isNumeric() ? DATATOSTR(v, Value(w.fieldDef(n).len)) : DATATOSTR(v);
}

void nothingLinked() { say(txt("A tételhez nem tartoznak beszállítások !", "Zur Position gehören keine Lieferungen !", "No supplies belong to the item !")); }

// The list of `recs` of the table `desc` (its work area current).
void browse(const DescView& view, const std::vector<uint32_t>& recs, const std::string& keyHelp, const std::vector<Value>& cols, const Value& sums,
            const Value& enter) {
  std::vector<Value> list;
  for (const uint32_t r : recs) list.push_back(Value::number(static_cast<double>(r)));
  const Value limited = Value::array(std::move(list));
  table::workAreas().currentArea()->goTo(recs.front());
  const Value title = Value::array({view.head().at(2), Value(keyHelp), Value(),
                                    block([limited] { return util::callIfExists("SETLIMITED", {limited}); }, "{||SetLimited(aRecno)}")});
  const Value win = Value::array({Value(1), Value(1), Value(23), Value(76)});
  const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
  util::callOrSay("KODBROWSE", {view.value(), win, title, Value::array(cols), sums, Value(), Value(), Value(), Value(), Value(), Value(), enter, Value(), edits},
                  "A kapcsolódó tételek listája");
}

}  // namespace

std::vector<uint32_t> itemsDelivering(const Value& article, const std::string& key) {
  std::vector<uint32_t> recs;
  const KeyParts wanted = partsOf(key);
  const int items = openArea("bsztet", 2);
  if (!items) return recs;
  table::WorkArea* w = table::workAreas().area(items);
  const std::string code(rt::rtrim(DATATOSTR(article)));
  for (bool f = w->seek(article, false); f && !w->eof() && std::string(rt::rtrim(DATATOSTR(w->fieldGet(3)))) == code; w->skip(1)) {
    if (w->deleted()) continue;
    for (const std::string& line : memoLines(w->fieldGet(7).stringOr(""))) {
      const KeyParts k = partsOf(line);
      if (k.order == wanted.order && k.item == wanted.item) {
        recs.push_back(w->recNo());
        break;
      }
    }
  }
  return recs;
}

std::vector<uint32_t> orderItemsOf(const std::string& memo) {
  std::vector<uint32_t> recs;
  const std::vector<std::string> lines = memoLines(memo);
  if (lines.empty()) return recs;
  const int orders = openArea("srendtet", 2);
  if (!orders) return recs;
  table::WorkArea* o = table::workAreas().area(orders);
  const bool numeric = o->fieldDef(1).type == 'N';
  for (const std::string& line : lines) {
    const KeyParts k = partsOf(line);
    const Value order = numeric ? Value::number(rt::parseNumber(k.order)) : Value(k.order);
    const Value seek = rt::callFunction("IND_KIF", {order, Value(k.item)});
    if (o->seek(seek, false) && !o->deleted()) recs.push_back(o->recNo());
  }
  return recs;
}

void SBTETDISP(const Value& article, const Value& key) {
  VAB_PROC("SBTETDISP");
  const AreaKept kept;
  const std::string keyText = key.stringOr("");
  const std::vector<uint32_t> recs = itemsDelivering(article, keyText);
  if (recs.empty()) {
    nothingLinked();
    return;
  }
  std::string stem = keyText;
  for (char& c : stem)
    if (c == ',') c = '/';
  const Value desc = rt::publics::get("bsztet");
  const KeysAside keys;
  const DescView titled(desc);  // the list's title in this task only
  titled.setTitle(stem + txt(" száll.rendeléshez kapcsolódó beszállító tétel(ek)", " Lieferpositionen zur eigenen Bestellung",
                                        " supply items of the own order"));
  const Value heads = rt::publics::get("bszfej"), partner = rt::publics::get("partner");
  const Value supplier = Value::array({Value(txt("Szállító", "Lieferant", "Supplier")), block([heads, partner] {
                                         const Value code = lookup::KODKIF(heads, fieldOfRow(1), Value(5), Value(false));
                                         return lookup::KODKIF(partner, code, Value(3), Value(false));
                                       }, "{||KodKif(partner,KodKif(bszfej,FieldGet(1),5,.F.),3,.F.)}"),
                                       Value("C")});
  const Value date = Value::array({Value(txt("Dátum", "Datum", "Date")),
                                   block([heads] { return lookup::KODKIF(heads, fieldOfRow(1), Value(4), Value(false)); },
                                         "{||KodKif(bszfej,FieldGet(1),4,.F.)}"),
                                   Value("D")});
  const Value view = block([] { return util::callOrSay("BSZKARB", {fieldOfRow(1), Value(4)}, "A beszállítás megtekintése"); },
                           "{||BszKarb(FieldGet(1),4)}");
  openArea("bsztet", 2);
  browse(titled, recs, WMG("KS"), {Value(1), Value(2), supplier, date, Value(3), Value(4), Value(5)}, Value::array({Value(6)}), view);
}

void BSRTETDISP(const Value& memo) {
  VAB_PROC("BSRTETDISP");
  const std::string text = memo.stringOr("");
  if (memoLines(text).empty()) {
    nothingLinked();
    return;
  }
  // The stem: the current incoming item's number and item number, each in its field width.
  std::string stem;
  if (table::WorkArea* w = current(); w && w->fieldCount() >= 2) stem = fieldText(*w, 1) + "/" + fieldText(*w, 2);
  const AreaKept kept;
  const std::vector<uint32_t> recs = orderItemsOf(text);
  if (recs.empty()) {
    nothingLinked();
    return;
  }
  const Value desc = rt::publics::get("srendtet");
  const KeysAside keys;
  setKey(F4, block([] { return util::callOrSay("VEVORTLST", {}, "A vevői rendelések listája"); }, "{||VevoRTLst()}"));
  const DescView titled(desc);
  titled.setTitle(stem + txt(" beszállításhoz kapcsolódó szállítói rendelés tétel(ek)", " Bestellpositionen zur Lieferung",
                                        " supplier-order items of the supply"));
  const Value heads = rt::publics::get("srendfej"), partner = rt::publics::get("partner");
  const Value supplier = Value::array({Value(txt("Szállító", "Lieferant", "Supplier")), block([heads, partner] {
                                         const Value code = lookup::KODKIF(heads, fieldOfRow(1), Value(6), Value(false));
                                         return lookup::KODKIF(partner, code, Value(3), Value(false));
                                       }, "{||KodKif(partner,KodKif(srendfej,FieldGet(1),6,.F.),3,.F.)}"),
                                       Value("C")});
  const Value view = block([] { return util::callOrSay("SRENDFKARB", {fieldOfRow(1), Value(4)}, "A rendelés megtekintése"); },
                           "{||SRendFKarb(FieldGet(1),4)}");
  openArea("srendtet", 2);
  browse(titled, recs, WMG("KS") + ",F4:Vevői megr.", {Value(1), Value(2), supplier, Value(3), Value(4), Value(5), Value(6)},
         Value::array({Value(5), Value(7)}), view);
}

VAB_REGISTER(purchase_supplies_order_links) {
  rt::registerFunction("SBTETDISP", [](rt::Args a) { SBTETDISP(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("BSRTETDISP", [](rt::Args a) { BSRTETDISP(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab::purchase::supplies
