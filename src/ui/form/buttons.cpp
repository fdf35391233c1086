#include "ui/form/buttons.h"

#include <QApplication>
#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_keys.h"
#include "ui/form/generators.h"
#include "ui/form/screen_keyboard.h"
#include "ui/form/window_size.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/environment.h"
#include "util/value_text.h"

namespace vab::form {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

std::string programFont() {
  Value f;
  return rt::publics::tryGet("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

// Qt draws its own style: the corrections the system makes for Windows visual styles do not
// apply here.
constexpr bool kVisualStyles = false;

double heightFactor() { return callIfExists("PBYSIZEMOD").numberOr(1); }

bool onCallStack(std::initializer_list<const char*> names) {
  for (const rt::CallFrame& f : rt::currentTask().callStack)
    for (const char* n : names)
      if (rt::upperName(f.name) == n) return true;
  return false;
}

std::shared_ptr<gui::Control> parentArea(const Value& window) {
  auto c = controlOf(window);
  if (!c) return nullptr;
  if (c->kind() == gui::ControlKind::Crt) return c;
  return drawingAreaOf(window);
}

Value blockOf(std::function<void()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn](Args) {
    fn();
    return Value();
  }));
}

std::string centred(const std::string& s, size_t width) { return rt::padc(s, width); }

// The number after a leading "F", read as far as it is numeric; 0 when none.
int functionKeyNumber(const std::string& item) {
  if (item.empty() || item[0] != 'F') return 0;
  int n = 0;
  for (size_t i = 1; i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])); ++i) {
    n = n * 10 + (item[i] - '0');
    if (n > 1000) break;
  }
  return n;
}

bool beginsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// The text of a standard picture button: 11 accept, 12 cancel, 13 help, 14 to 17 first,
// previous, next and last record, 18 info; other numbers as they are.
std::string pictureCaption(int64_t n) {
  switch (n) {
    case 11: return "OK";
    case 12: return txt("Mégse", "Abbrechen", "Cancel");
    case 13: return txt("Súgó", "Hilfe", "Help");
    case 14: return txt("Első", "Erste", "First");
    case 15: return txt("Előző", "Vorige", "Previous");
    case 16: return txt("Következő", "Nächste", "Next");
    case 17: return txt("Utolsó", "Letzte", "Last");
    case 18: return "i";
    default: return std::to_string(n);
  }
}

}  // namespace

