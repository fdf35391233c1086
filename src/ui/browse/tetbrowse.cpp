#include "ui/browse/tetbrowse.h"

#include <algorithm>
#include <cmath>
#include <span>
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
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/event_log.h"
#include "ui/browse/footers.h"
#include "ui/browse/header_step.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/kodbrowgen.h"
#include "ui/browse/line_edit.h"
#include "ui/browse/order_switch.h"
#include "ui/browse/pbgen.h"
#include "ui/browse/seek_controls.h"
#include "ui/browse/sizing.h"
#include "ui/browse/values.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

std::string upper(const std::string& s) { return callIfExists("H_UPPER", {Value(s)}).stringOr(rt::upper(s)); }
std::string charOf(int key) {
  std::string s;
  rt::utf8Append(s, static_cast<char32_t>(key));
  return s;
}
// Column i of the grid as compiled texts see it: the column filter takes the column itself.
Value columnOf(const Value& grid, int i) {
  Value args[] = {Value::number(i)};
  return grid.isObject() ? grid.asObject()->callMethod("GETCOLUMN", rt::Args(std::span<Value>(args))) : Value();
}
bool isKey(int k, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), k) != codes.end(); }
std::string lang(const char* hu, const char* de, const char* en, const char* sr) {
  return callIfExists("R_NYELV", {Value::array({Value(hu), Value(de), Value(en), Value(sr)})}).stringOr(hu);
}
bool startsWith(const std::string& s, const std::string& p) { return !p.empty() && s.rfind(p, 0) == 0; }

// The main thread has no thread object with the line-browse members: its browse, state and
// window are kept here (touched on the GUI thread only).
Value mainGrid, mainData, mainWin;

std::shared_ptr<gui::FunctionThread> lineThread() {
  auto t = gui::currentThread();
  if (!t) return nullptr;
  try {
    t->getMember("OTBROWSE");
  } catch (const rt::RuntimeError&) {
    return nullptr;
  }
  return t;
}

void registerLineBrowse(const Value& grid, const Value& data, const Value& win) {
  if (auto t = lineThread()) {
    t->setMember("OTBROWSE", grid);
    t->setMember("OTBROWSEDATA", data);
    if (!data.isNil()) t->setMember("OLASTBROWSEDATA", data);
    return;
  }
  mainGrid = grid;
  mainData = data;
  mainWin = win;
}

// The window a grid stands in.
Value windowOf(const std::shared_ptr<gui::BrowseControl>& grid) {
  gui::Window* w = grid ? grid->window() : nullptr;
  if (!w) return mainWin;
  return Value(std::static_pointer_cast<rt::Object>(std::static_pointer_cast<gui::Control>(w->shared_from_this())));
}

// Everything the loop shares with the opening and the end of one call.
struct LineBrowse {
  TetBrowseCall& call;
  Value oBrowse, oWin, oData;
  std::shared_ptr<gui::BrowseControl> grid;
  std::shared_ptr<gui::Window> window;
  std::shared_ptr<BrowseData> data;
  bool footers = false, bounded = false, autoFirst = false, fromSelection = false, rowMove = false;
  Value action;          // the action block (a stored number or text is never run)
  Value lAppend = Value(false);
  Value result;          // the last Ctrl+Enter block's value
  int lastKey = 27;
  double lastNumber = 0;
  std::string table;     // the browsed table's alias (from the grid's cargo)
  bool returned = false;  // left early with the window open
  Value returnedKey;

  explicit LineBrowse(TetBrowseCall& c) : call(c) {}
  gui::Browse& g() { return grid->browse(); }
  table::WorkArea* area() {
    const int n = data ? data->num(BrowseData::nDBWork) : 0;
    return n > 0 ? table::workAreas().area(n) : table::workAreas().currentArea();
  }
  std::string search() const { return (*data)[BrowseData::cSearch].stringOr(""); }
  void showSearch(const std::string& shown) {
    if (auto f = (*data)[BrowseData::oRendKeres]; f.isObject())
      if (auto c = std::dynamic_pointer_cast<gui::Control>(f.asObject())) c->setValue(Value(shown));
  }
  void setSearch(const std::string& s) {
    (*data)[BrowseData::cSearch] = Value(s);
    showSearch(s);
  }
  void refreshFooters() {
    if (footers) TFOOTINGFRISS(oBrowse, memvar("aTetSumBlock"));
  }
  void stabilize() {
    while (!g().stabilize()) {
    }
  }
  bool dataHit(const Value& obj, const Value& mp1) {
    if (!obj.isObject() || obj.asObject() != std::static_pointer_cast<rt::Object>(grid)) return false;
    return BROWSEPOS(obj, mp1);
  }
  Value lineEditor(int mode) {
    return TBREKEDIT(oData, mode, Value(footers), Value(), call.lineEdit);
  }
  Value editCell() {
    std::vector<Value> args{oBrowse, call.aDataBase, lAppend, Value(1)};
    Value r;
    if (const rt::FunctionInfo* f = rt::findFunction("DOGET")) r = f->fn(Args(std::span<Value>(args)));
    lAppend = args[2];
    return r;
  }
  Value columnCargo(int col) {
    const auto c = g().getColumn(col);
    return c ? c->cargo : Value();
  }

