#include "ui/browse/sizing.h"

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

// A second button row: the window grows downwards by two text rows (one on a root window over
// 800 pixels high) while there is room below it; at the bottom it keeps its place and the browse
// gives way, unless the browse would be left lower than the button area: then the window grows
// by the difference, half of it downwards. Finally it grows by 0.625 text rows.
TEST_F(SizingTest, ASecondButtonRowMakesRoomBelowTheBrowse) {
  provideFontMetrics();
  const int area = makeTable("T", 3);
  struct Case {
    double y, height, rootHeight;
    double wantY, wantHeight;
  } cases[] = {
      {300, 300, 700, 266, 344}, {300, 300, 900, 283, 327}, {20, 300, 700, 20, 310}, {0, 100, 700, -9, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y + c.height);
    openBrowse(area, {{1, "Szám"}});
    auto root = gui::Window::createDialog("root", {0, 0}, {800, c.rootHeight});
    provide("ROOTWINDOW", [root](rt::Args) { return Value(rt::ObjectPtr(root)); });
    win->setPosAndSize({10, c.y}, {400, c.height});
    browse::SETLABKETSOR(*win, *ctl, false);
    EXPECT_EQ(win->position().y, c.wantY);
    EXPECT_EQ(win->size().height, c.wantHeight);
    // The browse stands on the two button rows and fills the area above them.
    EXPECT_EQ(ctl->position().y, 2 * 16 + 26);
    EXPECT_EQ(ctl->size().height, win->drawingArea().size().height - 10 - 58 - 2);
    root->destroy();
  }
}

}  // namespace
