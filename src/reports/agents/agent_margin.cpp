#include "reports/agents/agent_margin.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/agents/agent_common.h"
#include "reports/agents/agent_turnover.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::agents {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value lineField(int n) {
  table::WorkArea* w = current();
  return w && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}

// A field of the current line's invoice header (its empty value when the header is missing).
Value headerField(int n) {
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(rt::publics::get("szlafej"), lineField(1), Value(n), Value(false));
  table::workAreas().select(back);
  return v;
}

Value lotField(const std::string& key, int field) {
  const Value lot = RBESZALL(key);
  if (rt::isEmpty(lot)) return Value(0);
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(rt::publics::get("beszall"), lot, Value(field), Value(false));
  table::workAreas().select(back);
  return rt::isEmpty(v) ? Value(0) : v;
}

}  // namespace

std::string lineKey() {
  return lineField(1).stringOr("") + rt::str(lineField(2).numberOr(0), 3);
}

Value RBESZALL(const std::string& key) {
  const Value desc = rt::publics::get("kgykszl");
  if (!TableDesc::isDescriptor(desc)) return Value(0);
  Value save;
  if (!DBSET(desc, save, Value(1))) return Value(0);
  Value result(0);
  if (table::WorkArea* w = current(); w && w->seek(Value(key), false)) {
    while (!w->eof() && !rt::isEmpty(w->fieldGet(5))) w->skip(1);
    if (!w->eof()) {
      const std::string at = w->fieldGet(1).stringOr("") + rt::str(w->fieldGet(2).numberOr(0), 3);
      if (at.compare(0, key.size(), key) == 0 && at.size() >= key.size()) result = w->fieldGet(3);
    }
  }
  DBREST(save);
  return result;
}

double ARRESKERES(const std::string& key) { return lotField(key, 10).numberOr(0); }

Value RBESZALLIT(const std::string& key) { return lotField(key, 6); }

double KERARRES() {
  double net = prices::NETAR();
  const double rate = headerField(20).numberOr(0);
  if (rate != 0) net = rt::roundHalfAway(rt::money::times(net, rate), 2);
  double unit = lineField(8).numberOr(0);
  if (db::switchOn("LKATOZE")) {
    const double special = ARRESKERES(lineKey());
    if (special != 0) unit = special;
  }
  const double cost = rt::money::times(unit, lineField(5).numberOr(0) < 0 ? 0 : lineField(4).numberOr(0));
  return rt::money::sub(net, cost);
}

std::string PNEVTDAT() {
  const Value customer = headerField(5);
  const Value performed = headerField(2);
  const int back = table::workAreas().current();
  const Value name = lookup::KODKIF(rt::publics::get("partner"), customer, Value(3), Value(false));
  table::workAreas().select(back);
  return name.stringOr("") + " " + (performed.isDate() ? dateText(performed.asDate()) : std::string());
}

std::string UGYNVAL() {
  if (!agentTableHere()) return std::string();
  const int back = table::workAreas().current();
  const Value window = arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  const Value chosen = callIfExists("KODEDIT", {rt::publics::get("ugynokok"), Value(1), Value(false), window, arr({Value(1), Value(2)})});
  table::workAreas().select(back);
  const Value name = item(chosen, 2);
  return chosen.isArray() && name.isString() ? name.asString() : std::string();
}

