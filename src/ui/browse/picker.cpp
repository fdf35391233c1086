#include "ui/browse/picker.h"
#include "ui/box_place.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/browse/abrowsedata.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/clipboard.h"
#include "ui/browse/event_log.h"
#include "ui/browse/columns.h"
#include "ui/browse/footers.h"
#include "ui/browse/headings.h"
#include "ui/browse/keyhelp.h"
#include "ui/browse/pbgen.h"
#include "ui/browse/pickermenus.h"
#include "ui/browse/pickersize.h"
#include "ui/browse/values.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/codepage_conv.h"
#include "util/files_paths.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using S = ABrowseData;

Value elem(const Value& a, size_t i) {
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : Value();
}
using util::sizeOf;
Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }
bool isKey(int k, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), k) != codes.end(); }
std::shared_ptr<gui::Control> controlOfValue(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

// The face of the fixed-pitch font that the national settings name (Windows' message 110).
constexpr const char* kNationalFixedFont = "10.Courier New";

namespace keys {
constexpr int CtrlF = 6, CtrlL = 12, CtrlS = 19, CtrlP = 16, CtrlQ = 17, CtrlX = 24;
constexpr int AltF = 327750, AltS = 327763, AltA = 327745, AltZ = 327770;
constexpr int CtrlUp = 589862, CtrlDown = 589864;
}  // namespace keys

// One running picker: what its building, its loop and its ending share.
struct Picker {
  PickerCall& call;
  Value callerRows;  // the caller's own array, whatever a filter or sort puts into the state
  std::shared_ptr<ABrowseData> state;
  Value stateValue;
  std::shared_ptr<gui::Window> window;
  Value windowValue;
  std::shared_ptr<gui::BrowseControl> grid;
  Value gridValue;
  Value keyList = Value("");
  Value startBlock, preShowBlock;
  std::string title;
  size_t nCols = 0, nShow = 0;
  bool chooser = false, footing = false, touch = false, enterBlock = false;
  Value oneRow = Value(true);
  int lastKey = 0;

  explicit Picker(PickerCall& c) : call(c) {}

  gui::Browse& g() { return grid->browse(); }
  int row() const { return state->num(S::nRow); }
  int rowCount() const { return static_cast<int>(sizeOf((*state)[S::aArray])); }
  Value currentRow() const { return elem((*state)[S::aArray], static_cast<size_t>(row())); }
  std::vector<Value> rowArgs() const { return {currentRow(), gridValue, (*state)[S::nRow]}; }
  Value currentColumn() { return elem((*state)[S::aColumn], static_cast<size_t>(g().colPos())); }
  void settle() { g().forceStable(); }

  void build(const Value& avFont);
  void loop();
  bool dispatch(int key, int& code, bool& nextPass);
  bool enter(int& code, bool& nextPass);
  void moveRow(int step);
  bool mark(int key, bool& nextPass);
  Value result() const;
};

// ------------------------------------------------------------------------------ building

void Picker::build(const Value& avFont) {
  Value& rows = call.aArray;
  const Value& first = elem(rows, 1);
  nCols = sizeOf(first);
  const Value& last = elem(first, nCols);
  const bool markElement = last.isLogical() || last.isArray();
  size_t nRows = sizeOf(rows);
  nShow = markElement ? nCols - 1 : nCols;
  if (call.aHeadings.isArray()) nShow = std::min(nShow, call.aHeadings.asArray()->size());

  bool twoLines = false;
  for (size_t i = 1; i <= nShow; ++i) {
    for (Value& r : rows.asArray()->items)
      if (r.isArray() && i <= r.asArray()->size())
        if (Value& cell = r.asArray()->items[i - 1]; cell.isString()) cell = Value(TO_852(cell.asString()));
    if (elem(call.aHeadings, i).stringOr("").find(';') != std::string::npos) twoLines = true;
  }

  if (footing && rt::isEmpty(call.aFldLen)) {
    std::vector<Value> lengths;
    for (const Value& r : rows.asArray()->items) {
      const Value v = elem(r, nCols - 1);
      if (v.isString()) {
        std::string t = v.asString();
        std::erase(t, ',');
        lengths.push_back(Value::number(std::atof(std::string(rt::alltrim(t)).c_str())));
      } else {
        lengths.push_back(v);
      }
    }
    call.aFldLen = Value::array(std::move(lengths));
  }
  const Value pictures = memvar("aAVPicture");
  const bool pictureMode = rt::varExists("aAVPicture") && pictures.isArray();
  const double extra = twoLines ? 5 : 4;

  if (call.aWindow.isArray() && call.aWindow.asArray()->size() >= 3) {
    Value* w = call.aWindow.asArray()->items.data();
    w[2] = Value::number(w[2].numberOr(0) + 2);
    if (call.lAutoSize.logicalOr(true)) {
      const double top = w[0].numberOr(0);
      const double n = static_cast<double>(std::max<size_t>(nRows, 2));
      const double available = w[2].numberOr(0) - top - 5;
      const double maxRow = callIfExists("RMAXROW").numberOr(25);
      if (n < available) w[2] = Value::number(top + extra + n + 3);
      if (n > available) w[2] = Value::number(std::min(top + extra + n + 3, maxRow - 2));
      if (chooser) w[2] = Value::number(std::min(w[2].numberOr(0) + 2, maxRow - 2));
    }
  }

  state = std::make_shared<ABrowseData>();
  state->Create(call.aDataBase, rows, static_cast<int>(nShow));
  stateValue = Value(rt::ObjectPtr(state));
  if (!rt::isEmpty(call.aFldLen)) (*state)[S::aFldLen] = call.aFldLen;

  if (call.xTitle.isArray()) {
    title = elem(call.xTitle, 1).stringOr("");
    keyList = elem(call.xTitle, 2);
    startBlock = elem(call.xTitle, 3);
    preShowBlock = elem(call.xTitle, 4);
  } else {
    title = call.xTitle.stringOr("");
    keyList = callIfExists("WMG", {Value("K")});
  }

  windowValue = callIfExists("ABLAKNYIT", {call.aWindow, Value(title), Value(), Value(), Value(chooser ? 8 : 5), Value(true)});
  window = std::dynamic_pointer_cast<gui::Window>(controlOfValue(windowValue));
  if (!window) return;

  gui::Control& area = window->drawingArea();
  const gui::Size size = area.size();
  const double y = BRKEZDY(oneRow.logicalOr(true));
  grid = gui::makeControl<gui::BrowseControl>(area, {1, y}, {size.width - 4, size.height - y});
  grid->hide();
  gridValue = Value(rt::ObjectPtr(grid));

  // The rows are read through the state, whose array a filter replaces.
  std::weak_ptr<ABrowseData> weak = state;
  gui::BrowseSource src;
  src.skipBlock = rt::CodeBlock::fromFunction([weak](Args a) -> Value {
    auto s = weak.lock();
    if (!s) return Value(0);
    const int skip = ASKIPTEST(*s, static_cast<int>(a[1].numberOr(0)));
    (*s)[S::nRow] = Value(s->num(S::nRow) + skip);
    return Value(skip);
  });
  src.goTopBlock = rt::CodeBlock::fromFunction([weak](Args) {
    if (auto s = weak.lock()) (*s)[S::nRow] = Value(1);
    return Value();
  });
  src.goBottomBlock = rt::CodeBlock::fromFunction([weak](Args) {
    if (auto s = weak.lock()) (*s)[S::nRow] = Value(static_cast<int>(sizeOf((*s)[S::aArray])));
    return Value();
  });
  src.posBlock = rt::CodeBlock::fromFunction([weak](Args) {
    auto s = weak.lock();
    return s ? (*s)[S::nRow] : Value(0);
  });
  src.lastPosBlock = rt::CodeBlock::fromFunction([weak](Args) {
    auto s = weak.lock();
    return Value(s ? static_cast<int>(sizeOf((*s)[S::aArray])) : 0);
  });
  g().setSource(src);

  const int lang = util::languageIndex();
  const std::string dataHelp = BRDATAHELP(true);
  const std::string notNumeric = rt::chr(255);
  static const char* const total[] = {"Összesen", "Insgesamt", "Total"};
  static const char* const totalLength[] = {"Össz.karakter :", "Insgesamte Länge", "Total length"};
  static const char* const onOff[] = {"Ki/Be", "Ein/Aus", "In/Out"};
  bool numericColumn = false;
  std::vector<std::shared_ptr<BrowseColumnR>> columns;
  std::vector<std::string> secondLines;
  for (size_t i = 1; i <= nShow; ++i) {
    const Value h = elem(call.aHeadings, i);
    const std::string heading = h.isString() ? h.asString() : " ";
    const bool notNum = heading.find(notNumeric) != std::string::npos;
    const std::string converted = TO_852(heading);
    const size_t semi = converted.find(';');
    std::string second;
    int headWidth = 0;
    const std::string firstLine =
        BRFEJSPLIT(converted, semi == std::string::npos ? 0 : static_cast<int>(rt::utf8Length(converted.substr(0, semi))) + 1,
                   &second, &headWidth);
    const Value sample = elem(first, i);
    std::string sampleText = DATATOSTR(sample);
    const Value pic = pictureMode ? elem(pictures, i) : Value();
    if (pic.isString()) sampleText = rt::transform(sample, pic.asString());
    const double width = std::max<double>(headWidth, static_cast<double>(rt::utf8Length(sampleText)));
    const bool numeric = nRows > 0 && !notNum &&
                         (sample.isNumeric() || (sample.isString() && (ISNUMCHAR(sample) || ISNUMCHARA(rows, static_cast<int>(i)))));

    auto col = newColumn(twoLines);
    gui::BrowseColumn& gc = *col->column();
    gc.heading = twoLines ? firstLine + ";" + second : firstLine;
    gc.width = std::max(1, static_cast<int>(width));
    col->dataAreaWidth = static_cast<int>(std::round((width * (numeric ? 0.55 : 0.65) * 1.15 + 1.2) * 10) / 10);
    if (numeric) {
      gc.align = gui::BrowseAlign::Right;
      numericColumn = true;
    }
    if (chooser || footing) {
      std::string text;
      if (call.xFooting.isArray()) {
        Value entry;
        for (const Value& e : call.xFooting.asArray()->items)
          if (elem(e, 1).isNumeric() && elem(e, 1).asNumber() == static_cast<double>(i)) {
            entry = e;
            break;
          }
        if (entry.isNil()) {
          col->footingColour = -31;
        } else {
          if (i == 1) col->footingColour = -31;
          const Value v = evalOrNil(elem(entry, 2));
          if (!v.isString()) col->footingColour = -31;
          else if (elem(entry, 3).stringOr("") == "N") col->footingColour = 2;
          text = v.stringOr("");
        }
      } else if (i == 1) {
        text = chooser ? totalLength[lang - 1] + rt::str(FWCALC(rows, call.aFldLen, Value(true)), 4) : total[lang - 1];
      } else if (i == nCols - 1) {
        text = " ";
        col->footingColour = 2;
      } else if (chooser) {
        text = onOff[lang - 1];
      }
      gc.footing = text;
    }
    gc.dataBlock = ABROWSEBLOCK(stateValue, static_cast<int>(i)).asBlock();
    gc.headingTooltip = HEADINGTOOLTIP(lang);
    gc.dataTooltip = dataHelp;
    const Value colour = elem(call.aColorBlocks, i);
    if (colour.isBlock()) {
      col->colorBlock = colour;
    } else if (colour.isString() && !colour.asString().empty()) {
      Value& bMemo = *rt::varRef("bMemo");
      bMemo = Value(rt::macroBlock(colour.asString()));
      col->colorBlock = bMemo;
    }
    if (pic.isString()) gc.picture = pic.asString();
    col->adopt(g().addColumn(gc), g());
    columns.push_back(col);
    secondLines.push_back(second);
  }

  // Right clicks: the heading menu over a heading, the data-area menu over the rows.
  std::weak_ptr<gui::BrowseControl> weakGrid = grid;
  grid->setEventBlock(gui::ev::RbDown, blockOf([weakGrid, weak](Args a) {
    auto me = weakGrid.lock();
    auto s = weak.lock();
    if (!me || !s) return Value();
    const gui::Point p = gui::pointFromValue(a[1]);
    const gui::Browse::Hit hit = me->browse().hitTest(p);
    if (hit.area == gui::Browse::Hit::Heading && hit.col > 0) {
      AHEADERMENU(a[1], hit.col, Value(rt::ObjectPtr(me)));
    } else if (hit.area == gui::Browse::Hit::Data) {
      if (auto m = (*s)[S::oMenu].isObject() ? std::dynamic_pointer_cast<gui::Menu>((*s)[S::oMenu].asObject()) : nullptr)
        m->popup(*me, p);
    }
    return Value();
  }));
  (*state)[S::oBrowse] = gridValue;
  (*state)[S::cCim] = Value(title);

  std::string dataFont = numericColumn || chooser ? memvar("cZTFont").stringOr("") : FONTMERETELL(kNationalFixedFont);
  Value ratio;
  if (avFont.isString()) {
    const double base = std::atof(dataFont.c_str());
    if (base != 0) ratio = Value::number(std::atof(avFont.asString().c_str()) / base);
    dataFont = avFont.asString();
  }
  if (!dataFont.empty()) g().setFont(gui::makeFont(dataFont));
  std::vector<Value> columnValues;
  for (size_t i = 0; i < columns.size(); ++i) columnValues.emplace_back(rt::ObjectPtr(columns[i]));
  (*state)[S::aColumn] = Value::array(std::move(columnValues));
  g().configure();

  bool one = oneRow.logicalOr(true);
  WINCALC(*window, *grid, (*state)[S::aPushButton], Value(static_cast<int>(nRows)), chooser || footing, one, ratio);
  (*state)[S::aPushButton] = APBGEN(windowValue, gridValue, keyList.stringOr(""), chooser, oneRow, gridValue);
  area.cargo = (*state)[S::aPushButton].isArray() ? Value::array((*state)[S::aPushButton].asArray()->items) : Value::array();
  (*state)[S::oMenu] = Value(rt::ObjectPtr(ACONTEXTMENU(stateValue, windowValue)));
  Value* oneRowRef = &oneRow;
  area.setEventBlock(gui::ev::Resize, blockOf([this, oneRowRef](Args) {
    if (!window || window->destroyed() || !grid) return Value();
    bool o = oneRowRef->logicalOr(true);
    pickerResize(window->drawingArea(), *grid, o);
    *oneRowRef = Value(o);
    return Value();
  }));
  callIfExists("ABLAKIGAZIT", {call.aWindow, windowValue});
  BROWCALC(*window, *grid, oneRow.logicalOr(true));
  // Over the form whose field it chooses for, at the size its rows gave it.
  placeOverOwner(*window);
  window->cargo = stateValue;
  for (const auto& b : controlsOf((*state)[S::aPushButton])) b->show();
}

// ------------------------------------------------------------------------------ the loop

void Picker::moveRow(int step) {
  const int n = row();
  if (step > 0 ? n >= rowCount() : n <= 1) return;
  auto& with = call.aMoveWith.asArray()->items;
  if (static_cast<size_t>(std::max(n, n + step)) <= with.size())
    std::swap(with[static_cast<size_t>(n - 1)], with[static_cast<size_t>(n + step - 1)]);
  const Value a = elem((*state)[S::aArray], static_cast<size_t>(n));
  const Value b = elem((*state)[S::aArray], static_cast<size_t>(n + step));
  if (a.isArray() && b.isArray()) {
    auto& x = a.asArray()->items;
    auto& y = b.asArray()->items;
    for (size_t k = 0; k < std::min(x.size(), y.size()); ++k) std::swap(x[k], y[k]);
  }
  gui::postKey(grid, step > 0 ? gui::key::Down : gui::key::Up);
  g().refreshAll();
}

bool Picker::mark(int key, bool& nextPass) {
  const Value r = currentRow();
  if (g().colPos() == 1) {
    r.asArray()->items[nCols - 1] = Value(key == '+');
    if (key == '-' && elem(r, 2).isString() && elem(r, 2).asString() == CSUM()) r.asArray()->items[1] = Value(CNUM());
    g().refreshCurrent();
    if (chooser || footing) FOOTINGFRISS(gridValue, stateValue, call.xFooting);
    g().down();
    g().refreshCurrent();
    settle();
    nextPass = true;
    return true;
  }
  if (g().colPos() == 2) {
    const Value v = elem(r, 2);
    if (v.isString() && !rt::isEmpty(v) && rt::utf8Length(v.asString()) == rt::utf8Length(CSUM())) {
      r.asArray()->items[1] = Value(key == '+' ? CSUM() : CNUM());
      g().refreshCurrent();
    }
  }
  return true;
}

bool Picker::enter(int& code, bool& nextPass) {
  if (rt::varExists("aAVGet")) {
    const Value desc = callIfExists("ELEME", {memvar("aAVGet"), Value(g().colPos())});
    if (rt::isEmpty(desc)) return true;
    const Value spec = elem(desc, 1), editBlock = elem(desc, 2), move = elem(desc, 3);
    gui::BrowseColumn& col = *g().getColumn(g().colPos());
    const Value kept = col.cargo;
    col.cargo = spec;
    const bool editable = !spec.isArray() || spec.asArray()->size() < 3 || evalOrNil(elem(spec, 3)).logicalOr(false);
    auto again = [&] {
      settle();
      gui::postKey(grid, gui::key::Enter);
      nextPass = true;
    };
    if (editable) {
      const Value ended = evalOrNil(editBlock, {gridValue, elem(spec, 2)});
      if (ended.numberOr(0) == gui::key::Enter && !rt::isEmpty(move)) {
        if (move.isArray()) {
          for (const Value& k : move.asArray()->items) {
            const int m = static_cast<int>(k.numberOr(0));
            if (m == gui::key::Down) g().down();
            else if (m == gui::key::Right) g().right();
            else if (m == gui::key::Left) g().left();
            else continue;
            settle();
          }
          again();
        } else {
          const int m = static_cast<int>(move.numberOr(0));
          if (m == gui::key::Up) {
            if (row() > 1) {
              g().up();
              again();
            }
          } else if (m == gui::key::Right) {
            if (g().colPos() < g().colCount()) {
              g().right();
              again();
            }
          } else if (row() < rowCount()) {
            g().down();
            again();
          }
        }
      }
    } else if (!rt::isEmpty(move)) {
      // A refused cell is passed over; at the first or last row there is none to go to and
      // the chain stops (posting Enter again would edit nothing, round and round).
      const bool up = move.numberOr(0) == gui::key::Up;
      if (up ? row() > 1 : row() < rowCount()) {
        if (up) g().up();
        else g().down();
        again();
      }
    }
    col.cargo = kept;
    return true;
  }
  if (enterBlock) {
    evalOrNil(memvar("bAVEnterBlk"), rowArgs());
    return true;
  }
  code = gui::ev::Quit;
  return true;
}

// The commands of the keys; true when the key is used up (it does not reach the browse).
bool Picker::dispatch(int key, int& code, bool& nextPass) {
  using namespace keys;
  namespace k = gui::key;
  if (key == k::Enter) return enter(code, nextPass);
  if (key == CtrlF) {
    callIfExists("LOADFLDSEL", {stateValue, windowValue});
    nextPass = true;
    return true;
  }
  if (key == AltF) {
    callIfExists("SAVEFLDSEL", {stateValue});
    nextPass = true;
    return true;
  }
  if ((key == CtrlUp || key == CtrlDown) && g().colPos() == 1 && call.aMoveWith.isArray()) {
    moveRow(key == CtrlDown ? 1 : -1);
    return true;
  }
  if (key == k::Esc) {
    code = gui::ev::Quit;
    return true;
  }
  if (key == k::classic::F1 || key == k::F1) {
    const Value b = callIfExists("SETKEY_R", {Value(k::classic::F1)});
    if (b.isBlock()) {
      evalOrNil(b);
      return true;
    }
    return false;
  }
  if (isKey(key, {k::classic::CtrlIns, k::ctrl(k::Ins)})) BRCLIPBOARD(gridValue);
  else if (isKey(key, {k::classic::AltIns, k::alt(k::Ins)})) BRCLIPBOARD(gridValue, stateValue);
  else if (isKey(key, {k::classic::AltHome, k::alt(k::Home)})) BRCLIPBOARD(gridValue, stateValue, Value(true));
  else if (isKey(key, {k::classic::CtrlHome, k::ctrl(k::Home)})) BRCLIPBOARD(gridValue, stateValue, Value(false));
  else if (isKey(key, {k::classic::CtrlEnd, k::ctrl(k::End)})) BRCLIPBOARD(gridValue, stateValue, Value(g().colPos()));
  else if (isKey(key, {k::classic::AltP, k::altLetter('P')})) callIfExists("PRINTSCREEN", {Value(true)});
  else if (key >= AltA && key <= AltZ) {
    if (key == AltS && !rt::isEmpty((*state)[S::aArraySav])) {
      AOSZLOPSZURKI(currentColumn());
      nextPass = true;
      return true;
    }
    const Value b = callIfExists("SETKEY_R", {Value(key)});
    if (b.isBlock()) {
      evalOrNil(b);
      return true;
    }
    return BRPBKERES(stateValue, key);
  } else if ((key == '+' || key == '-') && elem(currentRow(), nCols).isLogical()) {
    return mark(key, nextPass);
  } else if ((key >= -8 && key <= -1) || (key >= k::fn(2) && key <= k::fn(9))) {
    return false;
  } else if (key == CtrlP || key == CtrlQ || key == CtrlX) {
    const Value user = memvar("Felhnev");
    if (rt::isEmpty(user)) return false;
    if (rt::functionExists("ALISTAZ"))
      callIfExists("ALISTAZ", {gridValue, stateValue, (*state)[S::cCim], user, Value(60), Value(), Value(key)});
    else
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A lista készítése ebben a programváltozatban|nem használható !")});
  } else if (key == CtrlL) {
    if (chooser) return false;
    if (util::logicalIfExists("BRFLDSPEC", {stateValue, call.aHeadings, call.aArray}, false)) {
      window->drawingArea().setPointer(3);
      callIfExists("BROSZLUPDATE", {stateValue});
      window->drawingArea().setPointer(1);
    }
  } else if (key == CtrlS) {
    if (rt::isEmpty((*state)[S::aArraySav])) {
      AOSZLOPSZURBE(currentColumn());
      nextPass = true;
      return true;
    }
    return false;
  } else {
    evalOrNil(callIfExists("SETKEY_R", {Value(key)}));
    return false;
  }
  return true;
}

void Picker::loop() {
  int code = 0;
  Value mp1, mp2, obj;
  const Value dblClick = (*state)[S::bLbDblClickKey];
  do {
    {
      // The double-click block the caller registered runs below with the row's arguments, not
      // also as an event handler while the event is read.
      const Value registered = dblClick.isNil() ? Value() : gui::setEventHandler(gui::ev::LbDblClick, Value());
      struct Back {
        const Value& b;
        ~Back() {
          if (!b.isNil()) gui::setEventHandler(gui::ev::LbDblClick, b);
        }
      } back{registered};
      code = gui::appEvent(mp1, mp2, obj, 0);
    }
    int key = 0;
    bool handled = false, nextPass = false;
    auto ctl = controlOfValue(obj);
    const bool onGrid = ctl && ctl == std::static_pointer_cast<gui::Control>(grid);
    gui::Browse::Hit hit;
    if (onGrid && mp1.isArray() && elem(mp1, 1).isNumeric() && elem(mp1, 2).isNumeric())
      hit = g().hitTest(gui::pointFromValue(mp1));
    const bool cellClick = hit.area == gui::Browse::Hit::Data;

    if (code == gui::ev::LbDblClick) {
      if (!dblClick.isNil()) {
        if (cellClick) {
          evalOrNil(dblClick, rowArgs());
          handled = true;
        }
      } else if (VOLTPROC(Value("AKODELL"))) {
        code = gui::ev::Keyboard;
        mp1 = Value(gui::key::Enter);
      }
    }
    if (!handled && code == gui::ev::Keyboard) key = static_cast<int>(mp1.numberOr(0));
    bool hotKeyRan = false;
    if (key != 0) {
      if (const Value b = state->KeyBlock(Value(key)); b.isBlock()) {
        evalOrNil(b, rowArgs());
        handled = hotKeyRan = true;
      }
    }
    if (code == gui::ev::Quit) key = gui::key::Esc;
    if (cellClick && touch && code == gui::ev::LbClick && enterBlock) {
      ctl->handleEvent(code, mp1, mp2);
      settle();
      evalOrNil(memvar("bAVEnterBlk"), rowArgs());
    }
    if (code == gui::ev::LbDblClick && cellClick) key = '+';
    else if (code == gui::ev::RbDblClick && cellClick) key = '-';
    else if (code > 0 && code < gui::ev::Base) key = code;

    lastKey = key;
    // A caller's hot key has run with the row; it goes no further.
    if (key != 0 && !hotKeyRan) {
      if (dispatch(key, code, nextPass)) handled = true;
      if (nextPass) continue;
    }
    if (!handled && code != gui::ev::Quit) {
      if (ctl) ctl->handleEvent(code, mp1, mp2);
      else gui::dispatchEvent({code, mp1, mp2, nullptr});
    }
    runKeyBlock((*state)[S::bKeyBlock]);
  } while (code != gui::ev::Quit);
}

Value Picker::result() const {
  if (lastKey != gui::key::Enter) return Value(false);
  const Value r = currentRow();
  if (call.xResultMode.isLogical()) {
    if (call.xResultMode.asLogical()) return Value(true);
    const int col = call.lColumnValue.logicalOr(false) && grid ? grid->browse().colPos() : 1;
    return elem(r, static_cast<size_t>(col));
  }
  // The caller numbers the rows of its own array, also while a filter or a sort shows others.
  if (r.isArray() && callerRows.isArray()) {
    const auto& items = callerRows.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].isArray() && items[i].asArray() == r.asArray()) return Value(static_cast<int>(i + 1));
  }
  return (*state)[S::nRow];
}

