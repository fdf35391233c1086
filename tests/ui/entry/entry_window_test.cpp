#include "ui/entry/entry_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/get.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/form/entry_state.h"

namespace vab::entry::entry_window_test {

using rt::Value;

class EntryWindowHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    entry_window_detail::reset();
    rt::publics::clearAll();
  }
  void TearDown() override {
    entry_window_detail::reset();
    rt::publics::clearAll();
  }
};

TEST_F(EntryWindowHelpers, CellWidthsAndLayout) {
  EXPECT_DOUBLE_EQ(TDCALCWD(1), 1.5);
  EXPECT_DOUBLE_EQ(TDCALCWD(2), 2.5);
  EXPECT_NEAR(TDCALCWD(3), 3.3, 1e-9);
  EXPECT_DOUBLE_EQ(TDCALCWD(10), 10);
  const CellRect plain = CALCSTAT(2, 3, 4, 10, 400);
  const CellRect box = CALCSTAT(2, 3, 4, 10, 400, "gbox");
  EXPECT_DOUBLE_EQ(box.h, plain.h + 5);
  EXPECT_DOUBLE_EQ(plain.x, 2 * 8);                    // the cell width without a program setting
  EXPECT_DOUBLE_EQ(plain.y, 400 - 5 * DEF_ROWSIZE());  // bottom edge of the last row
}

TEST_F(EntryWindowHelpers, DecimalSeparatorModes) {
  entry_window_detail::setLocaleSeparator(",");
  EXPECT_EQ(TDDECSEP(), ",");
  EXPECT_EQ(TDDECSEP(Value(".")), ",");  // returns the previous one
  EXPECT_EQ(TDDECSEP(), ".");
  EXPECT_EQ(TDDECSEP(Value("OS")), ",");
  entry_window_detail::reset();
  EXPECT_EQ(TDDECSEP(Value(";")), "");  // never asked for: empty before the change
}

TEST_F(EntryWindowHelpers, DefaultFontTable) {
  struct Case {
    const char* smget;
    const char* zt;
    Value font;
  };
  const Case cases[] = {
      {"10.Courier", "8", Value("10.Courier")},
      {"10.Courier New", "8", Value("10.Courier")},
      {"10.Courier New", "12", Value("15.Courier New")},
      {"10.Courier New", "10", Value("13.Courier New")},
      {"10.Courier", "22", Value("28.Courier")},
      {"10.Courier", "12.Times New Roman CE", Value("15.Courier")},
      {"10.Courier", "9", Value()},
  };
  for (const auto& c : cases) {
    entry_window_detail::reset();
    rt::publics::clearAll();
    rt::publics::create("SMGETFONT", Value(c.smget));
    rt::publics::create("cZTFont", Value(c.zt));
    const Value f = ZTDEFAULTFONT();
    EXPECT_EQ(f.isNil(), c.font.isNil()) << c.smget << " " << c.zt;
    if (!c.font.isNil()) {
      EXPECT_EQ(f.stringOr(""), c.font.asString()) << c.smget << " " << c.zt;
    }
  }
  // The "New" choice is settled by the first call.
  rt::publics::set("SMGETFONT", Value("10.Courier New"));
  rt::publics::set("cZTFont", Value("12"));
  EXPECT_EQ(ZTDEFAULTFONT().stringOr(""), "15.Courier");
  // No SMGETFONT: made with the fixed default.
  entry_window_detail::reset();
  rt::publics::clearAll();
  rt::publics::create("cZTFont", Value("14"));
  EXPECT_EQ(ZTDEFAULTFONT().stringOr(""), "18.Courier");
  EXPECT_EQ(rt::publics::get("SMGETFONT").stringOr(""), "10.Courier");
  EXPECT_EQ(TDSETFONT(Value("10.Arial")), "18.Courier");
  EXPECT_EQ(TDSETFONT(), "18.Arial");
}

TEST_F(EntryWindowHelpers, MinusOfZeroShownOnlyWherePictureHasOne) {
  auto var = std::make_shared<Value>(Value(0.0, 0));
  Value blk(rt::CodeBlock::fromFunction([var](rt::Args a) {
    if (a.count() >= 1) *var = a[1];
    return *var;
  }));
  rt::Get g(blk, "X9-99");
  g.setFocus();
  g.setBuffer("-9-99");
  EXPECT_EQ(SPECPICCONV(g, "X9-99"), " 9-99");
  EXPECT_EQ(SPECPICCONV(g, "X9999"), "-9-99");  // no "-" in the picture
  *var = Value(5.0, 0);
  EXPECT_EQ(SPECPICCONV(g, "X9-99"), "-9-99");  // not zero
}

TEST_F(EntryWindowHelpers, ListBoxMarkModes) {
  EXPECT_EQ(listMarkMode(Value("m")), 2);
  EXPECT_EQ(listMarkMode(Value("Extended")), 3);
  EXPECT_EQ(listMarkMode(Value("s")), 1);
  EXPECT_EQ(listMarkMode(Value()), 1);
  auto w = gui::Window::createDialog("lb", {0, 0}, {400, 300});
  auto lb = TDLISTBOX(2, 2, Value::array({Value("a"), Value("bbbb")}), Value("m"), Value(rt::ObjectPtr(w)),
                      {}, {}, {});
  ASSERT_TRUE(lb);
  EXPECT_EQ(lb->count(), 2);
  EXPECT_DOUBLE_EQ(lb->size().width, (0.83 * 4 + 2.5) * 8);  // from the longest item
  w->destroy();
}

// Keys that piled up are taken and dropped: none reaches the window they were posted to.
TEST_F(EntryWindowHelpers, DrainDropsPendingEventsWithoutHandingThemOn) {
  auto w = gui::Window::createDialog("drain", {0, 0}, {200, 100});
  int handled = 0;
  w->keyboardBlock = Value(rt::CodeBlock::fromFunction([&](rt::Args) {
    ++handled;
    return Value();
  }));
  gui::postKey(w, 'A');
  gui::dispatchEvent(gui::nextEvent(0));
  ASSERT_EQ(handled, 1);  // a dispatched key is seen, so a drained one would be
  gui::postKey(w, 'B');
  gui::postKey(w, 'C');
  gui::postAppEvent(gui::ev::Keyboard, Value(66));
  ASSERT_EQ(gui::pendingEvents(), 3u);
  TDMTQ();
  EXPECT_EQ(gui::pendingEvents(), 0u);
  EXPECT_EQ(handled, 1);
  w->destroy();
}

// It returns once a short wait finds nothing, well before its time bound, and a key that another
// thread posts after it returned stays queued for the next reader.
TEST_F(EntryWindowHelpers, DrainEndsWhenQuietAndKeepsLaterKeys) {
  for (int pending : {0, 5}) {
    SCOPED_TRACE(pending);
    for (int i = 0; i < pending; ++i) gui::postAppEvent(gui::ev::Keyboard, Value(65 + i));
    const auto start = std::chrono::steady_clock::now();
    TDMTQ();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(150));
    EXPECT_EQ(gui::pendingEvents(), 0u);
  }
  std::thread other([task = &rt::currentTask()] { gui::postKey(*task, 'Z'); });
  other.join();
  ASSERT_TRUE(gui::test::pumpUntil([] { return gui::pendingEvents() == 1; }, 2000));
  EXPECT_EQ(gui::keyOf(gui::nextEvent(0)), 'Z');
}

}  // namespace vab::entry::entry_window_test
