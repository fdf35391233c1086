#include "ui/browse/kodbrowse.h"

#include <algorithm>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/dates.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/event_log.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/kodbrowgen.h"
#include "ui/browse/order_switch.h"
#include "ui/browse/pbgen.h"
#include "ui/browse/seek_controls.h"
#include "ui/browse/sizing.h"
#include "ui/browse/values.h"
#include "ui/entry/in_cell.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using util::arr;
Value elem(const Value& a, size_t i) {
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : Value();
}
std::string upper(const std::string& s) { return callIfExists("H_UPPER", {Value(s)}).stringOr(rt::upper(s)); }


std::string charOf(int key) {
  std::string s;
  rt::utf8Append(s, static_cast<char32_t>(key));
  return s;
}
size_t textLen(const std::string& s) { return rt::utf8Length(s); }
std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }
// Column i of the grid as compiled texts see it.
Value columnOf(const Value& grid, size_t i) {
  Value args[] = {Value::number(static_cast<double>(i))};
  return grid.isObject() ? grid.asObject()->callMethod("GETCOLUMN", Args(std::span<Value>(args))) : Value();
}

bool isKey(int k, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), k) != codes.end(); }

// Everything the loop shares with the opening and the closing of one browse.
struct Browse {
  KodBrowseCall& call;
  Value aRetKod = Value::array();
  Value collector, defaultEdit, cellEdit;
  Value oBrowse, oWin, oData;
  std::shared_ptr<gui::BrowseControl> grid;
  std::shared_ptr<gui::Window> window;
  std::shared_ptr<BrowseData> data;
  bool lScope = false, skipMode = false, footers = false, marking = false, touch = false, rowMove = false;
  bool outerOpen = false;  // another browse of the thread was open when this one started
  Value lAppend = Value(false), lEgysor = Value(true);
  std::vector<int> typedAhead;
  Value nSListFaj;
  Value dragPhase = Value(0), dragPos;
  Value traceKept;

  explicit Browse(KodBrowseCall& c) : call(c) {}

  gui::Browse& g() { return grid->browse(); }
  table::WorkArea* area() {
    const int n = data ? data->num(BrowseData::nDBWork) : 0;
    return n > 0 ? table::workAreas().area(n) : table::workAreas().currentArea();
  }
  std::string search() const { return (*data)[BrowseData::cSearch].stringOr(""); }
  void setSearch(const std::string& s) {
    (*data)[BrowseData::cSearch] = Value(s);
    if (auto f = std::dynamic_pointer_cast<gui::Control>((*data)[BrowseData::oRendKeres].isObject()
                                                            ? (*data)[BrowseData::oRendKeres].asObject()
                                                            : nullptr))
      f->setValue(Value(s));
  }
  bool hasSearchField() const { return (*data)[BrowseData::lVanKereses].logicalOr(false); }

  bool canPick() const {
    return (*data)[BrowseData::bEdit].isNil() && (!rt::isEmpty(call.nKodFNo) || !rt::isEmpty(call.retFld));
  }
  // Fills the result and ends the loop (the keyboard event itself becomes the end event).
  void pick(int& code, bool keyboard) {
    if (!canPick()) return;
    evalOrNil(collector, {call.nKodFNo});
    if (call.retFld.isNumeric()) evalOrNil(collector, {call.retFld});
    else if (call.retFld.isArray())
      for (const Value& v : call.retFld.asArray()->items) evalOrNil(collector, {v});
    if (keyboard) code = gui::ev::Quit;
    else gui::postEvent(window, gui::ev::Quit);
  }
  void refreshAll() {
    g().refreshAll();
    g().stabilize();
  }
  bool isDataArea(const Value& obj, const Value& mp1) {
    if (!obj.isObject() || obj.asObject() != std::static_pointer_cast<rt::Object>(grid)) return false;
    if (rt::functionExists("BROWSEPOS")) return callIfExists("BROWSEPOS", {obj, mp1, oBrowse}).logicalOr(false);
    const Value x = elem(mp1, 1), y = elem(mp1, 2);
    if (!x.isNumeric() || !y.isNumeric()) return true;
    return g().hitTest({x.asNumber(), y.asNumber()}).area ==
           gui::Browse::Hit::Data;
  }

  void loop();
  bool keyboard(int key, int& code, const Value& obj);
  bool incrementalSearch(int key);
  bool fKey(int key);
  // The active order changed: search text, cargo, state, heading colours and rows follow it.
  void orderSwitched();
  // A double click on the heading of column `col` sorts by the order its heading names.
  void headingDoubleClick(int col);
  bool list(int key);
  void pickOrEdit(int& code, const Value& obj, bool keyboardEnter);
  void editMemo(gui::BrowseColumn& column, size_t colPos);
};

}  // namespace

// ------------------------------------------------------------------------------ the loop