Value BUTTONGEN(Args a) {
  const Value& caption = a[1];
  const Value& action = a[2];
  const double x = a[3].numberOr(0);
  const Value& sizeFlag = a[4];
  const Value& parentWin = a[5];
  const Value& yPlace = a[6];
  const Value& alternative = a[7];
  const Value& colour = a[9];
  // Without a window the button goes on the thread's last window.
  auto parent = parentArea(rt::isEmpty(parentWin) ? lastWindow() : parentWin);
  if (!parent) return {};

  const double fw = cellWidth(), fh = cellHeight();
  double y = rt::isEmpty(yPlace) ? fh / 4 : yPlace.isNumeric() ? yPlace.asNumber() : fh * 2;
  if (LUJWINDOWS()) y += 1;
  const double extra = a[8].numberOr(0);
  const bool flat = colour.isArray() || colour.isNumeric();
  const double factor = heightFactor();

  bool autoSize = false;
  gui::Size size;
  if (!rt::isEmpty(sizeFlag)) {
    const std::string font = programFont();
    if ((beginsWith(font, "8") && desktopWidth() <= 800) || !caption.isString()) {
      autoSize = true;
    } else {
      const Value s = callIfExists("PBSIZECALC", {Value(rt::ObjectPtr(parent)), caption});
      if (s.isArray()) size = gui::sizeFromValue(s);
      else autoSize = true;
    }
  } else {
    size = {std::round(12.5 * fw), std::round(fh * factor) + 1};
  }

  Value captionValue;
  Value cargo;
  if (caption.isString()) {
    captionValue = Value(" " + TO_852(caption.asString()) + " ");
  } else if (caption.isNumeric()) {
    const int64_t n = caption.asInt();
    Value entry;
    Value pictures;
    if (rt::findVar("aTransBmp", pictures) && pictures.isArray() && n - 10 >= 1 &&
        n - 10 <= static_cast<int64_t>(pictures.asArray()->size()))
      entry = pictures.asArray()->at(n - 10);
    if (rt::isEmpty(entry) || !entry.isArray() || entry.asArray()->size() < 2) {
      // Without the picture file the button says what it does.
      captionValue = Value(" " + TO_852(pictureCaption(n)) + " ");
      // The info button keeps its picture's narrow place: the status line beside it leaves
      // only that much room.
      if (n == 18) {
        size = {3 * fw, std::round(fh * factor) + 1};
        autoSize = false;
      }
    } else {
      cargo = entry;
      captionValue = entry.asArray()->at(rt::isEmpty(alternative) ? 1 : 2);
      if (n == 18) {
        size = {3 * fw, std::round(fh * factor) + 1};
        autoSize = false;
        if (rt::isEmpty(yPlace) && !onCallStack({"PBGEN", "APBGEN"})) y -= 2;
      }
    }
  }

  auto button = gui::makeControl<gui::PushButton>(*parent, gui::Point{x, y + extra}, autoSize ? gui::Size{80, 24} : size);
  const std::string font = programFont();
  if (!font.empty()) button->setFontCompoundName(font);
  if (captionValue.isString()) button->setCaption(captionValue.asString());
  else button->setCaptionValue(captionValue);
  if (autoSize) button->autoSize();
  if (!cargo.isNil()) button->cargo = cargo;
  button->activateBlock = action;
  if (!flat) button->setPointerFocus(false);
  // A flat button is shown as a push button in its colours.
  if (flat && !cargo.isArray()) {
    if (colour.isArray() && colour.asArray()->size() >= 2) {
      button->setColorFG(static_cast<long>(colour.asArray()->at(1).numberOr(0)));
      button->setColorBG(static_cast<long>(colour.asArray()->at(2).numberOr(0)));
    } else if (colour.isNumeric()) {
      button->setColorBG(static_cast<long>(colour.asInt()));
    }
  }
  (void)kVisualStyles;
  return Value(rt::ObjectPtr(button));
}

Value INFOGOMB(const Value& thread, const Value& window, const Value& x, const Value& yPlace, const Value& yExtra) {
  Value on;
  if (gui::threadNumber() == 1) {
    rt::publics::tryGet("lToolTip", on);
  } else if (auto th = gui::currentThread()) {
    try {
      on = th->getMember("lToolTip");
    } catch (const rt::RuntimeError&) {
    }
  }
  std::vector<Value> args = {Value(18), blockOf([thread] { callIfExists("TOOLTIPSET", {thread}); }), x, Value(), window,
                             yPlace, Value(!on.logicalOr(false)), yExtra};
  const Value b = BUTTONGEN(Args(std::span<Value>(args)));
  if (auto c = controlOf(b)) c->setTooltipText(callIfExists("R_TOOL", {Value(14), Value(), Value(true)}).stringOr(""));
  return b;
}

void F1POST() {
  std::shared_ptr<gui::Control> target;
  if (gui::threadNumber() == 1) {
    if (QWidget* w = QApplication::focusWidget())
      if (gui::Control* c = gui::Control::fromWidget(w)) target = c->self();
  } else {
    target = controlOf(OGETACTIVE());
  }
  if (target) gui::postKey(target, gui::key::F1);
}

Value STATUSBAR(const Value& window, const Value& fontSize, const Value& wide) {
  auto container = controlOf(window);
  if (!container) return {};
  if (auto w = std::dynamic_pointer_cast<gui::Window>(container); w && w->kind() == gui::ControlKind::Dialog)
    container = w->drawingAreaPtr();
  const double fw = cellWidth(), fh = cellHeight();
  const double gap = fw / 4, reserved = fw * (rt::isEmpty(wide) ? 4 : 4.5);
  const gui::Size frameSize{container->size().width - reserved - fw, std::round(fh * 1.25) + 1};
  const gui::Point framePos{gap + reserved, LUJWINDOWS() && !LWINDOWS7() ? 3.0 : 2.0};
  auto frame = gui::makeControl<gui::Static>(*container, framePos, frameSize, 13);
  auto text = gui::makeControl<gui::Static>(*frame, gui::Point{1, 1}, gui::Size{frameSize.width - 2, fh * 1.25 - 1});
  const std::string font = programFont();
  if (gui::fontPointSize(font) > 8) text->setFontCompoundName(font);
  else if (const Value f = callIfExists("BETUMERET", {fontSize}); f.isString()) text->setFontCompoundName(f.asString());
  text->setAlignment(gui::align::Centre | gui::align::VCentre);
  return Value(rt::ObjectPtr(text));
}

