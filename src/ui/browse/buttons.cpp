#include "ui/browse/buttons.h"

#include <cmath>
#include <cstdlib>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/browse/barlayout.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

double fontWidth() { return util::callIfExists("DEF_FONTWIDTH").numberOr(8); }

std::string programFont() {
  Value f;
  return rt::findVar("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

gui::Control* drawingAreaOf(const Value& window) {
  auto c = controlOf(window);
  if (auto w = std::dynamic_pointer_cast<gui::Window>(c)) return &w->drawingArea();
  return c.get();
}

// The key hint: "Nyomtat:Ctrl+P" is shown as "Nyomtat : Ctrl+P".
std::string keyHint(const std::string& caption, bool keepBare) {
  if (keepBare || caption.find(':') == std::string::npos || caption.find(" : ") != std::string::npos) return caption;
  return rt::strtran(caption, ":", " : ");
}

struct Placement {
  gui::Point pos;
  gui::Size size;
};

Placement place(gui::Control* area, const std::string& caption, double x, const Value& sizeFlag, const Value& shift,
                const Value& row, const Value& courier) {
  const double fh = fontHeight();
  Placement p;
  p.size = {12.5 * fontWidth(), 1.25 * fh + 1};
  if (!rt::isEmpty(sizeFlag)) {
    Value s = area ? util::callIfExists("PBSIZECALC", {Value(rt::ObjectPtr(area->self())), Value(caption)}) : Value();
    if (s.isArray() && s.asArray()->size() >= 2) p.size = {s.asArray()->items[0].numberOr(0), s.asArray()->items[1].numberOr(0)};
    if (!rt::isEmpty(courier)) p.size.width = COURIERSIZE(caption);
  }
  double y;
  if (row.isNumeric()) {
    y = fh / 4 + PBSORNOVELY() * (row.asNumber() - 1);
  } else {
    y = rt::isEmpty(row) ? fh / 4 : fh + 16;
    if (util::logicalIfExists("LUJWINDOWS", {}, false)) y += 1;
  }
  if (!rt::isEmpty(shift)) y += (shift.isNumeric() ? shift.asNumber() : 1) * fh * 1.75;
  // Visual themes are never active here: the height and the shift stay as computed.
  p.pos = {x, y};
  return p;
}

}  // namespace

void FlatButton::setType(int t) {
  type_ = t;
  setFrameStyle(t == 12 ? gui::FrameStyle::Raised : t == 13 ? gui::FrameStyle::Recessed : gui::FrameStyle::Plain);
}

void FlatButton::create(gui::Control& parent, gui::Point pos, gui::Size size, const Value& background) {
  captionValue = captionValue.isNil() ? Value(caption()) : captionValue;
  gui::Static::setCaption("");
  attach(&parent, pos, size, false);
  setColorBG(background.isNumeric() ? static_cast<long>(background.asNumber()) : 15);
  oCaption = gui::makeControl<gui::Static>(*this, {1, 1}, {size.width - 3, size.height - 3},
                                           captionValue.isString() ? 1 : 5);
  nType = captionValue.isString() ? 1 : 5;
  if (nType == 1) {
    oCaption->setCaption(captionValue.asString());
    oCaption->setAlignment(gui::align::Centre | gui::align::VCentre);
  }
  // The caption's mouse events are the button's.
  std::weak_ptr<gui::Control> me = self();
  for (int code : {gui::ev::LbDown, gui::ev::LbUp, gui::ev::Motion})
    oCaption->setEventBlock(code, Value(rt::CodeBlock::fromFunction([me, code](Args a) {
      if (auto b = std::dynamic_pointer_cast<FlatButton>(me.lock())) b->handleEvent(code, a[1], a[2]);
      return Value();
    })));
}

bool FlatButton::PosOnXbp(gui::Point p) const {
  const gui::Size s = size();
  return p.x > 0 && p.x < s.width && p.y > 0 && p.y < s.height;
}

void FlatButton::motion(gui::Point p) {
  if (lIsPressed) return;
  if (PosOnXbp(p)) {
    if (!lIsCapture) {
      lIsCapture = true;
      setType(12);
    }
  } else {
    setType(1);
    lIsCapture = false;
  }
}

void FlatButton::lbDown(gui::Point) {
  lIsPressed = true;
  setType(13);
  if (oCaption) oCaption->setPos({oCaption->position().x + 3, oCaption->position().y + 3});
}

void FlatButton::lbUp(gui::Point p) {
  setType(12);
  if (oCaption) oCaption->setPos({1, 1});
  if (PosOnXbp(p) && activateBlock.isBlock()) evalOwned(activateBlock, {Value(), Value(), Value(rt::ObjectPtr(self()))});
  lIsPressed = false;
  motion({-1, -1});
}

void FlatButton::setSizeM(gui::Size s) {
  const gui::Size old = size();
  setSize(s);
  if (!childList().empty()) {
    auto& c = childList().front();
    c->setSize({c->size().width + s.width - old.width, c->size().height + s.height - old.height});
  }
}

bool FlatButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::LbDown) lbDown(gui::pointFromValue(mp1));
  else if (code == gui::ev::LbUp) lbUp(gui::pointFromValue(mp1));
  else if (code == gui::ev::Motion) motion(gui::pointFromValue(mp1));
  else return gui::Static::handleEvent(code, mp1, mp2);
  return true;
}

