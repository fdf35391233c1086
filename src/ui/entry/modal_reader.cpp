#include "ui/entry/modal_reader.h"

#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/entry/field_access.h"
#include "ui/form/buttons.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_keys.h"
#include "ui/form/generators.h"
#include "ui/form/screen_keyboard.h"
#include "ui/form/window_size.h"
#include "util/byname.h"

namespace vab::entry {

using form::callObj;
using form::controlOf;
using form::objMember;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value blockOf(std::function<void()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn](Args) {
    fn();
    return Value();
  }));
}

Value button(std::vector<Value> a) {
  a.resize(9);
  return form::BUTTONGEN(Args(std::span<Value>(a)));
}

void setThreadLastKey(int key) {
  if (gui::threadNumber() == 1) return;
  auto th = gui::currentThread();
  if (th && rt::upperName(th->className()) == "THREAD_R") th->setMember("nLastKey", Value(key));
}

// Widens every low recessed frame (a status line) of an area, and its first child, by `diff`.
void widenStatusFrames(gui::Control& area, double diff) {
  const double half = form::cellHeight() / 2;
  const std::vector<std::shared_ptr<gui::Control>> children = area.childList();
  for (auto& c : children) {
    if (!form::isRecessedFrame(*c) || c->position().y >= half) continue;
    c->setSize({c->size().width + diff, c->size().height});
    if (!c->childList().empty()) {
      auto& first = c->childList().front();
      first->setSize({first->size().width + diff, first->size().height});
    }
  }
}

Value tooltipThread() {
  Value t;
  return rt::publics::tryGet("oToolTip", t) && t.isObject() ? t : Value();
}

}  // namespace

Value PBGENR(const Value& caption, int event, const Value& param, const Value& window, const Value& x,
             const Value& buttonY, const Value& fit, const Value& colours) {
  std::weak_ptr<gui::Control> target = controlOf(window);
  const Value action = blockOf([target, event, param] {
    if (auto t = target.lock()) gui::postEvent(t, event, param);
  });
  const Value y = buttonY.isLogical() || buttonY.isNumeric() ? buttonY : Value(true);
  return button({caption, action, x, fit, window, y, Value(), Value(), colours});
}

void BUTTONELOSZT(const Value& buttons, const Value& window, const Value& spreadFlag) {
  if (!buttons.isArray() || buttons.asArray()->size() < 2) return;
  std::vector<std::shared_ptr<gui::Control>> bs;
  for (const Value& v : buttons.asArray()->items)
    if (auto c = controlOf(v)) bs.push_back(c);
  if (bs.size() < 2) return;
  const bool spread = !rt::isEmpty(spreadFlag);
  const double fw = form::cellWidth();
  const double n = static_cast<double>(bs.size());
  double sum = 0;
  for (auto& b : bs) sum += b->size().width;
  double left = bs[0]->position().x;
  double gap = bs[1]->position().x - (left + bs[0]->size().width);
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
  double room = win ? win->drawingArea().size().width : window.numberOr(0);
  if (gap <= 10) gap = 10;
  double total = sum + (n - 1) * gap + 2 * left;
  if (gap > 10 && total > room) {
    left = gap = fw;
    total = sum + (n - 1) * gap + 2 * left;
  }
  if (win && room < total + fw) {
    const double excess = total + fw - room;
    win->setPosAndSize({win->position().x - std::trunc(excess / 2), win->position().y},
                       {win->size().width + excess, win->size().height});
    room = win->size().width;
    widenStatusFrames(win->drawingArea(), excess);
  }
  if (room <= sum + n * gap) return;
  double x, space;
  if (spread) {
    space = (room - sum - fw) / (n + 1);
    x = space;
  } else {
    x = bs[0]->position().x;
    space = (room - sum - 2 * x) / std::max(n - 1, 1.0);
  }
  for (auto& b : bs) {
    b->setPos({x, b->position().y});
    x += b->size().width + space;
  }
}

void SIZEREADWIN(const Value& oldSize, const Value& newSize, gui::Control& area) {
  if (!newSize.isArray() || !oldSize.isArray()) return;
  const double diff = gui::sizeFromValue(newSize).width - gui::sizeFromValue(oldSize).width;
  if (std::abs(diff) < 1) return;
  widenStatusFrames(area, diff);
}

void READWINELL(gui::Window& win, const Value& gets) {
  double right = 0;
  if (gets.isArray())
    for (const Value& g : gets.asArray()->items)
      if (auto c = controlOf(g)) right = std::max(right, c->position().x + c->size().width);
  const double frame = callIfExists("ABLAKKERET").numberOr(4);
  if (right + frame + 5 >= win.size().width) form::ABLAKNOVEL(win, right + frame + 5, false);
}

