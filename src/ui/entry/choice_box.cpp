#include "ui/entry/choice_box.h"

#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "ui/entry/entry_window.h"
#include "ui/form/buttons.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/hungarian.h"
#include "util/identity.h"

namespace vab::entry {

using form::callObj;
using form::controlOf;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

// Qt draws its own style: the heights the system adds under Windows visual themes do not apply.
constexpr bool kVisualThemes = false;

using rt::at;
void put(const Value& array, size_t n, const Value& v) {
  if (!array.isArray()) return;
  if (array.asArray()->size() < n) array.asArray()->items.resize(n);
  array.asArray()->at(n) = v;
}
// An entry is its text or an array whose first element is the text.
std::string textOf(const Value& entry) { return entry.isString() ? entry.asString() : at(entry, 1).stringOr(""); }
bool hidden(const Value& entry) { return textOf(entry).starts_with("*"); }
size_t count(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

Value tooltipProducer() {
  Value t;
  return rt::publics::tryGet("oToolTip", t) && t.isObject() ? t : Value();
}

std::string keyChar(int key) {
  if (key <= 0 || key >= gui::key::Virtual) return {};
  std::string s;
  rt::utf8Append(s, static_cast<char32_t>(key));
  return H_UPPER(s);
}

// The hot letter: the upper-cased character after the first "~".
std::string hotLetter(const std::string& caption) {
  const size_t p = caption.find('~');
  if (p == std::string::npos || p + 1 >= caption.size()) return {};
  return H_UPPER(rt::utf8Left(std::string_view(caption).substr(p + 1), 1));
}

std::string hotOf(const std::shared_ptr<gui::Control>& c) {
  return c && c->cargo.isArray() ? at(c->cargo, 1).stringOr("") : std::string();
}
void showMessage(const std::shared_ptr<gui::Control>& status, const std::shared_ptr<gui::Control>& c) {
  if (status && c) status->setCaption(at(c->cargo, 2).stringOr(""));
}

// What both readers share: the layout, the controls, the status line and the clean-up.
struct Reader {
  std::shared_ptr<gui::Window> win;
  std::vector<std::shared_ptr<gui::Control>> controls;
  std::shared_ptr<gui::Control> status;
  int start = 1;

  template <class T>
  bool build(const Value& shown, const Value& startArg, const Value& window,
             const std::function<void(T&, int)>& equip) {
    win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
    const size_t n = count(shown);
    if (!win || n == 0) return false;
    start = rt::isEmpty(startArg) ? 1 : static_cast<int>(startArg.numberOr(1));
    start = std::clamp(start, 1, static_cast<int>(n));
    gui::Control& area = win->drawingArea();
    const double fh = form::cellHeight(), fw = form::cellWidth();
    const double W = area.size().width, H = area.size().height;
    const Value thread = gui::threadNumber() > 1 && gui::currentThread() ? Value(rt::ObjectPtr(gui::currentThread())) : Value();
    form::INFOGOMB(thread, window, Value::number(fw / 2), Value(false), Value());
    win->show();
    const bool mainStatus = ISMAINSTATUS();
    const double height = 1.4 * fh + (kVisualThemes && std::is_same_v<T, gui::PushButton> ? fh / 4 : 0);
    const double width = static_cast<double>(rt::utf8Length(textOf(at(shown, 1))) + 2) * (fw - 1);
    const double s = mainStatus ? 22 : 0;
    const double g = (H - s) / static_cast<double>(n + 1);
    const double x = (W - width) / 2;
    double y = g * static_cast<double>(n) + g / 2 - 1.5 * fh + s;
    Value font;
    rt::findVar("cZTFont", font);
    for (size_t i = 1; i <= n; ++i) {
      const Value& entry = at(shown, i);
      std::string caption = textOf(entry);
      if (caption.find('~') == std::string::npos) caption = "~" + std::string(rt::ltrim(caption));
      auto c = gui::makeControl<T>(area, gui::Point{x, y}, gui::Size{width, height});
      c->setCaption(caption);
      if (font.isString() && !font.asString().empty()) c->setFontCompoundName(font.asString());
      c->cargo = Value::array({Value(hotLetter(caption)), at(entry, 2)});
      c->setTooltipText(BMTOOL(at(entry, 2).stringOr("")));
      equip(*c, static_cast<int>(i));
      c->show();
      controls.push_back(c);
      y -= g;
    }
    // A key pressed before the box was shown does not act on it.
    if (gui::peekEvent().code == gui::ev::Keyboard) gui::nextEvent();
    controls[static_cast<size_t>(start - 1)]->setFocus();
    if (mainStatus) {
      status = controlOf(form::STATUSBAR(window, Value(), Value()));
      showMessage(status, controls[static_cast<size_t>(start - 1)]);
    }
    TDMTQ();
    return true;
  }
  int position(const gui::Control* c) const {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].get() == c) return static_cast<int>(i) + 1;
    return 0;
  }
  int byLetter(const std::string& c) const {
    for (size_t i = 0; i < controls.size(); ++i)
      if (!c.empty() && hotOf(controls[i]) == c) return static_cast<int>(i) + 1;
    return 0;
  }
  void finish() {
    if (win) win->hide();
    for (auto& c : controls) {
      c->cargo = Value();
      c->destroy();
    }
    controls.clear();
  }
};