  void firstLines();
  void loop();
  bool enterOrOpen(const Value& obj, const Value& mp1, bool handled, bool& next);
  void inPlace();
  bool incrementalSearch(int key);
  bool keyTable(int key, int& code);
};

// The automatic first line: a document without lines (or with one empty line) opens its line
// form at once, and goes on with new lines until the user leaves or finishes.
void LineBrowse::firstLines() {
  table::WorkArea* wa = area();
  const Value list = (*data)[BrowseData::cWBFileNev];
  const bool listed = list.isArray() && !list.asArray()->items.empty();
  if (!(listed || autoFirst) || !call.lAuto.logicalOr(false) || !wa) return;
  // No rows: a record list without entries, or an area at its end.
  const bool noRows = list.isArray() ? list.asArray()->items.empty() : (wa->eof() || wa->lastRec() == 0);
  // The first lines are the browse's table's, whatever its columns and footers selected when
  // they were first shown.
  if (const int file = data->num(BrowseData::nFile); file > 0 && table::workAreas().area(file)) table::workAreas().select(file);
  table::WorkArea* cur = table::workAreas().currentArea();
  const bool emptyLine = cur && cur->fieldCount() >= 4 && rt::isEmpty(cur->fieldGet(3)) && rt::isEmpty(cur->fieldGet(4));
  if (!noRows && !emptyLine) return;
  int mode = noRows ? 1 : 2;
  for (;;) {
    Value stop, second;
    Value r;
    if (!rt::isEmpty(call.lineEdit)) {
      table::WorkArea* w = table::workAreas().currentArea();
      r = evalOrNil(call.lineEdit, {w ? w->fieldGet(1) : Value(), Value(mode), w ? w->fieldGet(2) : Value()});
    } else {
      r = TBREKEDIT1(oData, mode, Value(footers), &stop, &second);
    }
    if (r.numberOr(27) != 27) refreshFooters();
    if (r.numberOr(27) == 27 || !rt::isEmpty(stop)) break;
    mode = 1;
  }
}

bool LineBrowse::incrementalSearch(int key) {
  if (!(*data)[BrowseData::lVanKereses].logicalOr(false) || !callIfExists("ISSEARCHCH", {Value(key)}).logicalOr(false))
    return false;
  const int areaNo = data->num(BrowseData::nDBWork) > 0 ? data->num(BrowseData::nDBWork) : table::workAreas().current();
  const Value k = callIfExists("INDXTIP", {Value(areaNo)});
  const std::string t(1, k.isNil() ? 'N' : rt::typeLetter(k.type()));
  const bool allowed = bounded ? t == "C" : (t == "C" || t == "D" || t == "N");
  if (!allowed) return false;
  Value value;
  if (t == "N") {
    if (!((key >= '0' && key <= '9') || key == '-' || key == '.')) {
      value = Value::number(lastNumber);
    } else {
      std::vector<Value> args{oData, Value::number(lastNumber)};
      Value end = Value(27);
      if (const rt::FunctionInfo* f = rt::findFunction("NUMADATBE")) end = f->fn(Args(std::span<Value>(args)));
      if (end.numberOr(27) == 27) return true;
      lastNumber = args[1].numberOr(0);
      value = args[1];
    }
  } else {
    const bool date = t == "D" || callIfExists("L_DAT", {k}).logicalOr(false);
    size_t maxLen = rt::utf8Length(k.isString() ? k.asString() : rt::debugString(k));
    if (date) {
      const std::string shown = callIfExists("DTOC", {k}).stringOr("");
      maxLen = std::min<size_t>(rt::utf8Length(shown.empty() ? std::string(8, ' ') : shown),
                                static_cast<size_t>(callIfExists("DATFORMLEN").numberOr(10)) - 2);
    }
    std::string s = search();
    if (rt::utf8Length(s) >= maxLen && key != 8) return true;  // full: nothing is searched
    if (key == 8) {
      if (!s.empty()) s = std::string(rt::utf8Left(s, rt::utf8Length(s) - 1));
    } else {
      s += charOf(key);
    }
    (*data)[BrowseData::cSearch] = Value(s);
    if (!s.empty()) showSearch(date ? callIfExists("CDATDISP", {Value(s)}).stringOr(s) : upper(s));
    value = date ? callIfExists("DTOCSEARCH", {Value(s)}) : Value(s);
  }
  table::WorkArea* wa = area();
  const uint32_t before = wa ? wa->recNo() : 0;
  callIfExists("SEARCH", {value, oData});
  if (wa && wa->recNo() != before) {
    g().refreshAll();
    stabilize();
  }
  return true;
}

