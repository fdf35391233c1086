#include "ui/browse/barlayout.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class BarLayoutTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    provide("DEF_FONTHEIGHT", [this](rt::Args) { return Value(fh); });
    provide("LUJWINDOWS", [this](rt::Args) { return Value(newer); });
  }
  // A window of `width` with a browse and four buttons of 80 in one row (gap 5).
  void build(double width) {
    win = gui::Window::createDialog("t", {0, 0}, {width, 300});
    gui::Control& area = win->drawingArea();
    browse = gui::makeControl<gui::BrowseControl>(area, {1, 33}, {width - 2, 265});
    for (int i = 0; i < 4; ++i) buttons.push_back(gui::makeControl<gui::PushButton>(area, {5.0 + 85 * i, 5}, {80, 24}));
    win->show();
  }
  int fh = 16;
  bool newer = false;
  std::shared_ptr<gui::Window> win;
  std::shared_ptr<gui::BrowseControl> browse;
  std::vector<std::shared_ptr<gui::PushButton>> buttons;
};

TEST_F(BarLayoutTest, RowPitch) {
  fh = 17;
  EXPECT_DOUBLE_EQ(browse::PBSORNOVELY(), 28.75);
  newer = true;
  EXPECT_DOUBLE_EQ(browse::PBSORNOVELY(), 29.75);
  fh = 16;
  EXPECT_DOUBLE_EQ(browse::PBSORNOVELY(), 29);
}

TEST_F(BarLayoutTest, LastPushButton) {
  build(400);
  auto st = gui::makeControl<gui::Static>(win->drawingArea(), {0, 280}, {100, 20});
  using L = browse::ControlList;
  EXPECT_EQ(browse::UTOLSOPB(L{browse, buttons[0], buttons[1], st}), 3);
  EXPECT_EQ(browse::UTOLSOPB(L{browse, st, st}), 2);
  EXPECT_EQ(browse::UTOLSOPB(L{browse}), 0);
}

TEST_F(BarLayoutTest, BrowseStartFollowsTheButtonRows) {
  build(400);
  EXPECT_EQ(browse::BRKEZDY(true), 33);
  EXPECT_EQ(browse::BRKEZDY(false), 58);
  browse::ControlList c = win->drawingArea().childList();
  EXPECT_EQ(browse::BRKEZDY(false, &c), 58) << "one row of buttons gives the start value";
  EXPECT_EQ(browse::BRKEZDY(true, &c), 33);
  // Three rows: the last button two pitches up.
  buttons[2]->setPos({5, 5 + 28});
  buttons[3]->setPos({5, 5 + 56});
  EXPECT_EQ(browse::BRKEZDY(true, &c), 86);
  // A top strip of 21 pixels after the last button.
  auto strip = gui::makeControl<gui::Static>(win->drawingArea(), {0, 279}, {100, 21});
  c = win->drawingArea().childList();
  double top = -1;
  browse::BRKEZDY(true, &c, false, &top);
  EXPECT_EQ(top, 22);
  // By name, the fourth argument by reference.
  std::vector<Value> args = {Value(true), Value::array({}), Value(false), Value()};
  for (auto& ctl : c) args[1].asArray()->items.push_back(Value(rt::ObjectPtr(ctl)));
  rt::callFunction("BRKEZDY", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(args[3].asNumber(), 22);
}

TEST_F(BarLayoutTest, ResizeReflowsIntoRowsAndBack) {
  build(400);
  bool oneRow = true;
  gui::Control& area = win->drawingArea();
  browse::PBRESIZE(area, *browse, oneRow, 0, false);
  EXPECT_EQ(buttons[3]->position().x, 260) << "no width change, nothing moves";
  win->setSize({300, 300});
  browse::PBRESIZE(area, *browse, oneRow, -100, false);
  EXPECT_FALSE(oneRow);
  EXPECT_EQ(buttons[3]->position().x, 5);
  EXPECT_EQ(buttons[3]->position().y, 33);
  EXPECT_EQ(buttons[1]->position().x, 90) << "the others keep their places";
  EXPECT_TRUE(buttons[3]->isVisible()) << "no button stays hidden";
  EXPECT_EQ(browse->position().y, 58);
  EXPECT_EQ(browse->size().height, 300 - 58 - 2);
  EXPECT_EQ(browse->size().width, 298);

  win->setSize({400, 300});
  browse::PBRESIZE(area, *browse, oneRow, 100, false);
  EXPECT_TRUE(oneRow);
  EXPECT_EQ(buttons[3]->position().x, 260);
  EXPECT_EQ(buttons[3]->position().y, 5);
  EXPECT_EQ(browse->position().y, 33);
  EXPECT_EQ(browse->size().height, 300 - 33 - 2);
}

TEST_F(BarLayoutTest, NarrowingStopsOnceTheBrowseIsShortAndSearchGroupsStay) {
  build(400);
  bool oneRow = true;
  gui::Control& area = win->drawingArea();
  browse->setSize({398, 200});  // less than 70 % of the area
  win->setSize({300, 300});
  browse::PBRESIZE(area, *browse, oneRow, -100, false);
  EXPECT_EQ(buttons[3]->position().x, 260);
  EXPECT_TRUE(oneRow);

  // The last three buttons form a search group: only the first one is ordinary, so nothing is
  // re-flowed (fewer than three ordinary positions).
  browse->setSize({298, 265});
  browse::PBRESIZE(area, *browse, oneRow, -100, true);
  EXPECT_EQ(buttons[3]->position().x, 260);
  EXPECT_EQ(buttons[1]->position().x, 90);
}

// ------------------------------------------------------------------ pictures and keys

TEST(BrowsePictures, ThousandSeparators) {
  const std::pair<const char*, const char*> cases[] = {
      {"999999.99", "999,999.99"}, {"9999999999.99", "9,999,999,999.99"}, {"99999999", "99,999,999"},
      {"999", "999"},              {"9999", "9,999"},                     {"9999.9999", "9,999.9999"},
      {".99", ".99"},              {"", ""},                              {"999,999.99", "9,999,999.99"},
      {"-999999.99", "9,999,999.99"}, {"99.99.99", "9,9.99.99"},          {"1 234,5", "9,999,999"}};
  for (auto [in, want] : cases) EXPECT_EQ(rt::callFunction("B_P_GEN", {Value(in)}).asString(), want) << in;
}

TEST(BrowseKeys, FunctionKeysTwoToTwelve) {
  for (int k : {-1, -9, -40, -41, 65649, 65659}) EXPECT_TRUE(rt::callFunction("FKEY_1_12", {Value(k)}).asLogical()) << k;
  for (int k : {0, -10, -39, -42, 28, 65648, 65660}) EXPECT_FALSE(rt::callFunction("FKEY_1_12", {Value(k)}).asLogical()) << k;
}

}  // namespace
