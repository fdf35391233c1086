#include "reports/doclists/own_order_items.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_driver.h"
#include "reports/doclists/order_items.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::varValue;

namespace {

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
double num(int f) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldGet(f).numberOr(0) : 0;
}

// AGKOD_E against the alternate article table.
Value alternateArticleCheck() {
  return lookup::common::check([] { return util::logicalIfExists("AGKOD_E", {Value(true)}, true); }, "{||AGKOD_E(.T.)}");
}

}  // namespace

bool ownOrderCompletionInstallation() { return util::logicalIfExists("LSRENDKESZ", {}, false); }

bool SRDATLEJART() { return overdueHere(kOwnOrders); }
bool SRMEMARADT() { return undeliveredLeft(kOwnOrders); }

bool SRKESZ() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->deleted()) return false;
  if (rt::upper(w->alias()) == kOwnOrders.headerAlias) return w->fieldGet(12).numberOr(0) > 0;
  return headerOfLine(kOwnOrders, 12).numberOr(0) > 0;
}

Value SRNDT_LST2() {
  VAB_PROC("SRNDT_LST2");
  const bool variant = ownOrderCompletionInstallation();
  const Value items = varValue("srendtet");
  const Value head = varValue("srendfej");
  const std::string title = txt("Saját megrendelések", "Eigene Bestellungen", "Own orders");
  const OrderTables& t = kOwnOrders;
  Rows r;
  r.add(Value(1), lineSpec(true));
  r.add(lookupOf(head, 1, Value(7)), lineSpec(true));
  r.add(lookupOf(head, 1, Value(6)), lineSpec(true, partnerCheck(false)));
  r.add(Value(3), lineSpec(true, variant ? alternateArticleCheck() : articleCodeCheck(), varValue("P_ASZAM_")));
  r.add(Value(4), lineSpec(true));
  r.add(Value(6), lineSpec(true));
  r.add(computed(txt("Várh. száll.", "Vorauss.Lief", "Future deliv."), [&t] { return pictured(stillDue(t), "999999.99"); }, "N",
                 "{||VALTRANSFORM(max(FieldGet(4)-FieldGet(6),0),'999999.99')}"),
        lineSpec(true, {}, {}, Value("VSZALLIT")));
  r.add(Value(5), lineSpec(true, {}, {}, Value("STEGYSAR")));
  r.add(computed(txt("Tétel értéke", "Wert der Posten", "Item value"), [] { return pictured(rt::money::times(num(5), num(4)), "999999999.99"); },
                 "N", "{||VALTRANSFORM(FieldGet(5)*FieldGet(4),'999999999.99')}"),
        lineSpec(true, {}, {}, Value("SZTETERT")));
  r.add(computed(txt("Sz.me.értéke", "Wert d.Ausl.Me.", "Delivered value"),
                 [&t] { return pictured(rt::money::times(num(5), stillDue(t)), "999999999.99"); }, "N",
                 "{||VALTRANSFORM(FieldGet(5)*max(FieldGet(4)-FieldGet(6),0),'999999999.99')}"),
        lineSpec(true, {}, {}, Value("SZVSZERT")));

  std::vector<Value> columns = r.fields;
  columns[2] = lookupOf(head, 1, lookupOf(varValue("partner"), 6, Value(3)));
  if (variant)
    r.add(computed("Kész/Nemkész", [] { return Value(SRKESZ() ? "K" : "N"); }, "C", "{||if(SRKESZ(),'K','N')}"),
          lineSpec(false, letterCheck(" KN"), Value("@!")));
  // The article names of the completion installation from its alternate table, where it is described.
  const Value alternate = varValue("agtorb");
  columns[3] = lookupOf(variant && TableDesc::isDescriptor(alternate) ? alternate : varValue("agtor"), 3, Value(2));
  const Value sums = Value::array({columns[4], columns[5], columns[6], columns[8], columns[9]});
  r.add(computed("Lejárt h.idejű", [] { return Value(SRDATLEJART() ? "I" : "N"); }, "C", "{||if(SRDATLEJART(),'I','N')}"),
        lineSpec(false, letterCheck(" IN"), Value("@!")));

  return orderItemCriteria(items, title, Value::array(r.fields), Value::array(r.specs), sums, Value::array(std::move(columns)));
}

void SRENDT_LST() {
  VAB_PROC("SRENDT_LST");
  const Value items = varValue("srendtet");
  if (!TableDesc::isDescriptor(items)) return;
  const CurrentAreaBack back;
  if (!DBSELECT(items, Value(false), Value(1))) return;
  GEN_LST(items, [] { return SRNDT_LST2(); }, viewAction("SRENDFKARB", 1));
}

VAB_REGISTER(doclists_own_order_items) {
  rt::registerEntryPoint("SRENDT_LST", [](Args) { SRENDT_LST(); return Value(); }, 0, 0);
  rt::registerFunction("SRNDT_LST2", [](Args) { return SRNDT_LST2(); }, 0, 0);
  rt::registerFunction("SRDATLEJART", [](Args) { return Value(SRDATLEJART()); }, 0, 0);
  rt::registerFunction("SRMEMARADT", [](Args) { return Value(SRMEMARADT()); }, 0, 0);
  rt::registerFunction("SRKESZ", [](Args) { return Value(SRKESZ()); }, 0, 0);
}

}  // namespace vab::doclists