int READMODALR(const Value& gets, const Value& exitKeys, const Value& buttons, const Value& keyboard,
               const Value& extraButtons, Value buttonY, const Value& windowArg, const Value& noAccept, Value* getPos,
               const Value& fitCancel) {
  const bool functionThread = gui::threadNumber() > 1;
  const bool touch = rt::varExists("TScreen");
  Value window = windowArg;
  if (rt::isEmpty(window)) window = form::lastWindow();
  if (!functionThread && rt::isEmpty(windowArg)) window = callIfExists("GETWIN");
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
  if (!win) return 27;

  const Value tooltip = tooltipThread();
  const Value watched = tooltip.isObject() ? callObj(tooltip, "setThread") : Value();
  Value preBlock;
  const bool preBlockPresent = rt::findVar("bGetPreBlk", preBlock) && !rt::isEmpty(preBlock);
  bool preBlockRun = false;
  Value localPos = getPos ? *getPos : Value();

  if (rt::isEmpty(win->cargo)) {
    if (buttonY.isNil()) buttonY = Value(true);
    win->cargo = gets;
    READWINELL(*win, gets);
    const double fw = form::cellWidth();
    const Value threadObj = functionThread && gui::currentThread() ? Value(rt::ObjectPtr(gui::currentThread())) : Value();
    form::INFOGOMB(threadObj, window, Value::number(buttons.isLogical() ? fw : 0.75 * fw), Value(false), Value());

    std::vector<Value> list;
    auto tip = [&](const Value& b, int text) {
      if (auto c = controlOf(b)) c->setTooltipText(callIfExists("R_TOOL", {Value(text)}).stringOr(""));
      list.push_back(b);
    };
    const Value cancelCaption = callIfExists("WMG_S", {Value("K")});
    const Value acceptCaption = callIfExists("WMG_S", {Value("J")});
    std::weak_ptr<gui::Window> weakWin = win;
    auto keyBlock = [weakWin](int key) {
      return blockOf([weakWin, key] {
        form::SETGETLASTKEY(Value(key));
        if (auto w = weakWin.lock()) gui::postKey(w, key);
      });
    };
    const Value help = blockOf([] { form::F1POST(); });
    if (touch && rt::isEmpty(buttons)) {
      tip(PBGENR(cancelCaption, gui::ev::Close, Value(), window, Value::number(2 * fw), buttonY, Value(true)), 2);
      if (rt::isEmpty(noAccept))
        tip(PBGENR(acceptCaption, gui::ev::Keyboard, Value(gui::key::PgDn), window, Value::number(24 * fw), buttonY,
                   Value(true)),
            3);
    } else if (touch) {
      const Value cancel = button({Value("Mégse"), keyBlock(27), Value::number(2 * fw), Value(true), window, Value(true)});
      tip(cancel, 2);
      double x = buttons.numberOr(0) + (controlOf(cancel) ? controlOf(cancel)->size().width : 0) + 10;
      const Value ok = button({Value("  OK  "), keyBlock(gui::key::PgDn), Value::number(x), Value(true), window, Value(true)});
      tip(ok, 3);
      x += (controlOf(ok) ? controlOf(ok)->size().width : 0) + 10;
      if (!rt::varExists("PDA")) tip(button({Value("Help"), help, Value::number(x), Value(true), window, Value(true)}), 4);
    } else if (rt::isEmpty(buttons)) {
      tip(PBGENR(cancelCaption, gui::ev::Close, Value(), window, Value::number(5 * fw), buttonY, fitCancel), 2);
      if (rt::isEmpty(noAccept))
        tip(PBGENR(acceptCaption, gui::ev::Keyboard, Value(gui::key::PgDn), window, Value::number(24 * fw), buttonY), 3);
    } else if (buttons.isNumeric()) {
      double x = buttons.asNumber();
      tip(PBGENR(Value(12), gui::ev::Keyboard, Value(27), window, Value::number(x), buttonY), 2);
      x += 13.5 * fw;
      tip(PBGENR(Value(11), gui::ev::Keyboard, Value(gui::key::PgDn), window, Value::number(x), buttonY), 3);
      x += 13.5 * fw;
      tip(button({Value(13), help, Value::number(x), Value(), window, buttonY}), 4);
    }
    if (extraButtons.isArray())
      for (const Value& b : extraButtons.asArray()->items) list.push_back(b);
    if (touch) {
      double x = 10;
      if (!list.empty())
        if (auto last = controlOf(list.back())) x = last->position().x + last->size().width + 10;
      std::vector<std::pair<std::string, std::function<void()>>> keys;
      if (rt::varExists("PDA"))
        keys = {{"Bill.", [] { form::TGETBILL(); }},
                {"Keres", [] { form::TGETKERES(); }},
                {"+", [] { form::TGETVALT("+"); }},
                {"-", [] { form::TGETVALT("-"); }}};
      else
        keys = {{"Le", [] { form::TGETFELLE(gui::key::Down); }},
                {"Fel", [] { form::TGETFELLE(gui::key::Up); }},
                {"Billentyű", [] { form::TGETBILL(); }},
                {"Keres", [] { form::TGETKERES(); }},
                {"+", [] { form::TGETVALT("+"); }},
                {"-", [] { form::TGETVALT("-"); }}};
      for (auto& [caption, fn] : keys) {
        const Value b = button({Value(rt::padc(caption, 6)), blockOf(fn), Value::number(x), Value(true), window, buttonY});
        list.push_back(b);
        if (auto c = controlOf(b)) x = c->position().x + c->size().width + 10;
      }
    }
    if (!list.empty()) BUTTONELOSZT(Value::array(list), window, Value(true));
    win->show();

    if (rt::isEmpty(localPos)) localPos = Value(1);
    std::vector<Value> copy = gets.isArray() ? gets.asArray()->items : std::vector<Value>{};
    form::SETAGETLIST(Value::array(std::move(copy)));
    const Value first = form::FIRSTGET(form::AGETLIST(), localPos);
    form::SETOGETACTIVE(first);

    win->keyboardBlock = Value(rt::CodeBlock::fromFunction([](Args a) {
      callIfExists("DEMOXKEYS", {a[1], a[2], a[3]});
      return Value();
    }));
    win->drawingArea().setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](Args a) {
      if (auto area = controlOf(a[3])) SIZEREADWIN(a[1], a[2], *area);
      return Value();
    })));
    if (!rt::isEmpty(keyboard)) win->keyboardBlock = keyboard;
    win->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([](Args) {
      form::ZT_SETGTFOCUS();
      return Value();
    })));
    callObj(first, "setFocus");
    const Value helpMsg = objMember(first, "aHelpmsg");
    if (helpMsg.isArray() && helpMsg.asArray()->size() >= 2 && !rt::isEmpty(helpMsg.asArray()->at(2)))
      if (auto c = controlOf(helpMsg.asArray()->at(1))) c->setCaption(helpMsg.asArray()->at(2).stringOr(""));
    if (preBlockPresent) {
      rt::evalBlock(preBlock);
      rt::assignVar("bGetPreBlk", Value());
      preBlockRun = true;
    }
    callIfExists("TDMTQ");
  } else if (!rt::isEmpty(localPos)) {
    const Value first = form::FIRSTGET(form::AGETLIST(), localPos);
    callObj(first, "setFocus");
    form::SETOGETACTIVE(first);
  }

  int key = 0;
  for (;;) {
    key = 0;
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Close) {
      key = 27;
      break;
    }
    const Value target = e.target ? Value(rt::ObjectPtr(e.target)) : Value();
    if (e.code == gui::ev::Keyboard || (e.code > 0 && e.code < gui::ev::Base)) {
      key = gui::keyOf(e);
      setThreadLastKey(key);
      if (key == gui::key::fn(2) && !callIfExists("SETKEY_R", {Value(-1)}).isBlock() && form::TDGETOBJ(target)) {
        const std::string type = callObj(target, "Type").stringOr("");
        if (type == "D" || type == "N") {
          callIfExists(type == "D" ? "NAPT_" : "CALC_");
          continue;
        }
      }
      if (key == 16) {
        callIfExists("PRINTSCREEN", {Value(true)});
        continue;
      }
      if (form::GETDATSET(target, key, touch)) continue;
    }
    if (key == 27) {
      setThreadLastKey(27);
      break;
    }
    if (key == gui::key::PgDn || key == 3) {
      key = 3;
      setThreadLastKey(3);
      if (GET_ELL() == 0) break;
      continue;
    }
    if (key != 0 && exitKeys.isArray()) {
      bool isExit = false;
      for (const Value& k : exitKeys.asArray()->items)
        if (k.isNumeric() && k.asNumber() == key) isExit = true;
      if (isExit) {
        localPos = Value(GETINDEX(form::OGETACTIVE()));
        break;
      }
    }
    gui::dispatchEvent(e);
  }

  setThreadLastKey(key);
  if (preBlockPresent && preBlockRun) rt::assignVar("bGetPreBlk", preBlock);
  if (tooltip.isObject()) callObj(tooltip, "setThread", {watched});
  if (getPos) *getPos = localPos;
  return key;
}

VAB_REGISTER(entry_modal_reader) {
  using rt::registerFunction;
  registerFunction("READMODALR", [](Args a) {
    Value pos = a[9];
    const int key = READMODALR(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], &pos, a[10]);
    if (a.count() >= 9) a.ref(9) = pos;
    return Value(key);
  }, 0, 10);
  registerFunction("PBGENR", [](Args a) {
    return PBGENR(a[1], static_cast<int>(a[2].numberOr(0)), a[3], a[4], a[5], a[6], a[7], a[8]);
  }, 0, 8);
  registerFunction("BUTTONELOSZT", [](Args a) { BUTTONELOSZT(a[1], a[2], a[3]); return Value(); }, 0, 3);
  registerFunction("SIZEREADWIN", [](Args a) {
    if (auto c = controlOf(a[3])) SIZEREADWIN(a[1], a[2], *c);
    return Value();
  }, 0, 3);
  registerFunction("READWINELL", [](Args a) {
    if (auto w = std::dynamic_pointer_cast<gui::Window>(controlOf(a[1]))) READWINELL(*w, a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::entry
