#include "ui/form/form_input.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "platform/rt/arrays.h"
#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/refusal_note.h"
#include "ui/form/form_layout.h"
#include "ui/form/form_memo.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab {

using rt::Value;
namespace key = gui::key;

namespace {

using rt::call;
Value evalWith(const Value& block, std::vector<Value> args = {}) { return rt::evalBlock(block, std::span<Value>(args)); }
Value callIf(std::string_view fn, std::vector<Value> args = {}) { return util::callIfExists(fn, std::move(args)); }

bool isEmpty(const Value& v) { return call("EMPTY", {v}).logicalOr(true); }
Value obj(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }
std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

bool memvar(std::string_view name, Value& out) { return rt::findVar(name, out); }
bool memvarSet(std::string_view name) {
  Value v;
  return rt::findVar(name, v) && !isEmpty(v);
}

double fontWidth() { return call("DEF_FONTWIDTH").numberOr(8); }
double fontHeight() { return call("DEF_FONTHEIGHT").numberOr(16); }

// The function thread object when it keeps the form members (THREAD_R), else null; the main
// thread and other threads keep them in this module, by task.
rt::ObjectPtr threadR() {
  if (gui::threadNumber() <= 1) return nullptr;
  auto t = gui::currentThread();
  return t && rt::upperName(t->className()) == "THREAD_R" ? rt::ObjectPtr(t) : nullptr;
}

struct PlaceMemory {
  Value pos;
  Value title;
};
std::mutex gPlaceMutex;
std::map<int, PlaceMemory> gPlaces;  // by task id, for threads without a THREAD_R object
[[maybe_unused]] const int kPlacesDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gPlaceMutex);
  gPlaces.erase(task);
});

Value threadMember(std::string_view name) {
  if (auto t = threadR()) return t->getMember(name);
  std::lock_guard lock(gPlaceMutex);
  auto& p = gPlaces[rt::currentTask().id()];
  std::string n = rt::upperName(name);
  return n == "AGETWINPOS" ? p.pos : n == "CGETWINCIM" ? p.title : Value();
}
void setThreadMember(std::string_view name, const Value& v) {
  if (auto t = threadR()) {
    t->setMember(name, v);
    return;
  }
  std::lock_guard lock(gPlaceMutex);
  auto& p = gPlaces[rt::currentTask().id()];
  std::string n = rt::upperName(name);
  if (n == "AGETWINPOS") p.pos = v;
  else if (n == "CGETWINCIM") p.title = v;
}

Value posValue(gui::Point p) { return Value::array({Value::number(p.x), Value::number(p.y)}); }

void pushButton(const Value& state, const Value& button) {
  Value list = memberOf(state, "aPushButton");
  if (!list.isArray()) {
    list = Value::array();
    setMemberOf(state, "aPushButton", list);
  }
  if (!button.isNil()) list.asArray()->items.push_back(button);
}

double widthOf(const Value& control) {
  auto c = controlOf(control);
  return c ? c->size().width : 0;
}

void tooltip(const Value& control, const Value& number) {
  if (auto c = controlOf(control)) c->setTooltipText(callIf("R_TOOL", {number}).stringOr(""));
}

// A block that posts a key to the form window (and first sets the form's last key).
Value postKeyBlock(const std::weak_ptr<gui::Window>& win, int keyCode, int lastKey = 0) {
  return Value(rt::CodeBlock::fromFunction([win, keyCode, lastKey](rt::Args) {
    if (lastKey) call("SETGETLASTKEY", {Value(lastKey)});
    if (auto w = win.lock()) gui::postKey(w, keyCode);
    return Value();
  }));
}

// The get/set block of aGet[n], anchored to the array the form edits.
Value anchorBlock(const Value& aGet, int n) {
  return Value(rt::CodeBlock::fromFunction([aGet, n](rt::Args a) {
    if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return Value();
    Value& slot = aGet.asArray()->items[static_cast<size_t>(n - 1)];
    if (a.count() >= 1) slot = a[1];
    return slot;
  }));
}

// The name of a field for its help text.
std::string helpName(const Value& fieldSpec) {
  Value help = elem(fieldSpec, 8);
  if (!help.isNil()) return help.stringOr("");
  FieldRef r = fieldRefOf(fieldSpec);
  auto& wa = table::workAreas();
  if (r.kind == FieldRef::Kind::Unbound) return elem(r.spec, 5).stringOr("");
  int area = r.kind == FieldRef::Kind::Other ? wa.areaOf(r.alias) : wa.current();
  table::WorkArea* a = wa.area(area);
  return a && r.field >= 1 && r.field <= a->fieldCount() ? a->fieldName(r.field) : std::string();
}

int keyOfEvent(const gui::Event& e) { return e.code == gui::ev::Keyboard ? static_cast<int>(e.mp1.numberOr(0)) : 0; }

Value hotKeyOf(int classicCode) { return callIf("SETKEY_R", {Value(classicCode)}); }

}  // namespace

// ---- window plan -------------------------------------------------------------------------------

