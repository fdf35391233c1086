#include "ui/browse/pickersize.h"

#include <algorithm>
#include <cmath>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/columns.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

double sizeMetric(std::string_view name, double def, std::vector<Value> args) {
  return util::callIfExists(name, std::move(args)).numberOr(def);
}

int headingLines(const std::string& text) {
  if (text.empty()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), ';'));
}

double WINCALC(gui::Window& dialog, gui::BrowseControl& browse, const Value& buttons, const Value& rows, bool footing,
               bool oneRow, const Value& factor) {
  const double fh = fontHeight();
  const double fw = sizeMetric("DEF_FONTWIDTH", 8);
  double w = sizeMetric("ABLAKKERET", 6);
  double r = footing ? fh + 2 : fh + 3;
  double y = BRKEZDY(oneRow);
  double maxRows = sizeMetric("RMAXROW", 25) - 5;
  gui::Browse& grid = browse.browse();
  y = browse.position().y;
  auto first = grid.colCount() > 0 ? grid.getColumn(1) : nullptr;
  const bool multi = first && first->object.lock() && std::dynamic_pointer_cast<BrowseColumnR>(first->object.lock()) &&
                     std::dynamic_pointer_cast<BrowseColumnR>(first->object.lock())->multiLine();
  for (int i = 1; i <= grid.colCount(); ++i) w += grid.columnPixelWidth(i) + 4;
  if (grid.rowHeight() > 0) r = grid.rowHeight();
  const double line = fh + 4;
  double hf = (first ? std::max(1, headingLines(first->heading)) : 1) * line;
  if (footing) hf += (first ? std::max(1, headingLines(first->footing)) : 1) * line;
  hf += sizeMetric("BGETSYSTEMMETRICS", 17, {Value(3)}) + 2;
  w += sizeMetric("BGETSYSTEMMETRICS", 17, {Value(2)}) + 7;
  if (multi) maxRows -= 1;
  if (buttons.isArray())
    for (const Value& b : buttons.asArray()->items)
      if (auto c = controlOf(b)) w = std::max(w, c->position().x + c->size().width + 15);
  gui::Size d = dialog.size();
  const gui::Size da = dialog.drawingArea().size();
  const double chrome = d.height - da.height;
  gui::Point p = dialog.position();
  bool changed = false;
  if (!rt::isEmpty(rows)) {
    const double n = std::min(std::max(rows.numberOr(0), 5.0), maxRows);
    const double f = factor.isNumeric() && factor.asNumber() != 0 ? factor.asNumber() : 1;
    double h = r * n * f + hf + chrome + y;
    const double desktop = gui::Window::desktopSize().height;
    const double maxH = desktop - 3 * r;
    const double fit = std::floor((maxH - (hf + chrome + y)) / r);
    if (h > maxH) h = r * fit + hf + chrome + y;
    if (h != d.height) {
      changed = true;
      const double diff = h - d.height;
      d.height += diff;
      p.y -= diff;
      dialog.setPos(p);
    }
  }
  if (w != d.width) {
    const bool border = util::logicalIfExists("LXP_OS", {}, false) || util::logicalIfExists("LUJWINDOWS", {}, false);
    const double allowance = border ? d.width - da.width - 8 : 0;
    w = std::min(w, sizeMetric("RMAXCOL", 80) * fw) + allowance;
    d.width = w;
    changed = true;
  }
  if (changed) {
    dialog.setSize(d);
    const gui::Size nda = dialog.drawingArea().size();
    browse.setSize({nda.width - 2, nda.height - browse.position().y - 2});
  }
  return w;
}

void BROWCALC(gui::Window& dialog, gui::BrowseControl& browse, bool oneRow) {
  const gui::Size da = dialog.drawingArea().size();
  browse.setSize({da.width - 2, da.height - BRKEZDY(oneRow)});
  if (!oneRow) {
    const ControlList children = dialog.drawingArea().childList();
    browse.setPos({browse.position().x, BRKEZDY(oneRow, &children, false)});
  }
}

void pickerResize(gui::Control& area, gui::BrowseControl& browse, bool& oneRow) {
  if (dynamic_cast<gui::Window*>(&area)) return;  // only the drawing area, not the dialog
  const gui::Size da = area.size();
  const gui::Size before = browse.size();
  const ControlList children = area.childList();
  browse.setSize({da.width - 2, da.height - BRKEZDY(oneRow, &children, false)});
  if (da.width != before.width + 2) PBRESIZE(area, browse, oneRow, da.width - (before.width + 2), false);
}

VAB_REGISTER(browse_pickersize) {
  rt::registerFunction("WINCALC", [](Args a) {
    auto dialog = std::dynamic_pointer_cast<gui::Window>(controlOf(a[1]));
    auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf(a[2]));
    if (!dialog || !grid) return Value(0);
    return Value::number(WINCALC(*dialog, *grid, a[3], a[4], a[5].logicalOr(false), a[7].logicalOr(true), a[8]));
  }, 2, 8);
  rt::registerFunction("BROWCALC", [](Args a) {
    auto dialog = std::dynamic_pointer_cast<gui::Window>(controlOf(a[1]));
    auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf(a[2]));
    if (dialog && grid) BROWCALC(*dialog, *grid, a[3].logicalOr(true));
    return Value();
  }, 2, 3);
}

}  // namespace vab::browse
