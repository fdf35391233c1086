#include "ui/box_place.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/window.h"

namespace vab {

void placeOverOwner(gui::Window& box) {
  const gui::Size screen = gui::Window::desktopSize();
  const gui::Size s = box.size();
  gui::Point base{0, 0};
  gui::Size over = screen;
  if (auto o = box.owner(); o && !o->destroyed() && o->isVisible()) {
    base = o->position();
    over = o->size();
  }
  double x = std::trunc(base.x + (over.width - s.width) / 2);
  double y = std::trunc(base.y + (over.height - s.height) / 2);
  // Positions count from the lower-left corner: the right and the top edge are moved in first,
  // then the left and the bottom one, so that the title bar stays on a screen too small for it.
  x = std::max(0.0, std::min(x, screen.width - s.width));
  y = std::min(std::max(y, 0.0), screen.height - s.height);
  box.setPos({x, y});
}

}  // namespace vab
