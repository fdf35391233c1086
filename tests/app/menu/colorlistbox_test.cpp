// The colour list box: one row height for every row, twice as wide as high, and the squares,
// backgrounds and text colours of its rows.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "app/menu/colorlistbox.h"
#include "platform/gui/pspace.h"
#include "platform/gui/testdriver.h"

namespace vab::testing {
namespace {

QImage paint(const XbpColorListbox& lb, int item, int state, gui::Size size = {80, 20}) {
  QImage img(static_cast<int>(size.width), static_cast<int>(size.height), QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  gui::PresSpace ps(p, size.height);
  lb.drawItem(ps, item, size, state);
  p.end();
  return img;
}

TEST(ColorListbox, RowSizeAndSquares) {
  gui::test::app();
  XbpColorListbox lb;
  EXPECT_EQ(lb.className(), "XbpColorListbox");
  lb.addItem("első");
  lb.addItem("második");
  lb.addItem("harmadik");
  const gui::Size m = lb.measureItem();
  EXPECT_GT(m.height, 4);
  EXPECT_EQ(m.width, 2 * m.height);
  const QColor base = QGuiApplication::palette().color(QPalette::Base);
  const QColor sel = QGuiApplication::palette().color(QPalette::Highlight);
  const QColor red(255, 0, 0);
  struct Case {
    bool graphic;
    int item, state;
    QColor square, background;
  } cases[] = {
      {false, 1, 0, base, base},
      {false, 1, XbpColorListbox::Selected, sel, sel},
      {true, 1, 0, red, base},
      {true, 2, 0, base, base},
      {true, 3, XbpColorListbox::Selected, red, sel},
      {true, 0, 0, base, base},  // no row: background only
  };
  for (const Case& c : cases) {
    lb.lGraphic = c.graphic;
    const QImage img = paint(lb, c.item, c.state);
    // The square lies at x 1..19 from the bottom; a point inside it, and one at the right end.
    EXPECT_EQ(img.pixelColor(8, 10), c.square) << c.item << " " << c.graphic;
    EXPECT_EQ(img.pixelColor(78, 2), c.background) << c.item;
  }
  // A disabled row's text is pale grey, also when selected.
  lb.lGraphic = false;
  const QImage dis = paint(lb, 2, XbpColorListbox::Disabled | XbpColorListbox::Selected, {200, 20});
  bool grey = false;
  for (int x = 22; x < 200 && !grey; ++x)
    for (int y = 0; y < 20 && !grey; ++y) {
      const QColor c = dis.pixelColor(x, y);
      grey = c.red() >= 190 && c.red() <= 215 && c.red() == c.green() && c.green() == c.blue();
    }
  EXPECT_TRUE(grey);
}

}  // namespace
}  // namespace vab::testing