bool wrapOn() { return rt::currentTask().settings.wrap; }

// KEYHANDLER: one key on a push button of a button box.
void keyHandler(int key, Reader& r, const gui::Control* button, bool& exit) {
  int p = r.position(button);
  const int n = static_cast<int>(r.controls.size());
  const std::string c = keyChar(key);
  static const std::string kHot = "0123456789ÄÁÉÍÓÖŐŐÚÜŰŰ";
  if (key == gui::key::Up || key == gui::key::Left || key == gui::key::ShiftTab) {
    --p;
  } else if (key == gui::key::Down || key == gui::key::Right || key == gui::key::Tab) {
    ++p;
  } else if (key == gui::key::Enter || key == gui::key::PgDn) {
    if (p > 0) gui::postEvent(r.controls[static_cast<size_t>(p - 1)], gui::ev::Activate);
    p = -1;
  } else if (key == gui::key::Esc) {
    exit = true;
    p = -1;
  } else if (!c.empty() && ((c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z') || kHot.find(c) != std::string::npos)) {
    p = r.byLetter(c);
    if (p > 0) gui::postEvent(r.controls[static_cast<size_t>(p - 1)], gui::ev::Activate);
    p = -1;
  }
  if (p == -1) return;
  if (p < 1) p = wrapOn() ? n : 1;
  if (p > n) p = wrapOn() ? 1 : n;
  r.controls[static_cast<size_t>(p - 1)]->setFocus();
  showMessage(r.status, r.controls[static_cast<size_t>(p - 1)]);
}

void setRadio(Reader& r, int from, int to) {
  if (from >= 1 && from <= static_cast<int>(r.controls.size()))
    if (auto* b = dynamic_cast<gui::RadioButton*>(r.controls[static_cast<size_t>(from - 1)].get())) b->setChecked(false);
  auto& next = r.controls[static_cast<size_t>(to - 1)];
  if (auto* b = dynamic_cast<gui::RadioButton*>(next.get())) b->setChecked(true);
  showMessage(r.status, next);
  next->setFocus();
}

}  // namespace

std::string BMTOOL(const std::string& message) {
  const Value tip = callIfExists("R_TOOL", {Value(35), Value(message), Value(false)});
  std::string text = tip.isString() ? tip.asString() : message;
  std::string out;
  for (char ch : text) {
    if (ch == '|') out += "\r\n";
    else out += ch;
  }
  return out;
}

int BUTTONMENUTO(const Value& shown, const Value& start, const Value& window) {
  Reader r;
  bool exit = false;
  int choice = 0;
  auto equip = [&](gui::PushButton& b, int i) {
    // Keys are taken by the loop below and handed to KEYHANDLER, never to the button's own keys.
    b.keyboardBlock = Value(rt::CodeBlock::fromFunction([&r, &exit, bp = &b](Args a) {
      keyHandler(static_cast<int>(a[1].numberOr(0)), r, bp, exit);
      return Value();
    }, "{|nKey,mp2,oXbp| KeyHandler(nKey, oXbp, aButtons, @lExit, oMenuStatus)}"));
    b.activateBlock = Value(rt::CodeBlock::fromFunction([&exit, &choice, i](Args) {
      exit = true;
      choice = i;
      return Value();
    }));
  };
  if (!r.build<gui::PushButton>(shown, start, window, equip)) return 0;
  while (!exit) {
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Quit) {
      choice = 0;
      break;
    }
    if (e.code == gui::ev::Keyboard && e.target && r.position(e.target.get()) > 0) {
      Value args[] = {Value(gui::keyOf(e)), Value(), Value(rt::ObjectPtr(e.target))};
      rt::evalBlock(e.target->keyboardBlock, std::span<Value>(args));
      continue;
    }
    gui::dispatchEvent(e);
  }
  r.finish();
  return choice;
}

