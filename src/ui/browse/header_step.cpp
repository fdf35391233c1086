#include "ui/browse/header_step.h"

#include "platform/gui/window.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/footers.h"
#include "ui/browse/record_list.h"
#include "ui/browse/values.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value send(const Value& obj, std::string_view method) {
  return obj.isObject() ? obj.asObject()->callMethod(method, Args()) : Value();
}
Value* cargoOf(const Value& grid) {
  auto c = grid.isObject() ? std::dynamic_pointer_cast<gui::Control>(grid.asObject()) : nullptr;
  return c ? &c->cargo : nullptr;
}
Value cargo(const Value& grid) {
  const Value* c = cargoOf(grid);
  return c ? *c : memberOf(grid, "CARGO");
}
std::string aliasOf(const Value& grid) { return rt::upper(elem(cargo(grid), 3).stringOr("")); }
// The system's non-exact comparison: the alias begins with the name.
bool matches(const std::string& alias, const std::string& name) { return !name.empty() && alias.rfind(name, 0) == 0; }
int openArea(const std::string& alias) { return alias.empty() ? 0 : table::workAreas().areaOf(alias); }
Value visibleVar(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}
std::string asText(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }
Value headerKey(table::WorkArea& w) {
  const std::string key = w.orderCount() >= 1 ? w.orderKey(1) : std::string();
  return rt::alltrim(key).empty() ? Value() : rt::macroEval(key, rt::MacroMode::Restricted);
}

// The move code of a stepping key and the grid message of the list case: the key is classified
// by range, so that any other code below Alt+Up counts as Shift+Down.
struct Step {
  int move;
  const char* message;
};
Step stepOf(int key) {
  if (key >= 589862) return key == 589862 ? Step{5, "GOTOP"} : Step{6, "GOBOTTOM"};
  if (key >= 327718) return key == 327718 ? Step{3, "PAGEUP"} : Step{4, "PAGEDOWN"};
  return key == 196646 ? Step{1, "UP"} : Step{2, "DOWN"};
}

}  // namespace

std::string headerAliasOf(const std::string& lineAlias) {
  const std::string a = rt::upper(lineAlias);
  if (a.find("TET") != std::string::npos) return rt::strtran(a, "TET", "FEJ");
  if (a.rfind("SZT", 0) == 0) return "SZF" + a.substr(3);
  return {};
}

bool FEJTETLIST(const Value& lineGrid, const Value& win2, const Value& win3, Value& fejArea, Value& fejGet, Value& list) {
  const std::string lineAlias = aliasOf(lineGrid);
  const std::string fejAlias = headerAliasOf(lineAlias);
  fejGet = Value(false);
  if (fejAlias.empty() || lineAlias.empty()) return false;
  const bool stepsLines = rt::varExists("nTBRecMove");
  if (win2.isObject()) {
    if (matches(aliasOf(win2), fejAlias)) {
      fejArea = elem(cargo(win2), 1);
      fejGet = Value(true);
      return true;
    }
    if (matches(aliasOf(win2), lineAlias) && stepsLines && openArea(fejAlias) > 0) {
      fejArea = Value(openArea(fejAlias));
      list = win2;
      return true;
    }
  }
  if (win3.isObject() && matches(aliasOf(win3), lineAlias) && stepsLines && openArea(fejAlias) > 0) {
    fejArea = Value(openArea(fejAlias));
    list = win3;
    return true;
  }
  return false;
}

void BRFEJGOTO(const Value& key) {
  table::WorkArea& w = table::workAreas().need("BRFEJGOTO");
  const int order = w.order();
  if (order != 1) w.setOrder(1);
  w.seek(key, false);
  if (order != 1) w.setOrder(order);
}

void GTITLEUPDATE(const Value& win, const Value& oldText, const Value& newText) {
  auto w = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  const std::string from = asText(oldText), to = asText(newText);
  if (!w || from.empty()) return;  // an empty number would be "found" everywhere
  const std::string title = w->title();
  if (title.find(from) != std::string::npos) w->setTitle(rt::strtran(title, from, to));
}