// Enter in an editable cell: the in-place editor, moving right while Enter ends the edit and the
// next cell is editable, then down a line (and nBrMove columns back) to go on editing there.
void LineBrowse::inPlace() {
  Value key = editCell();
  if (key.numberOr(27) != 27) refreshFooters();
  auto nextEditable = [&] {
    const int next = g().colPos() + 1;
    const Value mark = columnCargo(next);
    return mark.isArray() || mark.isBlock() || mark.isString() || (mark.isLogical() && mark.asLogical()) ||
           (mark.isLogical() && !mark.asLogical() && elem(*call.fldSpec, static_cast<size_t>(next)).isNumeric());
  };
  while (key.numberOr(0) == 13 && g().colPos() < g().colCount() && nextEditable()) {
    g().right();
    key = editCell();
    if (key.numberOr(27) != 27) refreshFooters();
  }
  const int k = static_cast<int>(key.numberOr(0));
  const double move = memvar("nBrMove").numberOr(0);
  if (rowMove && !rt::isEmpty(key) && (k == 13 || ((k == 65574 || k == 65576) && move >= 0)) &&
      g().rowPos() < g().rowCount()) {
    table::WorkArea* wa = area();
    const uint32_t rec = wa ? wa->recNo() : 0;
    if (k == 65574) g().up();
    else g().down();
    if (k == 13)
      for (int i = 0; i < static_cast<int>(move); ++i) g().left();
    stabilize();
    if (wa && wa->recNo() != rec) gui::postKey(grid, 13);
  }
}

// Enter, or a double click in a data cell. `next` asks for the next event at once.
bool LineBrowse::enterOrOpen(const Value& obj, const Value&, bool handled, bool& next) {
  const int col = g().colPos();
  const Value mark = columnCargo(col);
  if (col > 1 && ((mark.isLogical() && !mark.asLogical()) || mark.isArray() || mark.isBlock())) {
    inPlace();
    next = true;
    return handled;
  }
  const Value buttons = (*data)[BrowseData::aPushButton];
  if (buttons.isArray() && buttons.asArray()->size() > 2) {
    std::string caption;
    if (auto b = std::dynamic_pointer_cast<gui::Control>(elem(buttons, 3).isObject() ? elem(buttons, 3).asObject() : nullptr))
      caption = b->caption();
    if (auto o = obj.isObject() ? std::dynamic_pointer_cast<gui::Control>(obj.asObject()) : nullptr;
        o && o->className() == "XbpPushButton")
      caption = o->caption();
    caption = std::string(rt::alltrim(caption));
    const std::string change = lang("Módosít", "Ändern", "Change", "Ispravka");
    const std::string add = lang("Bővít", "Neu", "New", "Dodati");
    const std::string view = lang("Megnéz", "Ansehen", "View", "Videti");
    const std::string overview = lang("Áttekintés", "Ansehen", "View", "Videti");
    if (startsWith(caption, change)) {
      if (action.isBlock()) evalOrNil(action);
      else if (call.view.isBlock()) evalOrNil(call.view);
      else lineEditor(2);
      handled = true;
    } else if (caption == add) {
      lineEditor(1);
      handled = true;
    } else if ((startsWith(caption, view) || startsWith(caption, overview)) && (!fromSelection || col == 1)) {
      if (call.view.isBlock()) evalOrNil(call.view);
      else lineEditor(4);
      handled = true;
    }
    if (fromSelection && !handled) {
      callIfExists("DOGET", {oBrowse, call.aDataBase, Value(false)});
      evalOrNil(call.totals);
      next = true;
      return handled;
    }
  }
  if (lAppend.logicalOr(false) || col > 1 || !call.view.isBlock()) return true;
  next = true;
  return handled;
}

