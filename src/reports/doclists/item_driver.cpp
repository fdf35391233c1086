#include "reports/doclists/item_driver.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value part(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
using util::sizeOf;

Value browseWindow() {
  const Value last = callIfExists("RMAXROW");
  return Value::array({Value(0), Value(0), last.isNumeric() ? last : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
}

Value noCellEdits(const Value& columns) {
  const Value flags = callIfExists("MFILL", {columns});
  if (flags.isArray()) return flags;
  return Value::array(std::vector<Value>(sizeOf(columns), Value(false)));
}

}  // namespace

void GEN_LST(const Value& table, const std::function<Value()>& setup, const Value& enter) {
  VAB_PROC("GEN_LST");
  if (!TableDesc::isDescriptor(table)) return;
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt", Value());
  Value& aSor = scope.declare("aSor", Value());
  table::WorkArea* items = table::workAreas().currentArea();
  if (!items) return;
  const int itemArea = items->number();

  for (;;) {
    table::workAreas().select(itemArea);
    items->goTop();
    aFelt = setup();
    const Value rows = part(aFelt, 1);
    if (sizeOf(rows) == 0) {
      // Esc in the criteria window, which the setup leaves open.
      callIfExists("ABLAKZAR");
      break;
    }
    const Value fields = part(aFelt, 2);
    const Value sums = part(aFelt, 3);
    const Value columns = part(aFelt, 4);
    const std::string heading = part(aFelt, 5).stringOr("");
    aFelt = rows;
    const std::string root = nameRootNow();
    aSor = askSortOrder(static_cast<int>(sizeOf(rows)));
    callIfExists("ABLAKZAR");

    table::workAreas().select(itemArea);
    PassTable pass;
    pass.q = runQuery(aSor, aFelt, root, fields, itemArea);
    // The item table's own area (no criterion, no sort) or a stopped query: no work table of
    // this pass to erase, and a name that may be another window's.
    if (!pass.q.workTable) pass.q.name.clear();
    table::workAreas().select(itemArea);
    if (pass.q.empty()) {
      sayNoData(pass.q);
      continue;
    }
    // The heading is this window's title of the table, gone with the browse however it ends.
    const DescView view(table);
    const std::string title = heading + callIfExists("GLEVSORT", {view.value(), fields, aSor}).stringOr("");
    view.setTitle(title);
    const std::string help = WMG("K") + "," + LMG(3);
    util::callOrSay("KODBROWSE", {view.value(), browseWindow(), Value::array({Value(title), Value(help)}), columns, sums, Value(),
                                  Value(), Value(), Value(false), Value(), Value(), enter, pass.q.area, noCellEdits(columns), Value(), Value(),
                                  Value(), Value(), footerTotals(columns, sums, pass.q.area)},
                    txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
    table::workAreas().select(itemArea);
  }
}

Value itemListCurrencyCheck() {
  return lookup::common::check([] {
    Value d = util::varValue("aDevFile");
    if (!TableDesc::isDescriptor(d)) d = util::varValue("deviza");
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(true), Value(),
                                                Value::array({Value(1), Value(2), Value(3)})},
                                 true);
  }, "{||KODELLEDIT(aDevFile,.F.,.T.,.T.,NIL,{1,2,3})}");
}

Value orderItemCriteria(const Value& table, const std::string& title, const Value& fields, const Value& specs,
                        const Value& sums, Value columns) {
  std::vector<Value> args{Value(0), table, Value::array({Value(5), Value(11), Value(14), Value(66), Value(), Value(true), Value(3), Value(1)}),
                          Value(title), fields, specs, Value(15), Value(20), Value(), Value(), Value("")};
  const Value rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return Value::array({rows.isArray() ? rows : Value::array({}), fields, sums, std::move(columns),
                       Value(title + args[10].stringOr(""))});
}

Value pictured(double value, const char* picture) { return VALTRANSFORM(Value::number(value), picture); }

VAB_REGISTER(doclists_item_driver) {
  rt::registerFunction("GEN_LST", [](Args a) {
    const Value setup = a[2];
    GEN_LST(a[1], [setup] { return setup.isBlock() ? setup.asBlock()->call(Args{}) : Value(); }, a[3]);
    return Value();
  }, 3, 3);
}

}  // namespace vab::doclists