void UGYNLST3() {
  VAB_PROC("UGYNLST3");
  const Value lines = rt::publics::get("szlatet"), heads = rt::publics::get("szlafej"), partner = rt::publics::get("partner"),
              agtor = rt::publics::get("agtor"), ugynokok = rt::publics::get("ugynokok");
  if (!TableDesc::isDescriptor(lines) || !TableDesc::isDescriptor(heads)) return;
  const CurrentAreaBack back;
  const int headerArea = openShared("szlafej", 1);
  const int agentPos = headerAgentPos(headerArea);
  const int lineArea = openShared("szlatet", 1);
  if (!lineArea) return;
  const Value set = util::varValue("SzlaTFoSp");
  const bool agExport = util::varValue("lAgExport").logicalOr(false);
  std::vector<Value> cols{Value(1), arr({heads, Value(1), arr({partner, Value(5), Value(3)})}), Value(3), arr({agtor, Value(3), Value(2)})};
  for (size_t n : {size_t{4}, size_t{7}, size_t{8}, agExport ? size_t{11} : size_t{10}, agExport ? size_t{12} : size_t{11}})
    cols.push_back(item(set, n));

  const Value agentCheck = lookup::common::check([] {
    const Value d = rt::publics::get("ugynokok");
    if (!agentTableHere()) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(true), Value(true), Value(true)}, true);
  }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}");
  const Value specs = arr({arr({heads, Value(1), Value(2)}), arr({heads, Value(1), Value(agentPos)}), arr({heads, Value(1), Value(23)}),
                           arr({heads, Value(1), arr({partner, Value(5), Value(3)})}), Value(3), Value(1),
                           computed("Part.név és telj.dátum", [] { return Value(PNEVTDAT()); }, "{||PNEVTDAT()}", "C")});
  const Value options = arr({doclists::lineSpec(true), doclists::lineSpec(false, agentCheck), doclists::lineSpec(true, doclists::siteCheck()),
                             doclists::lineSpec(true, doclists::partnerCheck(true)), doclists::lineSpec(true, doclists::articleCodeCheck()),
                             doclists::lineSpec(true), Value()});
  table::workAreas().select(lineArea);
  const Value window = arr({Value(0), Value(9), Value(12), Value(69), Value(), Value(true), Value(3), Value(1)});
  const std::string title = "Ügynöki forgalom kimutatás";
  std::vector<Value> args{Value(0), lines, window, Value(title), specs, options, Value(15), Value(35), Value(), Value(), Value("")};
  Value values;
  if (rt::functionExists("GENLEV")) values = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, "A leválogatás");
  if (!values.isArray() || values.asArray()->size() == 0) {
    callIfExists("ABLAKZAR");
    return;
  }
  const std::string criteriaText = args[10].stringOr("");
  const Value order = doclists::askSortOrder(static_cast<int>(values.asArray()->size()));
  callIfExists("ABLAKZAR");
  const std::string root = doclists::nameRootNow();
  table::workAreas().select(lineArea);
  doclists::PassTable pass;
  pass.q = doclists::runQuery(order, values, root, specs, lineArea);
  table::workAreas().select(lineArea);
  if (pass.q.empty()) return;

  const Value margin = computed("Árrés", [] { return Value::number(rt::roundHalfAway(KERARRES(), 2), 2); }, "{||Val(Str(KERARRES(),12,2))}");
  cols.push_back(margin);
  const Value sums = arr({cols[6], cols[8], margin});
  if (agentTableHere()) cols.push_back(arr({heads, Value(1), arr({ugynokok, Value(agentPos), Value(2)})}));
  std::string help = WMG("KS");
  const bool katoze = db::switchOn("LKATOZE");
  Value f5Before;
  bool f5Set = false;
  if (katoze) {
    cols.push_back(computed("Spec.;besz.ár", [] { return Value::number(rt::roundHalfAway(ARRESKERES(lineKey()), 1), 1); },
                            "{||Val(Str(ARRESKERES(SZAMLSZM+Str(TETSZ,3)),10,1))}"));
    f5Before = lookup::common::setKey(-4, lookup::common::block([] {
      // An installation's own viewer of the supplier invoice when it has one, else the
      // incoming-supply document for viewing.
      const Value invoice = RBESZALLIT(lineKey());
      if (rt::functionExists("BeszKarbR")) return util::callIfExists("BeszKarbR", {invoice});
      return util::callOrSay("BSZKARB", {invoice, Value(4)}, "A beszállítói számla megtekintése");
    }, "{||BeszKarbR(RBESZALLIT(SZAMLSZM+Str(TETSZ,3)))}"));
    f5Set = true;
    help += ",F5:Beszállító";
  }
  if (firmBegins("DUREM") || firmBegins("LUZA")) cols.push_back(arr({heads, Value(1), Value(2)}));
  const std::string sortText = callIfExists("GLEVSORT", {lines, values, order}).stringOr("");
  const DescView view(lines);
  view.setTitle(title + criteriaText + sortText);
  const Value columns = arr(cols);
  const Value browseWindow = arr({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(1), Value(1)});
  util::callOrSay("KODBROWSE",
                  {view.value(), browseWindow, arr({Value(title + criteriaText + sortText), Value(help)}), columns, sums, Value(), Value(),
                   Value(), Value(), Value(), Value(), doclists::viewAction("SZAMLAKARB", 1), pass.q.area, callIfExists("MFILL", {columns})},
                  "A lista böngészése");
  if (f5Set) lookup::common::setKey(-4, f5Before);
  table::workAreas().select(lineArea);
}

VAB_REGISTER(agents_margin) {
  rt::registerEntryPoint("UGYNLST3", [](Args) { UGYNLST3(); return Value(); }, 0, 0);
  rt::registerFunction("KERARRES", [](Args) { return Value::number(KERARRES(), 2); }, 0, 0);
  rt::registerFunction("ARRESKERES", [](Args a) { return Value::number(ARRESKERES(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("RBESZALL", [](Args a) { return RBESZALL(a[1].stringOr("")); }, 1, 1);
  rt::registerFunction("RBESZALLIT", [](Args a) { return RBESZALLIT(a[1].stringOr("")); }, 1, 1);
  rt::registerFunction("PNEVTDAT", [](Args) { return Value(PNEVTDAT()); }, 0, 0);
  rt::registerFunction("UGYNVAL", [](Args) { return Value(UGYNVAL()); }, 0, 0);
}

}  // namespace vab::agents