bool LineBrowse::keyTable(int key, int& code) {
  // A function key with the block it had when the browse began (without one it goes on down).
  if (const Value b = callIfExists("FKEY_1_12", {Value(key)}).logicalOr(false) ? data->KeyBlock(Value(key)) : Value();
      !b.isNil()) {
    // The key is the thread's last one while its block runs: a block that asks for the last key
    // (the price choice does) sees this one, not the key that left the last form.
    callIfExists("SETGETLASTKEY", {Value(key)});
    if (key == -7 || key == 65655) {
      if (bounded) return false;  // the order of a header's lines stays
      if (evalOrNil(b, {call.aAblak, call.aDataBase}).logicalOr(false)) orderSwitched(*data, *grid, oData);
      return true;
    }
    evalOrNil(b);
    return true;
  }
  if (key == 237) {
    evalOrNil(action);
    return false;
  }
  if (isKey(key, {16, 17, 15, 24})) {
    table::WorkArea* wa = area();
    const uint32_t rec = wa ? wa->recNo() : 0;
    const Value row = (*data)[BrowseData::nRow];
    if (g().source().goTopBlock) (*g().source().goTopBlock)();
    const Value b = callIfExists("SETKEY_R", {Value(key)});
    if (b.isBlock()) evalOrNil(b);
    else if (key == 15) callIfExists("SLIST", {oData, call.aAblak, Value(), Value(), call.title});
    else callIfExists("LISTAZ", {oData, Value(), memvar("Felhnev"), {}, {}, {}, {}, {}, {}, Value(key)});
    (*data)[BrowseData::nRow] = row;
    if (wa) wa->goTo(rec);
    stabilize();
    return true;
  }
  if (isKey(key, {402, 589869})) return callIfExists("BRCLIPBOARD", {oBrowse}), true;
  if (isKey(key, {418, 327725})) return callIfExists("BRCLIPBOARD", {oBrowse, oData}), true;
  if (isKey(key, {407, 327716})) return callIfExists("BRCLIPBOARD", {oBrowse, oData, Value(true)}), true;
  if (isKey(key, {29, 589860})) return callIfExists("BRCLIPBOARD", {oBrowse, oData, Value(false)}), true;
  if (isKey(key, {281, 327760})) return callIfExists("PRINTSCREEN", {Value(true)}), true;
  if (key == 19) {
    if (rt::isEmpty((*data)[BrowseData::aNavigBlk])) callIfExists("OSZLOPSZURBE", {columnOf(oBrowse, g().colPos())});
    return true;
  }
  if (key >= 327745 && key <= 327770) {
    if (key == 327763 && !rt::isEmpty((*data)[BrowseData::aNavigBlk])) {
      callIfExists("OSZLOPSZURKI", {columnOf(oBrowse, g().colPos())});
      return true;
    }
    return callIfExists("BRPBKERES", {oData, Value(key)}).logicalOr(false);
  }
  if (key == 12) {
    if (callIfExists("BRFLDSPEC", {oData}).logicalOr(false)) {
      if (window) window->drawingArea().setPointer(3);
      callIfExists("BROSZLUPDATE", {oData, footers ? memvar("aTetSumBlock") : Value()});
      if (window) window->drawingArea().setPointer(1);
    }
    return true;
  }
  if (isKey(key, {9, 43, 45, 23})) {
    returned = true;
    returnedKey = Value(key);
    return true;
  }
  if (key == 10) {
    const Value r = evalOrNil(call.ctrlEnter);
    if (r.isNumeric() && r.asNumber() == 9) {
      returned = true;
      returnedKey = Value(9);
    } else if (!(r.isLogical() && !r.asLogical())) {
      result = r;
      code = gui::ev::Quit;
    }
    return true;
  }
  if (isKey(key, {327718, 327720, 589862, 589864, 196646, 196648})) {
    const std::string t = rt::upper(table);
    const bool lineTable = t.find("TET") != std::string::npos ||
                           (t.rfind("SZT", 0) == 0 && t.size() > 3 && t[3] >= '0' && t[3] <= '9');
    if (lineTable && SZLAMOVE(Value(key), oWin, oData, memvar("oKBr"), memvar("oTBr"), memvar("oFejGetData")))
      return true;
    return false;
  }
  if (key == 27) {
    code = gui::ev::Quit;
    return false;
  }
  if (key == 13) {
    if (lAppend.logicalOr(false) || (g().colPos() > 1 && call.lAuto.logicalOr(false))) evalOrNil(action);
    return false;
  }
  const Value b = callIfExists("SETKEY_R", {Value(key)});
  if (b.isBlock()) evalOrNil(b);
  return false;
}

