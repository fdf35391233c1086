#include "ui/form/window_size.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::form {

using rt::Args;
using rt::Value;

namespace {

constexpr int kRecessedBox = 13;

// Does placement element i (1-based) start a new row? A missing element counts as NIL.
bool startsRow(const Value& placement, size_t i) {
  if (!placement.isArray() || i > placement.asArray()->size()) return true;
  const Value& el = placement.asArray()->at(static_cast<int64_t>(i));
  if (el.isNil() || el.isString() || el.isLogical()) return true;
  if (el.isArray()) {
    const rt::Array& a = *el.asArray();
    return a.size() >= 1 && a.at(1).isNumeric() && a.at(1).asNumber() == 1;
  }
  return false;
}

void growWidth(gui::Control& c, double diff) { c.setSize({c.size().width + diff, c.size().height}); }

std::shared_ptr<gui::Window> windowOf(const Value& v) {
  return std::dynamic_pointer_cast<gui::Window>(controlOf(v));
}

// The children of a window's drawing area, copied: a resize may re-lay them out.
std::vector<std::shared_ptr<gui::Control>> areaChildren(gui::Window& win) { return win.drawingArea().childList(); }

}  // namespace

bool isRecessedFrame(const gui::Control& c) {
  auto s = dynamic_cast<const gui::Static*>(&c);
  return s && s->typeNumber() == kRecessedBox;
}

int ABLAKSOR(const Value& fields, const Value& placement, const Value& pages) {
  const size_t count = fields.isArray() ? fields.asArray()->size() : 0;
  if (!pages.isArray() || pages.asArray()->size() == 0) {
    int rows = 1;
    for (size_t i = 1; i <= count; ++i) rows += startsRow(placement, i) ? 1 : 0;
    return rows;
  }
  int most = 1;
  size_t field = 1;
  for (const Value& page : pages.asArray()->items) {
    int pageRows = 1;
    size_t n = 0;
    if (page.isArray() && page.asArray()->size() >= 2 && page.asArray()->at(2).isArray())
      n = page.asArray()->at(2).asArray()->size();
    for (size_t k = 0; k < n; ++k, ++field) pageRows += startsRow(placement, field) ? 1 : 0;
    most = std::max(most, pageRows);
  }
  return most;
}

void SETWINSIZE(gui::Window& win, gui::Size size, bool carry) {
  const gui::Size old = win.size();
  win.setSize(size);
  if (size.width == old.width) return;
  const double diff = size.width - old.width;
  for (auto& c : areaChildren(win)) {
    if (carry) {
      if (isRecessedFrame(*c) && c->position().x + c->size().width > 0.9 * old.width) {
        growWidth(*c, diff);
        if (!c->childList().empty()) growWidth(*c->childList().front(), diff);
      } else if (c->kind() == gui::ControlKind::TabPage) {
        growWidth(*c, diff);
      }
    } else if (isRecessedFrame(*c) && c->position().x + c->size().width >= size.width - 10) {
      growWidth(*c, diff);
    }
  }
}

void SIZEGETWIN(const Value& oldSize, const Value& newSize, gui::Control& container) {
  if (!newSize.isArray() || !oldSize.isArray()) return;
  const gui::Size o = gui::sizeFromValue(oldSize), n = gui::sizeFromValue(newSize);
  const double dx = o.width - n.width, dy = o.height - n.height;
  if (std::abs(dx) < 1 && std::abs(dy) < 1) return;
  const double half = cellHeight() / 2;
  const double width = container.size().width;
  const std::vector<std::shared_ptr<gui::Control>> children = container.childList();
  for (auto& c : children) {
    if (isRecessedFrame(*c)) {
      if (c->position().y < half) {
        growWidth(*c, -dx);
        if (!c->childList().empty()) growWidth(*c->childList().front(), -dx);
      } else if (c->position().x + c->size().width >= width - 10) {
        c->setSize({o.width - dx, c->size().height});
      }
    } else if (c->kind() == gui::ControlKind::TabPage) {
      c->setSize({c->size().width - dx, c->size().height - dy});
    }
  }
}

void WINSIZEELL(const Value& spec, gui::Window& win, const Value& buttons) {
  if (!buttons.isArray() || buttons.asArray()->size() == 0) return;
  auto last = controlOf(buttons.asArray()->items.back());
  if (!last) return;
  gui::Size size = win.size();
  const double frame = size.width - win.drawingArea().size().width;
  const double needed = last->position().x + last->size().width + cellWidth() + frame;
  if (size.width >= needed) return;
  size.width = needed;
  SETWINSIZE(win, size, true);
  util::callIfExists("ABLAKIGAZIT", {spec, Value(rt::ObjectPtr(win.self()))});
}

