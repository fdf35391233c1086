#include "ui/browse/sizing.h"

#include "ui/browse/barlayout.h"

#include "platform/gui/events.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/kbrowse_registry.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class SizingTest : public BrowseTest {};

TEST(BrowseRows, WantedRowsAreKeptBetweenFiveAndTheScreensMaximum) {
  struct Case {
    Value wanted;
    bool twoLine;
    int want;
  } cases[] = {
      {Value(3), false, 5}, {Value(12), false, 12}, {Value(40), false, 18}, {Value(40), true, 17}, {Value(), false, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(browse::browseRows(c.wanted, 9, c.twoLine, 25, 768, 19, 40), c.want) << rt::debugString(c.wanted);
}

TEST_F(SizingTest, TheWindowGetsTheWantedRowsAndTheBrowseShowsThem) {
  const int area = makeTable("T", 30);
  openBrowse(area, {{1, "Szám"}, {2, "Kód"}});
  win->show();
  for (int rows : {3, 8}) {
    browse::SIZECALC(*win, *ctl, Value(rows), Value(), false, Value(), false, true);
    ctl->browse().refreshAll();
    ctl->browse().stabilize();
    EXPECT_EQ(ctl->browse().rowCount(), rows < 5 ? 5 : rows) << rows;
  }
}

TEST_F(SizingTest, GoingToTheLastRecordIsAskedOfTheThreadsBrowse) {
  const int area = makeTable("T", 3);
  openBrowse(area, {{1, "Szám"}});
  gui::clearEvents();
  const auto saved = browse::saveKBrowse();
  browse::registerKBrowse(Value(rt::ObjectPtr(ctl)), Value(rt::ObjectPtr(d)));
  browse::KBRGOBOTTOM();
  const gui::Event e = gui::peekEvent();
  browse::restoreKBrowse(saved);
  EXPECT_EQ(e.code, gui::ev::Keyboard);
  EXPECT_EQ(e.mp1.numberOr(0), 589858);
  EXPECT_EQ(e.target, ctl);
}

}  // namespace

namespace {

TEST_F(SizingTest, ASecondButtonRowGetsRoomBelowTheBrowse) {
  provideFontMetrics();
  const int area = makeTable("T", 3);
  openBrowse(area, {{1, "Szám"}});
  for (double y : {4.0, 4 + browse::PBSORNOVELY()}) gui::makeControl<gui::PushButton>(win->drawingArea(), {5, y}, {60, 24});
  struct Case {
    double desktop, grow;
  } cases[] = {{768, 2 * 16 + 2}, {1080, (2 * 16 + 2) / 2.0}};
  for (const Case& k : cases) {
    provide("APPDESKTOPY", [k](rt::Args) { return Value::number(k.desktop); });
    win->setSize({400, 300});
    ctl->setPosAndSize({0, 20}, {398, 270});
    browse::SETLABKETSOR(*win, *ctl);
    EXPECT_EQ(win->size().height, 300 + k.grow + 10) << k.desktop;
    EXPECT_EQ(ctl->position().y, 2 * 16 + 26) << "above both rows";
    EXPECT_LE(ctl->position().y + ctl->size().height, win->drawingArea().size().height);
  }
}

}  // namespace