void LineBrowse::loop() {
  firstLines();
  int seeded = 0;
  if (call.totals.isBlock() && !fromSelection) {
    const Value r = evalOrNil(call.totals);
    if (r.isNumeric()) seeded = static_cast<int>(r.asNumber());
  }
  refreshFooters();
  rowMove = memvar("nBrMove").isNumeric();
  table = elem(grid->cargo, 3).stringOr("");

  int code = 0;
  Value mp1, mp2, obj;
  do {
    bool handled = false;
    bool seededNow = false;
    if (seeded != 0) {
      code = gui::ev::Keyboard;
      mp1 = Value(seeded);
      mp2 = Value();
      obj = oBrowse;
      seeded = 0;
      seededNow = true;
    } else {
      code = gui::appEvent(mp1, mp2, obj, 0);
    }
    auto ctl = obj.isObject() ? std::dynamic_pointer_cast<gui::Control>(obj.asObject()) : nullptr;
    const std::string cls = ctl ? ctl->className() : std::string();
    if (!seededNow) {
      if (code == gui::ev::LbDblClick) {
        if (ctl && ctl->eventBlock(gui::ev::LbDblClick).isBlock()) {
          evalOrNil(ctl->eventBlock(gui::ev::LbDblClick), {mp1, mp2, obj});
          continue;
        }
        if (dataHit(obj, mp1)) {
          if (g().colPos() == 1) {
            if (call.view.isBlock()) {
              evalOrNil(call.view);
              grid->setFocus();
              handled = true;
            }
          } else if (fromSelection) {
            callIfExists("DOGET", {oBrowse, call.aDataBase, Value(false)});
            evalOrNil(call.totals);
            continue;
          }
        }
      } else if ((code == gui::ev::LbClick || code == gui::ev::Activate) && cls == "XbpPushButton" && ctl) {
        // The layer reports a button's activation as its own event; both are taken.
        const std::string cap = std::string(rt::alltrim(ctl->caption()));
        if (!cap.empty() && cap == lang("Módosít", "Ändern", "Change", "Ispravka")) {
          lineEditor(2);
          handled = true;
        } else if (!cap.empty() && cap == lang("Bővít", "Neu", "New", "Dodati")) {
          lineEditor(1);
          handled = true;
        } else if (startsWith(cap, lang("Megnéz", "Ansehen", "View", "Videti")) ||
                   startsWith(cap, lang("Áttekintés", "Ansehen", "View", "Videti"))) {
          if (call.view.isBlock()) evalOrNil(call.view);
          else lineEditor(4);
          handled = true;
        }
      }
      if (code == gui::brw::HeaderClick && ctl == std::static_pointer_cast<gui::Control>(grid) && mp2.numberOr(0) == 2) {
        headingOrder(*data, *grid, oData, call.aDataBase, static_cast<int>(mp1.numberOr(0)));
        continue;
      }
      if ((!handled && code == gui::ev::LbDblClick && dataHit(obj, mp1)) ||
          (code == gui::ev::Keyboard && mp1.numberOr(0) == 13)) {
        bool next = false;
        handled = enterOrOpen(obj, mp1, handled, next);
        if (next) continue;
      }
      if (code == gui::ev::Wheel) {
        const Value m = callIfExists("SHIFTALTCTRL", {mp2});
        if (!rt::isEmpty(m)) {
          const int k = static_cast<int>(m.numberOr(0));
          if (rt::isEmpty(memvar("oKBr")) && rt::isEmpty(memvar("oTBr"))) {
            bool done = true;
            if (k == 589862) g().goTop();
            else if (k == 589864) g().goBottom();
            else if (k == 196646) g().up();
            else if (k == 196648) g().down();
            else done = false;
            if (done) {
              stabilize();
              continue;
            }
          } else {
            code = gui::ev::Keyboard;
            mp1 = Value(k);
            obj = oBrowse;
            ctl = grid;
          }
        }
      }
    }
    if (code == gui::ev::Keyboard && !handled &&
        (!ctl || ctl == std::static_pointer_cast<gui::Control>(grid) || ctl.get() == window.get())) {
      const int key = static_cast<int>(mp1.numberOr(0));
      lastKey = key;
      if (incrementalSearch(key)) {
        handled = true;
      } else {
        if (key < gui::ev::Base && !search().empty()) setSearch("");
        handled = keyTable(key, code);
        if (returned) return;
      }
    }
    if (!handled && code != 0 && !seededNow) {
      if (ctl) ctl->handleEvent(code, mp1, mp2);
      else gui::dispatchEvent({code, mp1, mp2, nullptr});
    } else if (!handled && seededNow && code == gui::ev::Keyboard) {
      grid->handleEvent(code, mp1, mp2);
    }
    runKeyBlock((*data)[BrowseData::bKeyBlock]);
  } while (code != gui::ev::Quit);
  if (!mp1.isNil() || !mp2.isNil())
    if (auto ctl = obj.isObject() ? std::dynamic_pointer_cast<gui::Control>(obj.asObject()) : nullptr)
      ctl->handleEvent(code, mp1, mp2);
}

}  // namespace

