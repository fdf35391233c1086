#include "ui/browse/sizing.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/pickersize.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

Value elem(const Value& a, size_t i) {
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : Value();
}

bool twoLineFirstColumn(gui::Browse& grid) {
  auto first = grid.colCount() > 0 ? grid.getColumn(1) : nullptr;
  auto obj = first ? std::dynamic_pointer_cast<BrowseColumnR>(first->object.lock()) : nullptr;
  return obj && obj->multiLine();
}

ControlList childrenOf(gui::Control& area) { return area.childList(); }

}  // namespace

int browseRows(const Value& wanted, int fitting, bool twoLine, double screenRows, double rootHeight, double rowHeight,
               double headingHeight) {
  if (rt::isEmpty(wanted)) return fitting;
  double maxRows = twoLine ? 17 : 18;
  if (screenRows >= 30)
    maxRows = std::floor((rootHeight - rowHeight - headingHeight) / (sizeMetric("DEF_FONTHEIGHT", 16) + 3) + 0.5) - 7;
  return static_cast<int>(std::min(std::max(wanted.numberOr(0), 5.0), maxRows));
}

int BGETSYSTEMMETRICS(int index) {
  if (index != 2 && index != 3) return 0;
  const int extent = qApp && qApp->style() ? qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
  return extent + (index == 2 && util::logicalIfExists("LWINDOWS8", {}, false) ? 8 : 0);
}

double SIZECALC(gui::Window& window, gui::BrowseControl& browse, const Value& rows, const Value& minWidth,
                bool footing, const Value& layout, bool search, bool oneRow) {
  const double fh = sizeMetric("DEF_FONTHEIGHT", 16), fw = sizeMetric("DEF_FONTWIDTH", 8);
  double width = sizeMetric("ABLAKKERET", 6);
  double rowHeight = fh + 3;
  gui::Browse& grid = browse.browse();
  const double offset = browse.position().y;
  const bool twoLine = twoLineFirstColumn(grid);
  for (int i = 1; i <= grid.colCount(); ++i) width += grid.columnPixelWidth(i) + 4;
  // Rows and headings as the grid measures them with its own font: cell sizes taken from the
  // character cell would give fewer rows than wanted under another font.
  if (grid.dataRowPixelHeight() > 0) rowHeight = grid.dataRowPixelHeight();
  double heading = grid.headingPixelHeight() + grid.framePixelHeight();
  if (footing) heading += grid.footingPixelHeight();
  heading += BGETSYSTEMMETRICS(3) + 2;
  width += BGETSYSTEMMETRICS(2) + 7;
  if (!rt::isEmpty(minWidth)) width = std::max(width, minWidth.numberOr(0) + 5);
  gui::Control& area = window.drawingArea();
  if (!rt::isEmpty(layout)) {
    const ControlList kids = childrenOf(area);
    double bar = search && !kids.empty() ? area.size().width - kids.back()->position().x : 0;
    double gap = 0;
    for (size_t i = 1; i < kids.size(); ++i) {
      if (kids[i]->className().rfind("XbpPushButton", 0) != 0) continue;
      if (i + 1 > 2 && gap == 0) gap = kids[i]->position().x - (kids[i - 1]->position().x + kids[i - 1]->size().width);
      bar += kids[i]->size().width + gap;
    }
    width = std::max(width, 2 * bar / 3);
  }
  gui::Size size = window.size();
  gui::Point pos = window.position();
  const double frame = size.height - area.size().height;
  const int fitting = static_cast<int>(std::floor((size.height - (heading + frame + offset)) / rowHeight));
  const int n = browseRows(rows, fitting, twoLine, sizeMetric("RMAXROW", 25),
                           util::callIfExists("APPDESKTOPY").numberOr(gui::Window::desktopSize().height), rowHeight,
                           heading);
  double height = rowHeight * n + heading + frame + offset;
  const double limit = gui::Window::desktopSize().height - 3 * rowHeight;
  if (height > limit)
    height = rowHeight * std::floor((limit - (heading + frame + offset)) / rowHeight) + heading + frame + offset;
  bool changed = height != size.height;
  if (changed) {
    pos.y -= height - size.height;
    window.setPos(pos);
    size.height = height;
  }
  const Value placement = elem(util::callIfExists("GETABLAK"), 7);
  if (width != size.width && !(placement.isNumeric() && placement.asNumber() == 8)) {
    const bool border = util::logicalIfExists("LXP_OS", {}, false) || util::logicalIfExists("LUJWINDOWS", {}, false);
    const double excess = border ? size.width - area.size().width - 8 : 0;
    width = std::min(width, sizeMetric("RMAXCOL", 80) * fw) + excess;
    size.width = width;
    changed = true;
  }
  if (changed && window.frameState() != 2) {
    window.setSize(size);
    const gui::Size a = area.size();
    browse.setSize({a.width - 2, a.height - browse.position().y - 2});
  }
  if (!rt::isEmpty(layout)) {
    const double w = 10 * fw + 10;
    double x = width - w - 2 * fw;
    const ControlList kids = childrenOf(area);
    if (search && kids.size() >= 3)
      for (size_t i = kids.size() - 3; i < kids.size(); ++i) {
        kids[i]->setPos({x, kids[i]->position().y});
        if (i == kids.size() - 3) x -= w + 5;
      }
    bool one = oneRow;
    PBRESIZE(area, browse, one, -1, search);
  }
  return width;
}