FormWindowPlan planFormWindow(FormCall& c, int fieldRows) {
  FormWindowPlan plan;
  plan.lBrows = !c.lBrows.isNil() && c.lBrows.logicalOr(false) && c.nJel == 4;
  // Tab pages: each page's count becomes the list of its fields (a repeated call finds lists).
  if (c.aTabs.isArray() && c.aTabs.asArray()->size() > 0 && elem(elem(c.aTabs, 1), 2).isNumeric()) {
    size_t next = 1;
    for (Value& page : c.aTabs.asArray()->items) {
      int count = static_cast<int>(elem(page, 2).numberOr(0));
      Value list = Value::array();
      for (int k = 0; k < count; ++k, ++next) list.asArray()->items.push_back(elem(c.aField, next));
      setElem(page, 2, list);
    }
  }
  rt::Array& spec = *c.aAblak.asArray();
  auto num = [&](int i) { return elem(c.aAblak, static_cast<size_t>(i)).numberOr(0); };
  double bottom = num(1) + fieldRows + (c.nExtraRows.isNumeric() ? c.nExtraRows.asNumber() : 0) +
                  (c.aVonal.isArray() ? static_cast<double>(c.aVonal.asArray()->size()) : 0);
  if (c.cCim.isArray()) {
    Value help = elem(c.cCim, 2);
    plan.keyHelp = help.isNil() ? std::string() : help.stringOr("");
    plan.title = elem(c.cCim, 1).stringOr("");
  } else {
    plan.title = c.cCim.stringOr("");
  }
  if (c.nJel < 3 || (isEmpty(c.lNoWait) && plan.lBrows)) bottom += 3;
  if (!plan.lBrows) bottom += 1;
  if (c.nJel == 4 && plan.lBrows && num(4) - num(2) < 71) spec.at(4) = Value::number(num(2) + 71);
  if (c.aTabs.isArray() && c.aTabs.asArray()->size() > 0) plan.bottomGrowth = 2.5;
  spec.at(3) = Value::number(bottom);
  return plan;
}

// ---- memo block ----------------------------------------------------------------------------------

rt::BlockPtr MEMOBLK(const Value& memoBlock, int index, bool first) {
  return rt::CodeBlock::fromFunction([memoBlock, index, first](rt::Args) {
    return evalWith(memoBlock, {Value(index), Value(first)});
  });
}

// ---- loops ------------------------------------------------------------------------------------------

bool acceptCheck(FormRun& run) {
  Value keep = call("OGETACTIVE");
  Value failed;
  entry::RefusalWatch said;
  if (run.getList.isArray()) {
    for (const Value& get : run.getList.asArray()->items) {
      if (get.isNil()) continue;
      call("SETOGETACTIVE", {get});
      Value when = memberOf(get, "bWhen");
      if (when.isBlock() && !evalWith(when, {get}).logicalOr(true)) continue;
      Value valid = memberOf(get, "bValid");
      said = entry::watchRefusal(get);
      if (valid.isBlock() && !evalWith(valid, {get}).logicalOr(true)) {
        failed = get;
        break;
      }
    }
  }
  call("SETOGETACTIVE", {keep});
  if (failed.isNil()) return true;
  auto c = controlOf(failed);
  if (c && run.pages.isArray()) {
    for (gui::Control* p = c->parent(); p; p = p->parent())
      if (p->kind() == gui::ControlKind::TabPage) {
        call("ACTIVATETAB", {Value(rt::ObjectPtr(p->self())), run.pages});
        break;
      }
  }
  if (c) {
    c->setColorBG(static_cast<long>(call("AKTINDEXCOLOR").numberOr(0)));
    c->setFocus();
  }
  entry::sayIfSilent(said, failed);
  call("SETGETLASTKEY", {Value(0)});
  if (run.lFinish) *run.lFinish = Value(false);
  return false;
}

namespace {

// bSpecEscVezer: a false answer keeps the form open.
bool escAllowed() {
  Value hook;
  if (!memvar("bSpecEscVezer", hook) || !hook.isBlock()) return true;
  return evalWith(hook, {}).logicalOr(true);
}

bool isCtrlOrAltFn(int k) {
  return (k >= key::ctrl(key::fn(1)) && k <= key::ctrl(key::fn(12))) ||
         (k >= key::alt(key::fn(1)) && k <= key::alt(key::fn(12)));
}

std::string typeOfActive() {
  Value active = call("OGETACTIVE");
  Value sub = memberOf(active, "Subscript");
  Value v;
  if (!memvar("aGet", v)) return "";
  Value slot = elem(v, static_cast<size_t>(elem(sub, 1).numberOr(0)));
  return std::string(1, rt::typeLetter(slot.type()));
}

}  // namespace

int editLoop(FormRun& run) {
  const bool tscreen = rt::varExists("TScreen");
  for (;;) {
    run.lastKey = 0;
    gui::Event e = gui::nextEvent();
    const int k = keyOfEvent(e);
    if (e.code == gui::ev::Keyboard) {
      run.lastKey = k;
      if (k == key::fn(2) && isEmpty(hotKeyOf(-1))) {
        std::string t = typeOfActive();
        if (t == "N" || t == "D") {
          call(t == "D" ? "NAPT_" : "CALC_");
          callIf("TDMTQ");
          continue;
        }
      }
      if (e.target && util::logicalIfExists("GETDATSET", {obj(e.target), Value(k), Value(tscreen)}, false)) continue;
      if (k == key::ctrlLetter('P')) {
        callIf("PRINTSCREEN", {Value(true)});
        continue;
      }
      if (isCtrlOrAltFn(k)) {
        Value hot = hotKeyOf(key::guiToClassic(k) != k ? key::guiToClassic(k) : k);
        if (hot.isBlock()) {
          evalWith(hot);
          continue;
        }
      }
    }
    bool accept = false;
    if (e.code == gui::ev::Close || (e.code == gui::ev::Keyboard && k == key::Esc)) {
      if (!escAllowed()) continue;
      run.lastKey = 27;
      call("SETGETLASTKEY", {Value(27)});
      return 27;
    }
    if (e.code == gui::ev::Keyboard && k == key::CtrlEnter && run.callerName == "TBREKEDIT1") accept = true;
    else if (e.code == gui::ev::Keyboard && k == key::Enter &&
             util::logicalIfExists("GETENTERKILEP", {run.getList}, false))
      accept = true;
    if (accept && run.lFinish) *run.lFinish = Value(true);
    if (accept || (e.code == gui::ev::Keyboard && k == key::PgDn)) {
      run.lastKey = 3;
      call("SETGETLASTKEY", {Value(3)});
      *run.memoCheck = Value(false);
      bool ok = acceptCheck(run);
      *run.memoCheck = Value(true);
      if (!ok) continue;
      if (run.specGet) {
        Value hook;
        if (memvar("bSpecGetVezer", hook) && hook.isBlock())
          evalWith(hook, {memberOf(run.state, "aPushButton"), Value(true)});
        continue;
      }
      return 3;
    }
    if (e.code == gui::ev::Keyboard && k == key::PgUp && run.nOldal.isNumeric() && run.nOldal.asNumber() > 1) {
      run.lastKey = 18;
      return 18;
    }
    if (e.code < gui::ev::Base) run.lastKey = static_cast<int>(e.mp1.numberOr(0));
    if (e.target) e.target->handleEvent(e.code, e.mp1, e.mp2);
  }
}