int growRows(int shownRows, double bottom, double rowHeight) {
  if (shownRows >= 4 || rowHeight <= 0 || bottom <= rowHeight) return 0;
  int n = static_cast<int>(std::floor(bottom / rowHeight));
  if (bottom - n * rowHeight <= 0) --n;
  return std::max(0, n);
}

double placeUnder(double top, double height, double rowHeight, double* shrink) {
  double bottom = top - height;
  double lose = 0;
  if (bottom < 0) {
    bottom = rowHeight;
    lose = height - top + rowHeight;
  }
  if (shrink) *shrink = lose;
  return bottom;
}

Value GETTBROWS() {
  if (auto t = lineThread()) return t->getMember("OTBROWSE");
  return mainGrid;
}

Value GETTBROWSDATA() {
  if (auto t = lineThread()) return t->getMember("OTBROWSEDATA");
  return mainData;
}

Value TETBROWSE(TetBrowseCall& call) {
  VAB_PROC("TETBROWSE");
  LineBrowse b(call);
  Value localSpecs, localBrowse, localKey;
  if (!call.fldSpec) call.fldSpec = &localSpecs;
  if (!call.browse) call.browse = &localBrowse;
  if (!call.lastKey) call.lastKey = &localKey;

  b.footers = memvar("aTetSumBlock").isArray();
  rt::PrivateScope scope;
  scope.declare("oKBr", GETKBROWS());
  scope.declare("oTBr", GETTBROWS());
  scope.declare("oFejGetData", callIfExists("OGETDATA"));
  if (rt::varExists("aTEIsmetel")) scope.declare("aGet_Sav");

  table::WorkAreas& areas = table::workAreas();
  const int current = areas.current();
  const int work = call.dbWork.isNumeric() && !rt::isEmpty(call.dbWork) ? static_cast<int>(call.dbWork.asNumber()) : current;
  b.bounded = !call.bBof.isNil() && !call.bEof.isNil();
  const bool skipMode = b.bounded || work != current;

  // A resuming call finds its browse in the thread; one whose browse has ended starts afresh.
  const bool resuming = !call.browse->isNil() && !rt::isEmpty(GETTBROWSDATA());
  if (!resuming) {
    call.outerBrowse = GETTBROWS();
    call.outerData = GETTBROWSDATA();
    BrowGenCall gen;
    gen.oBrowse = call.browse;
    gen.aDataBase = call.aDataBase;
    gen.aWin = call.aAblak;
    gen.title = call.title;
    gen.fldSpecs = call.fldSpec;
    gen.sumSpec = call.sumSpec;
    gen.colorBlocks = call.colorBlocks;
    gen.mezoEdit = call.mezoEdit;
    Value fit = Value(false);
    gen.fit = &fit;
    gen.pictures = call.perColumn;
    gen.oWin = &b.oWin;
    gen.bounded = Value(skipMode);
    gen.oBrowseData = &b.oData;
    gen.lowerBound = call.bBof;
    gen.upperBound = call.bEof;
    gen.dbWork = Value(work);
    gen.footing = Value(b.footers);
    KODBROWGEN(gen);
    b.oBrowse = *call.browse;
    b.grid = b.oBrowse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(b.oBrowse.asObject()) : nullptr;
    b.window = b.oWin.isObject() ? std::dynamic_pointer_cast<gui::Window>(b.oWin.asObject()) : nullptr;
    b.data = asBrowseData(b.oData);
    if (!b.grid || !b.window || !b.data) {
      if (b.window) callIfExists("ABLAKZAR", {b.oWin});
      return Value();
    }
    registerLineBrowse(b.oBrowse, b.oData, b.oWin);
  } else {
    b.oBrowse = GETTBROWS();
    b.oData = GETTBROWSDATA();
    b.grid = b.oBrowse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(b.oBrowse.asObject()) : nullptr;
    b.data = asBrowseData(b.oData);
    if (!b.grid || !b.data) return Value();
    b.oWin = windowOf(b.grid);
    b.window = b.oWin.isObject() ? std::dynamic_pointer_cast<gui::Window>(b.oWin.asObject()) : nullptr;
    if (call.browse->isObject()) b.g().refreshCurrent();
  }
  BrowseData& d = *b.data;

  // The action: a block, or a text compiled into one; a number or other text is only kept.
  if (call.action.isNumeric()) {
    b.autoFirst = call.action.asNumber() == 0;
  } else if (call.action.isString()) {
    const std::string text(rt::ltrim(call.action.asString()));
    if (!text.empty() && text[0] == '{') b.action = Value(rt::macroBlock(text));
  } else if (call.action.isBlock()) {
    b.action = call.action;
  }

  if (!resuming) {
    if (skipMode) {
      table::WorkArea* wa = areas.area(work);
      const bool sortedWork = work != current && wa && wa->fieldCount() > 2 && wa->orderCount() >= 2;
      if (!sortedWork) b.bounded = true;
    }
    const int n = work;
    d[BrowseData::bBof] = call.bBof.isBlock() ? call.bBof : Value(rt::CodeBlock::fromFunction([n](Args) {
      table::WorkArea* w = table::workAreas().area(n);
      return Value(!w || w->bof());
    }));
    d[BrowseData::bEof] = call.bEof.isBlock() ? call.bEof : Value(rt::CodeBlock::fromFunction([n](Args) {
      table::WorkArea* w = table::workAreas().area(n);
      return Value(!w || w->eof());
    }));
  } else {
    b.bounded = b.bounded || skipMode;
  }

  Value ordNames;
  if (Value* p = rt::varRef("aOrdNev"); p && !rt::isEmpty(*p)) {
    ordNames = *p;
    *p = Value();
  }
  table::WorkArea* cur = areas.currentArea();
  table::WorkArea* wa = areas.area(work);
  const bool secondKey = cur && cur->orderCount() >= 2 && !rt::alltrim(cur->orderKey(2)).empty();
  const bool workTable = work != current && wa && wa->order() > 0 && wa->fieldCount() == 2;
  const bool search = !callIfExists("VANRESZBR").logicalOr(false) &&
                      (!ordNames.isNil() || (!b.bounded && secondKey) || workTable);
  d[BrowseData::lVanKereses] = Value(search);
  if (workTable) d[BrowseData::lSortWork] = Value(true);

  Value lEgysor = Value(true);
  if (!resuming) {
    gui::Control& area = b.window->drawingArea();
    const double fh = callIfExists("DEF_FONTHEIGHT").numberOr(16);
    const double cell = b.g().rowHeight() > 0 ? b.g().rowHeight() : fh + 3;
    const double rowHeight = std::min(cell, 1.5 * fh);
    // Few lines: the window reaches down to show more of them.
    const int grow = growRows(b.g().rowCount(), b.window->position().y, rowHeight);
    if (grow > 0) {
      const double by = grow * rowHeight;
      b.window->setPosAndSize({b.window->position().x, b.window->position().y - by},
                              {b.window->size().width, b.window->size().height + by});
      b.grid->setSize({b.grid->size().width, b.grid->size().height + by});
    }
    callIfExists("SIZECALC", {b.oWin, b.oBrowse, Value(), Value(), Value(b.footers)});
    const Value help = elem(call.title, 2);
    if (call.title.isArray() && !rt::isEmpty(help)) {
      Value widest, secondRow;
      PbGenCall pb;
      pb.window = b.oWin;
      pb.keyList = help.stringOr("");
      pb.browseData = b.oData;
      pb.oneRow = &lEgysor;
      pb.search = Value(search);
      pb.width = &widest;
      pb.widen = &secondRow;
      d[BrowseData::aPushButton] = PBGEN(pb);
      if (secondRow.logicalOr(false))
        callIfExists("SIZECALC", {b.oWin, b.oBrowse, Value(), Value::number(widest.numberOr(0) + 5), Value(b.footers)});
      call.totals = elem(call.title, 3);
    }
    d[BrowseData::lSortWork] = Value(work != current);
    if (search) {
      if (!ordNames.isNil()) d[BrowseData::aBRendNev] = ordNames;
      makeSeekControls(area, d, b.oData, false);
    } else {
      d[BrowseData::cSearch] = Value("");
    }
    auto oneRow = std::make_shared<Value>(lEgysor);
    const Value stateRef = b.oData;
    const std::weak_ptr<gui::Window> winRef = b.window;
    area.setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([oneRow, stateRef, winRef, search](Args a) {
      auto w = winRef.lock();
      if (!w || w->destroyed()) return Value();
      bool one = oneRow->logicalOr(true);
      SIZE(a[1], w->drawingArea(), a[2], one, stateRef, search);
      *oneRow = Value(one);
      return Value();
    })));
    callIfExists("ABLAKIGAZIT", {call.aAblak, b.oWin});
    callIfExists("BRSIZE", {b.oBrowse, b.oWin, lEgysor, Value(search)});
    if (Value top = memvar("nTBKezdPosY"); top.isNumeric() && !rt::isEmpty(top)) {
      double shrink = 0;
      const double bottom = placeUnder(top.asNumber(), b.window->size().height, rowHeight, &shrink);
      b.window->setPosAndSize({b.window->position().x, bottom},
                              {b.window->size().width, b.window->size().height - shrink});
      if (shrink > 0) b.grid->setSize({b.grid->size().width, b.grid->size().height - shrink});
    }
    b.grid->show();
    b.g().setLeftFrozen(1);
  }
  b.grid->setFocus();
  b.fromSelection = rt::procName(1).find("SZLASEL") != std::string::npos;
  if (!resuming) {
    std::vector<Value> follow;
    if (d[BrowseData::aPushButton].isArray()) {
      for (const Value& p : d[BrowseData::aPushButton].asArray()->items) {
        if (auto c = p.isObject() ? std::dynamic_pointer_cast<gui::Control>(p.asObject()) : nullptr) c->show();
        follow.push_back(p);
      }
    }
    if (Value sums = memvar("aTetSumBlock"); sums.isArray())
      for (Value& row : sums.asArray()->items)
        if (row.isArray() && row.asArray()->size() < 3) {
          row.asArray()->items.resize(3);
          row.asArray()->items[2] = row.asArray()->items[0];
        }
    if (d[BrowseData::oRendKeres].isObject()) follow.push_back(d[BrowseData::oRendKeres]);
    b.window->drawingArea().cargo = Value::array(std::move(follow));
    b.window->cargo = b.oData;
    registerLineBrowse(b.oBrowse, b.oData, b.oWin);
    evalOrNil(elem(call.title, 4));
    callIfExists("TDMTQ");
    b.window->show();
  } else if (call.title.isArray()) {
    call.totals = elem(call.title, 3);
  }

  try {
    b.loop();
  } catch (...) {
    registerLineBrowse(call.outerBrowse, call.outerData, Value());
    if (b.window) b.window->drawingArea().setEventBlock(gui::ev::Resize, Value());
    callIfExists("ABLAKZAR", {b.oWin});
    throw;
  }
  if (b.returned) return b.returnedKey;  // the window stays open for the next call

  // Normal end.
  *call.lastKey = Value(b.lastKey);
  registerLineBrowse(call.outerBrowse, call.outerData, Value());
  call.action = Value();
  if (b.window) {
    b.window->drawingArea().setEventBlock(gui::ev::Resize, Value());
    b.window->hide();
  }
  d.Destroy();
  if (rt::functionExists("ABLAKZAR")) callIfExists("ABLAKZAR", {b.oWin});
  else if (b.window) b.window->destroy();
  if (!ordNames.isNil()) rt::assignVar("aOrdNev", ordNames);
  return b.result;
}

