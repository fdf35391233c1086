#include "ui/form/linked_browse.h"

#include "platform/gui/controls.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/browse_search.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_layout.h"
#include "ui/form/form_values.h"
#include "ui/form/generators.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::form {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* currentArea() { return table::workAreas().area(table::workAreas().current()); }

// A hook variable that holds a code block; NIL otherwise.
Value hookBlock(std::string_view name) {
  Value v;
  return rt::findVar(name, v) && v.isBlock() ? v : Value();
}
void runWith(const Value& block, Value arg) { rt::evalBlock(block, std::span<Value>(&arg, 1)); }

// The BROWSEDATA object of a browse: the cargo of its window (the parent of its parent).
Value browseDataOf(const Value& browse) {
  auto c = controlOf(browse);
  if (!c || !c->parent() || !c->parent()->parent()) return {};
  return c->parent()->parent()->cargo;
}

bool sameArray(const Value& a, const Value& b) {
  if (a.isArray() && b.isArray()) return a.asArray().get() == b.asArray().get();
  if (a.isObject() && b.isObject()) return a.asObject().get() == b.asObject().get();
  return false;
}

void titleMark(const Value& window) { callIfExists("TITLEELL", {window}); }

// Sets the browse area's order to the browse's own; gives back the order it had (-1: unchanged).
int useBrowseOrder(table::WorkArea& w, const Value& data) {
  const int wanted = static_cast<int>(objMember(data, "nOrdNr").numberOr(0));
  if (w.order() == wanted) return -1;
  const int old = w.order();
  w.setOrder(wanted);
  return old;
}

}  // namespace

void GETUPDATE(const Value& getData, const Value& target) {
  if (Value hook = hookBlock("bGetUpdateBlk"); !hook.isNil()) runWith(hook, getData);
  const int nJel = static_cast<int>(objMember(getData, "nJel").numberOr(0));
  AGETGEN(objMember(getData, "aDataBase"), objMember(getData, "aField"), nJel, objMember(getData, "nMemo"), Value(false),
          target);
  if (Value list = objMember(getData, "TBLstBlock"); !rt::isEmpty(list)) rt::evalBlock(list);
  if (nJel < 3) {
    const Value gets = AGETLIST();
    if (gets.isArray())
      for (const Value& g : std::vector<Value>(gets.asArray()->items)) callObj(g, "SetData");
    return;
  }
  LISTGETS(getData, false);
  if (Value hook = hookBlock("bGetUpdateBlkP"); !hook.isNil()) runWith(hook, getData);
  const Value fields = objMember(getData, "aField");
  const size_t n = fields.isArray() ? fields.asArray()->size() : 0;
  Value shared;
  for (size_t i = 1; i <= n; ++i) GKODKIF(getData, static_cast<int>(i), &shared, target);
  if (shared.isArray()) LISTGETS(getData, false);
}