bool Browse::incrementalSearch(int key) {
  if (!hasSearchField() || !callIfExists("ISSEARCHCH", {Value(key)}).logicalOr(false)) return false;
  table::WorkArea* wa = area();
  const int areaNo = data->num(BrowseData::nDBWork) > 0 ? data->num(BrowseData::nDBWork) : table::workAreas().current();
  const Value k = callIfExists("INDXTIP", {Value(areaNo)});
  std::string t(1, rt::typeLetter(k.type()));
  if (t != "C" && t != "D" && t != "N") return false;
  bool handled = false;
  const bool numberStart = (key >= '0' && key <= '9') || key == '-' || key == '.';
  Value number;
  if (wa && wa->order() == 0) {
    if (numberStart) {
      Value rec = Value(0);
      std::vector<Value> args{oData, rec};
      const rt::FunctionInfo* f = rt::findFunction("RECNOADATBE");
      if (f) {
        const Value end = f->fn(Args(std::span<Value>(args)));
        if (end.numberOr(27) != 27) {
          wa->goTo(static_cast<uint32_t>(args[1].numberOr(0)));
          refreshAll();
        }
      }
      return true;
    }
    return false;
  }
  if (t == "N") {
    if (!numberStart) return false;
    std::string start;
    for (int c : typedAhead)
      if (c >= '0' && c <= '9') start += static_cast<char>(c);
    typedAhead.clear();
    std::vector<Value> args{oData, Value(0), Value(start)};
    Value end = Value(27);
    if (const rt::FunctionInfo* f = rt::findFunction("NUMADATBE")) end = f->fn(Args(std::span<Value>(args)));
    if (end.numberOr(27) == 27) return true;
    number = args[1];
    handled = true;
  } else {
    std::string s = search();
    for (int c : typedAhead) s += upper(charOf(c));
    typedAhead.clear();
    const bool complete = callIfExists("L_DAT", {Value(t), k}).logicalOr(false);
    size_t maxLen = textLen(k.isString() ? k.asString() : rt::debugString(k));
    if (t == "D") {
      const std::string shown = callIfExists("DTOC", {k}).stringOr("");
      maxLen = std::min<size_t>(textLen(shown.empty() ? std::string(8, ' ') : shown),
                                static_cast<size_t>(callIfExists("DATFORMLEN").numberOr(10)) - 2);
    }
    if (textLen(s) < maxLen || key == 8) {
      if (key == 8) {
        if (!s.empty()) s = std::string(rt::utf8Left(s, textLen(s) - 1));
      } else {
        std::string ch = charOf(key);
        const std::string firstName = wa ? rt::upper(wa->fieldName(data->num(BrowseData::nDBWork) > 0 &&
                                                                          data->num(BrowseData::nDBWork) !=
                                                                              table::workAreas().current()
                                                                      ? 2
                                                                      : 1))
                                         : std::string();
        if (t == "C" && wa && rt::upper(rt::alltrim(wa->orderKey())) == firstName) ch = upper(ch);
        s += ch;
      }
      (*data)[BrowseData::cSearch] = Value(s);
      if (auto f = (*data)[BrowseData::oRendKeres]; f.isObject())
        if (auto c = std::dynamic_pointer_cast<gui::Control>(f.asObject()))
          c->setValue(Value(complete ? callIfExists("CDATDISP", {Value(s)}).stringOr(s) : upper(s)));
      handled = true;
    } else {
      return true;  // full: the key is swallowed
    }
    if (Value* v = rt::varRef("cSearchStr")) *v = Value(s);
    number = t == "D" ? callIfExists("DTOCSEARCH", {Value(s)}) : Value(s);
  }
  if (callIfExists("SEARCH", {number, oData}).logicalOr(false)) {
    refreshAll();
  } else if (t == "C" && number.isString() && upper(number.asString()) != number.asString()) {
    // Codes are kept in capitals: "át" typed finds "ÁT" when the letters as typed find nothing.
    const std::string capitals = upper(number.asString());
    if (callIfExists("SEARCH", {Value(capitals), oData}).logicalOr(false)) {
      (*data)[BrowseData::cSearch] = Value(capitals);
      if (Value* v = rt::varRef("cSearchStr")) *v = Value(capitals);
      refreshAll();
    }
  }
  return handled;
}

void Browse::orderSwitched() { browse::orderSwitched(*data, *grid, oData); }

void Browse::headingDoubleClick(int col) { headingOrder(*data, *grid, oData, call.aDataBase, col); }

bool Browse::fKey(int key) {
  if (!callIfExists("FKEY_1_12", {Value(key)}).logicalOr(false)) return false;
  const Value b = data->KeyBlock(Value(key));
  if (b.isNil()) return false;
  if (key == -7 || key == 65655) {
    if (lScope) return true;  // bounded: the order and the filter stay
    if (evalOrNil(b, {call.aAblak, call.aDataBase}).logicalOr(false)) orderSwitched();
    return true;
  }
  Value& work = (*data)[BrowseData::aFldSpecW];
  evalOrNil(b, {work});
  Value& specs = (*data)[BrowseData::aFldSpec];
  Value& saved = (*data)[BrowseData::aFldSpecSav];
  Value& cols = (*data)[BrowseData::aColumn];
  if (work.isArray() && specs.isArray() && work.asArray()->size() > specs.asArray()->size()) {
    auto& w = work.asArray()->items;
    auto& s = specs.asArray()->items;
    for (size_t i = 0; i < w.size() && w.size() > s.size(); ++i) {
      const bool beyond = i >= s.size();
      if (!beyond && callIfExists("FLDEGYEZIK", {s[i], w[i]}).logicalOr(true)) continue;
      auto ins = [&](Value& a, const Value& v) {
        if (!a.isArray()) return;
        auto& items = a.asArray()->items;
        items.insert(items.begin() + static_cast<long>(std::min(i, items.size())), v);
      };
      ins(specs, w[i]);
      ins(saved, w[i]);
      ins(cols, columnOf(oBrowse, i + 1));
    }
  }
  if (!search().empty()) setSearch("");
  if (footers) callIfExists("TFOOTINGFRISS", {oBrowse, memvar("aTetSumBlock")});
  return true;
}

