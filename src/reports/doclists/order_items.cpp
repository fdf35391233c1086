#include "reports/doclists/order_items.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_driver.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::varValue;

const OrderTables kCustomerOrders{"RENDFEJ", "rendfej", "rendtet", 8, 7};
const OrderTables kOwnOrders{"SRENDFEJ", "srendfej", "srendtet", 7, 6};

namespace {

table::WorkArea* here() { return table::workAreas().currentArea(); }
double num(table::WorkArea& w, int f) { return w.fieldGet(f).numberOr(0); }

bool sameKey(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.isNumeric() && b.isNumeric() && a.asNumber() == b.asNumber();
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

bool pastDeadline(const Value& deadline) {
  return deadline.isDate() && !deadline.asDate().empty() && deadline.asDate() < rt::clock::today();
}

struct Rows {
  std::vector<Value> fields, specs;
  void add(Value field, Value spec) {
    fields.push_back(std::move(field));
    specs.push_back(std::move(spec));
  }
};

Value lookupOf(const Value& table, int key, const Value& shown) { return Value::array({table, Value(key), shown}); }
Value computed(const std::string& title, std::function<Value()> fn, const char* type, std::string src) {
  return Value::array({Value(title), lookup::common::block(std::move(fn), std::move(src)), Value(type)});
}

}  // namespace

Value headerOfLine(const OrderTables& t, int field) {
  table::WorkArea* w = here();
  const Value head = varValue(t.header);
  if (!w || !TableDesc::isDescriptor(head)) return {};
  const CurrentAreaBack back;
  return lookup::KODKIF(head, w->fieldGet(1), Value(field), Value(false));
}

double stillDue(const OrderTables& t) {
  table::WorkArea* w = here();
  if (!w) return 0;
  const double left = rt::money::sub(num(*w, 4), num(*w, t.delivered));
  return left > 0 ? left : 0;
}

bool undeliveredLeft(const OrderTables& t) {
  table::WorkArea* h = here();
  const Value items = varValue(t.items);
  if (!h || !TableDesc::isDescriptor(items)) return false;
  const Value number = h->fieldGet(2);
  const CurrentAreaBack back;
  const AreaPlaceBack headerPlace(*h);
  table::WorkArea* lines = currentOrOpened(items, 1);
  if (!lines) return false;
  const AreaPlaceBack linesPlace(*lines);
  lines->setOrder(1);
  if (!lines->seek(number)) return false;
  for (; !lines->eof() && sameKey(lines->fieldGet(1), number); lines->skip(1))
    if (!lines->deleted() && rt::money::compare(num(*lines, t.delivered), num(*lines, 4)) < 0) return true;
  return false;
}

bool overdueHere(const OrderTables& t) {
  table::WorkArea* w = here();
  if (!w || w->deleted()) return false;
  if (rt::upper(w->alias()) == t.headerAlias) return pastDeadline(w->fieldGet(t.deadline)) && undeliveredLeft(t);
  if (rt::money::compare(num(*w, t.delivered), num(*w, 4)) >= 0) return false;
  return pastDeadline(headerOfLine(t, t.deadline));
}

bool RDATLEJART() { return overdueHere(kCustomerOrders); }
bool RMEMARADT() { return undeliveredLeft(kCustomerOrders); }

Value RENDT_LST2() {
  VAB_PROC("RENDT_LST2");
  const Value items = varValue("rendtet");
  const Value head = varValue("rendfej");
  const std::string title = txt("Vevői megrendelések", "Kundenbestellungen", "Customer orders");
  const OrderTables& t = kCustomerOrders;
  Rows r;
  r.add(Value(1), lineSpec(true));
  r.add(lookupOf(head, 1, Value(8)), lineSpec(true));
  r.add(lookupOf(head, 1, Value(6)), lineSpec(true, partnerCheck(false)));
  r.add(Value(3), lineSpec(true, articleCodeCheck(), varValue("P_ASZAM_")));
  r.add(Value(4), lineSpec(true));
  r.add(Value(7), lineSpec(true));
  r.add(computed(txt("Szállítandó", "Ausliefernde", "To deliver"), [&t] { return pictured(stillDue(t), "999999.99"); }, "N",
                 "{||VALTRANSFORM(max(FieldGet(4)-FieldGet(7),0),'999999.99')}"),
        lineSpec(true, {}, {}, Value("SZALLIT")));
  r.add(computed(txt("Eladási ár", "Verkaufspreis", "Sales price"), [] { return pictured(prices::KEREK1AR(), "9999999.99"); }, "N",
                 "{||VALTRANSFORM(KEREK1AR(),'9999999.99')}"),
        lineSpec(true, {}, {}, Value("RTEGYSAR")));
  r.add(computed(txt("Tétel értéke", "Wert der Posten", "Item value"), [] { return pictured(prices::NET1AR(), "999999999.99"); }, "N",
                 "{||VALTRANSFORM(NET1AR(),'999999999.99')}"),
        lineSpec(true, {}, {}, Value("SZTETERT")));
  r.add(computed(txt("Sz.me.értéke", "Wert d.Ausl.Me.", "Delivered value"),
                 [&t] { return pictured(rt::money::times(prices::KEREK1AR(), stillDue(t)), "999999999.99"); }, "N",
                 "{||VALTRANSFORM(KEREK1AR()*max(FieldGet(4)-FieldGet(7),0),'999999999.99')}"),
        lineSpec(true, {}, {}, Value("SZSZERT")));
  r.add(lookupOf(head, 1, Value(15)), lineSpec(false, itemListCurrencyCheck(), Value("@!")));

  std::vector<Value> columns = r.fields;
  columns[2] = lookupOf(head, 1, lookupOf(varValue("partner"), 6, Value(3)));
  columns[3] = lookupOf(varValue("agtor"), 3, Value(2));
  columns.push_back(lookupOf(head, 1, Value(16)));
  const Value sums = Value::array({columns[4], columns[5], columns[6], columns[8], columns[9]});

  r.add(computed("Lejárt h.idejű", [] { return Value(RDATLEJART() ? "I" : "N"); }, "C", "{||if(RDATLEJART(),'I','N')}"),
        lineSpec(false, letterCheck(" IN"), Value("@!")));
  columns.insert(columns.begin() + 3, Value(3));

  return orderItemCriteria(items, title, Value::array(r.fields), Value::array(r.specs), sums, Value::array(std::move(columns)));
}

void RENDT_LST() {
  VAB_PROC("RENDT_LST");
  const Value items = varValue("rendtet");
  if (!TableDesc::isDescriptor(items)) return;
  const CurrentAreaBack back;
  if (!DBSELECT(items, Value(false), Value(1))) return;
  GEN_LST(items, [] { return RENDT_LST2(); }, viewAction("RENDFKARB", 1));
}

VAB_REGISTER(doclists_order_items) {
  rt::registerEntryPoint("RENDT_LST", [](Args) { RENDT_LST(); return Value(); }, 0, 0);
  rt::registerFunction("RENDT_LST2", [](Args) { return RENDT_LST2(); }, 0, 0);
  rt::registerFunction("RDATLEJART", [](Args) { return Value(RDATLEJART()); }, 0, 0);
  rt::registerFunction("RMEMARADT", [](Args) { return Value(RMEMARADT()); }, 0, 0);
}

}  // namespace vab::doclists