Value GPUSHBGEN(const Value& listIn, const Value& raise, const Value& window, const Value& form, Value& x,
                const Value& touch, const Value& colours) {
  Value hotKeys = Value::array();
  std::vector<int> withButton;
  int colourOffset = 0;
  bool wrapped = false;
  std::string list = listIn.stringOr("");
  if (!rt::isEmpty(touch)) {
    list += ",+,-,Le,Fel,Billentyű,Keres";
    colourOffset = 2;
  }
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
  if (!list.empty() && win) {
    if (list[0] == ',') list.erase(0, 1);
    std::vector<std::string> items;
    for (size_t start = 0;;) {
      const size_t comma = list.find(',', start);
      items.emplace_back(rt::alltrim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    const double fw = cellWidth();
    const double limit = std::min(desktopWidth(), win->size().width) - 3 * fw;
    Value narrowVar;
    const bool narrowed = rt::varExists("TScreen") && rt::findVar("Get_Szukit", narrowVar) && narrowVar.isNumeric();
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& item = items[i];
      Value colour;
      if (colours.isArray() && colourOffset + i + 1 <= colours.asArray()->size())
        colour = colours.asArray()->at(static_cast<int64_t>(colourOffset + i + 1));
      Value action;
      std::string caption = item;
      if (const int n = functionKeyNumber(item); n > 0) {
        if (n <= 12) {
          action = SETGETKEY(n, hotKeys);
          withButton.push_back(n);
        }
      } else if (item.find("CTRL+Ent") != std::string::npos) {
        std::weak_ptr<gui::Window> weak = win;
        action = blockOf([weak] {
          if (auto w = weak.lock()) gui::postKey(w, gui::key::CtrlEnter);
        });
      } else if (beginsWith(item, "Le")) {
        action = blockOf([] { TGETFELLE(gui::key::Down); });
        caption = centred(item, 6);
      } else if (beginsWith(item, "Fel")) {
        action = blockOf([] { TGETFELLE(gui::key::Up); });
        caption = centred(item, 6);
      } else if (beginsWith(item, "Billentyű")) {
        action = blockOf([] { TGETBILL(); });
      } else if (beginsWith(item, "+")) {
        action = blockOf([] { TGETVALT("+"); });
        caption = centred(item, 6);
      } else if (beginsWith(item, "-")) {
        action = blockOf([] { TGETVALT("-"); });
        caption = centred(item, 6);
      } else if (beginsWith(item, "Keres")) {
        action = blockOf([] { TGETKERES(); });
      }
      // An item that matches none of the rows gets no action of its own (never the previous one's).
      const bool coloured = colour.isArray() || colour.isNumeric();
      const Value b = coloured ? callIfExists("BUTTONGENM1", {window, Value(caption), action, x, Value(true), raise,
                                                              Value(wrapped), Value(), colour})
                               : callIfExists("BUTTONGEN1", {window, Value(caption), action, x, Value(true), raise,
                                                             Value(wrapped)});
      auto button = controlOf(b);
      if (!button) continue;
      const Value pushButtons = objMember(form, "aPushButton");
      if (pushButtons.isArray()) pushButtons.asArray()->items.push_back(b);
      button->setTooltipText(callIfExists("R_TOOL", {Value(22), Value(item)}).stringOr(""));
      x = Value::number(x.numberOr(0) + button->size().width + 7);
      button->show();
      if (x.numberOr(0) > limit && narrowed) {
        wrapped = true;
        x = Value::number(fw);
      }
    }
    gui::Size size = win->size();
    x = Value::number(x.numberOr(0) + 15);
    bool resize = false;
    if (x.numberOr(0) > size.width) {
      size.width = x.numberOr(0);
      resize = true;
    } else if (wrapped) {
      const double h = callIfExists("PBSORNOVELY").numberOr(0);
      size.height += h;
      win->setPos({win->position().x, win->position().y - h});
      for (auto& c : win->drawingArea().childList())
        if (c->kind() == gui::ControlKind::Static) c->setPos({c->position().x, c->position().y + h});
      resize = true;
    }
    if (resize) {
      SETWINSIZE(*win, size, true);
      callIfExists("ABLAKIGAZIT", {objMember(form, "aAblak"), window});
    }
  }
  for (int n : {11, 12}) {
    const bool has = std::find(withButton.begin(), withButton.end(), n) != withButton.end();
    if (!has && callIfExists("SETKEY_R", {Value(NUMTOKEY(n))}).isBlock()) SETGETKEY(n, hotKeys);
  }
  return hotKeys;
}

void GPBGEN(const Value& window, const Value& get, const Value& value, const Value& caption, Value& x, double y) {
  auto area = drawingAreaOf(window);
  if (!area) return;
  const std::string text = caption.isString() ? caption.asString() : DATATOSTR(caption);
  gui::Size size{80, 24};
  const Value s = callIfExists("PBSIZECALC", {Value(rt::ObjectPtr(area)), Value(text)});
  if (s.isArray()) size = gui::sizeFromValue(s);
  auto b = gui::makeControl<gui::PushButton>(*area, gui::Point{x.numberOr(0), y}, size);
  const std::string font = programFont();
  if (!font.empty()) b->setFontCompoundName(font);
  b->setCaption(" " + TO_852(text) + " ");
  if (!s.isArray()) b->autoSize();
  b->activateBlock = blockOf([get, value] {
    callObj(get, "SetData", {value});
    if (auto c = controlOf(get)) gui::postKey(c, gui::key::Down);
  });
  x = Value::number(x.numberOr(0) + b->size().width + cellWidth());
}

void SELPBGEN(const Value& list) {
  if (!list.isArray()) return;
  const Value getList = AGETLIST();
  const Value window = callIfExists("GETWIN");
  for (const Value& el : list.asArray()->items) {
    if (!el.isArray() || el.asArray()->size() < 2 || !getList.isArray()) continue;
    const rt::Array& spec = *el.asArray();
    const int64_t n = spec.at(1).asInt();
    if (n < 1 || n > static_cast<int64_t>(getList.asArray()->size())) continue;
    const Value get = getList.asArray()->at(n);
    auto c = controlOf(get);
    if (!c || !spec.at(2).isArray()) continue;
    const Value values = spec.at(2);
    const Value captions = spec.size() > 2 && spec.at(3).isArray() ? spec.at(3) : values;
    const Value offset = spec.size() >= 4 ? spec.at(4) : Value();
    Value x = Value::number(c->position().x + 3 * cellWidth() + (rt::isEmpty(offset) ? c->size().width : offset.numberOr(0)));
    for (size_t j = 1; j <= values.asArray()->size(); ++j) {
      const Value cap = j <= captions.asArray()->size() ? captions.asArray()->at(static_cast<int64_t>(j)) : Value();
      GPBGEN(window, get, values.asArray()->at(static_cast<int64_t>(j)), cap, x, c->position().y - 2);
    }
  }
}

VAB_REGISTER(form_buttons) {
  using rt::registerFunction;
  registerFunction("BUTTONGEN", [](Args a) { return BUTTONGEN(a); }, 0, 9);
  registerFunction("INFOGOMB", [](Args a) { return INFOGOMB(a[1], a[2], a[3], a[4], a[5]); }, 0, 5);
  registerFunction("F1POST", [](Args) { F1POST(); return Value(); }, 0, 0);
  registerFunction("STATUSBAR", [](Args a) { return STATUSBAR(a[1], a[2], a[3]); }, 0, 3);
  registerFunction("GPUSHBGEN", [](Args a) {
    Value x = a[5];
    const Value r = GPUSHBGEN(a[1], a[2], a[3], a[4], x, a[6], a[7]);
    if (a.count() >= 5) a.ref(5) = x;
    return r;
  }, 0, 7);
  registerFunction("SELPBGEN", [](Args a) { SELPBGEN(a[1]); return Value(); }, 0, 1);
  registerFunction("GPBGEN", [](Args a) {
    Value x = a[5];
    GPBGEN(a[1], a[2], a[3], a[4], x, a[6].numberOr(0));
    if (a.count() >= 5) a.ref(5) = x;
    return Value();
  }, 0, 6);
}

}  // namespace vab::form
