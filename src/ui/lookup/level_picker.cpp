#include "ui/lookup/level_picker.h"

#include <algorithm>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/box_place.h"
#include "ui/browse/barlayout.h"
#include "ui/entry/entry_window.h"
#include "ui/form/form_values.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/picker_levels.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/fieldput.h"

namespace vab::lookup {

using common::current;
using rt::Args;
using rt::Value;

namespace {

// The level's row array and current row, as the level's PRIVATEs hold them.
Value rows() { return common::var("aArray"); }
size_t rowCount() {
  const Value r = rows();
  return r.isArray() ? r.asArray()->size() : 0;
}
int64_t currentRow() { return static_cast<int64_t>(common::var("n").numberOr(1)); }
void setRow(int64_t n) { rt::assignVar("n", Value(n)); }

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

// The navigation of the level's browse over its row array.
gui::BrowseSource rowSource() {
  gui::BrowseSource s;
  s.skipBlock = blockOf([](Args a) {
    const int64_t n = currentRow();
    const int64_t to = std::clamp<int64_t>(n + static_cast<int64_t>(a[1].numberOr(0)), 1,
                                           std::max<int64_t>(1, static_cast<int64_t>(rowCount())));
    setRow(to);
    return Value(to - n);
  }).asBlock();
  s.goTopBlock = blockOf([](Args) {
    setRow(1);
    return Value();
  }).asBlock();
  s.goBottomBlock = blockOf([](Args) {
    setRow(std::max<int64_t>(1, static_cast<int64_t>(rowCount())));
    return Value();
  }).asBlock();
  s.posBlock = blockOf([](Args) { return Value(currentRow()); }).asBlock();
  s.lastPosBlock = blockOf([](Args) { return Value(static_cast<int64_t>(rowCount())); }).asBlock();
  s.goPosBlock = blockOf([](Args a) {
    setRow(std::clamp<int64_t>(static_cast<int64_t>(a[1].numberOr(1)), 1, std::max<int64_t>(1, static_cast<int64_t>(rowCount()))));
    return Value();
  }).asBlock();
  return s;
}

// A picker level further up the call chain.
bool levelAbove() {
  for (int i = 1;; ++i) {
    const std::string name = rt::procName(i);
    if (name.empty()) return false;
    if (name == "KODKERES") return true;
  }
}

std::string keyLineOf(const Value& xTitle, const std::string& caller, int lang) {
  static const char* const base[] = {"Kilép/Vissza:Esc,Tovább", "Zurück:Esc,Weiter", "Quit/Return:Esc,Proceed"};
  static const char* const choose[] = {"/Választ:Enter", "/Auswählen:Enter", "/Select:Enter"};
  std::string line;
  if (xTitle.isArray() && !rt::isEmpty(elem(xTitle, 2))) line = elem(xTitle, 2).stringOr("");
  if (line.empty() && caller.starts_with("OSZT")) line = std::string(base[lang - 1]) + choose[lang - 1];
  if (caller.starts_with("BOOK") || caller.starts_with("BMED") || caller.starts_with("MENUIE"))
    line = std::string(base[lang - 1]) + ":Enter,+/-";
  return line;
}

std::string replaceAt(const std::string& text, int pos, std::string_view c) {
  return std::string(rt::left(text, pos - 1)) + std::string(c) + std::string(rt::substr(text, pos + 1));
}

// The record lock of the current area, the row read again under it.
bool lockRow(table::WorkArea& w, uint32_t record) {
  w.goTo(record);
  return !w.eof() && DB_IO(Value(w.number()), DBIO_RLOCK);
}
void releaseRow(table::WorkArea& w) {
  DB_IO(Value(w.number()), DBIO_COMMIT);
  DB_IO(Value(w.number()), DBIO_UNLOCK);
}

int markWidth(table::WorkArea& w) {
  const auto st = w.structure();
  return st.size() >= 4 ? st[3].len : 1;
}

int stationLine(const std::string& id, const Value& list) {
  if (id.empty()) return 0;
  return static_cast<int>(util::callIfExists("FELHNETID", {Value(id), Value(std::string(rt::rtrim(list.stringOr(""))))}).numberOr(0));
}

}  // namespace

std::string MEPOVESSTR(const std::string& code) {
  table::WorkArea* wp = current();
  if (!wp || wp->orderCount() < 2) return code;
  table::WorkArea& w = *wp;
  const int order = w.order();
  const uint32_t record = w.recNo();
  w.setOrder(2);
  std::string result = code;
  const std::string trimmed(rt::rtrim(code));
  w.seek(Value(code), true);
  const bool prefix = !w.eof() && rt::left(w.fieldGet(1).stringOr(""), static_cast<int64_t>(rt::utf8Length(trimmed))) == trimmed;
  if (!prefix) {
    for (int64_t len = static_cast<int64_t>(rt::utf8Length(trimmed)); len >= 1; --len) {
      const std::string part(rt::left(trimmed, len));
      if (w.seek(Value(part), true) && rt::rtrim(w.fieldGet(1).stringOr("")) == part) {
        result = part;
        break;
      }
    }
  }
  w.setOrder(order);
  w.goTo(record);
  return result;
}

int registerStation() {
  table::WorkArea& w = *current();
  const int width = markWidth(w);
  const std::string id = util::callIfExists("RNETID").stringOr("");
  w.goTo(1);
  int pos = std::min(stationLine(id, w.fieldGet(7)), width);
  if (pos > 0 || id.empty()) return std::max(pos, 1);
  bool added = false;
  if (lockRow(w, 1)) {
    // Another workstation may have added itself since the list was read.
    const std::string list(rt::rtrim(w.fieldGet(7).stringOr("")));
    if (stationLine(id, Value(list)) == 0) added = FIELDPUT_R(7, Value(list.empty() ? id : list + "|" + id));
    releaseRow(w);
  }
  w.goTo(1);
  pos = std::min(stationLine(id, w.fieldGet(7)), width);
  if (pos == 0) pos = 1;
  if (added && pos > 1) {
    // The new workstation starts with the marks of the first one.
    const uint32_t last = w.lastRec();
    for (uint32_t r = 2; r <= last; ++r) {
      w.goTo(r);
      if (w.eof() || w.deleted() || rt::left(w.fieldGet(4).stringOr(""), 1) == " " || w.fieldGet(4).stringOr("").empty())
        continue;
      if (!lockRow(w, r)) continue;
      const std::string marks = rt::padr(w.fieldGet(4).stringOr(""), static_cast<size_t>(width));
      if (!marks.starts_with(" ")) FIELDPUT_R(4, Value(replaceAt(marks, pos, "*")));
      releaseRow(w);
    }
  }
  return pos;
}

bool setMenuMark(uint32_t record, int pos, bool on) {
  if (record == 0 || pos < 1) return false;
  table::WorkArea& w = *current();
  if (!lockRow(w, record)) return false;
  const std::string marks = rt::padr(w.fieldGet(4).stringOr(""), static_cast<size_t>(markWidth(w)));
  const bool ok = FIELDPUT_R(4, Value(replaceAt(marks, pos, on ? "*" : " ")));
  releaseRow(w);
  return ok;
}

Value KODKERES(PickerCall& c) {
  VAB_PROC("KODKERES");
  const std::string caller = rt::procName(1);
  const bool outer = levelAbove();
  bool ownDone = false;
  std::string ownTarget;
  bool& lDone = c.lDone ? *c.lDone : ownDone;
  std::string& cTarget = c.cTarget ? *c.cTarget : ownTarget;
  const bool menu = c.cParent.starts_with("MENU");
  Value result = Value::array();
  const bool ownWindow = rt::isEmpty(c.oWin);
  const bool rightCol = !rt::isEmpty(c.aEditBlk);
  const int lang = util::languageIndex();
  table::WorkArea* area = current();
  if (!area) return result;

  rt::PrivateScope scope;
  scope.declare("n", Value(1));
  scope.declare("nACol", Value(1));
  scope.declare("aArray");
  scope.declare("nTo");
  scope.declare("aSeged");
  scope.declare("oAktBrows");

  rt::Settings& set = rt::currentTask().settings;
  const bool prevDeleted = set.deleted;
  const bool prevSoft = set.softSeek;
  if (menu) {
    set.deleted = true;
    const uint32_t record = area->recNo();
    if (!rt::varExists("nFelhJelPos")) scope.declare("nFelhJelPos", Value(registerStation()));
    area->goTo(record);
  } else {
    if (!cTarget.empty()) cTarget = MEPOVESSTR(cTarget);
    if (!c.cStart.empty()) c.cStart = MEPOVESSTR(c.cStart);
  }
  Value oBrowse, oWin = c.oWin;
  bool retLast = false;
  LevelBuild build{&oBrowse, &oWin, c.aWin, c.xTitle, c.aFldSpec, c.cParent, c.aHeader, c.aColorBlk, &retLast, c.cStart, rightCol};
  const bool built = KODKERESGEN(build);
  auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(browse::controlOf(oBrowse));
  auto win = std::dynamic_pointer_cast<gui::Window>(browse::controlOf(oWin));
  if (!built || !grid || !win) {
    set.deleted = prevDeleted;
    return result;
  }
  lDone = false;
  grid->browse().setSource(rowSource());
  set.softSeek = true;

  const Value buttons = KPBGEN(oWin, oBrowse, keyLineOf(c.xTitle, caller, lang));
  KKSIZECALC(oWin, oBrowse, true);
  if (ownWindow) {
    // Narrow codes (or none yet) still leave the title and the whole button bar readable, and
    // the picker opens over the form whose field asked for it.
    double needed = 0;
    for (const auto& b : browse::controlsOf(buttons)) needed = std::max(needed, b->position().x + b->size().width + 5 + ABLAKKERET());
    if (const double change = needed - win->size().width; change > 0) {
      win->setSize({needed, win->size().height});
      grid->setSize({grid->size().width + change, grid->size().height});
    }
    placeOverOwner(*win);
  }
  win->drawingArea().setEventBlock(gui::ev::Resize, blockOf([](Args a) {
    if (auto me = browse::controlOf(a[3])) KSIZE(*me, gui::sizeFromValue(a[2]));
    return Value();
  }));
  for (const auto& b : browse::controlsOf(buttons)) b->show();
  grid->show();
  win->show();
  rt::assignVar("oAktBrows", oBrowse);
  grid->setFocus();
  grid->browse().stabilize();

  const Value firstRow = elem(rows(), 1);
  const int titleCol = firstRow.isArray() && static_cast<size_t>(c.nTitleCol) > firstRow.asArray()->size() ? 2 : c.nTitleCol;

  // The drill-down to a target code: each level moves to the row on the way and presses Enter.
  if (!cTarget.empty()) {
    if (!outer) scope.declare("nHivas", Value(0));
    if (Value* calls = rt::varRef("nHivas"); calls && calls->numberOr(0) < static_cast<double>(rt::utf8Length(cTarget))) {
      const int64_t depth = static_cast<int64_t>(calls->numberOr(0)) + 1;
      *calls = Value(depth);
      const std::string prefix(rt::left(cTarget, depth));
      const Value all = rows();
      for (size_t k = 1; k <= rowCount(); ++k) {
        if (!elem(elem(all, k), 1).stringOr("").starts_with(prefix)) continue;
        for (size_t i = 1; i < k; ++i) grid->browse().down();
        grid->browse().stabilize();
        entry::TDMTQ();
        gui::postKey(grid, gui::key::Enter);
        break;
      }
    }
  }

  auto recordOf = [](int64_t n) -> uint32_t {
    return static_cast<uint32_t>(elem(elem(common::var("aSeged"), static_cast<size_t>(n)), 2).numberOr(0));
  };
  auto mark = [&](bool on) {
    const int64_t n = currentRow();
    // A submenu row has no record of its own: nothing is written and it keeps its arrow.
    if (!setMenuMark(recordOf(n), static_cast<int>(common::var("nFelhJelPos").numberOr(1)), on)) return;
    const Value row = elem(rows(), static_cast<size_t>(n));
    if (!row.isArray() || row.asArray()->size() < 2) return;
    row.asArray()->at(2) = Value(JELOLES(on));
    row.asArray()->items.back() = Value(on);
    grid->browse().refreshCurrent();
    grid->browse().stabilize();
  };
  auto choose = [&] {
    const int64_t n = currentRow();
    const int col = grid->browse().colPos();
    const Value edit = elem(c.aEditBlk, static_cast<size_t>(col));
    if (menu && col > 1 && rightCol && !rt::isEmpty(edit)) {
      Value args[] = {oBrowse, Value(col), Value(static_cast<int64_t>(recordOf(n)))};
      rt::evalBlock(edit, args);
      grid->browse().refreshCurrent();
      return;
    }
    const Value row = elem(rows(), static_cast<size_t>(n));
    if (!row.isArray()) return;
    Value code = elem(row, static_cast<size_t>(c.nCodeCol));
    if (menu) {
      if (recordOf(n) != 0) return;  // a menu item opens nothing
      code = elem(elem(common::var("aSeged"), static_cast<size_t>(n)), 1);
      if (!c.aHeader.isArray()) c.aHeader = Value::array();
      if (c.aHeader.asArray()->items.empty()) c.aHeader.asArray()->items.emplace_back();
      c.aHeader.asArray()->at(1) = elem(row, 1);
    }
    const std::string codeText = code.isString() ? std::string(rt::rtrim(code.asString())) : std::string();
    const Value title = elem(row, static_cast<size_t>(titleCol));
    bool deeper;
    if (menu) {
      const auto st = area->structure();
      const size_t width = st.empty() ? codeText.size() : static_cast<size_t>(st[0].len);
      deeper = area->seek(Value(rt::padr(codeText, width)), false);
    } else {
      deeper = !codeText.empty() && BOMLIK(codeText, c.aFldSpec);
    }
    if (deeper) {
      grid->hide();
      PickerCall sub;
      sub.xTitle = Value(codeText + " " + title.stringOr(""));
      sub.aFldSpec = c.aFldSpec;
      sub.cParent = codeText;
      sub.aHeader = c.aHeader;
      sub.nCodeCol = c.nCodeCol;
      sub.nTitleCol = c.nTitleCol;
      sub.aColorBlk = c.aColorBlk;
      sub.lSubLevel = true;
      sub.oWin = oWin;
      sub.lDone = &lDone;
      sub.cStart = c.cStart;
      sub.aEditBlk = c.aEditBlk;
      sub.cTarget = &cTarget;
      result = KODKERES(sub);
      if (!lDone) {
        grid->show();
        grid->setFocus();
      }
    } else if (!menu) {
      std::vector<Value> r{code, title, Value(std::string(static_cast<size_t>(std::max<int64_t>(n - 1, 0)), '\x18'))};
      if (retLast) r.push_back(elem(row, static_cast<size_t>(fieldsRead(c.aFldSpec))));
      result = Value::array(std::move(r));
      lDone = true;
    }
  };

  auto end = [&] {
    cTarget.clear();
    grid->destroy();
    if (ownWindow) {
      if (rt::functionExists("ABLAKZAR")) util::callIfExists("ABLAKZAR");
      else win->destroy();
    }
    set.softSeek = prevSoft;
    if (menu) set.deleted = prevDeleted;
  };
  try {
    Value mp1, mp2, obj;
    while (!lDone) {
      const int code = gui::appEvent(mp1, mp2, obj, 0);
      if (code == gui::ev::Close) break;
      auto target = browse::controlOf(obj);
      const int key = code == gui::ev::Keyboard ? static_cast<int>(mp1.numberOr(0)) : 0;
      if (key == gui::key::Esc) break;
      if (menu && (key == '+' || key == '-')) {
        mark(key == '+');
        continue;
      }
      const bool onGrid = target && target == std::static_pointer_cast<gui::Control>(grid);
      if (onGrid && (key == gui::key::Enter ||
                     (code == gui::ev::LbDblClick &&
                      grid->browse().hitTest(gui::pointFromValue(mp1)).area == gui::Browse::Hit::Data))) {
        grid->browse().stabilize();
        choose();
        continue;
      }
      if (target) target->handleEvent(code, mp1, mp2);
      else gui::dispatchEvent({code, mp1, mp2, nullptr});
    }
  } catch (...) {
    end();
    throw;
  }
  end();
  return lDone && !menu ? result : Value::array();
}

VAB_REGISTER(ui_lookup_level_picker) {
  rt::registerFunction("KODKERES", [](Args a) {
    PickerCall c;
    c.aWin = a[1];
    c.xTitle = a[2];
    c.aFldSpec = a[3];
    c.cParent = a[4].stringOr("");
    c.aHeader = a[5];
    c.nCodeCol = static_cast<int>(a[6].numberOr(1));
    c.nTitleCol = static_cast<int>(a[7].numberOr(2));
    c.aColorBlk = a[8];
    c.lSubLevel = a[9].logicalOr(false);
    c.oWin = a[10];
    bool done = false;
    c.lDone = &done;
    c.cStart = a[12].stringOr("");
    c.aEditBlk = a[13];
    std::string target = a[14].stringOr("");
    c.cTarget = &target;
    Value r = KODKERES(c);
    if (a.count() >= 11) a.ref(11) = Value(done);
    if (a.count() >= 14) a.ref(14) = Value(target);
    return r;
  }, 0, 14);
  rt::registerFunction("MEPOVESSTR", [](Args a) { return Value(MEPOVESSTR(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::lookup
