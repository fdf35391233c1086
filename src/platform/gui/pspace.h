// The presentation space: drawing of lines, boxes, strings (also vertical), bitmaps with a
// transparent colour, and text-box metrics, on any QPainter (a widget, an image, a printer),
// in coordinates from the lower-left corner with y upwards. No dependency on windows.
#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>

#include "platform/gui/geometry.h"

class QPainter;
class QPaintDevice;

namespace vab::gui {

enum class FillMode { Outline, Fill, OutlineFill };

// Horizontal and vertical text alignment relative to the given point.
enum class HAlign { Left, Centre, Right };
enum class VAlign { Baseline, Bottom, Centre, Top };

class PresSpace {
 public:
  // Draws through `painter` on a page `pageHeight` pixels (device units) high.
  PresSpace(QPainter& painter, double pageHeight);
  // Metrics only (no drawing): the font metrics of the screen.
  PresSpace();

  void setFont(const QFont& f);
  void setFont(const std::string& compoundName);
  QFont font() const { return font_; }
  void setColor(const QColor& fg);
  void setBackColor(const QColor& bg);  // invalid: transparent background
  void setLineWidth(double w);
  void setTextAlign(HAlign h, VAlign v);
  // Text direction in degrees counter-clockwise (90: upwards).
  void setTextAngle(double degrees);

  void line(Point a, Point b);
  void box(Point a, Point b, FillMode mode = FillMode::Outline, double cornerRadius = 0);
  void string(Point at, const std::string& text);
  // Text from top to bottom, one character under the other.
  void stringVertical(Point at, const std::string& text);
  // Draws `img` into the rectangle a..b (any two corners); pixels of `transparent` are left
  // out when it is valid.
  void bitmap(const QImage& img, Point a, Point b, const QColor& transparent = QColor());

  // The text box of a string: width and height, and the four corners relative to the
  // starting point {bottom-left, top-left, bottom-right, top-right} plus the next point.
  struct TextBox {
    double width = 0;
    double height = 0;
    double ascent = 0;
    double descent = 0;
    Point corners[5];
  };
  TextBox textBox(const std::string& text) const;
  // Average character width and line height of the current font.
  double charWidth() const;
  double lineHeight() const;

  QPainter* painter() const { return painter_; }
  double pageHeight() const { return pageHeight_; }
  // Device point for a presentation-space point.
  QPointF toDevice(Point p) const;

  // Pixels of `img` that equal `c` made transparent.
  static QImage withTransparent(const QImage& img, const QColor& c);

 private:
  QPainter* painter_ = nullptr;
  double pageHeight_ = 0;
  QFont font_;
  QColor fg_ = Qt::black;
  QColor bg_;
  double lineWidth_ = 1;
  HAlign hAlign_ = HAlign::Left;
  VAlign vAlign_ = VAlign::Baseline;
  double angle_ = 0;
};

}  // namespace vab::gui
