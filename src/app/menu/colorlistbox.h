// The colour list box: a list box whose rows the program draws itself, each with a small square
// before its text; with lGraphic on, the squares of the first and the last row are red.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/controls.h"

namespace vab {

class XbpColorListbox : public gui::ListBox {
 public:
  // State bits of a row as the drawing gets them.
  static constexpr int Selected = 1, Disabled = 4, Focused = 16;

  XbpColorListbox();
  std::string className() const override { return "XbpColorListbox"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;

  // The row size: the height of row 1's text box + 4, every row; twice as wide as high.
  gui::Size measureItem() const;
  // Paints row `item` (0: no row) into the rectangle of `size` on `ps`, origin at its lower left.
  void drawItem(gui::PresSpace& ps, int item, gui::Size size, int state) const;

  bool lGraphic = false;
};

}  // namespace vab