void BRSIZE(gui::BrowseControl& browse, gui::Window& window, bool oneRow, bool search) {
  gui::Size size = window.size();
  const gui::Point pos = window.position();
  const gui::Size desk = gui::Window::desktopSize();
  if (pos.x + size.width > desk.width - 2) {
    size.width = desk.width - 2 - pos.x;
    window.setSize(size);
  }
  gui::Control& area = window.drawingArea();
  const ControlList kids = childrenOf(area);
  browse.setSize({area.size().width - 2, area.size().height - BRKEZDY(oneRow, &kids, search)});
}

void SIZE(const Value&, gui::Control& area, const Value& newSize, bool& oneRow, const Value& browseData, bool search) {
  const ControlList kids = childrenOf(area);
  if (kids.empty()) return;
  auto browse = std::dynamic_pointer_cast<gui::BrowseControl>(kids.front());
  if (!browse) return;
  auto data = asBrowseData(browseData);
  if (data && RTHREAD()) {
    const Value last = saveKBrowse().last;
    if (!last.isObject() || last.asObject() != browseData.asObject()) data->Set();
  }
  if (data) {
    const int file = data->num(BrowseData::nFile);
    if (file > 0 && table::workAreas().current() != file) table::workAreas().select(file);
  }
  const double newW = elem(newSize, 1).numberOr(area.size().width), newH = elem(newSize, 2).numberOr(area.size().height);
  const double diff = browse->size().width - (newW - 2);
  if (diff != 0) {
    if (search) {
      const int last = UTOLSOPB(kids);
      for (int i = std::max(1, last - 2); i <= last && i <= static_cast<int>(kids.size()); ++i) {
        auto& c = kids[static_cast<size_t>(i - 1)];
        if (c->cargo.isNumeric()) c->setPos({newW - c->cargo.asNumber(), c->position().y});
      }
    }
    PBRESIZE(area, *browse, oneRow, -diff, search);
  }
  double top = 0;
  const double h = newH - BRKEZDY(oneRow, &kids, search, &top) - top;
  if (browse->size().height != h) browse->setSize({newW - 2, h});
}

void SETLABKETSOR(gui::Window& window, gui::BrowseControl& grid, bool search) {
  const double fh = sizeMetric("DEF_FONTHEIGHT", 16);
  double extra = 2 * fh + 2;
  auto root = std::dynamic_pointer_cast<gui::Window>(controlOf(util::callIfExists("ROOTWINDOW")));
  const double rootY = root ? root->position().y : 0;
  const double rootH = root ? root->size().height : gui::Window::desktopSize().height;
  gui::Point pos = window.position();
  gui::Size size = window.size();
  if (pos.y > rootY + extra) {
    if (rootH > 800) extra /= 2;
    pos.y -= extra;
    size.height += extra;
    window.setPosAndSize(pos, size);
  }
  gui::Control& area = window.drawingArea();
  const ControlList kids = childrenOf(area);
  const double oldY = grid.position().y;
  const double y = BRKEZDY(false, &kids, search);
  if (y > area.size().height - y - 2) {
    // The button area would be taller than the browse above it: the window grows, half of
    // it downwards.
    const double grow = y - oldY;
    pos = window.position();
    size = window.size();
    size.height += grow;
    pos.y -= std::floor(grow / 2);
    window.setPosAndSize(pos, size);
  }
  grid.setPosAndSize({grid.position().x, y}, {grid.size().width, area.size().height - y - 2});
  size = window.size();
  size.height += 0.625 * fh;
  window.setSize(size);
}

bool BROWSEPOS(const Value& control, const Value& pos) {
  auto grid = control.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(control.asObject()) : nullptr;
  if (!grid) return false;
  const Value x = elem(pos, 1), y = elem(pos, 2);
  if (!x.isNumeric() || !y.isNumeric()) return true;
  return grid->browse().hitTest({x.asNumber(), y.asNumber()}).area == gui::Browse::Hit::Data;
}

void KBRGOBOTTOM() {
  const Value grid = GETKBROWS();
  if (auto c = grid.isObject() ? std::dynamic_pointer_cast<gui::Control>(grid.asObject()) : nullptr)
    gui::postKey(c, gui::key::ctrl(gui::key::PgDn));
}

VAB_REGISTER(ui_browse_sizing) {
  rt::registerFunction("BGETSYSTEMMETRICS", [](Args a) { return Value(BGETSYSTEMMETRICS(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("BROWSEPOS", [](Args a) { return Value(BROWSEPOS(a[1], a[2])); });
  rt::registerFunction("KBRGOBOTTOM", [](Args) {
    KBRGOBOTTOM();
    return Value();
  }, 0, 0);
  rt::registerFunction("SIZECALC", [](Args a) {
    auto w = std::dynamic_pointer_cast<gui::Window>(controlOf(a[1]));
    auto g = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf(a[2]));
    if (!w || !g) return Value();
    return Value::number(SIZECALC(*w, *g, a[3], a[4], a[5].logicalOr(false), a[6], a[7].logicalOr(false), a[8].logicalOr(true)));
  }, 0, 8);
  rt::registerFunction("SETLABKETSOR", [](Args a) {
    auto w = std::dynamic_pointer_cast<gui::Window>(controlOf(a[1]));
    auto g = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf(a[2]));
    if (w && g) SETLABKETSOR(*w, *g, a[3].logicalOr(false));
    return Value();
  }, 3, 3);
  rt::registerFunction("BRSIZE", [](Args a) {
    auto g = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf(a[1]));
    auto w = std::dynamic_pointer_cast<gui::Window>(controlOf(a[2]));
    if (w && g) BRSIZE(*g, *w, a[3].logicalOr(true), a[4].logicalOr(false));
    return Value();
  }, 0, 4);
}

}  // namespace vab::browse
