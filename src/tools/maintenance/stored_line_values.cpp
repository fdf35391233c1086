// TNETELL: the invoice lines chosen by their stored values (net value, VAT amount, VAT code) and
// the usual criteria, listed beside the line's value at settlement price. The selective list's
// road: criteria window, sort dialog, the query into a work table named after the start time,
// the no-data message or the browse with the sort order in its heading, the work table deleted.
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
#include "platform/table/table.h"
#include "tools/maintenance/list_road.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kTitle = "Állományban rögzített tétel értékek leválogatása";

}  // namespace

// TELSZERTEK: the current invoice line's quantity at its settlement price, to the fillér; 0 for
// a line with a negative unit price.
double TELSZERTEK() {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->eof()) return 0;
  if (a->fieldGet("ELEGYSAR").numberOr(0) < 0) return 0;
  return rt::roundHalfAway(rt::money::times(a->fieldGet("ELSZAMAR").numberOr(0), a->fieldGet("ELMENNY").numberOr(0)), 2);
}

void TNETELL() {
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = true;
  struct Back {
    bool& flag;
    bool was;
    ~Back() { flag = was; }
  } back{hide, hid};

  const Value szlatet = util::varValue("szlatet"), szlafej = util::varValue("szlafej");
  if (!TableDesc::isDescriptor(szlatet) || !TableDesc::isDescriptor(szlafej)) return;
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt");
  Value& aSor = scope.declare("aSor");
  auto& areas = table::workAreas();
  if (!DBSELECT(szlafej, Value(false), Value(1))) return;
  Value itemArea;
  if (!DBSELECT(szlatet, Value(false), Value(1), Value(), &itemArea)) return;
  const int items = static_cast<int>(itemArea.numberOr(0));
  table::WorkArea* t = areas.area(items);
  const int tNetto = t ? t->fieldPos("TNETTO") : 0, tAfa = t ? t->fieldPos("TAFA") : 0, tAfaKod = t ? t->fieldPos("TAFAKOD") : 0;
  // An installation whose invoice lines keep no values of their own has nothing to list.
  if (tNetto == 0 || tAfa == 0 || tAfaKod == 0) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A számlatételek nem tárolnak tételértéket (TNETTO, TAFA, TAFAKOD): nincs mit leválogatni.")});
    return;
  }

  const Value tphely = util::varValue("tphely"), fado = util::varValue("fado"), agtor = util::varValue("agtor");
  const Value fields = Value::array({Value::array({szlafej, Value(1), Value(23)}), Value::array({szlafej, Value(1), Value(2)}), Value(1),
                                     Value(3), Value(tNetto), Value(tAfa), Value(tAfaKod), Value(8),
                                     Value::array({agtor, Value(3), Value(8)})});
  auto codeCheck = [](const Value& table, const char* text) {
    return listBlock([table](Args) { return Value(util::logicalIfExists("KODELLEDIT", {table, Value(false), Value(true)}, true)); }, text);
  };
  const Value specs = Value::array(
      {Value::array({Value(true), codeCheck(tphely, "{||KodEllEdit(tphely,.F.,.T.)}")}), Value::array({Value(true)}),
       Value::array({Value(true)}),
       Value::array({Value(true), listBlock([](Args) { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AgKod_E()}")}),
       Value::array({Value(true)}), Value::array({Value(true)}),
       Value::array({Value(true), codeCheck(fado, "{||KodEllEdit(fado,.F.,.T.)}")}), Value::array({Value(true)}), Value()});
  std::vector<Value> args{Value(0), szlatet,
                          Value::array({Value(2), Value(7), Value(12), Value(70), Value(), Value(true), Value(3), Value(1)}),
                          Value(kTitle), fields, specs, Value(15), Value(35), Value(), Value(), Value("")};
  if (criteriaWindowMissing()) return;
  aFelt = callWithArgs("GENLEV", args);
  if (static_cast<int>(callIfExists("LASTKEY").numberOr(0)) == 27 || rt::isEmpty(aFelt)) {
    callIfExists("ABLAKZAR");
    return;
  }
  const std::string title = std::string(kTitle) + args[10].stringOr("");
  const ListWork work(aSor, aFelt, fields, items);
  if (!work.found()) return;
  const Value partner = util::varValue("partner");
  const Value value = Value::array(
      {Value("Érték;beszerz.áron"), listBlock([](Args) { return Value::number(rt::parseNumber(rt::str(TELSZERTEK(), 13, 2)), 2); }, "{||TelSzErtek()}"),
       Value("N")});
  const Value cols = Value::array({Value(1), Value::array({szlafej, Value(1), Value(23)}), Value::array({szlafej, Value(1), Value(2)}),
                                   Value::array({szlafej, Value(1), Value::array({partner, Value(5), Value(3)})}), Value(2), Value(3),
                                   Value(4), Value(tNetto), Value(tAfa), Value(tAfaKod), Value(8), value});
  const Value totals = Value::array({Value(tNetto), Value(tAfa), value});
  const Value open = invoiceOfRow();
  DescView view(szlatet);  // the list's heading in this task only
  view.setTitle(title + callIfExists("GLEVSORT", {szlatet, fields, aSor}).stringOr(""));
  const Value& titleSlot = view.head().at(2);
  areas.select(items);
  callIfExists("KODBROWSE", {view.value(), Value::array({Value(2), Value(1), Value(24), Value(76), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({titleSlot, Value(WMG("K") + "," + callIfExists("LMG", {Value(3)}).stringOr(""))}), cols,
                             totals, Value(), Value(), Value(), Value(), Value(), Value(), open, work.area(), callIfExists("MFILL", {cols})});
}

VAB_REGISTER(tools_stored_line_values) {
  rt::registerEntryPoint("TNETELL", [](Args) {
    TNETELL();
    return Value();
  }, 0, 0);
  rt::registerFunction("TELSZERTEK", [](Args) { return Value::number(TELSZERTEK(), 2); }, 0, 0);
}

}  // namespace vab::tools
