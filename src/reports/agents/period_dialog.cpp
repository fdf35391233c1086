#include "reports/agents/period_dialog.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/agents/agent_common.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/date_checks.h"
#include "util/workarea_save.h"

namespace vab::agents {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

// The group codes' empty value: from the product-group table's code field when the table is on
// the data path.
Value emptyGroupCode() {
  if (FILEPATH("ARUCSOP.DBF").empty()) return Value(std::string(9, ' '));
  const Value desc = rt::publics::get("arucsop");
  if (!TableDesc::isDescriptor(desc)) return Value(std::string(9, ' '));
  const CurrentAreaBack back;
  if (!DBSELECT(desc, Value(false), Value(1))) return Value(std::string(9, ' '));
  table::WorkArea* w = current();
  if (!w || w->fieldCount() < 1) return Value(std::string(9, ' '));
  const table::FieldDef f = w->fieldDef(1);
  if (f.type == 'C') return Value(std::string(static_cast<size_t>(f.len), ' '));
  return Value(0);
}

Value element(const Value& a, int i) {
  return Value(rt::CodeBlock::fromFunction([a, i](Args b) {
    if (b.count() >= 1 && !b[1].isNil()) a.asArray()->at(i) = b[1];
    return a.asArray()->at(i);
  }));
}

}  // namespace

PeriodGroupCriteria ADATBEKERO(const std::string& title) {
  VAB_PROC("ADATBEKERO");
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const Value spec = arr({Value(8), Value(18), Value(15), Value(62), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, arr({Value(title), callIfExists("WMG", {Value("Kk")})})});
  const Value group = emptyGroupCode();
  // {dDatol, dDatig, cTol, cIg}
  const Value v = arr({Value(rt::Date()), Value(rt::Date()), group, group});
  auto say = [](int row, const char* text) { callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(text)}); };
  auto get = [&](const Value& row, const Value& col, int i, const Value& valid, const char* name) {
    getList.asArray()->items.push_back(
        callIfExists("GETGEN", {Value(), Value(), Value(), row, col, Value(), valid, element(v, i), Value(name)}));
  };
  say(1, "Időszak      ");
  get(Value(), Value(), 1, Value(), "dDatol");
  const Value dateCheck = lookup::common::check([v] { return DATELL2(v.asArray()->at(1), v.asArray()->at(2)); }, "{||DATELL2(dDatol,dDatig)}");
  get(Value(1), Value(28), 2, dateCheck, "dDatig");
  say(2, "Termékcsoport");
  get(Value(), Value(), 3, Value(), "cTol");
  get(Value(2), Value(28), 4, Value(), "cIg");
  callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), arr({Value("DATTOL"), Value("DATIG"), Value("TCSOP"), Value("TCSOP")})});
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 27 || key == 3) break;
  }
  callIfExists("HELPCLOSE");
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
  PeriodGroupCriteria c;
  c.key = key;
  const auto& a = *v.asArray();
  c.first = a.at(1).isDate() ? a.at(1).asDate() : rt::Date();
  c.last = a.at(2).isDate() ? a.at(2).asDate() : rt::Date();
  c.groupFrom = a.at(3);
  c.groupTo = a.at(4);
  return c;
}

Value toArray(const PeriodGroupCriteria& c) { return arr({Value(c.key), c.groupFrom, c.groupTo, Value(c.first), Value(c.last)}); }

bool AGKELL(int nAgtor, const Value& from, const Value& to) {
  if (rt::isEmpty(from)) return true;
  table::WorkArea* line = current();
  table::WorkArea* art = areaNo(nAgtor);
  Value groupCode;
  if (line && art) {
    if (art->seek(line->fieldGet(3), false)) groupCode = art->fieldGet(8);
    else groupCode = lookup::emptyValue(art->fieldCount() >= 8 ? art->fieldGet(8) : Value(""));
  }
  if (from.isString()) {
    const std::string g = groupCode.stringOr(""), lo = from.asString();
    if (rt::isEmpty(to)) return g.compare(0, lo.size(), lo) == 0 && g.size() >= lo.size();
    const std::string hi = to.stringOr("");
    return g >= lo && g <= hi;
  }
  const double g = groupCode.numberOr(0), lo = from.numberOr(0);
  if (rt::isEmpty(to)) return g == lo;
  return g >= lo && g <= to.numberOr(0);
}

VAB_REGISTER(agents_period_dialog) {
  rt::registerFunction("ADATBEKERO", [](Args a) { return toArray(ADATBEKERO(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("AGKELL", [](Args a) { return Value(AGKELL(static_cast<int>(a[1].numberOr(0)), a[2], a[3])); }, 3, 3);
}

}  // namespace vab::agents
