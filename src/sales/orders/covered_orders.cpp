#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/orders/list_guards.h"
#include "sales/orders/order_list.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

// A field's value as its default text: a number right-aligned in the field's width.
std::string fieldText(table::WorkArea& w, int n) {
  const Value v = w.fieldGet(n);
  if (!v.isNumeric()) return DATATOSTR(v);
  const table::FieldDef f = w.fieldDef(n);
  return DATATOSTR(v, Value(f.len));
}

// The index order of the item table on the link field, 0 when this installation has none.
int linkOrder(const Value& items) {
  const TableDesc d(items);
  for (int n = 1; n <= d.indexCount(); ++n)
    if (rt::upper(rt::alltrim(d.index(n).key)) == "RTSRFT") return n;
  return 0;
}

// The short heading of a descriptor's field, else its title.
Value headingOf(const Value& desc, int field) {
  if (!TableDesc::isDescriptor(desc)) return Value("");
  const rt::Array& a = TableDesc(desc).array();
  for (size_t part : {3u, 2u})
    if (a.size() >= part && a.at(part).isArray() && a.at(part).asArray()->size() >= static_cast<size_t>(field) &&
        a.at(part).asArray()->at(static_cast<size_t>(field)).isString())
      return a.at(part).asArray()->at(static_cast<size_t>(field));
  return Value("");
}

}  // namespace

void VEVORTLST() {
  VAB_PROC("VEVORTLST");
  const int here = table::workAreas().current();
  table::WorkArea* supplier = current();
  const Value items = var("rendtet");
  if (!supplier || !TableDesc::isDescriptor(items)) return;
  const Value number = supplier->fieldGet(1), item = supplier->fieldGet(2);
  const std::string key = fieldText(*supplier, 1) + fieldText(*supplier, 2);
  const int order = linkOrder(items);
  std::vector<Value> recs;
  bool found = false;
  if (DBSELECT(items, Value(false), Value(order))) {
    table::WorkArea* w = current();
    if (order > 0) {
      found = w->seek(Value(key), false);
    } else {
      // Without the link index: a walk over the link field of every item, in record order.
      for (w->goTop(); !w->eof(); w->skip(1))
        if (w->fieldGet(10).stringOr("") == key) recs.push_back(Value::number(static_cast<double>(w->recNo())));
      found = !recs.empty();
      if (found) w->goTo(static_cast<uint32_t>(recs.front().asNumber()));
    }
  }
  if (!found) {
    say("A tételhez nem tartoznak vevői megrendelések !");
    table::workAreas().select(here);
    return;
  }
  Value top, bottom;
  std::vector<Value> title;
  {
    const KeysAside keys;
    const Value view = block([] { return rt::callFunction("RENDFKARB", {fieldOfRow(1), Value(4)}); }, "{||RendFKarb(FieldGet(1),4)}");
    setKey(F4, view);
    const DescView titled(items);  // the list's title in this task only
    titled.setTitle(std::string(rt::alltrim(DATATOSTR(number))) + "/" + std::string(rt::alltrim(DATATOSTR(item))) +
                    txt(" száll.rendeléshez kapcsolódó vevői rendelések", " eigene Bestellung verbindet mit den Kundenbestellungen",
                        " own order bound to the customer orders"));
    title = {titled.head().at(2), Value(WMG("K") + ",F4:" + R_NYELV("Megnéz", "Ansehen", "View", "Videti"))};
    if (order > 0) {
      top = block([key] { return Value(current()->bof() || current()->fieldGet(10).stringOr("") < key); }, "{||Bof().or.FieldGet(10)<cKulcs}");
      bottom = block([key] { return Value(current()->eof() || current()->fieldGet(10).stringOr("") > key); },
                     "{||Eof().or.FieldGet(10)>cKulcs}");
    } else {
      const Value list = Value::array(std::move(recs));
      title.push_back(Value());
      title.push_back(block([list] { return callIfExists("SETLIMITED", {list}); }, "{||SetLimited(aRecno)}"));
    }
    const Value partner = var("partner"), orders = var("rendfej");
    const Value customer = Value::array({headingOf(partner, 3), block([partner, orders] {
                                           const Value code = lookup::KODKIF(orders, fieldOfRow(1), Value(6), Value(false));
                                           return lookup::KODKIF(partner, code, Value(3), Value(false));
                                         }, "{||KodKif(partner,KodKif(rendfej,FieldGet(1),6,.F.),3,.F.)}"),
                                         Value("C")});
    const std::vector<Value> cols{Value(1), Value(2), customer, Value(3), Value(4), Value(5), Value(6), Value(7)};
    const Value maxRow = callIfExists("RMAXROW");
    const Value rows = maxRow.isNumeric() ? maxRow : Value(24);
    const Value win = Value::array({Value(0), Value(0), rows, Value(77), Value(), Value(true), Value(3), Value(1)});
    const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
    callOrSay("KODBROWSE", {titled.value(), win, Value::array(std::move(title)), Value::array(cols), Value::array({Value(4), Value(7)}),
                            Value(), Value(), Value(), Value(), top, bottom, view, Value(), edits},
              "A vevői rendelések listája");
  }
  table::workAreas().select(here);
}

VAB_REGISTER(sales_orders_covered) {
  rt::registerFunction("VEVORTLST", [](rt::Args) { VEVORTLST(); return Value(); }, 0, 0);
}

}  // namespace vab::sales::orders