VAB_REGISTER(ui_browse_tetbrowse) {
  rt::registerFunction("TETBROWSE", [](Args a) {
    TetBrowseCall c;
    Value specs = a[4], browse = a[5], key = a[17];
    c.aDataBase = a[1];
    c.aAblak = a[2];
    c.title = a[3];
    c.fldSpec = a.count() >= 4 ? &a.ref(4) : &specs;
    c.browse = a.count() >= 5 ? &a.ref(5) : &browse;
    c.ctrlEnter = a[6];
    c.lAuto = a[7];
    c.colorBlocks = a[8];
    c.flag9 = a[9];
    c.bBof = a[10];
    c.bEof = a[11];
    c.view = a[12];
    c.dbWork = a[13];
    c.mezoEdit = a[14];
    c.action = a[15];
    c.sumSpec = a[16];
    c.lastKey = a.count() >= 17 ? &a.ref(17) : &key;
    c.outerBrowse = a[18];
    c.outerData = a[19];
    c.totals = a[20];
    c.lineEdit = a[21];
    c.perColumn = a[22];
    return TETBROWSE(c);
  }, 4, 22);
  rt::registerFunction("GETTBROWS", [](Args) { return GETTBROWS(); }, 0, 0);
  rt::registerFunction("GETTBROWSDATA", [](Args) { return GETTBROWSDATA(); }, 0, 0);
}

}  // namespace vab::browse
