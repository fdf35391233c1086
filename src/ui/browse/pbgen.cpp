#include "ui/browse/pbgen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/buttons.h"
#include "ui/browse/menus.h"
#include "ui/browse/touchbar.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/callstack.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

// The calling function thread's object, NIL in the main context.
Value threadObject() {
  if (auto t = gui::currentThread()) return Value(rt::ObjectPtr(t));
  return {};
}

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

// The classic code of Fn (F1 28, F2..F10 -1..-9, F11 -40, F12 -41).
int classicFKey(int n) { return n == 1 ? 28 : n <= 10 ? 1 - n : n == 11 ? -40 : -41; }

struct KeyEntry {
  bool matched = false;
  bool keepAction = false;
  std::string caption;
  Value action;
  Value tooltip = Value(22);
};

gui::Size buttonSize(gui::Control* area, const std::string& caption) {
  Value s = area ? util::callIfExists("PBSIZECALC", {Value(rt::ObjectPtr(area->self())), Value(caption)}) : Value();
  if (s.isArray() && s.asArray()->size() >= 2) return {s.asArray()->items[0].numberOr(0), s.asArray()->items[1].numberOr(0)};
  return {12.5 * util::callIfExists("DEF_FONTWIDTH").numberOr(8), 1.25 * fontHeight() + 1};
}

// The entries both bars know: Enter, Esc, print, export, moves of a column and function keys.
KeyEntry keyEntry(const std::string& entry, const Value& owner, const std::shared_ptr<gui::Window>& win, bool pda,
                  bool picker) {
  KeyEntry k;
  k.caption = entry;
  const std::string up = rt::upper(entry);
  k.matched = true;
  if (up.find("ENTER") != std::string::npos) {
    if (pda && entry.find(':') != std::string::npos) k.caption = entry.substr(0, entry.find(':'));
    k.action = postKeyBlock(owner, 13);
  } else if (up.find("ESC") != std::string::npos) {
    if (pda) k.caption = "Kilép";
    std::weak_ptr<gui::Window> w = win;
    k.action = blockOf([w](Args) {
      if (auto me = w.lock()) gui::postEvent(me, gui::ev::Close);
      return Value();
    });
    k.tooltip = Value(23);
  } else if (up.starts_with("CTRL+P:")) {
    k.caption = menuText({"Nyomtat", "Drucken", "Print", "Stampa"}) + ":Ctrl+P";
    k.action = postKeyBlock(owner, 16);
    if (!picker) k.tooltip = Value(24);
  } else if (up.find("CTRL+Q") != std::string::npos) {
    k.caption = menuText({"Állományba nyomtat", "Speichern unter ..", "Print to file", "Stampa u file"}) + ":Ctrl+Q";
    k.action = postKeyBlock(owner, 17);
  } else if (up.find("CTRL+X") != std::string::npos) {
    k.caption = menuText({"Excelbe ment", "Speichern unter xls", "Save to xls", "Stampa u xls"}) + ":Ctrl+X";
    k.action = postKeyBlock(owner, 24);
  } else if (up.find("CTRL+FEL") != std::string::npos || up.find("CTRL+LE") != std::string::npos) {
    const bool upKey = up.find("CTRL+FEL") != std::string::npos;
    const size_t colon = entry.find(':');
    static const char* const ups[] = {"Fel", "Hoch", "Up"};
    static const char* const downs[] = {"Le", "Runter", "Down"};
    const int l = util::languageIndex();
    k.caption = (colon == std::string::npos ? entry : entry.substr(colon + 1)) + " : Ctrl+" + (upKey ? ups[l - 1] : downs[l - 1]);
    k.action = postKeyBlock(owner, upKey ? 589862 : 589864);
  } else if ((up.size() > 1 && up[0] == 'F' && std::atof(up.c_str() + 1) > 0) || up.find(":F") != std::string::npos) {
    int n;
    if (up[0] == 'F' && std::atof(up.c_str() + 1) > 0) {
      n = std::atoi(up.c_str() + 1);
      k.caption = entry.substr(std::min(entry.size(), static_cast<size_t>(n > 9 ? 4 : 3))) + ":F" + std::to_string(n);
    } else {
      n = std::atoi(up.c_str() + up.find(":F") + 2);
    }
    if (n >= 1 && n <= 12) {
      const int code = classicFKey(n);
      k.action = blockOf([code, owner](Args) {
        KEYPOST(Value(code), owner);
        return Value();
      });
    } else {
      // Keys beyond F12: the button keeps the action of the entry before it.
      k.keepAction = true;
    }
  } else if (picker && up.find(":+") != std::string::npos) {
    k.action = postKeyBlock(owner, 43);
  } else if (picker && up.find(":*") != std::string::npos) {
    k.action = postKeyBlock(owner, 42);
  } else {
    k.matched = false;
  }
  return k;
}

}  // namespace