int RADIOMENUTO(const Value& shown, const Value& start, const Value& window) {
  Reader r;
  rt::PrivateScope scope;
  scope.declare("nRet", Value(0));
  auto equip = [&](gui::RadioButton& b, int i) {
    const std::string n = rt::str(i, 10);
    b.dataLink = Value(rt::CodeBlock::fromFunction([i](Args a) {
      if (a.count() == 0 || a[1].isNil()) return Value(i);
      rt::assignVar("nRet", Value(i));
      return Value(i);
    }, "{|x| IIf( x==NIL," + n + ", nRet := " + n + " ) }"));
    b.activateBlock = Value(rt::CodeBlock::fromFunction([bp = &b](Args) {
      if (bp->checked()) bp->setData();
      return Value();
    }));
    b.setChecked(i == r.start);
  };
  // The start choice is known before the controls are made.
  r.start = std::clamp(rt::isEmpty(start) ? 1 : static_cast<int>(start.numberOr(1)), 1,
                       std::max(1, static_cast<int>(count(shown))));
  if (!r.build<gui::RadioButton>(shown, start, window, equip)) return 0;
  auto picked = [] {
    Value v;
    return rt::findVar("nRet", v) ? static_cast<int>(v.numberOr(0)) : 0;
  };
  int pos = r.start, choice = 0;
  const int n = static_cast<int>(r.controls.size());
  for (;;) {
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Quit) {
      choice = 0;
      break;
    }
    if (e.code == gui::ev::Keyboard) {
      const int key = gui::keyOf(e);
      int to = 0;
      if (key == gui::key::Up || key == gui::key::ShiftTab) to = pos > 1 ? pos - 1 : wrapOn() ? n : 0;
      else if (key == gui::key::Down || key == gui::key::Tab) to = pos < n ? pos + 1 : wrapOn() ? 1 : 0;
      if (to) {
        setRadio(r, pos, to);
        pos = to;
        rt::assignVar("nRet", Value(0));
        continue;
      }
      if (key == gui::key::Esc) break;
      if (key == gui::key::Enter) {
        choice = pos;
        break;
      }
      if (key >= 47 && gui::key::isChar(key))
        if (const int p = r.byLetter(keyChar(key)); p > 0) {
          choice = p;
          break;
        }
      continue;
    }
    if (picked() > 0) {
      choice = picked();
      break;
    }
    gui::dispatchEvent(e);
    if (picked() > 0) {
      choice = picked();
      break;
    }
  }
  r.finish();
  return choice;
}

