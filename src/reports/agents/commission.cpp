#include "reports/agents/commission.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/agents/agent_common.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::agents {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

double lineField(int n) {
  table::WorkArea* w = current();
  return w && n <= w->fieldCount() ? w->fieldGet(n).numberOr(0) : 0;
}

std::mutex gPercentMutex;
std::optional<double> gPercent;

}  // namespace

double JUTALEK(int nAgtor) {
  table::WorkArea* art = areaNo(nAgtor);
  const double base = art && !art->eof() ? art->fieldGet(7).numberOr(0) : 0;
  const double unit = prices::KEREKAR();
  if (unit < 0) return 0;
  // 4 % of the base and half of what the unit price is above it, per piece.
  const double perPiece = rt::money::add(rt::money::percentOf(base, 4), rt::money::times(std::max(rt::money::sub(unit, base), 0.0), 0.5));
  return rt::money::times(perPiece, lineField(4));
}

double JUTALEKSZ() {
  std::lock_guard lock(gPercentMutex);
  if (gPercent) return *gPercent;
  double percent = 0;
  const std::string path = FILEPATH("UJUTSZAZ.TXT");
  std::string text;
  if (!path.empty() && rt::readFile(rt::resolveTaskPath(path), text)) {
    size_t used = 0;
    percent = rt::parseNumber(text, &used);
    if (used == 0 || !std::isfinite(percent)) percent = 0;
  }
  if (percent <= 0) percent = 3;
  gPercent = percent;
  return percent;
}

double JUTALEKH() { return rt::roundHalfAway(rt::money::percentOf(prices::NETAR(), JUTALEKSZ()), 1); }

namespace detail {
void forgetCommissionPercent() {
  std::lock_guard lock(gPercentMutex);
  gPercent.reset();
}
}  // namespace detail

std::string BELFSZLAF() {
  table::WorkArea* line = current();
  if (!line) return "1";
  const int back = table::workAreas().current();
  const Value currency = lookup::KODKIF(rt::publics::get("szlafej"), line->fieldGet(1), Value(19), Value(false));
  table::workAreas().select(back);
  return rt::isEmpty(currency) ? "1" : "2";
}

namespace {

// The agent check of the invoice's own agent: a code of the agent table or none; the picker
// also adds and changes.
Value agentCheck() {
  return lookup::common::check([] {
    const Value d = rt::publics::get("ugynokok");
    if (!agentTableHere()) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(true), Value(true)}, true);
  }, "{||KODELLEDIT(ugynokok,.T.,.T.)}");
}

Value money12(double v) { return VALTRANSFORM(Value::number(v, 2), "999999999.99"); }

}  // namespace

Value UGYNOKBEKER(int nUgynPos) {
  const Value lines = rt::publics::get("szlatet"), heads = rt::publics::get("szlafej"), partner = rt::publics::get("partner"),
              agtor = rt::publics::get("agtor");
  std::vector<Value> specs, options;
  if (firmBegins("SULAVA")) {
    specs = {arr({heads, Value(1), Value(18)}), Value(1), arr({agtor, Value(3), Value(4)})};
    options = {doclists::lineSpec(true), doclists::lineSpec(true), Value()};
  } else {
    // The partner's agent is read by its name: its position differs between installations.
    int agentField = 14;
    if (TableDesc::isDescriptor(partner)) {
      const CurrentAreaBack back;
      if (table::WorkArea* p = currentOrOpened(partner, 1); p && p->fieldPos("PUGYNOK") > 0) agentField = p->fieldPos("PUGYNOK");
    }
    specs = {arr({heads, Value(1), Value(3)}), arr({heads, Value(1), arr({partner, Value(5), Value(agentField)})}),
             arr({agtor, Value(3), Value(19)})};
    options = {doclists::lineSpec(true), Value(), arr({Value(false), Value::number(0, 2), Value::number(999.99, 2)})};
    if ((db::switchOn("LRAZUN") || firmBegins("MELEFE")) && nUgynPos > 0) {
      specs[1] = arr({heads, Value(1), Value(nUgynPos)});
      options[1] = arr({Value(), agentCheck(), Value("99")});
    }
  }
  const std::string title = R_NYELV_KOD() == 1 ? "Ügynöki jutalék lista" : "Provision List";
  const Value window = arr({Value(8), Value(14), Value(14), Value(62), Value(), Value(true), Value(3), Value(1)});
  std::vector<Value> args{Value(0), lines, window, Value(title), arr(specs), arr(options), Value(12), Value(20), Value(1), Value(2), Value("")};
  Value values;
  if (rt::functionExists("GENLEV")) values = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, "A leválogatás");
  if (!values.isArray()) values = arr({});
  return arr({values, args[4]});
}