bool Browse::list(int key) {
  table::WorkArea* wa = area();
  const uint32_t rec = wa ? wa->recNo() : 0;
  const Value row = (*data)[BrowseData::nRow];
  if (g().source().goTopBlock) (*g().source().goTopBlock)();
  const Value b = callIfExists("SETKEY_R", {Value(key)});
  if (b.isBlock()) {
    evalOrNil(b);
  } else if (key == 15) {
    callIfExists("SLIST", {oData, call.aAblak, nSListFaj, call.pictures, call.title});
  } else {
    std::vector<Value> pics;
    const Value& work = (*data)[BrowseData::aFldSpecW];
    const Value& specs = (*data)[BrowseData::aFldSpec];
    if (work.isArray())
      for (size_t i = 1; i <= work.asArray()->size(); ++i) {
        Value pic;
        if (!rt::isEmpty(call.pictures) && specs.isArray())
          for (size_t j = 1; j <= specs.asArray()->size(); ++j)
            if (callIfExists("FLDEGYEZIK", {elem(specs, j), elem(work, i)}).logicalOr(false) &&
                !rt::isEmpty(elem(call.pictures, j))) {
              pic = elem(call.pictures, j);
              break;
            }
        if (pic.isNil()) {
          const Value col = columnOf(oBrowse, i);
          if (col.isObject() && callIfExists("COLTAGOLT", {col}).logicalOr(false)) pic = col.asObject()->getMember("PICTURE");
        }
        pics.push_back(pic);
      }
    callIfExists("LISTAZ", {oData, Value(), memvar("Felhnev"), {}, {}, {}, {}, {}, {},
                            key == 14 ? Value(true) : Value(key), {}, {}, {}, Value::array(pics)});
  }
  (*data)[BrowseData::nRow] = row;
  if (wa) wa->goTo(rec);
  g().refreshAll();
  g().stabilize();
  return true;
}

bool Browse::keyboard(int key, int& code, const Value& obj) {
  if (marking && key == '+') {
    callIfExists("GLBEVESZ", {oBrowse});
    return true;
  }
  if (marking && key == '-' && search().empty()) {
    callIfExists("GLKIVESZ", {oBrowse});
    return true;
  }
  if (incrementalSearch(key)) return true;
  bool handled = false;
  const std::string file = elem(grid->cargo, 3).stringOr("");
  if (key == 6) {
    callIfExists("LOADFLDSEL", {oData, oWin});
    return true;
  }
  if (key == 327750) {
    callIfExists("SAVEFLDSEL", {oData});
    return true;
  }
  if (key == 20) {
    callIfExists("TRATKIV", {oData});
    return true;
  }
  if (key == 327764 && rt::varExists("tranzf")) {
    std::vector<Value> args{oData, traceKept};
    if (const rt::FunctionInfo* f = rt::findFunction("TRLIST1")) f->fn(Args(std::span<Value>(args)));
    traceKept = args[1];
    return true;
  }
  if (key == 19) {
    if (rt::isEmpty((*data)[BrowseData::aNavigBlk])) callIfExists("OSZLOPSZURBE", {columnOf(oBrowse, static_cast<size_t>(g().colPos()))});
    return true;
  }
  if (key == 327763) {
    if (!rt::isEmpty((*data)[BrowseData::aNavigBlk])) callIfExists("OSZLOPSZURKI", {columnOf(oBrowse, static_cast<size_t>(g().colPos()))});
    return true;
  }
  if (fKey(key)) return true;
  if (isKey(key, {16, 17, 15, 14, 24})) {
    if (!rt::isEmpty(memvar("Felhnev"))) return list(key);
    return false;
  }
  if (isKey(key, {402, 589869})) return callIfExists("BRCLIPBOARD", {oBrowse}), true;
  if (isKey(key, {418, 327725})) return callIfExists("BRCLIPBOARD", {oBrowse, oData}), true;
  if (isKey(key, {407, 327716})) return callIfExists("BRCLIPBOARD", {oBrowse, oData, Value(true)}), true;
  if (isKey(key, {29, 589860})) return callIfExists("BRCLIPBOARD", {oBrowse, oData, Value(false)}), true;
  if (isKey(key, {23, 589859}))
    return callIfExists("BRCLIPBOARD", {oBrowse, oData, Value(g().colPos())}), true;
  if (isKey(key, {22, 196653})) {
    if (callIfExists("PASTEKERES", {oData}).logicalOr(false)) return true;
  } else if (isKey(key, {281, 327760})) {
    callIfExists("PRINTSCREEN", {Value(true)});
    return true;
  } else if (isKey(key, {327718, 327720, 589862, 589864, 196646, 196648}) && file.find("TET") != std::string::npos) {
    Value outer = outerOpen ? GETKBROWS() : Value();
    if (callIfExists("SZLAMOVE", {Value(key), oWin, oData, outer, oBrowse, callIfExists("OGETDATA")}).logicalOr(false))
      return true;
  } else if (key >= 327745 && key <= 327770) {
    handled = callIfExists("BRPBKERES", {oData, Value(key)}).logicalOr(false);
    if (!handled) {
      const Value b = callIfExists("SETKEY_R", {Value(key)});
      if (b.isBlock()) {
        evalOrNil(b);
        handled = true;
      }
    }
  } else if (key == 12) {
    if (callIfExists("BRFLDSPEC", {oData}).logicalOr(false)) {
      if (window) window->drawingArea().setPointer(3);
      callIfExists("BROSZLUPDATE", {oData});
      if (window) window->drawingArea().setPointer(1);
    }
    handled = true;
  } else if (key == 27) {
    code = gui::ev::Quit;
  } else {
    const Value b = callIfExists("SETKEY_R", {Value(key)});
    if (b.isBlock()) evalOrNil(b);
  }
  (void)obj;
  return handled;
}