bool SZLAMOVE(const Value& keyArg, const Value& win, const Value& browseData, const Value& win4, const Value& win5,
              const Value& fejGetData) {
  const Value sums = visibleVar("aTetSumBlock");
  const bool footers = sums.isArray();
  const Value grid = memberOf(browseData, "OBROWSE");
  Value fejArea, fejGet, list;
  if (!FEJTETLIST(grid, win4, win5, fejArea, fejGet, list)) return false;
  if (!rt::varExists("aFejGet")) return false;
  table::WorkAreas& areas = table::workAreas();
  const int lineArea = static_cast<int>(elem(cargo(grid), 1).numberOr(areas.current()));
  const Step step = stepOf(static_cast<int>(keyArg.numberOr(0)));
  Value oldKey, newKey;
  if (fejGet.logicalOr(false)) {
    areas.select(static_cast<int>(fejArea.numberOr(0)));
    table::WorkArea& h = areas.need("SZLAMOVE");
    oldKey = headerKey(h);
    callIfExists("GET_MOVE", {Value(step.move), fejGetData, visibleVar("aFejGet")});
    newKey = headerKey(h);
    areas.select(lineArea);
  } else {
    table::WorkArea& l = areas.need("SZLAMOVE");
    oldKey = l.fieldGet(1);
    Value* c = cargoOf(list);
    if (c && c->isArray() && c->asArray()->size() == 5) l.goTo(static_cast<uint32_t>(elem(*c, 5).numberOr(0)));
    send(list, step.message);
    send(list, "REFRESHALL");
    if (c) {
      if (!c->isArray()) *c = Value::array();
      c->asArray()->items.resize(5);
      c->asArray()->items[4] = Value(static_cast<long long>(l.recNo()));
    }
    newKey = l.fieldGet(1);
    if (!rt::valuesEqual(oldKey, newKey, true)) {
      areas.select(static_cast<int>(fejArea.numberOr(0)));
      BRFEJGOTO(newKey);
      const Value getData = callIfExists("OGETDATA");
      callIfExists("GETUPDATE", {getData, visibleVar("aFejGet")});
      callIfExists("TITLEELL", {memberOf(getData, "OWIN")});
      areas.select(lineArea);
    }
  }
  if (Value* moved = rt::varRef("nTBRecMove"))
    if (table::WorkArea* cur = areas.currentArea()) *moved = Value(static_cast<long long>(cur->recNo()));
  if (rt::valuesEqual(oldKey, newKey, true)) return true;
  TETBRUPDATE(newKey, browseData);
  const std::string oldText = asText(oldKey);
  if (auto w = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
      w && !oldText.empty() && w->title().find(oldText) != std::string::npos)
    GTITLEUPDATE(win, Value(oldText), newKey);
  const Value desc = memberOf(browseData, "ADATABASE");
  const Value head = elem(desc, 1);
  if (head.isArray() && elem(head, 2).isString() && !oldText.empty()) {
    const std::string t = elem(head, 2).asString();
    if (t.find(oldText) != std::string::npos) head.asArray()->items[1] = Value(rt::strtran(t, oldText, asText(newKey)));
  }
  send(grid, "REFRESHALL");
  if (footers) {
    table::WorkArea* cur = areas.currentArea();
    const uint32_t rec = cur ? cur->recNo() : 0;
    TFOOTINGFRISS(grid, sums);
    if (cur) cur->goTo(rec);
  }
  return true;
}

VAB_REGISTER(ui_browse_header_step) {
  rt::registerFunction("SZLAMOVE", [](Args a) { return Value(SZLAMOVE(a[1], a[2], a[3], a[4], a[5], a[6])); }, 3, 6);
  rt::registerFunction("FEJTETLIST", [](Args a) {
    Value area, fejGet, list;
    Value& ra = a.count() >= 4 ? a.ref(4) : area;
    Value& rf = a.count() >= 5 ? a.ref(5) : fejGet;
    Value& rl = a.count() >= 6 ? a.ref(6) : list;
    return Value(FEJTETLIST(a[1], a[2], a[3], ra, rf, rl));
  }, 1, 6);
  rt::registerFunction("BRFEJGOTO", [](Args a) {
    BRFEJGOTO(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("GTITLEUPDATE", [](Args a) {
    GTITLEUPDATE(a[1], a[2], a[3]);
    return Value();
  }, 3, 3);
}

}  // namespace vab::browse