int viewLoop(FormRun& run) {
  Value kileptet;
  const bool lKilep = memvar("naGetKileptet", kileptet) && !isEmpty(kileptet);
  Value pre;
  if (memvar("bGetPreBlk", pre) && pre.isBlock()) evalWith(pre);
  const bool pages = run.pages.isArray() && run.pages.asArray()->size() > 0;
  const size_t pageCount = pages ? run.pages.asArray()->size() : 0;
  size_t page = 1;

  if (!(run.lBrows && isEmpty(run.lNoWait))) {
    // Displayed only: the PgDn posted to itself ends it, unless the window is closed first.
    if (run.win) gui::postKey(run.win, key::PgDn);
    for (;;) {
      gui::Event e = gui::nextEvent();
      if (e.code == gui::ev::Keyboard) run.lastKey = keyOfEvent(e);
      else if (e.code == gui::ev::Close) run.lastKey = 27;
      else if (e.target) e.target->handleEvent(e.code, e.mp1, e.mp2);
      if (run.lastKey == 27 || run.lastKey == key::PgDn) return run.lastKey;
    }
  }

  std::string search;
  for (;;) {
    run.lastKey = 0;
    gui::Event e = gui::nextEvent();
    const int k = keyOfEvent(e);
    if (e.code == gui::ev::Close) return run.lastKey = 27;
    if (e.code == gui::ev::Keyboard && lKilep) {
      bool hit = kileptet.isNumeric() ? kileptet.asInt() == k
                                      : kileptet.isArray() && rt::ascan(*kileptet.asArray(), Value(k)) > 0;
      if (hit) return run.lastKey = 3;
    }
    if (run.pgDnAccepts && (k == key::PgDn || k == key::classic::PgDn)) return run.lastKey = 3;
    if (run.nOldal.isNumeric() && (k == key::Right || k == key::Left)) return run.lastKey = k == key::Right ? 3 : 18;
    bool toObject = false;
    if (pages && (k == key::Right || k == key::Left || k == key::Tab || k == key::ShiftTab)) {
      size_t next = page;
      if (k == key::Right && page < pageCount) next = page + 1;
      else if (k == key::Left && page > 1) next = page - 1;
      else if (k == key::Tab) next = page < pageCount ? page + 1 : 1;
      else if (k == key::ShiftTab) next = page > 1 ? page - 1 : pageCount;
      if (next != page) {
        page = next;
        call("ACTIVATETAB", {Value(static_cast<int>(page)), run.pages});
      }
      toObject = true;
    } else if (k != 0) {
      if (k == key::Esc) return run.lastKey = 27;
      run.lastKey = k;
      if (k == key::ctrlLetter('P')) {
        callIf("PRINTSCREEN", {Value(true)});
        continue;
      }
    } else if (e.code == gui::ev::Wheel) {
      int variant = static_cast<int>(callIf("SHIFTALTCTRL", {e.mp2}).numberOr(0));
      if (variant != 0) {
        run.lastKey = variant;
      } else if (!lKilep && run.linked) {
        callIf("GET_MOVE", {Value(gui::ev::Wheel), run.state, Value(), Value(gui::ev::Wheel), e.mp2});
        continue;
      }
    }
    bool isMenu = e.target && std::dynamic_pointer_cast<gui::MenuBase>(e.target) != nullptr;
    if (!toObject && (e.code < gui::ev::Base || run.lastKey != 0) && !isMenu) {
      int lk = run.lastKey;
      // A block set for the key through the runtime's set-event table.
      Value appBlock = gui::setEventHandler(lk, Value());
      gui::setEventHandler(lk, appBlock);
      if (appBlock.isBlock()) {
        run.lastKey = static_cast<int>(evalWith(appBlock).numberOr(0));
        if (run.lastKey == 3) return 3;
      } else if (run.linked && !lKilep) {
        int move = 0;
        if (lk == key::Up || lk == key::classic::Up) move = 1;
        else if (lk == key::Down || lk == key::classic::Down) move = 2;
        else if (lk == key::PgUp || lk == key::classic::PgUp) move = 3;
        else if (lk == key::PgDn || lk == key::classic::PgDn) move = 4;
        else if (lk == key::ctrl(key::PgUp) || lk == key::classic::CtrlPgUp) move = 5;
        else if (lk == key::ctrl(key::PgDn) || lk == key::classic::CtrlPgDn) move = 6;
        if (move) {
          call("GET_MOVE", {Value(move), run.state});
        } else if (lk == key::alt(key::Up) || lk == key::alt(key::Down) || lk == key::ctrl(key::Up) ||
                   lk == key::ctrl(key::Down) || lk == key::shift(key::Up) || lk == key::shift(key::Down)) {
          call("GET_MOVE", {Value(lk), run.state, Value(), Value(lk), e.mp2});
          continue;
        }
        if (util::logicalIfExists("ISSEARCHCH", {Value(lk)}, false) || (lk == key::Enter && !search.empty())) {
          std::vector<Value> argv{Value(lk), Value(search), run.state};
          rt::callFunction("GT_KERES", rt::Args(std::span<Value>(argv)));
          search = argv[1].stringOr("");
        } else {
          search.clear();
        }
      }
    } else if (e.target) {
      e.target->handleEvent(e.code, e.mp1, e.mp2);
    }
    if (run.lastKey != 0 && run.hotKeys.isArray()) {
      for (const Value& hk : run.hotKeys.asArray()->items)
        if (elem(hk, 1).isNumeric() && elem(hk, 1).asInt() == run.lastKey) evalWith(elem(hk, 2));
      Value hot = hotKeyOf(run.lastKey);
      if (hot.isBlock()) {
        if (run.lastKey == key::classic::F1)
          evalWith(hot, {Value("AGETINP" + std::to_string(run.nJel)), Value(0), Value("")});
        else
          evalWith(hot);
      } else if (run.lastKey == key::Esc) {
        return 27;
      }
    }
  }
}