// A memo cell opens the memo editor on the field's whole text; it is editable only when the column
// has no edit mark and the record lock is had, and the lock is given back however the editor ends.
// The field and its edit mark come from the column itself: once the user has chosen other columns,
// the grid's column positions no longer match the field list the browse was called with.
void Browse::editMemo(gui::BrowseColumn& column, size_t colPos) {
  table::WorkArea* cur = table::workAreas().currentArea();
  if (!cur || !column.dataBlock) return;
  Value text;
  {
    entry::FullMemoRead reading;
    text = (*column.dataBlock)();
  }
  const Value areaNo = Value(table::workAreas().current());
  const bool editable = column.cargo.isString() ? column.cargo.asString() == "I" : elem(call.mezoEdit, colPos).isNil();
  const bool locked = editable && callIfExists("DB_IO", {areaNo, Value(4)}).logicalOr(false);
  std::string title = column.heading;
  if (size_t semi = title.find(';'); semi != std::string::npos) title.resize(semi);
  const Value win = arr({Value(6), Value(5), Value(18), Value(75), Value(), Value(true), Value(3), Value(1)});
  const Value edited = callIfExists("MEDIT", {text, win, Value(title), Value(locked)});
  if (locked) {
    if (!edited.isNil() && column.dataBlock) {
      (*column.dataBlock)(edited);
      callIfExists("DB_IO", {areaNo, Value(7)});
      g().refreshCurrent();
    }
    callIfExists("DB_IO", {areaNo, Value(6)});
  }
}

void Browse::pickOrEdit(int& code, const Value& obj, bool keyboardEnter) {
  if (!search().empty()) setSearch("");
  if (lAppend.logicalOr(false)) {
    evalOrNil(cellEdit);
    return;
  }
  if (g().colPos() > BRCOLMOD()) {
    const int colPos = g().colPos();
    const auto column = g().getColumn(colPos);
    if (column && (column->cargo.isString() ||
                   (column->dataBlock && column->dataBlock->source().find("MemoJelz(") != std::string::npos))) {
      editMemo(*column, static_cast<size_t>(colPos));
      return;
    }
    Value key = evalOrNil(cellEdit);
    if (rt::isEmpty(key)) return;
    const Value& marks = call.mezoEdit;
    auto nextEditable = [&]() {
      const size_t next = static_cast<size_t>(g().colPos()) + 1;
      const auto col = g().getColumn(static_cast<int>(next));
      const Value mark = col ? col->cargo : Value();
      return !rt::isEmpty(mark) || (mark.isLogical() && !mark.asLogical() && elem(*call.fldSpec, next).isNumeric());
    };
    (void)marks;
    while (key.numberOr(0) == 13 && g().colPos() < g().colCount() && nextEditable()) {
      g().right();
      if (callIfExists("PROGNEV").stringOr("") == "LUD") g().stabilize();
      key = evalOrNil(cellEdit);
    }
    const int k = static_cast<int>(key.numberOr(0));
    const double move = memvar("nBrMove").numberOr(0);
    if (rowMove && !rt::isEmpty(key) && (k == 13 || ((k == 65576 || k == 65574) && move >= 0)) &&
        g().rowPos() < g().rowCount()) {
      table::WorkArea* wa = area();
      const uint32_t rec = wa ? wa->recNo() : 0;
      if (k == 65574) g().up();
      else g().down();
      if (k == 13)
        for (int i = 0; i < static_cast<int>(move); ++i) g().left();
      g().stabilize();
      if (wa && wa->recNo() != rec) gui::postKey(grid, 13);
    }
    return;
  }
  if ((*data)[BrowseData::bEdit].isNil()) {
    if (canPick()) pick(code, keyboardEnter);
    else if (callIfExists("VOLTFUNC", {Value("DBKARB")}).logicalOr(false)) callIfExists("RREKEDIT", {oData, Value(2)});
    return;
  }
  if (keyboardEnter || isDataArea(obj, Value())) {
    evalOrNil((*data)[BrowseData::bEdit]);
    g().refreshCurrent();
  }
}

