// Where a box opens: over the window it belongs to, so that the eye finds it beside the form and
// the field it is about, and wholly on the screen.
#pragma once

namespace vab::gui {
class Window;
}

namespace vab {

// Centres `box` over its owner window (the function window or form that opened it; the desktop
// when it has none or the owner is hidden), then moves it in so that it lies on the screen, its
// title bar kept in view when it is taller than the screen.
void placeOverOwner(gui::Window& box);

}  // namespace vab
