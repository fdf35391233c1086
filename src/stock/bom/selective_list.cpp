#include "stock/bom/selective_list.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/bom/list_loop.h"
#include "stock/movements/movement_rules.h"
#include "util/byname.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value pub(const char* name) { return rt::publics::get(name); }
using rt::text;

Value articleCheck() {
  return arr({Value(true), codeBlock([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AGKOD_E()}")});
}

}  // namespace

Value beepLevColumns() {
  std::vector<Value> cols = billColumns(pub("beepul"));
  cols.push_back(stockColumn(2, true));
  cols.push_back(computedColumn("Készíthető", [] { return Value::number(producible(fieldOf(1), false)); },
                                "{||KeszM(.T.,AnyagRak(),FieldGet(1),@AE,1)[1]}", "N"));
  return Value::array(std::move(cols));
}

Value BEEP_LEV2(const Value& x) {
  const Value beepul = pub("beepul");
  const Value fields = arr({Value(1), Value(2), Value(3)});
  const Value attrs = arr({articleCheck(), articleCheck(), arr({Value(true), Value(), Value("9999999.99")})});
  return criteriaDialog(x, beepul, TableDesc(beepul).title() + " leválogatás", fields, attrs, 15);
}

void BEEP_LEV(const Value& x, int argCount) {
  VAB_PROC("BEEP_LEV");
  const Value beepul = pub("beepul");
  if (!TableDesc::isDescriptor(beepul) || !VANDBFILE("beepul")) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A beépülési jegyzék állomány nem található!")});
    return;
  }
  const Value extended = beepLevColumns();
  rt::PrivateScope scope;
  scope.declare("aSor");
  scope.declare("aFelt");
  scope.declare("AE", arr({Value(0), Value(0)}));
  if (!DBSELECT(beepul, Value(false), Value(1))) return;
  const int billArea = table::workAreas().current();
  runSelectionLoop(billArea, [] { return BEEP_LEV2(Value(0)); }, [&](const ListPass& pass) {
    const Value enter = codeBlock([] { return callOrSay("AGTOR_KARB", {fieldOf(1), Value(4)}, "Az árutörzs"); }, "{||Agtor_Karb(FieldGet(1),4)}");
    const std::string help = text(callIfExists("WMG", {Value("K")})) + "," + text(callIfExists("LMG", {Value(3)}));
    DescView view(beepul);
    const std::string title = pass.heading + text(callIfExists("GLEVSORT", {beepul, pass.fields, pass.order}));
    view.setTitle(title);
    Value columns = extended, sums, colours;
    if (x.isNil()) {
      const Value plain = pub("BEEPLstSp");
      columns = plain.isArray() ? plain : arr({Value(1), Value(2), Value(3)});
    } else if (x.isNumeric() && x.asNumber() == 0) {
      if (argCount < 2) sums = arr({Value(7), Value(8)});
      colours = arr({codeBlock([] { return colourPair(hasBill(fieldOf(2))); }, "{||if(VanBee(FieldGet(2)),{1,2},{3,4})}")});
    }
    callIfExists("KODBROWSE", {view.value(), listWindow(77), arr({Value(title), Value(help)}), columns, sums, Value(), Value(), colours,
                               Value(false), Value(), Value(), enter, pass.work,
                               readOnly(columns.asArray()->size())});
  });
}

VAB_REGISTER(stock_bom_selective_list) {
  rt::registerEntryPoint("BEEP_LEV", [](Args a) { BEEP_LEV(a[1], static_cast<int>(a.count())); return Value(); }, 0, 2);
  // A second argument is taken and changes nothing.
  rt::registerFunction("BEEP_LEV2", [](Args a) { return BEEP_LEV2(a[1]); }, 0, 2);
}

}  // namespace vab::stock::bom