void KEYPOST(const Value& key, const Value& target) {
  util::callIfExists("TDMTQ");
  Value to = target;
  if (rt::isEmpty(to)) {
    if (gui::currentThread()) to = form::OGETACTIVE();
  }
  postKeyTo(to, static_cast<int>(key.numberOr(0)));
}

Value PBGEN(PbGenCall& c) {
  VAB_PROC("PBGEN");  // the navigation window is told by its caller's name
  auto state = asBrowseData(c.browseData);
  const Value owner = state ? (*state)[BrowseData::oBrowse] : Value();
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(c.window));
  gui::Control* area = win ? &win->drawingArea() : nullptr;
  const double areaWidth = area ? area->size().width : 0;
  const bool lineItems = c.footing.isLogical();
  const bool pda = rt::varExists("PDA");
  const bool pad = rt::procName(1) == "BRNAVIGAL";
  const bool search = !rt::isEmpty(c.search);
  std::vector<Value> result;
  double x = 5;
  int row = 1;
  if (c.oneRow) *c.oneRow = Value(c.oneRow->isNil() || !rt::isEmpty(*c.oneRow));
  if (c.widen) *c.widen = Value(false);
  double barWidth = 0;

  const bool touch = rt::varExists("TScreen");
  const TouchBars bars = touch ? touchBars(pda, pad, search) : TouchBars{};
  std::vector<std::string> entries;
  const std::string keyList = c.keyList + bars.words;
  for (size_t p = 0;;) {
    const size_t q = keyList.find(',', p);
    entries.emplace_back(rt::alltrim(keyList.substr(p, q == std::string::npos ? std::string::npos : q - p)));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  const size_t count = entries.size();

  if (!touch && win) {
    Value info = util::callIfExists("INFOGOMB", {threadObject(), c.window, Value::number(x), Value(false)});
    if (auto b = controlOf(info)) {
      result.push_back(info);
      x += b->size().width + 5;
    }
  }
  double reserve = 0;
  if (search) reserve = 22 * util::callIfExists("DEF_FONTWIDTH").numberOr(8) + 15 + (util::logicalIfExists("LUJWINDOWS", {}, false) ? 6 : 0);

  auto fitA = [&](double width, double rowReserve) {
    if (x + width <= areaWidth - 10 - rowReserve) return;
    if (count > 2) {
      if (areaWidth > 600 || x > 500 || pda) *c.oneRow = Value(false);
      else *c.widen = Value(true);
      x = 5;
      ++row;
    } else if (win) {
      const double overflow = (x + width) - ((areaWidth - rowReserve) - 20);
      win->setSize({win->size().width + overflow, win->size().height});
    }
  };
  auto fitB = [&](double width, double rowReserve) {
    if (x + width <= areaWidth - 10 - rowReserve) return;
    if (areaWidth > 600 || x > 500) *c.oneRow = Value(false);
    else *c.widen = Value(true);
    x = 5;
    ++row;
  };
  Value dummyOne, dummyWiden;
  if (!c.oneRow) c.oneRow = &dummyOne;
  if (!c.widen) c.widen = &dummyWiden;

  auto make = [&](const std::string& caption, const Value& action, const Value& colour, bool courier) {
    return colour.isArray() || colour.isNumeric()
               ? Value(rt::ObjectPtr(BUTTONGENM1(c.window, caption, action, x, Value(true), Value(), Value(row), Value(courier), colour)))
               : Value(rt::ObjectPtr(BUTTONGEN1(c.window, caption, action, x, Value(true), Value(), Value(row), Value(courier))));
  };
  auto addButton = [&](const Value& b, const Value& tooltip, const std::string& caption) {
    auto ctl = controlOf(b);
    if (!ctl) return;
    ctl->setTooltipText(util::callIfExists("R_TOOL", {tooltip, Value(caption)}).stringOr(""));
    result.push_back(b);
    barWidth = std::max(barWidth, x + ctl->size().width);
    x += ctl->size().width + 5;
  };

  Value action;
  Value oversized;  // a letter bar wider than the window: made in place, listed last
  bool takeLeaveSeen = false;
  for (size_t i = 1; i <= count; ++i) {
    std::string caption = entries[i - 1];
    if (caption.empty()) continue;
    const std::string up = rt::upper(caption);
    Value tooltip(22);
    const double rowReserve = search && row == 1 ? reserve : 0;
    const Value colour = c.colours.isArray() && i <= c.colours.asArray()->size() ? c.colours.asArray()->items[i - 1] : Value();
    bool skip = false;
    bool courier = false;
    std::optional<TouchEntry> touchWord;
    if (touch) touchWord = touchEntry(bars, caption, pda, pad, owner, c.browseData);
    if (touchWord) {
      caption = touchWord->caption;
      if (!touchWord->action.isNil()) action = touchWord->action;
      courier = touchWord->courier;
    } else if (up.find("CTRL+ENTER") != std::string::npos) {
      action = postKeyBlock(owner, 10);
      tooltip = VOLTPROC(Value("TETBROWSE")) && !takeLeaveSeen ? Value::array({Value(30), Value(34)}) : Value(30);
    } else if (KeyEntry k = keyEntry(caption, owner, win, pda, false); k.matched) {
      caption = k.caption;
      if (!k.action.isNil() || !k.keepAction) action = k.action;
      tooltip = k.tooltip;
    } else if (up == rt::upper(menuText({"Módosít", "Ändern", "Change", "Ispravka"})) ||
               up == rt::upper(menuText({"Bővít", "Neu", "New", "Dodati"}))) {
      const int mode = up == rt::upper(menuText({"Módosít", "Ändern", "Change", "Ispravka"})) ? 2 : 1;
      const Value data = c.browseData, footing = c.footing;
      action = blockOf([=](Args) {
        return lineItems ? util::callIfExists("TBRekEdit1", {data, Value(mode), footing})
                         : util::callIfExists("RRekEdit", {data, Value(mode)});
      });
      tooltip = Value(mode == 2 ? 31 : 32);
    } else if (up.find("+/-") != std::string::npos) {
      takeLeaveSeen = true;
      const std::string take = menuText({"Beválaszt", "Nehmen", "Take it", "Dodavanje"}) + " +";
      fitB(buttonSize(area, take).width, rowReserve);
      const bool generator = VOLTPROC(Value("GENLEV"));
      const bool settlement = VOLTPROC(Value::array({Value("SZLASEL"), Value("BSZLASEL")}));
      Value takeButton = colour.isNumeric()
                             ? Value(rt::ObjectPtr(BUTTONGENM1(c.window, take, postKeyBlock(owner, 43), x, Value(true), Value(), Value(row), Value(), colour)))
                             : Value(rt::ObjectPtr(BUTTONGEN1(c.window, take, postKeyBlock(owner, 43), x, Value(true), Value(), Value(row))));
      auto tip = [&](int id) {
        return settlement ? Value::array({Value(id), Value(33)}) : generator ? Value::array({Value(id), Value(27)}) : Value(id);
      };
      addButton(takeButton, tip(25), take);
      caption = menuText({"Kivesz", "Lassen", "Leave it", "Izbaciti"}) + " -";
      action = postKeyBlock(owner, 45);
      tooltip = tip(26);
    } else if (up.starts_with("F8")) {
      bool sortable = !state || rt::isEmpty((*state)[BrowseData::bEof]) ||
                      state->num(BrowseData::nFile) == state->num(BrowseData::nDBWork);
      if (!sortable && state)
        if (table::WorkArea* w = table::workAreas().area(state->num(BrowseData::nDBWork))) sortable = w->orderCount() > 0;
      skip = !sortable;
      caption = "F8:" + menuText({"Sorrend", "Reihenfolge", "Order", "Zamena redova"});
      action = postKeyBlock(owner, 65655);
    }
    if (skip) continue;
    if (!pda) caption = rt::strtran(caption, ":", " : ");
    gui::Size size = buttonSize(area, caption);
    if (courier) size.width = COURIERSIZE(caption);
    fitA(size.width, search && row == 1 ? reserve : 0);
    if (courier && win && x + size.width > win->size().width + 10) {
      oversized = colour.isNumeric()
                      ? Value(rt::ObjectPtr(BUTTONGENM1(c.window, caption, action, x, Value(true), Value(), Value(row), Value(true), colour)))
                      : Value(rt::ObjectPtr(BUTTONGEN1(c.window, caption, action, x, Value(true), Value(), Value(row), Value(true))));
      continue;
    }
    addButton(make(caption, action, colour, courier), tooltip, caption);
    if (touch && wantsDigitEnter(bars, caption)) {
      fitB(buttonSize(area, "Enter").width, search && row == 1 ? reserve : 0);
      addButton(Value(rt::ObjectPtr(BUTTONGEN1(c.window, "Enter", digitEnterBlock(c.browseData), x, Value(true), Value(), Value(row)))),
                Value(22), "Enter");
    }
  }

  if (state && (*state)[BrowseData::aSumSpec].isArray() && win && win->size().width > x + 150 && !pad) {
    const std::string caption = menuText({"Összegez", "Summen", "Totalize", "Sumirati"}) + " : Ctrl+O";
    fitB(buttonSize(area, caption).width, 0);
    Value totals = Value(rt::ObjectPtr(BUTTONGEN1(c.window, caption, blockOf([owner](Args) {
                                                    KEYPOST(Value(15), owner);
                                                    return Value();
                                                  }),
                                                  x, Value(true), Value(), Value(row))));
    addButton(totals, Value(23), caption);
  }
  if (!oversized.isNil()) result.push_back(oversized);
  if (row > 1 && !pad) util::callIfExists("SETLABKETSOR", {c.window, owner, Value(false)});
  if (c.width) *c.width = Value::number(barWidth);
  return Value::array(std::move(result));
}