void GET_MOVE(const Value& move, const Value& getData, const Value& target, const Value& altMove, const Value& mp2) {
  table::WorkAreas& areas = table::workAreas();
  if (Value file = objMember(getData, "nFile"); file.isNumeric() && file.asInt() != areas.current())
    areas.select(static_cast<int>(file.asInt()));
  table::WorkArea* formArea = currentArea();
  if (!formArea) return;
  // A move repeated from the record it started at (the second press at either end) does nothing.
  const Value moveCode = rt::isEmpty(altMove) ? move : altMove;
  if (auto state = std::dynamic_pointer_cast<GetData>(getData.isObject() ? getData.asObject() : nullptr)) {
    const bool repeat = !state->lastMove.isNil() && rt::valuesEqual(state->lastMove, moveCode, true) &&
                        state->lastMoveRecord == formArea->recNo();
    state->lastMove = moveCode;
    state->lastMoveRecord = formArea->recNo();
    if (repeat) return;
  }
  const Value browse = objMember(getData, "oBrowse");
  const Value cargo = objMember(browse, "cargo");
  const int formAreaNo = areas.current();
  const bool other = cargo.isArray() && elem(cargo, 1).numberOr(0) != formAreaNo;
  if (other) areas.select(static_cast<int>(elem(cargo, 1).numberOr(0)));
  table::WorkArea* w = currentArea();
  if (!w) {
    areas.select(formAreaNo);
    return;
  }
  const uint32_t start = w->recNo();
  int oldOrder = -1;
  if (cargo.isArray() && !other && elem(cargo, 2).isNumeric() && elem(cargo, 2).asInt() != w->order()) {
    oldOrder = w->order();
    w->setOrder(static_cast<int>(elem(cargo, 2).asInt()));
  }
  auto step = [&](const char* method, int times = 1) {
    for (int i = 0; i < times; ++i) callObj(browse, method);
  };
  const int m = static_cast<int>(moveCode.numberOr(0));
  if (rt::isEmpty(altMove)) {
    switch (m) {
      case 1: case 196646: step("Up"); break;
      case 2: case 196648: step("Down"); break;
      case 3: case 327718: step("PageUp"); break;
      case 4: case 327720: step("PageDown"); break;
      case 5: case 589862: step("GoTop"); break;
      case 6: case 589864: step("GoBottom"); break;
      default: break;
    }
  } else if (m == 1048599) {
    step(elem(mp2, 2).numberOr(0) < 0 ? "Down" : "Up", 10);
  } else if (m >= 589862) {
    step(m == 589862 ? "GoTop" : "GoBottom");
  } else if (m >= 327718) {
    step(m == 327718 ? "PageUp" : "PageDown");
  } else {
    step(m == 196646 ? "Up" : "Down");
  }
  callObj(browse, "RefreshAll");
  const bool moved = start != w->recNo();
  if (other) areas.select(formAreaNo);
  if (oldOrder >= 0) w->setOrder(oldOrder);
  if (moved) {
    GETUPDATE(getData, target);
    titleMark(objMember(getData, "oWin"));
  }
}

Value GINDXTIP(const Value& data) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const int order = static_cast<int>(objMember(data, "nOrdNr").numberOr(0));
  Value result;
  areas.select(static_cast<int>(objMember(data, "nDBWork").numberOr(0)));
  if (table::WorkArea* w = currentArea(); w && order > 0 && order <= w->orderCount()) {
    const std::string key = w->orderKey(order);
    if (!rt::alltrim(key).empty()) result = rt::macroEval(key, rt::MacroMode::Restricted);  // an index key
  }
  areas.select(caller);
  return result;
}

void GT_KERES(int key, std::string& search, const Value& getData, const Value& browseArg, const Value& panel) {
  const bool withForm = getData.isObject();
  const Value browse = withForm ? objMember(getData, "oBrowse") : browseArg;
  const Value data = browseDataOf(browse);
  if (!data.isObject()) return;
  const Value keyValue = GINDXTIP(data);
  if (rt::isEmpty(keyValue)) return;
  const char type = rt::typeLetter(keyValue.type());
  table::WorkArea* w = table::workAreas().area(static_cast<int>(objMember(data, "nDBWork").numberOr(0)));
  if (!w) return;
  const Value display = objMember(data, "oRendKeres");
  auto show = [&](const std::string& text) {
    if (auto c = controlOf(display)) c->setValue(Value(text));
  };
  bool refresh = false;
  if (type == 'N' && key == 13) {
    if (!search.empty()) {
      // The order stays the browse's own afterwards.
      useBrowseOrder(*w, data);
      const uint32_t start = w->recNo();
      if (w->seek(Value::number(rt::val(search).value), false)) {
        callObj(browse, "RefreshAll");
        refresh = true;
      } else {
        w->goTo(start);
      }
    }
    search.clear();
    if (!rt::isEmpty(display)) show("");
  } else if ((objMember(data, "lVanKereses").logicalOr(false) && (type == 'C' || type == 'D' || type == 'N')) ||
             type == 'C') {
    const int oldOrder = useBrowseOrder(*w, data);
    bool isDate = false;
    size_t maxLen;
    if (type == 'N') {
      maxLen = rt::str(keyValue.asNumber()).size();
    } else {
      isDate = entry::L_DAT(std::string(1, type), keyValue);
      const size_t keyLen = rt::utf8Length(DATATOSTR(keyValue));
      maxLen = std::min(keyLen, isDate ? static_cast<size_t>(entry::DATFORMLEN() - 2) : size_t{20});
    }
    if (rt::utf8Length(search) < maxLen || key == 8) {
      if (key == 8) {
        if (!search.empty()) search.erase(search.size() - rt::utf8Right(search, 1).size());
      } else {
        std::string ch;
        rt::utf8Append(ch, static_cast<char32_t>(key));
        if (type == 'C' && rt::upperName(rt::alltrim(w->orderKey())) == rt::upperName(w->fieldName(1)))
          ch = H_UPPER(ch);
        search += ch;
      }
      if (!rt::isEmpty(display)) {
        show(type == 'N' ? search : isDate ? entry::CDATDISP(search) : H_UPPER(search));
        refresh = true;
      }
      if (type != 'N' && data.isObject()) {
        const Value sought = isDate ? Value(entry::DTOCSEARCH(search)) : Value(search);
        if (entry::SEARCH(sought, *data.asObject())) {
          callObj(browse, "RefreshAll");
          refresh = true;
        }
      }
    }
    if (oldOrder >= 0) w->setOrder(oldOrder);
  }
  if (!refresh) return;
  if (withForm) {
    GETUPDATE(getData);
    titleMark(objMember(getData, "oWin"));
  } else {
    callIfExists("LGETUPDATE", {getData, panel});
    titleMark(panel);
  }
}