void UGYNOKLST() {
  VAB_PROC("UGYNOKLST");
  const Value lines = rt::publics::get("szlatet"), heads = rt::publics::get("szlafej"), agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(lines) || !TableDesc::isDescriptor(heads) || !TableDesc::isDescriptor(agtor)) return;
  const bool sulava = db::switchOn("LSULAVA");
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("aLev", Value());

  const int nAgtor = openShared("agtor", 1);
  const int headerArea = openShared("szlafej", 1);
  const int lineArea = openShared("szlatet", 1);
  if (!nAgtor || !headerArea || !lineArea) return;
  const int agentPos = areaNo(headerArea)->fieldPos("SZUGYNOK");
  table::WorkArea& line = *areaNo(lineArea);
  table::workAreas().select(lineArea);
  line.clearRelations();
  line.addRelation(nAgtor, "CIKKSZAM");
  line.setFilter(table::compileExpression("FieldGet(7 )<>'2'"), "FieldGet(7 )<>'2'");
  line.goTop();

  const Value partner = rt::publics::get("partner"), ugynokok = rt::publics::get("ugynokok");
  std::vector<Value> cols{Value(1), arr({heads, Value(1), arr({partner, Value(5), Value(3), Value()})}), arr({agtor, Value(3), Value(2)}),
                          arr({agtor, Value(3), Value(7)}),
                          computed("Eladási ár", [] { return money12(prices::KEREKAR()); }, "{||VALTRANSFORM(KEREKAR(),\"999999999.99\")}"),
                          Value(4), computed("     Érték", [] { return money12(prices::NETAR()); }, "{||VALTRANSFORM(NETAR(),\"999999999.99\")}")};
  if (sulava)
    cols.push_back(computed("Jutalék Ft", [] { return money12(JUTALEKH()); }, "{||VALTRANSFORM(JUTALEKH(),\"999999999.99\")}"));
  else
    cols.push_back(computed("Jutalék Ft", [nAgtor] { return money12(JUTALEK(nAgtor)); },
                            "{||VALTRANSFORM(JUTALEK(nAgtor),\"999999999.99\")}"));
  const Value columns = arr(cols), sums = arr({cols[6], cols[7]});

  for (;;) {
    table::workAreas().select(lineArea);
    const Value asked = UGYNOKBEKER(agentPos);
    Value aLev = arr(item(asked, 2).isArray() ? item(asked, 2).asArray()->items : std::vector<Value>{});
    Value aFelt = item(asked, 1);
    if (!aFelt.isArray() || aFelt.asArray()->size() == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    aFelt = arr(aFelt.asArray()->items);
    const std::string root = doclists::nameRootNow();
    Value aSor = arr({Value("")});
    const std::string how =
        rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Rendezettséget kér ?"), Value("Cikkszám/Megnevezés/Nem"), Value("CMN")})
                      .stringOr("N"));
    if (how == "C" || how == "M") {
      if (how == "C") {
        aLev.asArray()->items.push_back(Value(3));
        const Value blank = util::varValue("A_KULCS");
        aFelt.asArray()->items.push_back(arr({blank, blank}));
      } else {
        aLev.asArray()->items.push_back(arr({agtor, Value(3), Value(2)}));
        aFelt.asArray()->items.push_back(arr({Value(" "), Value(" ")}));
      }
      const bool noAgent = rt::isEmpty(item(item(aFelt, 2), 1));
      aSor = noAgent ? arr({Value("4"), Value("2")}) : arr({Value("4")});
    }
    callIfExists("ABLAKZAR");
    if (sulava) {
      aLev.asArray()->items.push_back(computed("", [] { return Value(BELFSZLAF()); }, "{||BELFSZLAF()}", "C"));
      aFelt.asArray()->items.push_back(arr({Value("1"), Value("1")}));
    }
    if (Value* p = rt::varRef("aFelt")) *p = aFelt;
    if (Value* p = rt::varRef("aLev")) *p = aLev;
    if (Value* p = rt::varRef("aSor")) *p = aSor;
    table::workAreas().select(lineArea);
    doclists::PassTable pass;
    pass.q = doclists::runQuery(aSor, aFelt, root, aLev, lineArea);
    table::workAreas().select(lineArea);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
      continue;
    }
    // The agent named by the from-value of the agent criterion.
    const Value agent = item(item(aFelt, 2), 1);
    std::string name;
    if (!rt::isEmpty(agent) && (agent.isString() || agentTableHere())) {
      const int back = table::workAreas().current();
      const Value found = agent.isString() ? lookup::KODKIF(partner, Value::number(rt::val(agent.asString()).value), Value(2), Value(false))
                                           : lookup::KODKIF(ugynokok, agent, Value(2), Value(false));
      table::workAreas().select(back);
      name = std::string(rt::alltrim(found.stringOr("")));
    }
    const Value dates = item(aFelt, 1);
    auto dateOf = [](const Value& v) { return v.isDate() ? dateText(v.asDate()) : std::string(); };
    const std::string title = name + " ügynök jutalék-elszámolása.\u00A0(Időszak = " + dateOf(item(dates, 1)) + "-" + dateOf(item(dates, 2)) + " )";
    // The title and the base price's heading are this window's for the time of the list.
    const DescView lineView(lines);
    lineView.setTitle(title);
    const DescView articleView(agtor);
    if (rt::Array* h = articleView.headings(); h && h->size() >= 7) h->at(7) = Value("Bázis ár");
    const Value window = arr({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
    util::callOrSay("KODBROWSE",
                    {lineView.value(), window, arr({Value(title), Value(WMG("K") + "," + LMG(3))}), columns, sums, Value(), Value(), Value(),
                     Value(), Value(), Value(), doclists::viewAction("SZAMLAKARB", 1), pass.q.area, callIfExists("MFILL", {columns})},
                    "A lista böngészése");
    table::workAreas().select(lineArea);
  }
  if (table::WorkArea* w = areaNo(lineArea)) w->clearFilter();
}

VAB_REGISTER(agents_commission) {
  rt::registerFunction("JUTALEK", [](Args a) { return Value::number(JUTALEK(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("JUTALEKH", [](Args) { return Value::number(JUTALEKH(), 1); }, 0, 0);
  rt::registerFunction("JUTALEKSZ", [](Args) { return Value::number(JUTALEKSZ()); }, 0, 0);
  rt::registerFunction("BELFSZLAF", [](Args) { return Value(BELFSZLAF()); }, 0, 0);
  rt::registerFunction("UGYNOKBEKER", [](Args a) { return UGYNOKBEKER(static_cast<int>(a[1].numberOr(0))); }, 0, 1);
  rt::registerEntryPoint("UGYNOKLST", [](Args) {
    UGYNOKLST();
    return Value();
  }, 0, 0);
}

}  // namespace vab::agents