void Browse::loop() {
  int code = 0;
  Value mp1, mp2, obj;
  const bool logOn = EVENTLOG();
  do {
    if (logOn) code = R_APPEVENT(oBrowse, mp1, mp2, obj, dragPhase, dragPos);
    else code = gui::appEvent(mp1, mp2, obj, 0);
    bool handled = false;
    if (dragPhase.numberOr(0) == 2) {
      GORGET(dragPos, oBrowse);
      dragPhase = Value(0);
      dragPos = Value();
      continue;
    }
    auto ctl = obj.isObject() ? std::dynamic_pointer_cast<gui::Control>(obj.asObject()) : nullptr;
    const std::string cls = ctl ? ctl->className() : std::string();
    if (code == gui::ev::LbDblClick) {
      if (ctl && ctl->eventBlock(gui::ev::LbDblClick).isBlock()) {
        evalOrNil(ctl->eventBlock(gui::ev::LbDblClick), {mp1, mp2, obj});
        continue;
      }
      if (isDataArea(obj, mp1) && g().colPos() == 1 && !rt::isEmpty((*data)[BrowseData::bEdit])) {
        if (!search().empty()) setSearch("");
        evalOrNil((*data)[BrowseData::bEdit]);
        handled = true;
      } else if (cls == "XbpStatic") {
        const size_t i = 3 + static_cast<size_t>(area() ? area()->order() : 0);
        if (call.aDataBase.isArray() && call.aDataBase.asArray()->size() >= i && !rt::isEmpty(elem(elem(call.aDataBase, i), 5))) {
          callIfExists("ADATKERES", {oData, elem(call.aDataBase, i)});
          continue;
        }
      }
    } else if (code == gui::brw::HeaderClick && ctl == std::static_pointer_cast<gui::Control>(grid)) {
      if (mp2.numberOr(0) == 2) {
        headingDoubleClick(static_cast<int>(mp1.numberOr(0)));
        continue;
      }
    } else if (code == gui::ev::LbClick) {
      if (touch && isDataArea(obj, mp1) && g().colPos() <= 2 && (*data)[BrowseData::bEdit].isNil()) {
        if (ctl) ctl->handleEvent(code, mp1, mp2);
        while (!g().stabilize()) {
        }
        pick(code, false);
        continue;
      }
      if (cls == "XbpPushButton" && ctl) {
        if (Value* p = rt::varRef("aMPos")) *p = mp1;
        const std::string cap = trimmed(ctl->caption());
        auto lang = [](std::vector<Value> texts) { return callIfExists("R_NYELV", {Value::array(std::move(texts))}).stringOr(""); };
        if (!cap.empty() && cap == lang({Value("Módosít"), Value("Ändern"), Value("Change"), Value("Ispravka")})) {
          callIfExists("RREKEDIT", {oData, Value(2)});
          handled = true;
        } else if (!cap.empty() && cap == lang({Value("Bővít"), Value("Neu"), Value("New"), Value("Dodati")})) {
          callIfExists("RREKEDIT", {oData, Value(1)});
          handled = true;
        } else if (rt::upper(cap).find("ENTER") != std::string::npos && (*data)[BrowseData::bEdit].isBlock()) {
          evalOrNil((*data)[BrowseData::bEdit]);
          if (!rt::varExists("BEDITNEMVAR")) callIfExists("TDMTQ");
          grid->setFocus();
          continue;
        }
      }
    }
    if ((!handled && code == gui::ev::LbDblClick && isDataArea(obj, mp1)) ||
        (code == gui::ev::Keyboard && mp1.numberOr(0) == 13)) {
      pickOrEdit(code, obj, code == gui::ev::Keyboard);
      handled = true;
    }
    if (code == gui::ev::Wheel) {
      const Value m = callIfExists("SHIFTALTCTRL", {mp2});
      if (!rt::isEmpty(m) && !outerOpen) {
        const int k = static_cast<int>(m.numberOr(0));
        bool done = true;
        if (k == 589862) g().goTop();
        else if (k == 589864) g().goBottom();
        else if (k == 196646) g().up();
        else if (k == 196648) g().down();
        else done = false;
        if (done) {
          g().stabilize();
          continue;
        }
      }
    }
    if (code == gui::ev::Keyboard && !handled &&
        (!ctl || ctl == std::static_pointer_cast<gui::Control>(grid) || ctl.get() == window.get())) {
      const int key = static_cast<int>(mp1.numberOr(0));
      handled = keyboard(key, code, obj);
      if (hasSearchField() && !callIfExists("ISSEARCHCH", {Value(key)}).logicalOr(false) &&
          key < gui::ev::Base && !search().empty())
        setSearch("");
    }
    if (!handled && code != 0) {
      if (ctl) ctl->handleEvent(code, mp1, mp2);
      else gui::dispatchEvent({code, mp1, mp2, nullptr});
    }
    runKeyBlock((*data)[BrowseData::bKeyBlock]);
  } while (code != gui::ev::Quit);
  if (!mp1.isNil() || !mp2.isNil())
    if (auto ctl = obj.isObject() ? std::dynamic_pointer_cast<gui::Control>(obj.asObject()) : nullptr)
      ctl->handleEvent(code, mp1, mp2);
}