void REFRESHBROWSE(const Value& descriptor, const Value& recno, const Value& all) {
  Value candidate;
  for (const char* accessor : {"GETKBROWSDATA", "GETTBROWSDATA"}) {
    const Value data = callIfExists(accessor);
    if (data.isObject() && sameArray(objMember(data, "aDataBase"), descriptor)) candidate = data;
  }
  if (!candidate.isObject()) return;
  const Value browse = objMember(candidate, "oBrowse");
  const Value cargo = objMember(browse, "cargo");
  table::WorkAreas& areas = table::workAreas();
  if (!cargo.isArray() || elem(cargo, 1).numberOr(0) != areas.current()) return;
  const int area = areas.current();
  table::WorkArea* w = currentArea();
  if (!w) return;
  const uint32_t rec = w->recNo();
  const int order = w->order();
  areas.select(static_cast<int>(elem(cargo, 1).numberOr(0)));
  if (table::WorkArea* b = currentArea()) b->setOrder(static_cast<int>(elem(cargo, 2).numberOr(0)));
  const bool onlyCurrent = !rt::isEmpty(recno) && recno.numberOr(-1) == (currentArea() ? currentArea()->recNo() : 0) &&
                           !(all.isLogical() && all.asLogical());
  callObj(browse, onlyCurrent ? "refreshCurrent" : "RefreshAll");
  areas.select(area);
  w->setOrder(order);
  w->goTo(rec);
}

Value BROWSBOLHIV(const Value& window) {
  auto win = controlOf(window);
  if (!win || win->childList().empty()) return {};
  const auto& area = win->childList().front();
  if (area->childList().empty()) return {};
  const Value browse(rt::ObjectPtr(area->childList().front()));
  return util::logicalIfExists("LBROWSWINDOW", {browse}, false) ? browse : Value();
}

VAB_REGISTER(form_linked_browse) {
  rt::registerFunction("GETUPDATE", [](Args a) {
    GETUPDATE(a[1], a[2]);
    return Value();
  }, 1, 2);
  rt::registerFunction("GET_MOVE", [](Args a) {
    GET_MOVE(a[1], a[2], a[3], a[4], a[5]);
    return Value();
  }, 2, 5);
  rt::registerFunction("GT_KERES", [](Args a) {
    std::string search = a[2].stringOr("");
    GT_KERES(static_cast<int>(a[1].numberOr(0)), search, a[3], a[4], a[5]);
    if (a.count() >= 2) a.ref(2) = Value(search);
    return Value();
  }, 2, 5);
  rt::registerFunction("GINDXTIP", [](Args a) { return GINDXTIP(a[1]); }, 1, 1);
  rt::registerFunction("REFRESHBROWSE", [](Args a) {
    REFRESHBROWSE(a[1], a[2], a[3]);
    return Value();
  }, 1, 3);
  rt::registerFunction("BROWSBOLHIV", [](Args a) { return BROWSBOLHIV(a[1]); }, 0, 1);
}

}  // namespace vab::form
