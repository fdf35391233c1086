#include "app/menu/colorlistbox.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/gui/geometry.h"
#include "platform/gui/pspace.h"
#include "platform/rt/memvar.h"

namespace vab {
namespace {

// The system colours of the rows as palette roles: -32 selection, -20 window background.
QColor selectionColour() { return QGuiApplication::palette().color(QPalette::Highlight); }
QColor windowColour() { return QGuiApplication::palette().color(QPalette::Base); }
QColor disabledText() { return gui::colorFromNumber(15); }

}  // namespace

XbpColorListbox::XbpColorListbox() {
  setDrawFunction([this](gui::PresSpace& ps, int item, gui::Size size, bool selected) {
    drawItem(ps, item, size, selected ? Selected : 0);
  });
  setItemHeight(static_cast<int>(measureItem().height));
}

rt::Value XbpColorListbox::getMember(std::string_view name) {
  if (rt::upperName(name) == "LGRAPHIC") return rt::Value(lGraphic);
  return gui::ListBox::getMember(name);
}

void XbpColorListbox::setMember(std::string_view name, const rt::Value& v) {
  if (rt::upperName(name) == "LGRAPHIC") lGraphic = v.logicalOr(false);
  else gui::ListBox::setMember(name, v);
}

gui::Size XbpColorListbox::measureItem() const {
  gui::PresSpace ps;
  if (!fontCompoundName().empty()) ps.setFont(fontCompoundName());
  const auto box = ps.textBox(count() >= 1 ? item(1) : std::string());
  const double h = box.height + 4;
  return {2 * h, h};
}

void XbpColorListbox::drawItem(gui::PresSpace& ps, int row, gui::Size size, int state) const {
  const bool selected = state & Selected;
  const double x1 = 0, y1 = 0, x2 = size.width, y2 = size.height;
  const double n = y2 - y1 - 2;
  ps.setColor(selected ? selectionColour() : windowColour());
  ps.box({x1, y1}, {x2, y2}, gui::FillMode::Fill);
  if (state & Focused) {
    ps.setColor(QGuiApplication::palette().color(QPalette::WindowText));
    ps.box({x1, y1}, {x2 - 1, y2 - 1}, gui::FillMode::Outline);
  }
  if (row == 0) return;
  const bool marked = lGraphic && (row == 1 || row == count());
  ps.setColor(marked ? QColor(255, 0, 0) : selected ? selectionColour() : windowColour());
  ps.box({x1 + 1, y1 + 1}, {x1 + 1 + n, y1 + 1 + n}, gui::FillMode::Fill);
  if (state & Disabled) ps.setColor(disabledText());
  else if (selected) ps.setColor(windowColour());
  else ps.setColor(QGuiApplication::palette().color(QPalette::Text));
  if (!fontCompoundName().empty()) ps.setFont(fontCompoundName());
  ps.setTextAlign(gui::HAlign::Left, gui::VAlign::Centre);
  ps.string({x1 + 1 + n + 4, y1 + 1 + n / 2}, item(row));
}

}  // namespace vab
