// Geometry and fonts. Positions are pixels from the lower-left corner of the parent with y
// upwards, or rows and columns of the character grid (rows downwards from 0 at the top);
// Qt counts from the top-left with y downwards. Fonts are named "size.Face[ Bold][ Italic]".
#pragma once

#include <string>
#include <string_view>

#include <QFont>
#include <QRect>

#include "platform/rt/value.h"

namespace vab::gui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// {x, y} / {w, h} arrays of the runtime; missing elements read as 0.
Point pointFromValue(const rt::Value& v);
Size sizeFromValue(const rt::Value& v);
rt::Value toValue(Point p);
rt::Value toValue(Size s);

// A rectangle given bottom-left (y up) inside a parent of height `parentHeight`, as Qt's
// top-left rectangle. Fractions are rounded to whole pixels.
QRect toQtRect(Point pos, Size size, int parentHeight);
// The other way: the bottom-left position of a Qt rectangle.
Point fromQtRect(const QRect& r, int parentHeight);

// The character grid: cell size in pixels (fractions allowed), 16 x 8 until the start-up
// sets it; screen rows and columns.
struct Grid {
  double cellHeight = 16;
  double cellWidth = 8;
  int rows = 25;
  int cols = 80;
};
Grid grid();
void setGrid(const Grid& g);

// Top-left pixel of a cell (row, col), Qt coordinates; and the bottom-left (y up) position
// of a cell inside a parent of the given height.
QPoint cellToQt(double row, double col, const Grid& g);
Point cellToPos(double row, double col, int parentHeight, const Grid& g);
// Pixel size of a block of cells.
Size cellsToSize(double rows, double cols, const Grid& g);
// Row and column holding a Qt pixel.
void qtToCell(QPoint p, const Grid& g, int& row, int& col);

// A font name "size.Face[ Bold][ Italic]" taken apart. An empty face means the default.
struct FontSpec {
  double pointSize = 0;  // 0: none given
  std::string face;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};
FontSpec parseFontName(std::string_view compoundName);
std::string fontName(const FontSpec& f);
// The installed family for a face name (Windows faces map to fonts of the same role).
std::string mapFace(std::string_view face);
// A QFont for a compound name; `pointSize` <= 0 keeps the application default.
QFont makeFont(std::string_view compoundName);
// The point-size prefix of a compound name (8 in "8.Arial"); 0 when none.
double fontPointSize(std::string_view compoundName);

// Colours. A plain RGB number is R + G*256 + B*65536 (bitmaps' transparent colours).
QColor colorFromRgb(long rgb);
long rgbFromColor(const QColor& c);
// The eight character-mode colours and their bright halves (0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, +8 bright), for character-cell windows.
QColor standardColor(int n);

// Colour numbers of the controls: small non-negative numbers are the fixed palette (0 the
// background, 1 blue, 2 red, 3 pink, 4 green, 5 cyan, 6 yellow, 7 neutral, 8 dark grey,
// 9 dark blue, 10 dark red, 11 dark pink, 12 dark green, 13 dark cyan, 14 brown, 15 pale
// grey; -1 black, -2 white), other negative numbers system colours (-255 transparent), and
// colours made by rgbColor() carry their RGB value.
namespace colour {
constexpr long Background = 0, Blue = 1, Red = 2, Pink = 3, Green = 4, Cyan = 5, Yellow = 6,
               Neutral = 7, DarkGray = 8, DarkBlue = 9, DarkRed = 10, DarkPink = 11,
               DarkGreen = 12, DarkCyan = 13, Brown = 14, PaleGray = 15, Black = -1, White = -2,
               Transparent = -255;
constexpr long RgbFlag = 1L << 24;
// The control's default colour (what a NIL colour means).
constexpr long Default = -1000000;
}  // namespace colour
long rgbColor(int r, int g, int b);
// The colour of a colour number; invalid for transparent.
QColor colorFromNumber(long n);

}  // namespace vab::gui
