#include "app/screen/metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/gui/controls.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "print/screen_size.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab {
namespace {

using rt::Value;

// Written on the main thread at start-up, read by every thread afterwards.
struct Cells {
  double height = 16, width = 8, height0 = 16, width0 = 8;
};
std::mutex gCellMutex;
Cells gCells;
std::mutex gDpiMutex;
std::optional<double> gDpi;

void pushToGrid() {
  gui::Grid g = gui::grid();
  g.cellHeight = gCells.height;
  g.cellWidth = gCells.width;
  gui::setGrid(g);
}

int rowAllowance(double height) {
  if (LXP_OS() || LUJWINDOWS()) return 3;
  return height > 40 ? 2 : 1;
}

std::string programFont() {
  Value f;
  return rt::publics::tryGet("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

bool isPushButton(const gui::Control& c) { return c.className().rfind("XbpPushButton", 0) == 0; }

}  // namespace

// Reads a cell value, storing a non-zero argument first.
double cellValue(double Cells::*slot, double n) {
  std::lock_guard lock(gCellMutex);
  if (n != 0) {
    gCells.*slot = n;
    pushToGrid();
  }
  return gCells.*slot;
}

double DEF_FONTHEIGHT(double n) { return cellValue(&Cells::height, n); }
double DEF_FONTWIDTH(double n) { return cellValue(&Cells::width, n); }

double DEF_FONTHEIGHT0() {
  std::lock_guard lock(gCellMutex);
  return gCells.height0;
}

double DEF_FONTWIDTH0() {
  std::lock_guard lock(gCellMutex);
  return gCells.width0;
}

double BETUSZORZO() {
  double dpi = 96;
  {
    std::lock_guard lock(gDpiMutex);
    if (gDpi) {
      dpi = *gDpi;
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
      dpi = std::round(s->logicalDotsPerInch());
    }
  }
  return dpi > 0 && dpi != 96 ? dpi / 96 : 1;
}

void setupCellGrid(double rootWidth, double rootHeight) {
  const double scale = BETUSZORZO();
  const auto [h, v] = RTORZFELD();
  {
    std::lock_guard lock(gCellMutex);
    if (rootWidth > 700 || std::abs(scale - 1) > 0.02) {
      const double pt = gui::fontPointSize(programFont());
      gCells.height0 = gCells.height = std::trunc(pt * 16 / 8) * scale;
      gCells.width0 = gCells.width = std::trunc(pt * 8 / 8) * scale;
    }
    // A font without a size would give no cells at all: keep the default cell then.
    if (gCells.height <= 0 || gCells.width <= 0) gCells = Cells{};
    if (h > 100) gCells.width = std::round(gCells.width0 * h / 100);
    if (v > 100) gCells.height = std::round(gCells.height0 * v / 100);
    pushToGrid();
  }
  const double ch = DEF_FONTHEIGHT(), cw = DEF_FONTWIDTH();
  RMAXROW(std::trunc(rootHeight / ch / scale) - rowAllowance(rootHeight));
  RMAXCOL(std::trunc(rootWidth / cw) - 1);
}

void SIZE(const Value& oldSize, const Value& newSize, const std::shared_ptr<gui::Control>& area) {
  if (!area) return;
  gui::Size os = gui::sizeFromValue(oldSize), ns = gui::sizeFromValue(newSize);
  if (ns.width == 0) {
    area->cargo = Value::number(os.width);
    return;
  }
  if (os.width == 0 && area->cargo.isNumeric()) {
    os.width = area->cargo.asNumber();
    area->cargo = Value();
  }
  const double change = os.width - ns.width;
  if (change == 0) return;
  const auto children = area->childList();
  if (!children.empty()) {
    auto& first = children[0];
    first->setSize({first->size().width - change, first->size().height});
    if (!first->childList().empty()) {
      auto& inner = first->childList()[0];
      inner->setSize({inner->size().width - change, inner->size().height});
    }
  }
  const double ch = DEF_FONTHEIGHT(), cw = DEF_FONTWIDTH();
  gui::Size as = area->size();
  Value root = util::callIfExists("ROOTWINDOW");
  if (root.isObject())
    if (auto* w = dynamic_cast<gui::Window*>(root.asObject().get())) as = w->drawingArea().size();
  RMAXROW(std::trunc(as.height / ch) - rowAllowance(as.height));
  RMAXCOL(std::trunc(as.width / cw) - 1);

  if (children.size() <= 2 || rt::varExists("PDA")) return;
  const double deskW = gui::Window::desktopSize().width;
  const double limit = std::max(as.width - 10, deskW * 0.5);
  const double step = ch * 1.5 + 1;
  const double margin = std::trunc(cw * 1.25);
  double gap = 0;
  for (size_t i = 2; i < children.size() && gap == 0; ++i)
    if (isPushButton(*children[i]) && i > 0)
      gap = children[i]->position().x - (children[i - 1]->position().x + children[i - 1]->size().width);
  auto move = [](gui::Control& b, gui::Point p) {
    b.hide();
    b.setPos(p);
    b.show();
  };
  bool moved = false;
  double nextX = 0;
  if (change > 0) {
    double row = 0;
    for (size_t i = 2; i < children.size(); ++i) {
      auto& b = *children[i];
      if (!isPushButton(b)) continue;
      if (!moved) row = b.position().y;
      const double x = moved ? nextX : b.position().x;
      if (x + b.size().width > limit) {
        row += step;
        move(b, {margin, row});
        moved = true;
        nextX = b.position().x + b.size().width + gap;
      } else if (moved) {
        move(b, {nextX, row});
        nextX = b.position().x + b.size().width + gap;
      }
    }
  } else {
    double row = children[2]->position().y;
    bool pulled = false;
    nextX = margin;
    bool first = true;
    for (size_t i = 2; i < children.size(); ++i) {
      auto& b = *children[i];
      if (!isPushButton(b)) continue;
      if (first) {
        nextX = b.position().x;
        first = false;
      }
      if (b.position().y > row) {
        if (nextX + b.size().width < limit) {
          move(b, {nextX, row});
          moved = pulled = true;
        } else if (moved) {
          if (pulled) {
            row += step;
            nextX = margin;
            pulled = false;
          }
          move(b, {nextX, row});
        } else {
          row = b.position().y;
        }
      } else if (moved) {
        move(b, {nextX, b.position().y});
      }
      nextX = b.position().x + b.size().width + gap;
    }
  }
}

bool SET_NO_X(const Value& flag, const Value& level) {
  if (!rt::publics::exists("NO_X")) rt::publics::create("NO_X", Value(false));
  if (flag.isLogical() && flag.asLogical()) {
    if (level.isNumeric() && level.asNumber() != 0 && level.asNumber() < 3) {
      const bool was = rt::publics::get("NO_X").logicalOr(false);
      rt::publics::set("NO_X", Value(true));
      return !was;
    }
    return false;
  }
  rt::publics::set("NO_X", flag.isLogical() ? flag : Value(false));
  return false;
}

namespace screen_detail {
void setLogicalDpi(std::optional<double> dpi) {
  std::lock_guard lock(gDpiMutex);
  gDpi = dpi;
}
void resetCells() {
  std::lock_guard lock(gCellMutex);
  gCells = Cells{};
  pushToGrid();
}
}  // namespace screen_detail

VAB_REGISTER(app_screen_metrics) {
  using rt::Args;
  rt::registerFunction("DEF_FONTHEIGHT", [](Args a) { return Value::number(DEF_FONTHEIGHT(a[1].numberOr(0))); }, 0, 1);
  rt::registerFunction("DEF_FONTWIDTH", [](Args a) { return Value::number(DEF_FONTWIDTH(a[1].numberOr(0))); }, 0, 1);
  rt::registerFunction("DEF_FONTHEIGHT0", [](Args) { return Value::number(DEF_FONTHEIGHT0()); }, 0, 0);
  rt::registerFunction("DEF_FONTWIDTH0", [](Args) { return Value::number(DEF_FONTWIDTH0()); }, 0, 0);
  rt::registerFunction("BETUSZORZO", [](Args) { return Value::number(BETUSZORZO()); }, 0, 0);
  rt::registerFunction("SIZE", [](Args a) {
    std::shared_ptr<gui::Control> area;
    if (a[3].isObject()) area = std::dynamic_pointer_cast<gui::Control>(a[3].asObject());
    SIZE(a[1], a[2], area);
    return Value();
  }, 0, 3);
  rt::registerFunction("SET_NO_X", [](Args a) { return Value(SET_NO_X(a[1], a[2])); }, 0, 2);
}

}  // namespace vab