int BOXMENU(const Value& items, const Value& messages, const Value& title, const Value& startArg, const Value& spec) {
  const std::string caption = title.stringOr("");
  size_t width = rt::utf8Length(caption) + 2;
  const size_t total = count(items);
  for (size_t i = 1; i <= total; ++i) width = std::max(width, rt::utf8Length(textOf(at(items, i))) + 4);
  rt::PrivateScope scope;
  scope.declare("cProc");
  int start = rt::isEmpty(startArg) ? 1 : static_cast<int>(startArg.numberOr(1));
  start = std::min(start, static_cast<int>(total));
  const bool buttons = at(spec, 7).numberOr(0) < 9;
  const double f = buttons ? (kVisualThemes ? 1.8 : 1.5) : (kVisualThemes ? 1.6 : 1.4);
  double bottom = std::round(at(spec, 1).numberOr(0) + static_cast<double>(total) * f + 1.9);
  if (total < 4) bottom += 2;
  if (ISMAINSTATUS()) bottom += 1;
  put(spec, 3, Value::number(bottom));
  put(spec, 4, Value::number(std::max(at(spec, 2).numberOr(0) + static_cast<double>(width) + 1, at(spec, 4).numberOr(0))));
  std::vector<Value> open{spec, Value(caption), Value(), Value(), Value(7)};
  const Value window = rt::callFunction("ABLAKNYIT", Args(std::span<Value>(open)));
  if (auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window)))
    win->drawingArea().setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](Args a) {
      return callIfExists("SIZEGETWIN", {a[1], a[2], a[3]});
    })));
  const Value kind = at(spec, 7);
  put(spec, 7, Value(3));
  callIfExists("ABLAKIGAZIT", {spec, window});
  put(spec, 7, kind);

  std::vector<Value> shown;
  for (size_t i = 1; i <= total; ++i) {
    const Value& entry = at(items, i);
    if (hidden(entry)) continue;
    const std::string text = TO_852(textOf(entry));
    const Value message = at(messages, i);
    shown.push_back(Value::array({Value(rt::padr(text, width - 1)),
                                  Value(message.isString() ? TO_852(message.asString()) : text)}));
  }
  int choice = 0;
  if (!shown.empty()) {
    // A start choice beyond the shown entries (hidden ones counted) stands for the last shown.
    start = std::clamp(start, 1, static_cast<int>(shown.size()));
    const Value tooltip = tooltipProducer();
    const Value previous = tooltip.isObject() ? callObj(tooltip, "setThread") : Value();
    bool& wrap = rt::currentTask().settings.wrap;
    const bool oldWrap = wrap;
    wrap = true;
    const std::string proc = std::string(buttons ? "Button" : "Radio") + "MenuTo";
    rt::assignVar("cProc", Value(proc));
    std::vector<Value> argv{Value::array(std::move(shown)), Value(start), window};
    try {
      choice = static_cast<int>(rt::callFunction(proc, Args(std::span<Value>(argv))).numberOr(0));
    } catch (...) {
      rt::currentTask().settings.wrap = oldWrap;
      if (tooltip.isObject()) callObj(tooltip, "setThread", {previous});
      throw;
    }
    rt::currentTask().settings.wrap = oldWrap;
    if (tooltip.isObject()) callObj(tooltip, "setThread", {previous});
  } else if (auto win = controlOf(window)) {
    win->hide();
  }
  put(spec, 9, Value(choice));
  return choice;
}

void MENUZAR(const Value& spec) {
  callIfExists("ABLAKZAR");
  put(spec, 9, Value(-1));
}

Value MITEMRET(const Value& items, const Value& choice, const Value& element) {
  const int want = static_cast<int>(choice.numberOr(0));
  if (want < 1) return {};
  int seen = 0;
  for (size_t i = 1; i <= count(items); ++i) {
    const Value& entry = at(items, i);
    if (hidden(entry) || ++seen != want) continue;
    const size_t n = static_cast<size_t>(element.numberOr(0));
    return n >= 1 && n <= count(entry) ? at(entry, n) : Value();
  }
  return {};
}

VAB_REGISTER(entry_choice_box) {
  rt::registerFunction("BOXMENU", [](Args a) { return Value(BOXMENU(a[1], a[2], a[3], a[4], a[5])); }, 0, 6);
  rt::registerFunction("MENUZAR", [](Args a) {
    MENUZAR(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("MITEMRET", [](Args a) { return MITEMRET(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("BUTTONMENUTO", [](Args a) { return Value(BUTTONMENUTO(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("RADIOMENUTO", [](Args a) { return Value(RADIOMENUTO(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("BMTOOL", [](Args a) { return Value(BMTOOL(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::entry