// ------------------------------------------------------------------------------ open and close

Value KODBROWSE(KodBrowseCall& call) {
  VAB_PROC("KODBROWSE");  // the column chooser and the key help ask who opened them
  Browse b(call);
  Value localSpecs, localSums, localFit;
  if (!call.fldSpec) call.fldSpec = &localSpecs;
  if (!call.sumSpec) call.sumSpec = &localSums;
  if (!call.fitRec) call.fitRec = &localFit;
  Value aRetKod = b.aRetKod;
  b.collector = Value(rt::CodeBlock::fromFunction([aRetKod](Args a) {
    if (a[1].isNil()) return Value();
    const Value v = a[1].isNumeric() ? table::workAreas().currentArea()->fieldGet(static_cast<int>(a[1].asNumber()))
                                    : evalOrNil(a[1]);
    aRetKod.asArray()->items.push_back(v);
    return Value();
  }));
  Browse* self = &b;
  b.defaultEdit = Value(rt::CodeBlock::fromFunction([self](Args) {
    std::vector<Value> args{self->oBrowse, self->call.aDataBase, self->lAppend, self->call.nKodFNo};
    Value r;
    if (const rt::FunctionInfo* f = rt::findFunction("DOGET")) r = f->fn(Args(std::span<Value>(args)));
    self->lAppend = args[2];
    return r;
  }));

  const Value prevDate = callIfExists("BDATFORMSET");
  const Value formState = callIfExists("GETARRAYSAVE");
  table::WorkArea* cur = table::workAreas().currentArea();
  b.marking = cur && cur->cargo.isArray();
  b.outerOpen = !rt::isEmpty(GETKBROWS()) || !rt::isEmpty(callIfExists("GETTBROWS"));
  b.touch = rt::varExists("TScreen");
  rt::PrivateScope scope;
  scope.declare("aMPos");
  const Value tooltip = memvar("oToolTip");
  Value prevProducer;
  if (tooltip.isObject()) prevProducer = tooltip.asObject()->callMethod("SETTHREAD", Args());
  if (!rt::isEmpty(call.sumBlock)) {
    scope.declare("aTetSumBlock", call.sumBlock.isArray() ? call.sumBlock : arr({call.sumBlock}));
    b.footers = true;
  }
  Value pbColor;
  if (Value* p = rt::varRef("PBColor"); p && p->isArray()) {
    pbColor = callIfExists("ACLONE", {*p});
    if (pbColor.isNil()) pbColor = *p;
    *p = Value();
  }
  const KBrowseSlots outer = saveKBrowse();
  if (auto t = gui::currentThread(); t && RTHREAD()) {
    Value cargo;
    try {
      cargo = t->getMember("CARGO");
    } catch (const rt::RuntimeError&) {
    }
    const Value listSpec = elem(cargo, 3);
    if (!rt::isEmpty(listSpec)) {
      rt::assignVar("cKimFldSpec", elem(listSpec, 1));
      rt::assignVar("cKimNev", elem(listSpec, 3));
    }
  }
  const int current = table::workAreas().current();
  if (call.dbWork.isNil()) call.dbWork = Value(current);
  b.lScope = !call.bBof.isNil() && !call.bEof.isNil();
  b.skipMode = b.lScope || call.dbWork.numberOr(current) != current;
  const Value prevPointer = callIfExists("WAITICON");

  BrowGenCall gen;
  gen.oBrowse = &b.oBrowse;
  gen.aDataBase = call.aDataBase;
  gen.aWin = call.aAblak;
  gen.title = call.title;
  gen.fldSpecs = call.fldSpec;
  gen.sumSpec = *call.sumSpec;
  gen.codeField = call.nKodFNo;
  gen.colorBlocks = call.colorBlocks;
  gen.mezoEdit = call.mezoEdit;
  gen.fit = call.fitRec;
  gen.pictures = call.pictures;
  gen.oWin = &b.oWin;
  gen.bounded = Value(b.skipMode);
  gen.oBrowseData = &b.oData;
  gen.lowerBound = call.bBof;
  gen.upperBound = call.bEof;
  gen.dbWork = call.dbWork;
  gen.footing = Value(b.footers);
  KODBROWGEN(gen);
  b.grid = b.oBrowse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(b.oBrowse.asObject()) : nullptr;
  b.window = b.oWin.isObject() ? std::dynamic_pointer_cast<gui::Window>(b.oWin.asObject()) : nullptr;
  b.data = asBrowseData(b.oData);
  if (!b.grid || !b.window || !b.data) {
    callIfExists("NORMALICON", {prevPointer});
    if (b.window) callIfExists("ABLAKZAR", {b.oWin});
    restoreKBrowse(outer);
    return b.aRetKod;
  }
  BrowseData& d = *b.data;
  const int work = d.num(BrowseData::nDBWork);
  if (work > 0 && work != current)
    if (table::WorkArea* wa = table::workAreas().area(work); wa && cur)
      cur->goTo(static_cast<uint32_t>(wa->fieldGet(1).numberOr(0)));

  // The cell editor.
  if (rt::isEmpty(call.cellEdit)) b.cellEdit = b.defaultEdit;
  else if (call.cellEdit.isBlock()) b.cellEdit = call.cellEdit;
  else if (call.cellEdit.isString() && rt::ltrim(call.cellEdit.asString()).substr(0, 1) == "{")
    b.cellEdit = Value(rt::macroBlock(rt::ltrim(call.cellEdit.asString())));
  else b.g().setLeftFrozen(1);

  d[BrowseData::nOrdNr] = Value(cur ? cur->order() : 0);
  if (b.skipMode) {
    table::WorkArea* wa = table::workAreas().area(work);
    const bool sortedWork = work != current && wa && wa->fieldCount() > 2 && wa->orderCount() >= 2 &&
                            !trimmed(wa->orderKey(2)).empty();
    if (!sortedWork) b.lScope = true;
  }
  Value ordNames;
  if (Value* p = rt::varRef("aOrdNev"); p && !rt::isEmpty(*p)) {
    ordNames = *p;
    *p = Value();
  }
  d[BrowseData::lSortWork] = Value(work != current);
  d[BrowseData::bEdit] = call.bEdit;
  const size_t descLen = call.aDataBase.isArray() ? call.aDataBase.asArray()->size() : 0;
  table::WorkArea* wa = table::workAreas().area(work);
  const bool noPartial = !callIfExists("VANRESZBR").logicalOr(false);
  const bool secondKey = cur && cur->orderCount() >= 2 && !trimmed(cur->orderKey(2)).empty();
  const bool workIndexed = work != current && wa && wa->orderCount() >= 1 && wa->fieldCount() == 2;
  const bool search = (noPartial && (!ordNames.isNil() || (!b.lScope && secondKey) || workIndexed)) ||
                      (!b.lScope && work == current && descLen > 3);
  d[BrowseData::lVanKereses] = Value(search);
  const Value recCount = call.fitRec->logicalOr(false) && wa ? Value::number(static_cast<double>(wa->lastRec())) : Value();
  const Value firstSize = callIfExists("SIZECALC", {b.oWin, b.oBrowse, recCount, Value(), Value(b.footers)});

  const Value help = elem(call.title, 2);
  if (call.title.isArray() && !rt::isEmpty(help)) {
    Value widest, secondRow;
    PbGenCall pb;
    pb.window = b.oWin;
    pb.keyList = help.stringOr("");
    pb.browseData = b.oData;
    pb.oneRow = &b.lEgysor;
    pb.search = Value(search);
    pb.width = &widest;
    pb.widen = &secondRow;
    pb.colours = pbColor;
    d[BrowseData::aPushButton] = PBGEN(pb);
    if (secondRow.logicalOr(false))
      callIfExists("SIZECALC", {b.oWin, b.oBrowse, Value(), Value::number(widest.numberOr(0) + 5), Value(b.footers)});
  }
  gui::Control& area = b.window->drawingArea();
  if (search) {
    if (!ordNames.isNil()) d[BrowseData::aBRendNev] = ordNames;
    makeSeekControls(area, d, b.oData, true);
  } else {
    d[BrowseData::cSearch] = Value("");
  }
  // The window's own resize handling (private to the table browse, not a registered routine).
  // The resize event comes to the window; the layout follows its drawing area's new size.
  b.window->setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([self](Args a) {
    bool one = self->lEgysor.logicalOr(true);
    if (self->window && !self->window->destroyed()) {
      gui::Control& drawn = self->window->drawingArea();
      const Value now = Value::array({Value::number(drawn.size().width), Value::number(drawn.size().height)});
      SIZE(a[1], drawn, now, one, self->oData, (*self->data)[BrowseData::lVanKereses].logicalOr(false));
    }
    self->lEgysor = Value(one);
    return Value();
  })));
  auto fitWindow = [&] {
    if (b.window->frameState() != 2) callIfExists("ABLAKIGAZIT", {call.aAblak, b.oWin});
  };
  fitWindow();
  {
    std::vector<Value> follow;
    if (d[BrowseData::aPushButton].isArray()) follow = d[BrowseData::aPushButton].asArray()->items;
    if (d[BrowseData::oRendKeres].isObject()) follow.push_back(d[BrowseData::oRendKeres]);
    area.cargo = Value::array(std::move(follow));
  }
  callIfExists("BRSIZE", {b.oBrowse, b.oWin, b.lEgysor, Value(search)});
  if (call.fldSpec->isArray() && call.fldSpec->asArray()->size() > 2) b.g().setLeftFrozen(1);
  if (d[BrowseData::aPushButton].isArray())
    for (const Value& p : d[BrowseData::aPushButton].asArray()->items)
      if (auto c = p.isObject() ? std::dynamic_pointer_cast<gui::Control>(p.asObject()) : nullptr) c->show();
  registerKBrowse(b.oBrowse, b.oData);
  evalOrNil(elem(call.title, 4));
  if (Value v = memvar("nSListFaj"); v.isNumeric()) b.nSListFaj = v;
  Value keptLayout;
  bool layoutApplied = false;
  if (Value v = memvar("cKimFldSpec"); !rt::isEmpty(v)) {
    callIfExists("KIMOSZLSEL", {b.oData, b.oWin});
    keptLayout = v;
    layoutApplied = true;
    rt::assignVar("cKimFldSpec", Value(""));
    callIfExists("SIZECALC", {b.oWin, b.oBrowse, recCount, Value(), Value(b.footers), firstSize, Value(search), b.lEgysor});
    fitWindow();
    callIfExists("BRSIZE", {b.oBrowse, b.oWin, b.lEgysor, Value(search)});
  }
  if (b.touch) area.setColorBG(8);
  b.grid->show();
  b.window->show();
  b.grid->setFocus();
  // Keys typed before the window appeared start the search; other early events are dropped.
  for (;;) {
    Value m1, m2, o;
    const int c = gui::appEvent(m1, m2, o, 1);
    if (c == 0) break;
    if (c == gui::ev::Keyboard && m1.isNumeric() && m1.asNumber() >= 0 && m1.asNumber() < gui::key::Virtual &&
        gui::key::isChar(static_cast<int>(m1.asNumber())))
      b.typedAhead.push_back(static_cast<int>(m1.asNumber()));
  }
  evalOrNil(elem(call.title, 3));
  if (rt::functionExists("DUMEKAV") && callIfExists("DUMEKAV").logicalOr(false)) callIfExists("KBRGOBOTTOM");
  b.window->cargo = b.oData;
  callIfExists("NORMALICON", {prevPointer});
  b.rowMove = memvar("nBrMove").isNumeric();
  if (b.footers) callIfExists("TFOOTINGFRISS", {b.oBrowse, memvar("aTetSumBlock")});
  if (!b.typedAhead.empty()) {
    gui::postKey(b.grid, b.typedAhead.back());
    b.typedAhead.pop_back();
  }
  if (EVENTLOG()) scope.declare("cEvent", Value(""));

  try {
    b.loop();
  } catch (...) {
    restoreKBrowse(outer);
    b.window->setEventBlock(gui::ev::Resize, Value());
    callIfExists("ABLAKZAR", {b.oWin});
    throw;
  }

  // Closing.
  if (memvar("lFldSpModSav").logicalOr(false)) {
    const Value& s = d[BrowseData::aFldSpec];
    const Value& w = d[BrowseData::aFldSpecW];
    if (s.isArray() && w.isArray() && s.asArray()->size() != w.asArray()->size()) {
      *call.fldSpec = w;
      *call.sumSpec = d[BrowseData::aSumSpecW];
    }
  }
  restoreKBrowse(outer);
  b.window->setEventBlock(gui::ev::Resize, Value());  // it refers to this call's state
  b.window->hide();
  d.Destroy();
  if (rt::functionExists("ABLAKZAR")) callIfExists("ABLAKZAR", {b.oWin});
  else b.window->destroy();
  if (prevDate.isString()) rt::setDateFormat(rt::currentTask().settings, prevDate.asString());
  if (!formState.isNil()) callIfExists("GETARRAYREST", {formState});
  if (layoutApplied) rt::assignVar("cKimFldSpec", keptLayout);
  if (tooltip.isObject()) {
    Value args[] = {prevProducer};
    tooltip.asObject()->callMethod("SETTHREAD", Args(std::span<Value>(args)));
  }
  if (b.aRetKod.asArray()->size() == 2 && rt::varExists("bCargoSkip"))
    callIfExists("GLKODCSERE", {b.aRetKod, call.retFld});
  if (!ordNames.isNil()) rt::assignVar("aOrdNev", ordNames);
  if (EVENTLOG()) {
    const Value text = memvar("cEvent");
    if (!rt::isEmpty(text)) writeEventLog(text);
  }
  if (!rt::isEmpty(pbColor)) rt::assignVar("PBColor", pbColor);
  return b.aRetKod;
}

VAB_REGISTER(ui_browse_kodbrowse) {
  rt::registerFunction("KODBROWSE", [](Args a) {
    KodBrowseCall c;
    Value specs = a[4], sums = a[5], fit = a[17];
    c.aDataBase = a[1];
    c.aAblak = a[2];
    c.title = a[3];
    c.fldSpec = a.count() >= 4 ? &a.ref(4) : &specs;
    c.sumSpec = a.count() >= 5 ? &a.ref(5) : &sums;
    c.nKodFNo = a[6];
    c.retFld = a[7];
    c.colorBlocks = a[8];
    c.flag9 = a[9];
    c.bBof = a[10];
    c.bEof = a[11];
    c.bEdit = a[12];
    c.dbWork = a[13];
    c.mezoEdit = a[14];
    c.cellEdit = a[15];
    c.pictures = a[16];
    c.fitRec = a.count() >= 17 ? &a.ref(17) : &fit;
    c.flag18 = a[18].isLogical() ? a[18] : Value(true);
    c.sumBlock = a[19];
    return KODBROWSE(c);
  }, 2, 19);
}

}  // namespace vab::browse