// ---- the form ---------------------------------------------------------------------------------------

namespace {

// Puts the push buttons and entry fields of an editable form (modes 1 and 2).
void editableControls(FormRun& run, FormCall& c, const std::string& keyHelp, const Value& savedColors,
                      const Value& memoBlock, double& nMaxRight, const Value& pages) {
  const double fw = fontWidth();
  const double step = 13.5 * fw;
  const bool tscreen = rt::varExists("TScreen");
  Value win = obj(run.win);
  std::weak_ptr<gui::Window> weak = run.win;
  double x = fw;
  auto color = [&](int i) { return elem(savedColors, static_cast<size_t>(i)); };

  pushButton(run.state, callIf("INFOGOMB", {Value(threadR()), win, Value::number(x)}));
  if (tscreen) {
    Value cancel = call("BUTTONGEN", {Value("Mégse"), postKeyBlock(weak, key::Esc, 27), Value::number(x), Value(true),
                                      win, Value(true), Value(), Value(), color(1)});
    tooltip(cancel, Value(2));
    pushButton(run.state, cancel);
    x += widthOf(cancel) + 10;
    Value ok = call("BUTTONGEN", {Value("  OK  "), postKeyBlock(weak, key::PgDn, 65570), Value::number(x), Value(true),
                                  win, Value(true), Value(), Value(), color(2)});
    tooltip(ok, Value(3));
    pushButton(run.state, ok);
    x += widthOf(ok) + 10;
  } else {
    struct Pic {
      int picture;
      Value block;
      int tip;
    } pics[] = {{12, postKeyBlock(weak, key::Esc), 2},
                {11, postKeyBlock(weak, key::PgDn, 65570), 3},
                {13, Value(rt::CodeBlock::fromFunction([](rt::Args) { return call("F1POST"); })), 4}};
    for (const Pic& p : pics) {
      Value b = call("BUTTONGEN", {Value(p.picture), p.block, Value::number(x), Value(), win, Value(true), Value(),
                                   Value(), color(2)});
      tooltip(b, Value(p.tip));
      pushButton(run.state, b);
      x += step;
    }
  }
  if (c.nOldal.isNumeric() && c.nOldal.asNumber() > 1) {
    Value back = call("BUTTONGEN", {Value(" Előző ablak : PGUP "), postKeyBlock(weak, key::PgUp), Value::number(x),
                                    Value(), win, Value(true)});
    tooltip(back, Value(4));
    pushButton(run.state, back);
    x += step;
  }
  std::vector<Value> argv{Value(keyHelp), Value(true), win, run.state, Value::number(x), Value(tscreen), savedColors};
  run.hotKeys = rt::callFunction("GPUSHBGEN", rt::Args(std::span<Value>(argv)));
  if (!run.hotKeys.isArray()) run.hotKeys = Value::array();
  call("WINSIZEELL", {c.aAblak, win, memberOf(run.state, "aPushButton")});
  Value status = call("STATUSBAR", {win, Value(), Value(true)});

  // One entry field per field description, page by page with tab pages.
  Value aGet;
  memvar("aGet", aGet);
  Value rowCol = memberOf(run.state, "aGetRowCol");
  Value hidden = memberOf(run.state, "aHideGet");
  Value remarks = memberOf(run.state, "aMegj");
  Value szukit;
  bool factor = memvar("Get_Szukit", szukit) && szukit.isNumeric();
  bool withPages = c.aTabs.isArray() && c.aTabs.asArray()->size() > 0;
  size_t pageCount = withPages ? c.aTabs.asArray()->size() : 1;
  Value area = run.win ? obj(run.win->drawingAreaPtr()) : Value();
  size_t k = 0;
  int rowOffset = 0;
  Value gets = Value::array();
  for (size_t pg = 1; pg <= pageCount; ++pg) {
    Value list = withPages ? elem(elem(c.aTabs, pg), 2) : c.aField;
    Value parent = withPages ? elem(pages, pg) : area;
    Value pageValue = withPages ? parent : Value();
    int firstColumn = static_cast<int>(elem(elem(rowCol, k + 1), 2).numberOr(0));
    int highest = 0;
    size_t n = list.isArray() ? list.asArray()->size() : 0;
    for (size_t i = 1; i <= n; ++i) {
      ++k;
      Value spec = elem(list, i);
      Value place = elem(rowCol, k);
      int row = static_cast<int>(elem(place, 1).numberOr(0));
      double column = elem(place, 2).numberOr(0);
      bool firstCol = static_cast<int>(column) == firstColumn;
      highest = std::max(highest, row);
      call("GKODKIF", {run.state, Value(static_cast<int>(k)), Value(), Value(), pageValue, Value(rowOffset),
                       factor && firstCol ? szukit : Value(), Value(run.nJel)});
      FieldRef r = fieldRefOf(spec);
      int nPos = r.slot;
      std::string cInd = std::to_string(nPos);
      rt::assignVar("cInd", Value(cInd));
      rt::assignVar("cVar", Value("aGet[" + cInd + "]"));
      int shownRow = row - rowOffset;
      if (factor && firstCol) column = std::round(column * szukit.asNumber());
      bool visible = !elem(hidden, k).logicalOr(false);
      // A display-only entry that the form's own code fills (element 7); a false there (an
      // article code typed by hand, not drawn) is an entry like the others.
      if (const Value special = elem(spec, 7); !special.isNil() && !(special.isLogical() && !special.asLogical())) {
        if (elem(aGet, static_cast<size_t>(nPos)).isNil()) continue;
        Value get = call("GETGEN", {parent, obj(run.win), c.aAblak, Value(shownRow), Value::number(column), elem(spec, 2),
                                    elem(spec, 3), anchorBlock(aGet, nPos), Value("aGet"), elem(spec, 4), Value(nPos),
                                    Value(true), Value(), Value(visible)});
        setMemberOf(get, "cargo", Value(static_cast<int>(i)));
        setMemberOf(get, "Subscript", Value::array({Value(nPos)}));
        Value speckod = memberOf(run.state, "aSpeckod");
        if (speckod.isArray()) speckod.asArray()->items.push_back(get);
        if (auto gc = controlOf(get)) nMaxRight = std::max(nMaxRight, gc->position().x + gc->size().width);
        continue;
      }
      Value remark = elem(remarks, static_cast<size_t>(nPos));
      Value when = elem(spec, 2);
      bool literalTrue = when.isBlock() && when.asBlock()->source() == "{||.T.}";
      if (!remark.isNil() && !remark.isLogical() && !literalTrue) {
        setElem(spec, 2, Value(MEMOBLK(memoBlock, nPos, true)));
        setElem(spec, 3, Value(MEMOBLK(memoBlock, nPos, false)));
      }
      std::string help = helpName(spec);
      Value get = call("GETGEN", {parent, obj(run.win), c.aAblak, Value(shownRow), Value::number(column), elem(spec, 2),
                                  elem(spec, 3), anchorBlock(aGet, nPos), Value("aGet"), elem(spec, 4), Value(nPos),
                                  Value(), Value(), Value(visible), elem(spec, 10), elem(spec, 11)});
      std::vector<Value> hargv{Value(help), Value()};
      Value helpText = rt::callFunction("HELPCOLL", rt::Args(std::span<Value>(hargv)));
      setMemberOf(get, "aHelpmsg", Value::array({status, helpText, hargv[1]}));
      auto gc = controlOf(get);
      if (gc) nMaxRight = std::max(nMaxRight, column * fw + gc->size().width);
      std::string picture = elem(spec, 4).stringOr("");
      Value slot = elem(aGet, static_cast<size_t>(nPos));
      if (picture.find("@S") != std::string::npos && gc) {
        Value label = elem(memberOf(run.state.isNil() ? Value() : memberOf(run.state, "oWin"), "aStatic"), k);
        std::string caption = controlOf(label) ? controlOf(label)->caption() : std::string();
        gc->setEventBlock(gui::ev::LbDblClick, Value(DISPADATBLK(caption, 1)));
      }
      if (slot.isDate() && !elem(spec, 3).isBlock())
        // The date check of the criteria windows; while it is missing the entry field's own refusal of
        // an impossible date stands.
        setMemberOf(get, "bValid", Value(rt::CodeBlock::fromFunction([](rt::Args) {
                      const Value ok = callIf("D_JODAT");
                      return ok.isNil() ? Value(true) : ok;
                    })));
      Value hotList = memberOf(get, "aHotKeys");
      if (!hotList.isArray()) {
        hotList = Value::array();
        setMemberOf(get, "aHotKeys", hotList);
      }
      for (const Value& hk : run.hotKeys.asArray()->items) hotList.asArray()->items.push_back(hk);
      if (gc)
        gc->setTooltipText(call("GETTOOLTIP", {helpText, Value(std::string(1, rt::typeLetter(slot.type()))),
                                               memberOf(get, "bValid")})
                               .stringOr(""));
      gets.asArray()->items.push_back(get);
      Value third = elem(place, 3);
      if (third.isObject()) setMemberOf(get, "cargo", third);
      setMemberOf(get, "Subscript", Value::array({Value(nPos)}));
    }
    rowOffset = highest;
  }
  run.getList = gets;
  call("SETAGETLIST", {gets});
}

// Puts the buttons, code explanations and memo windows of a read-only form (modes 3 and 4).
void readOnlyControls(FormRun& run, FormCall& c, const std::string& keyHelp, const Value& pages) {
  const double fw = fontWidth();
  const double step = 13.5 * fw;
  Value win = obj(run.win);
  std::weak_ptr<gui::Window> weak = run.win;
  Value browse = memberOf(run.state, "oBrowse");
  Value alias = elem(memberOf(browse, "cargo"), 1);
  if (browse.isObject() && !isEmpty(alias) && isEmpty(c.lNoBrowseLink)) {
    auto& wa = table::workAreas();
    int area = wa.areaOf(alias.stringOr(""));
    table::WorkArea* a = wa.area(area);
    run.linked = area > 0 && (area == wa.current() || (a && !a->relations().empty()));
  }
  callIf("TITLEELL", {win});
  double x = fw;
  auto closeBlock = [weak](rt::Args) {
    if (auto w = weak.lock()) gui::postEvent(w, gui::ev::Close);
    return Value();
  };
  if (c.nJel == 4 && isEmpty(c.lNoWait) && run.lBrows) {
    double row = fontHeight() / 4;
    if (keyHelp.find("PgDn") != std::string::npos) {
      run.pgDnAccepts = true;
      Value b1 = call("BUTTONGEN", {Value(12), Value(rt::CodeBlock::fromFunction(closeBlock)), Value::number(x), Value(),
                                    win, Value::number(row)});
      pushButton(run.state, b1);
      x += step;
      Value b2 = call("BUTTONGEN", {Value(11), postKeyBlock(weak, key::PgDn), Value::number(x), Value(), win,
                                    Value::number(row)});
      pushButton(run.state, b2);
      x += step;
    } else {
      Value info = callIf("INFOGOMB", {Value(threadR()), win, Value::number(x), Value(2), Value::number(row + 2)});
      pushButton(run.state, info);
      x += widthOf(info) + fw;
      Value exit = call("BUTTONGEN", {Value(11), Value(rt::CodeBlock::fromFunction(closeBlock)), Value::number(x),
                                      Value(), win, Value::number(row)});
      tooltip(exit, Value(1));
      pushButton(run.state, exit);
      x += step;
    }
    if (run.linked) {
      int tips[] = {5, 6, 7, 8};
      int moves[] = {5, 1, 2, 6};
      for (int i = 0; i < 4; ++i) {
        Value state = run.state;
        int move = moves[i];
        Value b = call("BUTTONGEN", {Value(14 + i), Value(rt::CodeBlock::fromFunction([state, move](rt::Args) {
                                       return call("GET_MOVE", {Value(move), state});
                                     })),
                                     Value::number(x), Value(), win, Value::number(row)});
        tooltip(b, Value::array({Value(tips[i]), Value(9)}));
        pushButton(run.state, b);
        x += step;
      }
    }
    if (c.nOldal.isNumeric()) {
      bool first = c.nOldal.asNumber() <= 1;
      Value b = call("BUTTONGEN", {Value(first ? " Követk.ablak : Jobbra nyíl " : " Előző ablak : Balra nyíl "),
                                   postKeyBlock(weak, first ? key::Right : key::Left), Value::number(x), Value(true),
                                   win, Value::number(row)});
      pushButton(run.state, b);
      x += widthOf(b);
      if (run.win && run.win->size().width < x + fw) {
        double grow = x + fw - run.win->size().width;
        gui::Point p = run.win->position();
        run.win->setPosAndSize(gui::Point{p.x - std::floor(grow / 2), p.y},
                               gui::Size{x + fw, run.win->size().height});
      }
    }
  }
  // Code explanations, with the window hidden while they are made.
  Value rowCol = memberOf(run.state, "aGetRowCol");
  Value szukit;
  bool factor = memvar("Get_Szukit", szukit) && szukit.isNumeric();
  int firstColumn = static_cast<int>(elem(elem(rowCol, 1), 2).numberOr(0));
  bool withPages = c.aTabs.isArray() && c.aTabs.asArray()->size() > 0;
  size_t k = 0;
  int rowOffset = 0;
  size_t pageCount = withPages ? c.aTabs.asArray()->size() : 1;
  for (size_t pg = 1; pg <= pageCount; ++pg) {
    Value list = withPages ? elem(elem(c.aTabs, pg), 2) : c.aField;
    size_t n = list.isArray() ? list.asArray()->size() : 0;
    int highest = 0;
    for (size_t i = 1; i <= n; ++i) {
      ++k;
      Value place = elem(rowCol, k);
      highest = std::max(highest, static_cast<int>(elem(place, 1).numberOr(0)));
      bool firstCol = static_cast<int>(elem(place, 2).numberOr(0)) == firstColumn;
      call("GKODKIF", {run.state, Value(static_cast<int>(k)), Value(), Value(), withPages ? elem(pages, pg) : Value(),
                       Value(rowOffset), factor && firstCol ? szukit : Value(), Value(run.nJel)});
    }
    rowOffset = highest;
  }
  rt::assignVar("WIN_NO_SHOW", Value(false));
  // Memo texts longer than the form shows open in their own window.
  Value remarks = memberOf(run.state, "aMegj");
  int nMemo = static_cast<int>(c.nMemo.numberOr(20));
  if (remarks.isArray())
    for (const Value& m : remarks.asArray()->items)
      if (m.isString() && rt::utf8Length(call("MEMORTRIM", {m}).stringOr("")) > static_cast<size_t>(nMemo))
        call("MEDIT", {m, c.aMegjWin, c.cMemCim, Value(false)});
  std::vector<Value> argv{Value(keyHelp), Value(false), win, run.state, Value::number(x)};
  run.hotKeys = rt::callFunction("GPUSHBGEN", rt::Args(std::span<Value>(argv)));
  if (!run.hotKeys.isArray()) run.hotKeys = Value::array();
  callIf("TDMTQ");
}

}  // namespace