void ABLAKNOVEL(gui::Window& win, double wanted, bool carry) {
  const double desk = desktopWidth();
  const double width = std::min(desk - desk / 20, wanted);
  const double growth = width - win.size().width + 15;
  SETWINSIZE(win, {width + 15, win.size().height}, carry);
  const gui::Point p = win.position();
  win.setPos({std::max(p.x - growth / 2, 2.0), p.y});
}

void SETABLPOS(gui::Window& win, const Value& move) {
  if (move.isNil()) return;
  gui::Point p = win.position();
  if (move.isNumeric()) p.y += move.asNumber() * cellHeight() * 1.25;
  else if (move.isArray()) p = gui::pointFromValue(move);
  else return;
  win.setPos(p);
}

void ABLAKALJSET(gui::Window& win) {
  Value y;
  if (!rt::findVar("nTBKezdPosY", y) || rt::isEmpty(y) || !y.isNumeric()) return;
  win.setPos({win.position().x, y.asNumber() - cellHeight()});
}

std::pair<double, double> CALCOFFSET(int index, double total, double tabWidth) {
  if (total == 0) return {0, 0};
  const double before = (index - 1) * tabWidth;
  return {before / total * 100, (total - (before + tabWidth)) / total * 100 - 0.1};
}

void ACTIVATETAB(const Value& tab, const Value& pages) {
  std::shared_ptr<gui::TabPage> page;
  if (tab.isNumeric()) {
    if (!pages.isArray()) return;
    const int64_t i = tab.asInt();
    if (i < 1 || i > static_cast<int64_t>(pages.asArray()->size())) return;
    page = std::dynamic_pointer_cast<gui::TabPage>(controlOf(pages.asArray()->at(i)));
  } else {
    page = std::dynamic_pointer_cast<gui::TabPage>(controlOf(tab));
  }
  if (!page || page->isMaximized()) return;
  if (pages.isArray())
    for (const Value& v : pages.asArray()->items)
      if (auto other = std::dynamic_pointer_cast<gui::TabPage>(controlOf(v)); other && other != page) other->minimize();
  page->maximize();
}

void TABACTGET(gui::Control& page) {
  const std::vector<std::shared_ptr<gui::Control>> children = page.childList();
  for (auto& c : children) {
    const Value g{rt::ObjectPtr(c)};
    if (!TDGETOBJ(g) || !objMember(g, "editable").logicalOr(false)) continue;
    const Value when = objMember(g, "bWhen");
    if (when.isBlock() && !rt::evalBlock(when).logicalOr(false)) continue;
    c->setFocus();
    return;
  }
}

VAB_REGISTER(form_window_size) {
  using rt::registerFunction;
  registerFunction("ABLAKSOR", [](Args a) { return Value(ABLAKSOR(a[1], a[2], a[3])); }, 0, 3);
  registerFunction("SETWINSIZE", [](Args a) {
    if (auto w = windowOf(a[1])) SETWINSIZE(*w, gui::sizeFromValue(a[2]), !rt::isEmpty(a[3]));
    return Value();
  }, 0, 3);
  registerFunction("SIZEGETWIN", [](Args a) {
    if (auto c = controlOf(a[3])) SIZEGETWIN(a[1], a[2], *c);
    return Value();
  }, 0, 3);
  registerFunction("WINSIZEELL", [](Args a) {
    if (auto w = windowOf(a[2])) WINSIZEELL(a[1], *w, a[3]);
    return Value();
  }, 0, 3);
  registerFunction("ABLAKNOVEL", [](Args a) {
    if (auto w = windowOf(a[1])) ABLAKNOVEL(*w, a[2].numberOr(0), !rt::isEmpty(a[3]));
    return Value();
  }, 0, 3);
  registerFunction("SETABLPOS", [](Args a) {
    if (auto w = windowOf(a[1])) SETABLPOS(*w, a[2]);
    return Value();
  }, 0, 2);
  registerFunction("ABLAKALJSET", [](Args a) {
    if (auto w = windowOf(a[1])) ABLAKALJSET(*w);
    return Value();
  }, 0, 1);
  registerFunction("CALCOFFSET", [](Args a) {
    auto [pre, post] = CALCOFFSET(static_cast<int>(a[1].numberOr(1)), a[2].numberOr(0), a[3].numberOr(0));
    return Value::array({Value::number(pre), Value::number(post)});
  }, 0, 3, true);
  registerFunction("ACTIVATETAB", [](Args a) { ACTIVATETAB(a[1], a[2]); return Value(); }, 0, 2);
  registerFunction("TABACTGET", [](Args a) {
    if (auto c = controlOf(a[1])) TABACTGET(*c);
    return Value();
  }, 0, 1);
}

}  // namespace vab::form
