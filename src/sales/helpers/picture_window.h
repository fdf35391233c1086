// The picture window: one picture file of the picture folder in a window of its own, fitted to
// the picture's proportions, enlarged in two steps with "+" and back with "-", closed with Esc or
// the close box.
#pragma once

#include <string>

#include <QImage>

#include "platform/gui/geometry.h"
#include "platform/rt/value.h"

namespace vab::gui {
class PresSpace;
}

namespace vab::sales {

// Shows the picture and returns when its window is closed; an empty name shows nothing.
void DISPIMAGE(const rt::Value& name);

// A rectangle {x1, y1, x2, y2}, y upwards.
struct PictureRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Draws the source rectangle of the bitmap stretched into the target rectangle, dropping the
// rows and columns that do not fit (no smoothing).
void DISPLAY(const QImage& bitmap, gui::PresSpace& ps, const PictureRect& target, const PictureRect& source);

namespace picture_window_detail {
// The picture's name: trimmed, ".jpg" added when it holds no dot.
std::string pictureName(const std::string& name);
// The picture folder, a path of this machine: KEPEK below the data directory, or below the root
// of its drive with `root` (the installation switch that keeps pictures there).
std::string pictureFolder(bool root);
// How much the drawing area shrinks (width or height) to match the picture's proportions; both 0
// when they differ by 0.03 or less.
gui::Size fitShrink(gui::Size area, gui::Size picture);
}  // namespace picture_window_detail

}  // namespace vab::sales
