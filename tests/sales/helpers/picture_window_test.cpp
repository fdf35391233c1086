// The picture window: the picture's name and folder, the fitting to its proportions, and the
// window itself in a function thread: fitted, zoomed with "+" and "-", closed with Esc; the
// messages of a missing and of a broken picture file.
#include "sales/helpers/picture_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QPainter>

#include "helpers_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/pspace.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"

namespace vab::sales::picture_window_test {

namespace fs = std::filesystem;
using rt::Value;
using namespace picture_window_detail;

TEST(PictureWindowRules, NameFolderAndFit) {
  struct Name {
    const char* given;
    const char* name;
  } names[] = {{" ALMA ", "ALMA.jpg"}, {"alma.bmp", "alma.bmp"}, {"SUB.DIR\\KEP", "SUB.DIR\\KEP"}, {"", ""}};
  for (const auto& n : names) EXPECT_EQ(pictureName(n.given), n.name) << n.given;

  struct Fit {
    gui::Size area, picture, shrink;
  } fits[] = {
      {{402, 202}, {200, 100}, {0, 0}},      // 2.0 and 2.0
      {{402, 202}, {203, 100}, {0, 0}},      // 2.03: within 0.03
      {{402, 202}, {100, 200}, {300, 0}},    // portrait in a wide area: narrower by (400 - 200 * 0.5)
      {{202, 402}, {200, 100}, {0, 300}},    // landscape in a tall area: lower by (400 - 200 / 2)
      {{402, 202}, {0, 0}, {0, 0}},
  };
  for (const auto& f : fits) {
    const gui::Size s = fitShrink(f.area, f.picture);
    EXPECT_DOUBLE_EQ(s.width, f.shrink.width);
    EXPECT_DOUBLE_EQ(s.height, f.shrink.height);
  }
}

TEST(PictureWindowRules, DisplayStretchesTheSourceIntoTheTarget) {
  gui::test::app();
  QImage pic(2, 1, QImage::Format_ARGB32);
  pic.setPixel(0, 0, qRgb(255, 0, 0));
  pic.setPixel(1, 0, qRgb(0, 0, 255));
  QImage canvas(10, 10, QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    gui::PresSpace ps(p, 10);
    DISPLAY(pic, ps, {1, 1, 9, 9}, {0, 0, 2, 1});
  }
  EXPECT_EQ(canvas.pixel(0, 5), qRgb(255, 255, 255)) << "outside the target";
  EXPECT_EQ(canvas.pixel(2, 5), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(8, 5), qRgb(0, 0, 255));
  // Only the right half of the picture.
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    gui::PresSpace ps(p, 10);
    DISPLAY(pic, ps, {1, 1, 9, 9}, {1, 0, 2, 1});
  }
  EXPECT_EQ(canvas.pixel(2, 5), qRgb(0, 0, 255));
}

class PictureWindow : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    gui::test::app();
    fs::create_directories(root_ + "/KEPEK");
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    rt::setDriveRoot('X', "");
    HelpersTest::TearDown();
  }
  // Runs DISPIMAGE in a function thread of its own.
  std::shared_ptr<gui::FunctionThread> show(const std::string& name) {
    const std::string dir = root_;
    return gui::test::startThread([dir, name] {
      rt::setTaskDataDir(dir);
      DISPIMAGE(Value(name));
    });
  }
  std::vector<std::string> boxes;
};

TEST_F(PictureWindow, FolderOnTheDriveRootWithTheSwitch) {
  EXPECT_EQ(pictureFolder(false), root_ + "/KEPEK/");
  const std::string parent = fs::path(root_).parent_path().string();
  rt::setDriveRoot('X', parent);
  EXPECT_EQ(pictureFolder(true), parent + "/KEPEK/");
}

TEST_F(PictureWindow, PortraitPictureFitsZoomsInTwoStepsAndClosesOnEsc) {
  QImage pic(100, 200, QImage::Format_RGB32);
  pic.fill(Qt::darkGreen);
  ASSERT_TRUE(pic.save(QString::fromStdString(root_ + "/KEPEK/ALMA.jpg"), "JPG"));
  auto t = show(" ALMA ");
  auto w = gui::test::waitWindow(*t, "ALMA.jpg");
  ASSERT_TRUE(w);
  const gui::Size area = w->drawingArea().size();
  EXPECT_NEAR((area.width - 2) / (area.height - 2), 0.5, 0.03) << area.width << "x" << area.height;
  const gui::Size first = w->size();
  struct Press {
    int key;
    double factor;
  } presses[] = {{'+', 1.25}, {'+', 1.5}, {'+', 1.5}, {'-', 1.25}, {'-', 1}, {'-', 1}};
  for (const auto& p : presses) {
    gui::test::sendKey(*t, p.key);
    ASSERT_TRUE(gui::test::waitReading(*t));
    EXPECT_NEAR(w->size().width, first.width * p.factor, 1.5) << static_cast<char>(p.key) << p.factor;
    EXPECT_NEAR(w->size().height, first.height * p.factor, 1.5);
  }
  gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_TRUE(w->destroyed() || !w->isVisible());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PictureWindow, MissingAndBrokenPicturesAreNamedInAMessage) {
  DISPIMAGE(Value(""));
  DISPIMAGE(Value("NINCS"));
  EXPECT_EQ(boxes, std::vector<std::string>{"NINCS.jpg kép állomány nem található !"});
  DISPIMAGE(Value("..\\..\\etc\\x.jpg"));
  EXPECT_EQ(boxes.size(), 2u);
  std::ofstream(root_ + "/KEPEK/ROSSZ.bmp") << "not a picture";
  auto t = show("ROSSZ.bmp");
  EXPECT_TRUE(gui::test::waitThreadEnd(*t));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], "ROSSZ.bmp|kép file betöltése nem sikerült !");
}

}  // namespace vab::sales::picture_window_test
