// Placement of a new window from its window plan, texts written into a window at a row and
// column, and the system-metric readers.
#include <cmath>
#include <mutex>
#include <vector>

#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "print/screen_size.h"
#include "ui/box_place.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/identity.h"
#include "util/value_text.h"

namespace vab {
namespace {

using rt::Value;

using rt::num;
double elem(const rt::Array& a, int i) { return i <= static_cast<int>(a.size()) ? num(a.at(i)) : 0; }

std::shared_ptr<gui::Window> windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.asObject()) : nullptr;
}

std::string programFont() {
  Value f;
  return rt::publics::tryGet("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

// The pixel position of a text at (row, col) in a parent, as the form engine places its texts.
gui::Point textPos(double row, double col, gui::Control& parent) {
  Value p = util::callIfExists("AXBPPOS", {Value::number(row), Value::number(col), Value(rt::ObjectPtr(parent.self()))});
  if (p.isArray()) return gui::pointFromValue(p);
  const double rowH = DEF_FONTHEIGHT() + 2;
  const double below = parent.className() == "XbpTabPage" ? 2 * rowH : 13;
  return {col * DEF_FONTWIDTH(), parent.size().height - row * rowH - below};
}

}  // namespace

namespace {
std::mutex gOverOwnerMutex;
std::vector<std::weak_ptr<gui::Window>> gOverOwner;

bool keptOverOwner(const std::shared_ptr<gui::Window>& w) {
  std::lock_guard lock(gOverOwnerMutex);
  std::erase_if(gOverOwner, [](const std::weak_ptr<gui::Window>& k) { return k.expired(); });
  for (const auto& k : gOverOwner)
    if (k.lock() == w) return true;
  return false;
}
}  // namespace

void keepOverOwner(const std::shared_ptr<gui::Window>& w) {
  if (!w) return;
  {
    std::lock_guard lock(gOverOwnerMutex);
    gOverOwner.push_back(w);
  }
  placeOverOwner(*w);
}

void ABLAKIGAZIT(const Value& spec, const std::shared_ptr<gui::Window>& w) {
  if (!spec.isArray() || !w) return;
  if (keptOverOwner(w)) {
    placeOverOwner(*w);
    return;
  }
  const rt::Array& a = *spec.asArray();
  gui::Point rp = ROOTPOS();
  gui::Size rs = ROOTSIZE();
  if (!ROOTWINDOW()) rs = {APPDESKTOPX(), APPDESKTOPY()};  // no root window yet: the desktop
  const gui::Size ws = w->size();
  const double ch = DEF_FONTHEIGHT(), cw = DEF_FONTWIDTH();
  const double status = ISMAINSTATUS() ? (ch + 4) / 2 : 0;
  const double dx = std::trunc((rs.width - ws.width) / 2), dy = std::trunc((rs.height - ws.height) / 2);
  const double bx = rp.x, by = rp.y - 1.5 * ch;
  const double cx = bx + dx, cy = by + dy;
  const double lowY = (25 - elem(a, 3)) * ch;
  const Value mode = a.size() >= 7 ? a.at(7) : Value();
  bool placed = true;
  gui::Point p;
  if (mode.isNumeric()) {
    switch (static_cast<int>(mode.asInt())) {
      case 1: p = {std::max(bx + elem(a, 2) * cw, 1.0), by + rs.height - ws.height - elem(a, 1) * ch}; break;
      case 3:
        p = {std::max(cx, 1.0), cy + 8 + status};
        if (elem(a, 8) < 0) p.y += -elem(a, 8) * ch;
        break;
      case 4: p = {std::max(cx, 1.0), by + lowY}; break;
      case 5: p = {std::max(bx + elem(a, 2) * cw, 1.0), by + lowY + status}; break;
      case 8: p = {std::max(cx, 1.0), cy + 8}; break;
      case 9: {
        const double h = rs.height + (RMAXROW() < 30 ? 2 * ch : 0);
        p = {std::max(cx, 1.0), by + h - ws.height - elem(a, 1) * ch};
        if (RMAXROW() < 30 && elem(a, 3) >= RMAXROW()) {
          const double grow = p.y - (by + ch / 2);
          w->setSize({ws.width, ws.height + grow});
          p.y = by + ch / 2;
        }
        break;
      }
      case 10: p = {std::max(2 * dx - 6, 1.0), 2 * dy + 7 + status}; break;
      case 11: p = {std::max(2 * dx - 6, 1.0), gui::systemMetric(4) + ch + status}; break;
      default: placed = false;
    }
  } else if (mode.isArray()) {
    const rt::Array& off = *mode.asArray();
    p = {std::max(cx + elem(off, 1) * cw, 1.0), cy + 8 + elem(off, 2) * ch};
  } else {
    placed = false;
  }
  if (placed) w->setPos(p);
}

bool NINCSSTATIC(gui::Control& parent, double row, double col, std::shared_ptr<gui::Control>* found) {
  for (const auto& c : parent.childList()) {
    if (c->className().rfind("XbpStatic", 0) != 0 || !c->cargo.isArray()) continue;
    const rt::Array& at = *c->cargo.asArray();
    if (at.size() < 1 || num(at.at(1)) != row || !at.at(1).isNumeric()) continue;
    if (col < 0 || (at.size() >= 2 && at.at(2).isNumeric() && at.at(2).asNumber() == col)) {
      if (found) *found = c;
      return false;
    }
  }
  return true;
}

void ABLAKIR0(double row, double col, const Value& value, const Value& centred) {
  Value spec = lastSpecOfThread();
  const double room = gui::threadNumber() > 1 && spec.isArray() ? elem(*spec.asArray(), 4) - col : 60;
  const std::string text = DATATOSTR(value);
  auto w = GETWIN();
  if (!w) return;
  if (auto* crt = dynamic_cast<gui::CrtWindow*>(w.get())) {
    const size_t n = room > 0 ? static_cast<size_t>(room) : 0;
    crt->setCursorPos(static_cast<int>(row), static_cast<int>(col));
    crt->sayAt(static_cast<int>(row), static_cast<int>(col), std::string(rt::utf8Left(text, n)), "N/");
  } else {
    gui::Control& parent = w->drawingArea();
    std::shared_ptr<gui::Control> found;
    if (NINCSSTATIC(parent, row, col, &found)) {
      const double cw = DEF_FONTWIDTH(), ch = DEF_FONTHEIGHT();
      auto s = gui::makeControl<gui::Static>(parent, textPos(row, col, parent),
                                             {static_cast<double>(rt::utf8Length(text)) * cw, ch});
      s->setCaption(text);
      if (const std::string f = programFont(); !f.empty()) s->setFontCompoundName(f);
      if (!rt::isEmpty(centred)) s->setAlignment(gui::align::Centre | gui::align::VCentre);
      s->cargo = Value::array({Value::number(row), Value::number(col)});
    } else {
      found->setCaption(text);
    }
  }
  Value noShow;
  if (!w->isVisible() && !(rt::findVar("WIN_NO_SHOW", noShow) && noShow.logicalOr(false))) w->show();
}

void ABLAKCENTER(double row, const Value& value) {
  std::string text = DATATOSTR(value);
  auto w = GETWIN();
  double col = -1;
  if (w && NINCSSTATIC(w->drawingArea(), row, -1)) {
    double width = 40;
    Value spec = lastSpecOfThread();
    if (gui::threadNumber() > 1 && spec.isArray())
      width = elem(*spec.asArray(), 4) - elem(*spec.asArray(), 2) - 1;
    else
      width = w->size().width / DEF_FONTWIDTH();
    if (static_cast<double>(rt::utf8Length(text)) > width) text = std::string(rt::utf8Left(text, static_cast<size_t>(std::max(0.0, width))));
    col = (width - static_cast<double>(rt::utf8Length(text))) / 2;
  }
  ABLAKIR0(row, col, Value(text), Value(true));
}

void CENTER(int row, const std::string& text) {
  auto* crt = dynamic_cast<gui::CrtWindow*>(GETWIN().get());
  if (!crt) return;
  const int col = static_cast<int>(std::trunc((crt->cols() - static_cast<double>(rt::utf8Length(text))) / 2));
  crt->setCursorPos(row, col);
  crt->sayAt(row, col, text, "N/");
}

VAB_REGISTER(app_screen_placement) {
  using rt::Args;
  rt::registerFunction("ABLAKIGAZIT", [](Args a) {
    // Either order: the window plan and the window.
    if (a[1].isArray()) ABLAKIGAZIT(a[1], windowOf(a[2]));
    else ABLAKIGAZIT(a[2], windowOf(a[1]));
    return Value();
  }, 2, 2);
  rt::registerFunction("ABLAKIR0", [](Args a) {
    ABLAKIR0(num(a[1]), num(a[2]), a[3], a[4]);
    return Value();
  }, 0, 4);
  rt::registerFunction("ABLAKIR", [](Args a) {
    ABLAKIR0(num(a[1]), num(a[2]), a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("ABLAKCENTER", [](Args a) {
    ABLAKCENTER(num(a[1]), a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("CENTER", [](Args a) {
    CENTER(static_cast<int>(num(a[1])), a[2].stringOr(""));
    return Value();
  }, 0, 2);
  rt::registerFunction("NINCSSTATIC", [](Args a) {
    if (!a[1].isObject()) return Value(true);
    auto* parent = dynamic_cast<gui::Control*>(a[1].asObject().get());
    if (!parent) return Value(true);
    std::shared_ptr<gui::Control> found;
    const bool none = NINCSSTATIC(*parent, num(a[2]), num(a[3]), &found);
    if (a.count() >= 4 && found) a.ref(4) = Value(rt::ObjectPtr(found));
    return Value(none);
  }, 3, 4);
  auto metric = [](int i) { return static_cast<double>(gui::systemMetric(i)); };
  auto pair = [](double x, double y) { return Value::array({Value::number(x), Value::number(y)}); };
  rt::registerFunction("GETMAXIMIZEDWINSIZE", [=](Args) { return pair(metric(61), metric(62)); }, 0, 0);
  rt::registerFunction("GETFULLSCREENWINSIZE", [=](Args) { return pair(metric(16), metric(17)); }, 0, 0);
  rt::registerFunction("GETMENUBUTTONSIZE", [=](Args) { return pair(metric(54), metric(55)); }, 0, 0);
  rt::registerFunction("GETDIALOGFRAMEHEIGHT", [=](Args) { return Value::number(metric(62) - metric(17)); }, 0, 0);
  rt::registerFunction("GETDIALOGFRAMEWIDTH", [=](Args) { return Value::number(metric(61) - metric(16)); }, 0, 0);
  rt::registerFunction("GETFRAMEHEIGHT", [=](Args) { return Value::number(metric(33)); }, 0, 0);
  rt::registerFunction("GETFRAMEWIDTH", [=](Args) { return Value::number(metric(32)); }, 0, 0);
  rt::registerFunction("GETBORDERHEIGHT", [=](Args) { return Value::number(metric(6)); }, 0, 0);
  rt::registerFunction("GETBORDERWIDTH", [=](Args) { return Value::number(metric(5)); }, 0, 0);
  rt::registerFunction("GETTITLEBARHEIGHT", [=](Args) { return Value::number(metric(4)); }, 0, 0);
  rt::registerFunction("GETMENUHEIGHT", [=](Args) { return Value::number(metric(15)); }, 0, 0);
  rt::registerFunction("GETMENUONLYHEIGHT", [=](Args) { return Value::number(metric(33) + metric(15)); }, 0, 0);
}

}  // namespace vab