Value FlatButton::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "LISPRESSED") return lIsPressed;
  if (n == "LISCAPTURE") return lIsCapture;
  if (n == "NTYPE") return nType;
  if (n == "OCAPTION") return oCaption ? Value(rt::ObjectPtr(oCaption)) : Value();
  if (n == "TYPE") return type_;
  if (n == "ACTIVATE") return activateBlock;
  return gui::Static::getMember(name);
}

Value FlatButton::callMethod(std::string_view name, Args args) {
  const std::string n = rt::upperName(name);
  if (n == "POSONXBP") return PosOnXbp(gui::pointFromValue(args[1]));
  if (n == "SETSIZEM") {
    const gui::Point s = gui::pointFromValue(args[1]);
    setSizeM({s.x, s.y});
    return {};
  }
  return gui::Static::callMethod(name, args);
}

std::shared_ptr<gui::PushButton> BUTTONGEN1(const Value& window, const std::string& captionArg, const Value& action,
                                            double x, const Value& sizeFlag, const Value& shift, const Value& row,
                                            const Value& courier) {
  gui::Control* area = drawingAreaOf(window);
  auto b = std::make_shared<gui::PushButton>();
  const std::string caption = keyHint(captionArg, rt::varExists("PDA"));
  const Placement p = place(area, caption, x, sizeFlag, shift, row, courier);
  b->activateBlock = action;
  b->setPointerFocus(false);
  b->setCaption(" " + caption + " ");
  if (area) b->attach(area, p.pos, p.size, false);
  b->setFontCompoundName(rt::isEmpty(courier) ? programFont() : COURIER(programFont()));
  return b;
}

std::shared_ptr<FlatButton> BUTTONGENM1(const Value& window, const std::string& captionArg, const Value& action,
                                        double x, const Value& sizeFlag, const Value& shift, const Value& row,
                                        const Value& courier, const Value& colour) {
  gui::Control* area = drawingAreaOf(window);
  auto b = std::make_shared<FlatButton>();
  const std::string caption = keyHint(captionArg, false);
  const Placement p = place(area, caption, x, sizeFlag, shift, row, courier);
  b->activateBlock = action;
  b->captionValue = Value(" " + caption + " ");
  if (area) b->create(*area, p.pos, p.size);
  b->setFontCompoundName(rt::isEmpty(courier) ? programFont() : COURIER(programFont()));
  if (colour.isArray() && colour.asArray()->size() >= 2) {
    b->setColorFG(static_cast<long>(colour.asArray()->items[0].numberOr(0)));
    b->setColorBG(static_cast<long>(colour.asArray()->items[1].numberOr(15)));
  } else if (colour.isNumeric()) {
    b->setColorBG(static_cast<long>(colour.asNumber()));
  }
  return b;
}

std::string COURIER(const std::string& fontName) {
  return std::to_string(static_cast<int>(std::lround(std::atof(fontName.c_str())))) + ".Courier New";
}

double COURIERSIZE(const std::string& text) {
  const int points = static_cast<int>(std::atof(programFont().c_str()));
  double f = 0.9;
  if (points > 8) {
    static const std::pair<int, double> table[] = {{10, 0.82}, {11, 0.75}, {12, 0.85}, {14, 0.8}, {16, 0.85},
                                                   {18, 0.8},  {20, 0.82}, {22, 0.8},  {24, 0.82}};
    for (auto [size, factor] : table)
      if (size == points) f = factor;
  }
  const double fw = fontWidth();
  return std::round(static_cast<double>(rt::utf8Length(text)) * fw * f) + fw;
}

VAB_REGISTER(browse_buttons) {
  using rt::registerFunction;
  registerFunction("BUTTONGEN1", [](Args a) {
    return Value(rt::ObjectPtr(BUTTONGEN1(a[1], a[2].stringOr(""), a[3], a[4].numberOr(0), a[5], a[6], a[7], a[8])));
  }, 2, 8);
  registerFunction("BUTTONGENM1", [](Args a) {
    return Value(rt::ObjectPtr(BUTTONGENM1(a[1], a[2].stringOr(""), a[3], a[4].numberOr(0), a[5], a[6], a[7], a[8], a[9])));
  }, 2, 9);
  registerFunction("COURIER", [](Args a) { return Value(COURIER(a[1].stringOr(""))); }, 1, 1, true);
  registerFunction("COURIERSIZE", [](Args a) { return Value::number(COURIERSIZE(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::browse