Value threadMember(const std::shared_ptr<gui::FunctionThread>& th, std::string_view name) {
  if (!th) return {};
  try {
    return th->getMember(name);
  } catch (const rt::RuntimeError&) {
    return {};
  }
}
void setThreadMember(const std::shared_ptr<gui::FunctionThread>& th, std::string_view name, const Value& v) {
  if (!th) return;
  try {
    th->setMember(name, v);
  } catch (const rt::RuntimeError&) {
  }
}

// Runs its action when the scope ends, whether normally or by a fault.
struct AtExit {
  std::function<void()> fn;
  ~AtExit() { fn(); }
};

}  // namespace

Value AVALASZT(PickerCall& call) {
  VAB_PROC("AVALASZT");
  // Row 1 fixes the columns; callers check for an empty list themselves.
  if (!call.aArray.isArray() || !elem(call.aArray, 1).isArray() || sizeOf(elem(call.aArray, 1)) == 0) return Value(false);
  Picker p(call);
  p.callerRows = call.aArray;
  p.chooser = rt::upperName(rt::procName(1)) == "FIELDSEL";
  p.footing = !rt::isEmpty(call.xFooting);
  p.touch = rt::varExists("TScreen");
  if (!call.lAutoSize.isLogical()) call.lAutoSize = Value(true);
  if (!call.lColumnValue.isLogical()) call.lColumnValue = Value(false);

  // A picker opened from another one's hot key puts the outer one's links back when it ends.
  const bool firstThread = gui::threadNumber() <= 1;
  const auto th = gui::currentThread();
  const Value outerState = ASZBRDATAGET();
  const Value outerBrowse = firstThread ? Value() : threadMember(th, "oABrowse");
  rt::PrivateScope scope;
  scope.declare("bMemo");
  const Value tooltip = memvar("oToolTip");
  Value prevProducer;
  if (tooltip.isObject()) prevProducer = tooltip.asObject()->callMethod("SETTHREAD", Args());
  // The picker's own font is withheld from pickers opened inside it.
  const Value avFont = memvar("cZTAVFont");
  const bool fontTaken = avFont.isString() && !rt::isEmpty(avFont);
  if (fontTaken) rt::assignVar("cZTAVFont", Value());

  // Every step runs, whatever an earlier one or the picker's blocks did.
  AtExit ending{[&] {
    auto safely = [](const std::function<void()>& step) {
      try {
        step();
      } catch (...) {
      }
    };
    safely([&] {
      if (!firstThread) setThreadMember(th, "oABrowse", outerBrowse);
      setPickerSlot(outerState);
    });
    safely([&] {
      if (fontTaken) rt::assignVar("cZTAVFont", avFont);
    });
    safely([&] {
      if (!p.window || p.window->destroyed()) return;
      p.window->hide();
      p.window->drawingArea().setEventBlock(gui::ev::Resize, Value());
      p.window->setEventBlock(gui::ev::SetFocus, Value());
    });
    safely([&] {
      if (p.state) p.state->Destroy();
    });
    safely([&] {
      if (p.window && !p.window->destroyed() && rt::functionExists("ABLAKZAR")) callIfExists("ABLAKZAR", {p.windowValue});
    });
    safely([&] {
      if (p.window && !p.window->destroyed()) p.window->destroy();
    });
    safely([&] {
      if (!tooltip.isObject()) return;
      Value args[] = {prevProducer};
      tooltip.asObject()->callMethod("SETTHREAD", Args(std::span<Value>(args)));
    });
  }};

  p.build(fontTaken ? avFont : Value());
  if (!p.window || !p.grid) return Value(false);

  if (firstThread) {
    setPickerSlot(p.stateValue);
  } else {
    setThreadMember(th, "oABrowse", p.gridValue);
    setPickerSlot(p.stateValue);
    const Value listSpec = elem(th ? th->cargo : Value(), 3);
    if (!rt::isEmpty(listSpec)) rt::assignVar("cKimFldSpec", elem(listSpec, 1));
  }
  // The window hands the input focus on to the browse.
  p.window->setEventBlock(gui::ev::SetFocus, ZT_SETBRFOCUS(p.gridValue));
  if (!rt::isEmpty(memvar("cKimFldSpec"))) callIfExists("KIMOSZLSEL", {p.stateValue, p.windowValue});
  evalOrNil(p.preShowBlock);
  p.grid->cargo = Value::array({Value(), Value(), Value()});
  if (rt::varExists("SMFREEZE")) {
    const Value f = memvar("SMFREEZE");
    p.g().setLeftFrozen(f.isNumeric() ? static_cast<int>(f.asNumber()) : 1);
  }
  callIfExists("TDMTQ");
  p.grid->show();
  p.window->show();
  p.grid->setFocus();
  if (p.chooser || p.footing) FOOTINGFRISS(p.gridValue, p.stateValue, call.xFooting);
  evalOrNil(p.startBlock);
  p.enterBlock = memvar("bAVEnterBlk").isBlock();
  p.loop();
  return p.result();
}

