#include "ui/browse/pickersize.h"

#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class PickerSizeTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    provideFontMetrics();
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    provide("RMAXCOL", [](rt::Args) { return Value(100); });
    provide("ABLAKKERET", [](rt::Args) { return Value(4); });
    provide("BGETSYSTEMMETRICS", [](rt::Args) { return Value(17); });
    makeTable("T", 3);
    openBrowse(1, {{1, "Szám"}, {2, "Kód"}});
    win->setPos({100, 500});
    win->setSize({300, 200});
    ctl->setPos({1, 33});
  }
  int rowsOf(double windowHeight) {
    const double chrome = win->size().height - win->drawingArea().size().height;
    return static_cast<int>(std::lround(windowHeight - chrome));
  }
};

TEST_F(PickerSizeTest, RowCountsAreHeldBetweenFiveAndTheScreen) {
  const gui::Point top{win->position().x, win->position().y + win->size().height};
  browse::WINCALC(*win, *ctl, Value(), Value(3), false, true);
  const double five = win->size().height;
  EXPECT_DOUBLE_EQ(win->position().y + win->size().height, top.y) << "the top edge stays";
  browse::WINCALC(*win, *ctl, Value(), Value(5), false, true);
  EXPECT_DOUBLE_EQ(win->size().height, five) << "3 rows are sized as 5";
  browse::WINCALC(*win, *ctl, Value(), Value(6), false, true);
  EXPECT_GT(win->size().height, five);
  browse::WINCALC(*win, *ctl, Value(), Value(25), false, true);
  const double limit = win->size().height;
  browse::WINCALC(*win, *ctl, Value(), Value(400), false, true);
  EXPECT_DOUBLE_EQ(win->size().height, limit) << "cut to screen rows - 5";
  EXPECT_DOUBLE_EQ(ctl->size().height, win->drawingArea().size().height - 33 - 2);
}

TEST_F(PickerSizeTest, WidthFollowsColumnsAndButtons) {
  const double w = browse::WINCALC(*win, *ctl, Value(), Value(), false, true);
  EXPECT_DOUBLE_EQ(w, 4 + ctl->browse().columnPixelWidth(1) + 4 + ctl->browse().columnPixelWidth(2) + 4 + 17 + 7);
  auto far = gui::makeControl<gui::PushButton>(win->drawingArea(), {600, 4}, {80, 24});
  EXPECT_DOUBLE_EQ(browse::WINCALC(*win, *ctl, arr({Value(rt::ObjectPtr(far))}), Value(), false, true), 695);
  EXPECT_DOUBLE_EQ(win->size().width, 695);
  // Only the height changes: the buttons stay, the browse follows.
  bool oneRow = true;
  const gui::Point before = far->position();
  win->setSize({695, 400});
  browse::pickerResize(win->drawingArea(), *ctl, oneRow);
  EXPECT_EQ(far->position(), before);
  EXPECT_DOUBLE_EQ(ctl->size().height, win->drawingArea().size().height - 33);
}

}  // namespace
