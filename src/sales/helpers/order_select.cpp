#include "sales/helpers/order_select.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

bool EV2008(const Value& date) {
  if (!date.isDate() || date.asDate().empty()) return false;
  return date.asDate().julian() >= rt::Date::fromYmd(2008, 1, 1).julian();
}

bool ORDBEALL(const std::string& key) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  for (int n = 1; n <= w->orderCount(); ++n) {
    const std::string k = w->orderKey(n);
    if (k.empty()) break;
    if (k.compare(0, key.size(), key) == 0) return w->setOrder(n);
  }
  return false;
}

void MENUKARB() {
  VAB_PROC("MENUKARB");
  const Value colours = Value::array({lookup::common::block([] {
    table::WorkArea* w = lookup::common::current();
    return lookup::common::colourPair(w && w->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}")});
  const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  const Value help = callIfExists("WMG", {Value("K")});
  const Value desc = util::callOrSay("MENUDBF", {}, "Menü");
  if (!TableDesc::isDescriptor(desc)) return;
  // Visible by name to what the browse calls, as the maintenance browses hold theirs.
  rt::PrivateScope scope;
  scope.declare("DBFile", desc);
  rt::Array& d = TableDesc(desc).array();
  if (d.size() >= 3 && d.at(3).isArray()) {
    auto& heads = d.at(3).asArray()->items;
    const char* own[] = {"Menükód", "Feldolgozás", "", "", "Illeték."};
    for (size_t i = 0; i < 5 && i < heads.size(); ++i) heads[i] = Value(own[i]);
  }
  // Deleted rows are listed too, in their own colours.
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hiddenBefore = hideDeleted;
  hideDeleted = false;
  if (!DBSELECT(desc, Value(false), Value(1))) {
    hideDeleted = hiddenBefore;
    return;
  }
  table::workAreas().currentArea()->goTop();
  const Value noEdit = Value::array({Value(false), Value(false), Value(false)});
  callIfExists("KODBROWSE", {desc, window, Value::array({lookup::common::descTitle(desc), help}),
                             Value::array({Value(1), Value(2), Value(5)}), Value::array({}), Value(), Value(), colours, Value(false),
                             Value(), Value(), lookup::common::block([] { return Value(); }, "{||NIL}"), Value(), noEdit});
  hideDeleted = hiddenBefore;
}

VAB_REGISTER(sales_order_select) {
  using rt::Args;
  rt::registerFunction("EV2008", [](Args a) { return Value(EV2008(a[1])); }, 1, 1, true);
  rt::registerFunction("ORDBEALL", [](Args a) { return Value(ORDBEALL(a[1].stringOr(""))); }, 1, 1);
  rt::registerEntryPoint("MENUKARB", [](Args) { MENUKARB(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