int AGETINP(FormCall& c) {
  VAB_PROC("AGETINP");
  if (!c.aAblak.isArray() || c.aAblak.asArray()->size() < 4) rt::argError("AGETINP", {c.aAblak});
  FormRun run;
  run.nJel = c.nJel;
  run.nOldal = c.nOldal;
  run.lNoWait = c.lNoWait;
  run.nFirstGet = c.nFirstGet;
  run.lFinish = c.lFinish;
  run.callerName = rt::procName(1);
  const bool editable = c.nJel < 3;

  // What the form changes and puts back at its end.
  std::string oldDateFormat = rt::currentTask().settings.dateFormat;
  callIf("GDATFORMSET", {Value(c.nJel)});
  Value prevSavedRemarks = savedRemarkArray();
  rt::ObjectPtr thread = threadR();
  Value prevState = call("OGETDATA");
  const int homeArea = table::workAreas().current();
  Value threadAblak = thread ? thread->getMember("aAblak") : Value();
  Value tbPos;
  bool hadTbPos = memvar("nTBKezdPosY", tbPos);
  Value colors, savedColors;
  bool hadColors = memvar("PBColor", colors) && colors.isArray();
  if (hadColors) {
    savedColors = Value(rt::aclone(*colors.asArray()));
    rt::assignVar("PBColor", Value());
  }
  Value icon = callIf("WAITICON");
  Value prevGetList = call("AGETLIST");
  Value prevGetListVar;
  bool hadGetListVar = memvar("GetList", prevGetListVar);
  Value preBlk;
  bool tookPreBlk = false;

  rt::PrivateScope scope;
  scope.declare("cVar");
  scope.declare("cInd");
  scope.declare("bMemo");
  scope.declare("WIN_NO_SHOW", Value(true));

  FormWindowPlan plan = planFormWindow(c, static_cast<int>(call("ABLAKSOR", {c.aField, c.aPos, c.aTabs}).numberOr(0)));
  run.lBrows = plan.lBrows;

  // The form state.
  Value cls = call("GETDATA");
  Value state = cls.isObject() ? cls.asObject()->callMethod("NEW", rt::Args{}) : Value();
  {
    std::vector<Value> argv{c.aDataBase, c.aAblak, c.aField, Value(c.nJel), c.aPos, Value(plan.lBrows),
                            c.aVonal,    c.TBLstBlock, c.nMemo};
    if (state.isObject()) state.asObject()->callMethod("CREATE", rt::Args(std::span<Value>(argv)));
  }
  run.state = state;
  Value aGet;
  memvar("aGet", aGet);
  if (util::logicalIfExists("TRACEKELL", {}, false) && aGet.isArray())
    setMemberOf(state, "aGetOriginal", Value(rt::aclone(*aGet.asArray())));

  Value caller = thread ? thread->getMember("oLastWin") : call("GETLASTWIN1");
  Value browse = callIf("BROWSBOLHIV", {caller});
  setMemberOf(state, "oBrowse", browse);
  if (thread) thread->setMember("aGetAblak", c.aAblak);
  if (plan.bottomGrowth > 0)
    c.aAblak.asArray()->at(3) = Value::number(elem(c.aAblak, 3).numberOr(0) + plan.bottomGrowth);

  Value winValue = call("ABLAKNYIT", {c.aAblak, Value(plan.title), Value(), Value(), Value(editable ? 4 : 3)});
  run.win = winValue.isObject() ? std::dynamic_pointer_cast<gui::Window>(winValue.asObject()) : nullptr;
  if (!run.win) rt::argError("AGETINP", {winValue});
  run.win->drawingArea().cargo = state;
  run.win->drawingArea().setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    return call("SIZEGETWIN", {a[1], a[2], a[3]});
  })));
  setMemberOf(state, "oWin", winValue);
  setMemberOf(state, "aMegj", remarkArray());
  if (c.nJel == 4 && browse.isObject()) {
    Value cargo = memberOf(browse, "cargo");
    if (cargo.isArray()) {
      if (cargo.asArray()->size() < 4) cargo.asArray()->items.resize(4);
      cargo.asArray()->at(4) = winValue;
    }
  }

  // Tab pages, made from the last to the first.
  Value pages;
  if (c.aTabs.isArray() && c.aTabs.asArray()->size() > 0) {
    size_t n = c.aTabs.asArray()->size();
    double r = editable ? 3.75 : 2.25;
    const double fh = fontHeight();
    gui::Control& area = run.win->drawingArea();
    std::vector<Value> made(n);
    for (size_t i = n; i >= 1; --i) {
      auto page = gui::makeControl<gui::TabPage>(
          area, gui::Point{5, fh * r}, gui::Size{area.size().width - 10, area.size().height - fh * (r + 0.5)});
      page->setCaption(elem(elem(c.aTabs, i), 1).stringOr(""));
      page->setOffsets((static_cast<double>(i) - 1) * 100.0 / static_cast<double>(n),
                       i == n ? 0 : 100 - static_cast<double>(i) * 100.0 / static_cast<double>(n));
      if (i == 1) page->maximize();
      else page->minimize();
      if (editable)
        page->activateBlock = Value(rt::CodeBlock::fromFunction([](rt::Args a) { return call("TABACTGET", {a[3]}); }));
      made[i - 1] = obj(page);
    }
    pages = Value::array(made);
  }
  run.pages = pages;

  double nMaxRight = 0;
  Value maxRight = Value(0);
  Value szukit;
  Value factor = memvar("Get_Szukit", szukit) && szukit.isNumeric() ? szukit : Value();
  Value rowCol = LISTGETS(state, true, &maxRight, c.aTabs, pages, factor);
  nMaxRight = maxRight.numberOr(0);
  setMemberOf(state, "aGetRowCol", rowCol);
  if (c.nMemo.isNil()) c.nMemo = Value(20);  // the view width the fill gives memos by default
  call("SETOGETDATA", {state});
  Value tip;
  if (memvar("oToolTip", tip) && tip.isObject()) tip.asObject()->callMethod("SETTHREAD", rt::Args{});

  // The memo block of the entries: the memo editor call with the form's memo window and limits.
  Value memoBlock = Value(rt::CodeBlock::fromFunction(
      [memoWin = c.aMegjWin, title = c.cMemCim, nMemo = static_cast<int>(c.nMemo.numberOr(20)), editable, state,
       check = run.memoCheck](rt::Args a) {
        return Value(GMEDIT(memoWin, title, static_cast<int>(a[1].numberOr(0)), nMemo, a[2].logicalOr(false), editable,
                            state, *check));
      }));
  rt::assignVar("bMemo", memoBlock);

  if (editable) {
    if (hadGetListVar) rt::assignVar("GetList", Value::array());
    editableControls(run, c, plan.keyHelp, savedColors, memoBlock, nMaxRight, pages);
    rt::assignVar("WIN_NO_SHOW", Value(false));  // only while the controls are made
  } else {
    readOnlyControls(run, c, plan.keyHelp, pages);
  }

  // Finishing the window.
  if (c.aVonal.isArray()) G_VONALAZ(state);
  if (!editable && memberOf(state, "aPushButton").isArray() && memberOf(state, "aPushButton").asArray()->size() > 0)
    call("WINSIZEELL", {c.aAblak, winValue, memberOf(state, "aPushButton")});
  call("SETABLPOS", {winValue, c.xWinPos ? *c.xWinPos : Value()});
  if (!rt::varExists("GetNemIgazit")) {
    double frame = util::logicalIfExists("LWINDOWS8", {}, false) ? 15 : 5;
    double need = nMaxRight + callIf("ABLAKKERET").numberOr(0) + frame;
    if (need >= run.win->size().width) call("ABLAKNOVEL", {winValue, Value::number(need)});
    if (rt::varExists("nTBKezdPosY")) {
      call("ABLAKALJSET", {winValue});
      rt::assignVar("nTBKezdPosY", Value());
    }
  }
  {
    gui::Point p = run.win->position();
    double top = p.y + run.win->size().height;
    double desk = gui::Window::desktopSize().height;
    if (top > desk) run.win->setPos(gui::Point{p.x, p.y - (top - desk)});
  }
  Value rememberedTitle = threadMember("cGetWinCim");
  Value rememberedPos = threadMember("aGetWinPos");
  if (rememberedPos.isArray() && rememberedTitle.isString() && rememberedTitle.asString() == plan.title)
    run.win->setPos(gui::Point{elem(rememberedPos, 1).numberOr(0), elem(rememberedPos, 2).numberOr(0)});
  run.specGet = memvarSet("bSpecGetVezer");
  bool preSet = memvarSet("bGetPreBlk");
  if (!editable || !(run.specGet || preSet)) run.win->show();
  callIf("NORMALICON", {icon});
  if (!editable) run.win->setFocus();

  // The loop.
  if (editable) {
    std::weak_ptr<gui::Window> weak = run.win;
    run.win->keyboardBlock = Value(rt::CodeBlock::fromFunction([weak](rt::Args a) {
      auto w = weak.lock();
      callIf("DEMOXKEYS", {a[1], a[2], w ? Value(rt::ObjectPtr(w)) : Value()});
      return Value();
    }));
    run.win->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
      auto w = weak.lock();
      return callIf("ZT_SETGTFOCUS", {w ? Value(rt::ObjectPtr(w)) : Value()});
    })));
    Value first = callIf("FIRSTGET", {run.getList, c.nFirstGet.isNil() ? Value(1) : c.nFirstGet});
    call("SETOGETACTIVE", {first});
    if (auto fc = controlOf(first)) fc->setFocus();
    Value helpMsg = memberOf(first, "aHelpmsg");
    if (!isEmpty(elem(helpMsg, 2)))
      if (auto line = controlOf(elem(helpMsg, 1))) line->setCaption(elem(helpMsg, 2).stringOr(""));
    callIf("TDMTQ");
    Value hook;
    if (run.specGet && memvar("bSpecGetVezer", hook))
      evalWith(hook, {memberOf(state, "aPushButton"), Value(false)});
    if (preSet && memvar("bGetPreBlk", preBlk)) {
      evalWith(preBlk);
      tookPreBlk = true;
      rt::assignVar("bGetPreBlk", Value());
    }
    if (run.specGet || preSet) run.win->show();
    editLoop(run);
    setThreadMember("aGetWinPos", posValue(run.win->position()));
    setThreadMember("cGetWinCim", Value(plan.title));
    if (run.lastKey == 3 && util::logicalIfExists("TRACEKELL", {}, false) && !rt::varExists("SpecTrace")) {
      std::vector<Value> argv{state, c.aField, Value(c.nJel)};
      Value trace = rt::callFunction("GTRACEKEPZ", rt::Args(std::span<Value>(argv)));
      call("GTRACE", {trace, argv[2]});
    }
    call("SETAGETLIST", {prevGetList});
    if (hadGetListVar) rt::assignVar("GetList", prevGetListVar);
    if (tookPreBlk) rt::assignVar("bGetPreBlk", preBlk);
  } else {
    viewLoop(run);
    setThreadMember("aGetWinPos", posValue(run.win->position()));
    setThreadMember("cGetWinCim", Value(plan.title));
  }

  // The common exit.
  if (table::workAreas().current() != homeArea) table::workAreas().select(homeArea);
  rt::currentTask().settings.dateFormat = oldDateFormat;
  if (c.xWinPos) *c.xWinPos = posValue(run.win->position());
  if (!editable) {
    if (auto cw = controlOf(caller)) cw->setFocus();
  } else if (isEmpty(c.lNoRefresh)) {
    auto b = browse.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject()) : nullptr;
    Value bAlias = elem(memberOf(browse, "cargo"), 1);
    if (b && bAlias.isString() && table::workAreas().areaOf(bAlias.asString()) == table::workAreas().current())
      b->browse().refreshCurrent();
  }
  setRemarkArray(memberOf(state, "aMegj"));
  if (thread) thread->setMember("aAblak", threadAblak);
  setSavedRemarkArray(prevSavedRemarks);
  if (!prevState.isNil()) call("SETOGETDATA", {prevState});
  if (hadTbPos) rt::assignVar("nTBKezdPosY", tbPos);
  if (hadColors) rt::assignVar("PBColor", colors);
  return run.lastKey;
}