Value BVALASZT(Args a) {
  VAB_PROC("BVALASZT");
  PickerCall c;
  c.aWindow = a[1];
  c.xTitle = a[2];
  c.aArray = a[3];
  c.aHeadings = a[4];
  c.xResultMode = a[5];
  c.aColorBlocks = a[6];
  c.xFooting = a[7];
  c.lColumnValue = a[8];
  c.nCursorMode = a[10];
  c.lAutoSize = a[11];
  const bool multi = c.xTitle.isArray() && elem(c.xTitle, 2).stringOr("").find("+/-") != std::string::npos;
  if (!multi && rt::isEmpty(a[9])) c.aColorBlocks = Value();
  return AVALASZT(c);
}

VAB_REGISTER(browse_picker) {
  rt::registerFunction("AVALASZT", [](Args a) {
    PickerCall c;
    Value* fields[] = {&c.aWindow, &c.xTitle, &c.aHeadings, &c.xResultMode, &c.aColorBlocks, &c.xFooting, &c.aDataBase,
                       &c.aMoveWith, &c.lColumnValue, &c.aArray, &c.aFldLen, &c.nCursorMode, &c.lAutoSize};
    for (size_t i = 0; i < 13; ++i) *fields[i] = a[i + 1];
    return AVALASZT(c);
  }, 1, 13);
  rt::registerFunction("BVALASZT", [](Args a) { return BVALASZT(a); }, 1, 11);
}

}  // namespace vab::browse
