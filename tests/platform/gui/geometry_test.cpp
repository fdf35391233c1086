// Geometry conversions, font names and the presentation space.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPainter>

#include "platform/gui/pspace.h"
#include "platform/rt/numeric_locale.h"
#include "platform/gui/testdriver.h"

namespace vab::gui {
namespace {

TEST(GeometryConversions, LowerLeftPixelsToQtRectangles) {
  struct Case {
    Point pos;
    Size size;
    int parentHeight;
    QRect qt;
  };
  const Case cases[] = {
      {{0, 0}, {100, 20}, 200, QRect(0, 180, 100, 20)},     // bottom edge
      {{10, 180}, {50, 20}, 200, QRect(10, 0, 50, 20)},     // top edge
      {{15.36, 57.6}, {993.28, 691.2}, 768, QRect(15, 19, 993, 691)},
      {{5, 5}, {10.4, 10.6}, 100, QRect(5, 84, 10, 11)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toQtRect(c.pos, c.size, c.parentHeight), c.qt);
    Point back = fromQtRect(c.qt, c.parentHeight);
    EXPECT_NEAR(back.x, c.pos.x, 0.5);
  }
  EXPECT_EQ(fromQtRect(QRect(0, 180, 100, 20), 200), (Point{0, 0}));
}

TEST(GeometryConversions, CharacterGridCells) {
  Grid g;  // 16 x 8 cells
  struct Case {
    double row, col;
    QPoint qt;
  };
  const Case cases[] = {{0, 0, {0, 0}}, {5, 20, {160, 80}}, {24, 79, {632, 384}}, {1.5, 0.5, {4, 24}}};
  for (const auto& c : cases) EXPECT_EQ(cellToQt(c.row, c.col, g), c.qt);
  EXPECT_EQ(cellsToSize(11, 41, g), (Size{328, 176}));
  // Row 0 lies at the top of a 400-pixel parent: its bottom edge is 16 pixels below the top.
  EXPECT_EQ(cellToPos(0, 2, 400, g), (Point{16, 384}));
  int r = 0, c = 0;
  qtToCell(QPoint(161, 95), g, r, c);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(c, 20);
  Grid wide{18, 9.6, 30, 100};
  EXPECT_EQ(cellToQt(2, 10, wide), QPoint(96, 36));
  Grid saved = grid();
  setGrid(wide);
  EXPECT_EQ(grid().cellWidth, 9.6);
  setGrid(saved);
}

TEST(GeometryConversions, ValueArrays) {
  EXPECT_EQ(pointFromValue(toValue(Point{3, 4})), (Point{3, 4}));
  EXPECT_EQ(sizeFromValue(rt::Value::array({7})), (Size{7, 0}));
  EXPECT_EQ(pointFromValue(rt::Value()), (Point{0, 0}));
}

TEST(FontNames, CompoundNamesParseAndMap) {
  struct Case {
    const char* name;
    FontSpec spec;
  };
  const Case cases[] = {
      {"8.Arial", {8, "Arial", false, false}},
      {"10.Courier New CE", {10, "Courier New CE", false, false}},
      {"12.Times New Roman CE Bold", {12, "Times New Roman CE", true, false}},
      {"9.Arial Bold Italic", {9, "Arial", true, true}},
      {"16.Arial", {16, "Arial", false, false}},
      {"10.5.Arial", {10.5, "Arial", false, false}},
      {"Arial", {0, "Arial", false, false}},
      {"", {0, "", false, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseFontName(c.name), c.spec) << c.name;
    EXPECT_EQ(parseFontName(fontName(c.spec)), c.spec) << c.name;
  }
  // A fractional size keeps its point under a decimal-comma C library locale.
  if (vab::testing::NumericLocale hu("hu_HU.UTF-8"); hu.ok()) {
    EXPECT_EQ(parseFontName("10.5.Arial").pointSize, 10.5);
    EXPECT_EQ(fontName({10.5, "Arial", false, false}), "10.5.Arial");
  }
  EXPECT_EQ(fontPointSize("16.Arial"), 16);
  EXPECT_EQ(mapFace("Times New Roman CE"), "Liberation Serif");
  EXPECT_EQ(mapFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(mapFace("Courier New CE"), "Liberation Mono");
  EXPECT_EQ(mapFace("courier new"), "Liberation Mono");
  EXPECT_EQ(mapFace("Arial"), "Liberation Sans");
  EXPECT_EQ(mapFace("Arial CE"), "Liberation Sans");
  EXPECT_EQ(mapFace("DejaVu Sans"), "DejaVu Sans");
}

TEST(FontNames, MappedFacesAreInstalledWithTheirRole) {
  test::app();
  QFont serif = makeFont("12.Times New Roman CE Bold");
  QFontInfo si(serif);
  EXPECT_EQ(si.family().toStdString(), "Liberation Serif");
  EXPECT_TRUE(si.bold());
  EXPECT_EQ(serif.pointSizeF(), 12);
  QFontInfo mono(makeFont("10.Courier New"));
  EXPECT_EQ(mono.family().toStdString(), "Liberation Mono");
  EXPECT_TRUE(mono.fixedPitch());
  QFontInfo sans(makeFont("8.Arial Italic"));
  EXPECT_EQ(sans.family().toStdString(), "Liberation Sans");
  EXPECT_TRUE(sans.italic());
}

TEST(GeometryColours, ColourNumbersOfTheControls) {
  test::app();
  struct Case {
    long n;
    QColor c;
  };
  const Case cases[] = {
      {colour::Blue, QColor(0, 0, 255)},         {colour::Red, QColor(255, 0, 0)},
      {colour::Neutral, QColor(0, 0, 0)},        {colour::PaleGray, QColor(204, 204, 204)},
      {colour::White, QColor(255, 255, 255)},    {colour::Black, QColor(0, 0, 0)},
      {rgbColor(250, 250, 170), QColor(250, 250, 170)}, {rgbColor(0, 0, 0), QColor(0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(colorFromNumber(c.n), c.c) << c.n;
  EXPECT_FALSE(colorFromNumber(colour::Transparent).isValid());
  EXPECT_EQ(colorFromNumber(colour::Background), QApplication::palette().color(QPalette::Window));
  // A made RGB colour never reads as a palette number.
  EXPECT_GE(rgbColor(0, 0, 0), colour::RgbFlag);
  EXPECT_EQ(rgbFromColor(colorFromRgb(0x123456)), 0x123456);
}

TEST(GeometryPresSpace, DrawsWithYUpAndTransparentBitmaps) {
  test::app();
  QImage page(100, 50, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    PresSpace ps(p, page.height());
    ps.setColor(Qt::red);
    ps.box({0, 0}, {10, 10}, FillMode::Fill);  // lower-left corner of the page
    ps.setColor(Qt::blue);
    ps.line({0, 49.5}, {99, 49.5});  // top row
    // A bitmap whose green pixels are transparent.
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::green);
    bmp.setPixelColor(0, 0, Qt::black);
    ps.bitmap(bmp, {50, 20}, {54, 24}, Qt::green);
  }
  EXPECT_EQ(page.pixelColor(5, 45), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(5, 30), QColor(Qt::white));
  EXPECT_EQ(page.pixelColor(50, 0), QColor(Qt::blue));
  EXPECT_EQ(page.pixelColor(50, 26), QColor(Qt::black));  // top-left pixel of the bitmap
  EXPECT_EQ(page.pixelColor(52, 28), QColor(Qt::white));  // a transparent one

  PresSpace metrics;
  metrics.setFont("10.Courier New");
  auto tb1 = metrics.textBox("ab");
  auto tb2 = metrics.textBox("abcd");
  EXPECT_NEAR(tb2.width, 2 * tb1.width, 0.5);  // monospaced
  EXPECT_GT(tb1.height, 0);
  EXPECT_EQ(tb1.corners[1].y, tb1.ascent);
  EXPECT_EQ(tb1.corners[2].x, tb1.width);
}

TEST(GeometryPresSpace, VerticalAndAlignedStringsLandWhereAsked) {
  test::app();
  QImage page(200, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    PresSpace ps(p, page.height());
    ps.setFont("20.Arial");
    ps.setColor(Qt::black);
    ps.stringVertical({20, 180}, "III");
    ps.setTextAlign(HAlign::Right, VAlign::Top);
    ps.string({190, 190}, "W");
  }
  auto inkIn = [&](QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (page.pixelColor(x, y).lightness() < 128) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(QRect(10, 0, 20, 30)));     // first letter near the top
  EXPECT_TRUE(inkIn(QRect(10, 60, 20, 40)));    // third one further down
  EXPECT_FALSE(inkIn(QRect(40, 0, 100, 100)));  // nothing to the right of the column
  EXPECT_TRUE(inkIn(QRect(150, 10, 40, 30)));   // right/top aligned W in the corner
}

}  // namespace
}  // namespace vab::gui