VAB_REGISTER(form_input) {
  rt::registerFunction("AGETINP", [](rt::Args a) {
    FormCall c;
    c.aDataBase = a[1];
    c.aAblak = a[2];
    c.cCim = a[3];
    c.aField = a[4];
    c.nJel = static_cast<int>(a[5].numberOr(4));
    c.aPos = a[6];
    c.lBrows = a[7];
    c.aMegjWin = a[8];
    c.nMemo = a[9];
    c.cMemCim = a[10];
    c.lNoWait = a[11];
    c.nExtraRows = a[12];
    c.aVonal = a[13];
    c.nOldal = a[14];
    c.TBLstBlock = a[15];
    c.lNoRefresh = a[16];
    c.lNoBrowseLink = a[17];
    Value finish, winPos;
    c.lFinish = a.count() >= 18 ? &a.ref(18) : &finish;
    c.xWinPos = a.count() >= 19 ? &a.ref(19) : &winPos;
    c.nFirstGet = a[20];
    c.aTabs = a[21];
    return Value(AGETINP(c));
  }, 5, 21);
  rt::registerFunction("MEMOBLK", [](rt::Args a) {
    return Value(MEMOBLK(a[1], static_cast<int>(a[2].numberOr(0)), a[3].logicalOr(false)));
  }, 3, 3);
}

}  // namespace vab
