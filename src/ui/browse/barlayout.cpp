#include "ui/browse/barlayout.h"

#include <cmath>
#include <string>

#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

bool isPushButton(const gui::Control& c) { return c.className().starts_with("XbpPushButton"); }
// Push buttons and flat buttons: what the bar re-flows.
bool isBarButton(const gui::Control& c) {
  const std::string n = c.className();
  return !n.empty() && std::string("XbpPushButton FlatButton").find(n) != std::string::npos;
}
double px(double v) { return std::round(v); }

}  // namespace

double fontHeight() { return util::callIfExists("DEF_FONTHEIGHT").numberOr(16); }

double PBSORNOVELY() {
  const double fh = fontHeight();
  return fh + 16 - fh / 4 + (util::logicalIfExists("LUJWINDOWS", {}, false) ? 1 : 0);
}

int UTOLSOPB(const ControlList& c) {
  int last = 0;
  for (int i = static_cast<int>(c.size()); i >= 2; --i) {
    last = i;
    if (c[static_cast<size_t>(i - 1)] && isPushButton(*c[static_cast<size_t>(i - 1)])) break;
  }
  return last;
}

double BRKEZDY(bool oneRow, const ControlList* children, bool search, double* topHeight) {
  const double fh = fontHeight();
  const double start = oneRow ? fh + 17 : 2 * fh + 26;
  if (topHeight) *topHeight = 0;
  if (!children || children->empty()) return start;
  const ControlList& c = *children;
  const int last = UTOLSOPB(c);
  if (static_cast<int>(c.size()) > last && topHeight) *topHeight = c[static_cast<size_t>(last)]->size().height + 1;
  const int f = search ? last - 3 : last;
  if (f < 2) return start;
  double j = 0;
  bool found = false;
  for (int i = 2; i <= f; ++i)
    if (isPushButton(*c[static_cast<size_t>(i - 1)])) {
      j = c[static_cast<size_t>(i - 1)]->position().y;
      found = true;
      break;
    }
  if (!found) return start;
  const double h = c[static_cast<size_t>(f - 1)]->position().y;
  if (h <= j) return start;
  const double pitch = PBSORNOVELY();
  const double rows = std::round((h - j) / pitch) + 1;
  if (rows > 2) return 2 * fh + 26 + (rows - 2) * pitch;
  return rows == 1 ? fh + 17 : 2 * fh + 26;
}

void PBRESIZE(gui::Control& area, gui::Control& browse, bool& oneRow, double widthChange, bool search) {
  const gui::Size a = area.size();
  const gui::Size b = browse.size();
  if (a.width == 0 || widthChange == 0) return;
  if (b.height < 0.7 * a.height && widthChange < 0) return;
  const ControlList c = area.childList();
  const int last = UTOLSOPB(c);
  auto at = [&](int i) -> gui::Control& { return *c[static_cast<size_t>(i - 1)]; };
  const bool group = search && last - 2 >= 1 && at(last - 2).isVisible();
  double width = a.width;
  double reserved = 0, searchY = 0;
  if (group) {
    reserved = width - at(last).position().x;
    searchY = at(last).position().y;
  }
  width -= 10;
  const int n = group ? last - 3 : last;
  if (n <= 2) return;
  int f = 0;
  for (int i = 2; i <= n && !f; ++i)
    if (isBarButton(at(i))) f = i;
  if (!f || n <= f + 1) return;
  const double x1 = at(f).position().x, y1 = at(f).position().y, w1 = at(f).size().width;
  const double gap = at(f + 1).position().x - (x1 + w1);
  double x = x1 + w1;
  int row = 1;
  const double pitch = PBSORNOVELY();
  const double searchRow = group ? std::round((searchY - y1) / pitch) + 1 : 0;
  const double oldRows = std::round((at(n).position().y - y1) / pitch) + 1;
  std::vector<std::pair<int, gui::Point>> moves;
  for (int i = f + 1; i <= n; ++i) {
    if (!isBarButton(at(i))) continue;
    const double w = at(i).size().width;
    gui::Point p{px(x + gap), px(y1 + (row - 1) * pitch)};
    x += gap + w;
    const double limit = group && row == searchRow ? width - reserved : width;
    if (x >= limit) {
      ++row;
      p = {px(x1), px(y1 + (row - 1) * pitch)};
      x = x1 + w;
    }
    moves.emplace_back(i, p);
  }
  std::vector<gui::Control*> hidden;
  for (auto& [i, p] : moves) {
    gui::Control& ctl = at(i);
    if (ctl.position().x != p.x || ctl.position().y != p.y) {
      // Hidden while moving, so that the bar does not flicker.
      ctl.hide();
      hidden.push_back(&ctl);
      ctl.setPos(p);
    }
  }
  if (static_cast<int>(c.size()) > last) {
    const double t = px(a.height - at(last + 1).size().height);
    for (int i = last + 1; i <= static_cast<int>(c.size()); ++i) at(i).setPos({at(i).position().x, t});
  }
  gui::Point bp = browse.position();
  gui::Size bs = browse.size();
  const bool rowsChanged = oldRows != row;
  if (rowsChanged) {
    oneRow = row == 1;
    double top = 0;
    const double y = BRKEZDY(oneRow, &c, search, &top);
    bp.y = px(y);
    bs.height = px(a.height - y - 2 - top);
  }
  if (bs.width != a.width - 2 || rowsChanged) {
    bs.width = a.width - 2;
    browse.setPos(bp);
    browse.setSize(bs);
  }
  for (gui::Control* h : hidden) h->show();
}

Value ZT_SETBRFOCUS(const Value& browse) {
  return Value(rt::CodeBlock::fromFunction([browse](Args) {
    if (auto c = controlOf(browse)) c->setFocus();
    return Value();
  }));
}

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

ControlList controlsOf(const Value& list) {
  ControlList out;
  if (list.isArray())
    for (const Value& v : list.asArray()->items)
      if (auto c = controlOf(v)) out.push_back(c);
  return out;
}

VAB_REGISTER(browse_barlayout) {
  rt::registerFunction("PBSORNOVELY", [](Args) { return Value::number(PBSORNOVELY()); }, 0, 0);
  rt::registerFunction("UTOLSOPB", [](Args a) { return Value(UTOLSOPB(controlsOf(a[1]))); }, 1, 1);
  rt::registerFunction("BRKEZDY", [](Args a) {
    const ControlList c = controlsOf(a[2]);
    double top = 0;
    const double y = BRKEZDY(a[1].logicalOr(false), a[2].isArray() ? &c : nullptr, a[3].logicalOr(false), &top);
    if (a.count() >= 4) a.ref(4) = Value::number(top);
    return Value::number(y);
  }, 1, 4);
  rt::registerFunction("PBRESIZE", [](Args a) {
    auto area = controlOf(a[1]);
    auto br = controlOf(a[2]);
    bool oneRow = a[3].logicalOr(false);
    if (area && br) PBRESIZE(*area, *br, oneRow, a[4].numberOr(0), a[5].logicalOr(false));
    if (a.count() >= 3) a.ref(3) = Value(oneRow);
    return Value();
  }, 4, 5);
  rt::registerFunction("ZT_SETBRFOCUS", [](Args a) { return ZT_SETBRFOCUS(a[1]); }, 1, 1);
}

}  // namespace vab::browse