Value APBGEN(const Value& window, const Value& target, const std::string& keyListArg, bool chooser, Value& oneRow,
             const Value& browse) {
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
  gui::Control* area = win ? &win->drawingArea() : nullptr;
  const double areaWidth = area ? area->size().width : 0;
  double limit = util::callIfExists("ABLAKKERET").numberOr(6);
  if (auto grid = target.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(target.asObject()) : nullptr)
    for (int i = 1; i <= grid->browse().colCount(); ++i) limit += grid->browse().columnPixelWidth(i) + 4;
  const Value startOneRow = oneRow;
  std::vector<Value> buttons;
  double x = 5;
  int row = 1;
  Value info = util::callIfExists("INFOGOMB", {threadObject(), window, Value::number(x), Value(false)});
  if (auto b = controlOf(info)) {
    buttons.push_back(info);
    x += b->size().width + 5;
  }
  std::string keyList = keyListArg;
  const bool plusMinus = keyList.find("+/-") != std::string::npos;
  if (plusMinus) {
    const std::string select = util::callIfExists("WMG", {Value("+")}).stringOr("");
    if (!select.empty()) keyList = rt::strtran(keyList, select, "");
  }
  const double room = std::min(areaWidth, limit);
  auto wrap = [&](const std::string& caption) {
    if (x + buttonSize(area, caption).width <= room - 10) return;
    util::callIfExists("BUTTONELOSZT", {Value::array(buttons), Value::number(room + 10)});
    x = 5;
    oneRow = Value(false);
    ++row;
  };
  auto add = [&](const std::string& caption, const Value& action, const Value& rowArg, const Value& tooltip, bool advance) {
    auto b = BUTTONGEN1(window, caption, action, x, Value(true), Value(), rowArg);
    b->setTooltipText(util::callIfExists("R_TOOL", {tooltip, Value(b->caption())}).stringOr(""));
    buttons.emplace_back(rt::ObjectPtr(b));
    if (advance) x += b->size().width + 5;
  };
  Value action;
  for (size_t p = 0; p <= keyList.size();) {
    size_t q = keyList.find(',', p);
    if (q == std::string::npos) q = keyList.size();
    const std::string line(rt::alltrim(keyList.substr(p, q - p)));
    p = q + 1;
    if (line.empty()) continue;
    std::string caption = line;
    Value tooltip(22);
    if (KeyEntry k = keyEntry(line, target, win, false, true); k.matched) {
      caption = k.caption;
      if (!k.keepAction) action = k.action;
      tooltip = k.tooltip;
    }
    caption = rt::strtran(caption, ":", " : ");
    wrap(caption);
    add(caption, action, Value(row), tooltip, true);
  }
  if (chooser || plusMinus) {
    const std::string more = menuText({"Tovább", "Weiter", "Proceed", "Nastaviti"});
    wrap(more);
    std::weak_ptr<gui::Control> to = controlOf(target);
    Value proceed = plusMinus ? postKeyBlock(target, 13) : blockOf([to](Args) {
      if (auto t = to.lock()) gui::postEvent(t, gui::ev::Close);
      return Value();
    });
    add(more, proceed, Value(row), Value(29), true);
    const std::string take = menuText({"Bevon", "Nehmen", "Take it", "Dodavanje"}) + " +";
    wrap(take);
    add(take, postKeyBlock(target, 43), Value(!oneRow.logicalOr(true)),
        chooser ? Value::array({Value(25), Value(28)}) : Value(25), true);
    const std::string leave = menuText({"Eldob", "Lassen", "Leave it", "Izbaciti"}) + " -";
    wrap(leave);
    add(leave, postKeyBlock(target, 45), Value(!oneRow.logicalOr(true)),
        chooser ? Value::array({Value(26), Value(28)}) : Value(26), false);
  }
  if (oneRow.logicalOr(true) != startOneRow.logicalOr(true)) util::callIfExists("SETLABKETSOR", {window, browse, Value(false)});
  return Value::array(std::move(buttons));
}

VAB_REGISTER(browse_pbgen) {
  rt::registerFunction("APBGEN", [](Args a) {
    Value oneRow = a[5];
    Value r = APBGEN(a[1], a[2], a[3].stringOr(""), a[4].logicalOr(false), oneRow, a[6]);
    if (a.count() >= 5) a.ref(5) = oneRow;
    return r;
  }, 3, 6);
  rt::registerFunction("ABRTOOL", [](Args a) { return util::callIfExists("R_TOOL", {a[1], a[2]}); }, 1, 2);
  rt::registerFunction("PBGEN", [](Args a) {
    PbGenCall c;
    Value oneRow = a[5], width, widen;
    c.window = a[1];
    c.keyList = a[2].stringOr("");
    c.browseData = a[3];
    c.footing = a[4];
    c.oneRow = &oneRow;
    c.search = a[6];
    c.width = &width;
    c.widen = &widen;
    c.colours = a[9];
    Value r = PBGEN(c);
    if (a.count() >= 5) a.ref(5) = oneRow;
    if (a.count() >= 7) a.ref(7) = width;
    if (a.count() >= 8) a.ref(8) = widen;
    return r;
  }, 2, 9);
  rt::registerFunction("KEYPOST", [](Args a) {
    KEYPOST(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::browse
