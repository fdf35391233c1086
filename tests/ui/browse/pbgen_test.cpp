#include "ui/browse/pbgen.h"

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/utf8.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class BarTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    provideFontMetrics();
    // Buttons as wide as ten pixels a character plus ten.
    provide("PBSIZECALC", [](rt::Args a) {
      return arr({Value::number(10.0 * rt::utf8Length(a[2].stringOr("")) + 10, 0), Value(24)});
    });
    provide("INFOGOMB", [](rt::Args a) {
      auto w = std::dynamic_pointer_cast<gui::Window>(a[2].asObject());
      auto b = gui::makeControl<gui::PushButton>(w->drawingArea(), {a[3].numberOr(0), 4}, {20, 24});
      b->setCaption("i");
      return Value(rt::ObjectPtr(b));
    });
    provide("SETLABKETSOR", [this](rt::Args) {
      ++secondRows;
      return Value();
    });
    makeTable("T", 3);
  }
  Value bar(double width, const std::string& keys, Value* oneRow = nullptr, Value* widen = nullptr) {
    openBrowse(1, {{1, "Szám"}});
    win->setSize({width, 300});
    browse::PbGenCall c;
    c.window = Value(rt::ObjectPtr(win));
    c.keyList = keys;
    c.browseData = Value(rt::ObjectPtr(d));
    Value one, wid, wide;
    c.oneRow = oneRow ? oneRow : &one;
    c.width = &wid;
    c.widen = widen ? widen : &wide;
    return browse::PBGEN(c);
  }
  static std::shared_ptr<gui::Control> at(const Value& buttons, size_t i) {
    return std::dynamic_pointer_cast<gui::Control>(buttons.asArray()->items[i - 1].asObject());
  }
  int secondRows = 0;
};

TEST_F(BarTest, ExitAndFunctionKeyEntries) {
  Value b = bar(640, "Kilép:Esc,F5:Megtekint,F10:Lista,Lista:F11,F13:X,Tovább");
  ASSERT_EQ(b.asArray()->size(), 7u);
  EXPECT_EQ(at(b, 1)->caption(), "i");
  EXPECT_EQ(at(b, 2)->caption(), " Kilép : Esc ");
  EXPECT_EQ(at(b, 3)->caption(), " Megtekint : F5 ");
  EXPECT_EQ(at(b, 4)->caption(), " Lista : F10 ");
  EXPECT_EQ(at(b, 5)->caption(), " Lista : F11 ");
  EXPECT_EQ(at(b, 6)->caption(), " X : F13 ");
  gui::clearEvents();
  rt::evalBlock(at(b, 2)->activateBlock);
  gui::Event e = gui::peekEvent();
  EXPECT_EQ(e.code, gui::ev::Close);
  EXPECT_EQ(e.target.get(), win.get());
  struct Case {
    size_t button;
    int key;
  };
  for (const Case& k : {Case{3, -4}, Case{4, -9}, Case{5, -40}, Case{6, -40}}) {
    gui::clearEvents();
    rt::evalBlock(at(b, k.button)->activateBlock);
    e = gui::peekEvent();
    EXPECT_EQ(e.code, gui::ev::Keyboard) << k.button;
    EXPECT_EQ(e.mp1.numberOr(0), k.key) << "F13 keeps the action before it; button " << k.button;
    EXPECT_EQ(e.target.get(), ctl.get());
  }
  gui::clearEvents();
  rt::evalBlock(at(b, 7)->activateBlock);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Keyboard) << "an unknown entry keeps the action before it";
}

TEST_F(BarTest, RowsWrapInWideWindowsAndWidenNarrowOnes) {
  const std::string keys = "Első gomb:F2,Második gomb:F3,Harmadik gomb:F4,Negyedik gomb:F5";
  Value oneRow, widen;
  Value b = bar(700, keys + ",Ötödik gomb:F6,Hatodik gomb:F7", &oneRow, &widen);
  EXPECT_FALSE(oneRow.asLogical()) << "a wide window wraps";
  EXPECT_FALSE(widen.asLogical());
  EXPECT_GT(at(b, b.asArray()->size())->position().y, at(b, 2)->position().y);
  EXPECT_EQ(secondRows, 1);
  oneRow = Value();
  b = bar(500, keys, &oneRow, &widen);
  EXPECT_TRUE(oneRow.asLogical());
  EXPECT_TRUE(widen.asLogical()) << "a narrow window is widened by the caller";
  // Two entries never wrap: the window grows.
  bar(200, "Első nagyon hosszú gomb:F2,Második nagyon hosszú gomb:F3", &oneRow, &widen);
  EXPECT_GT(win->size().width, 200);
}

TEST_F(BarTest, SmallScreenCaptions) {
  rt::PrivateScope s;
  s.declare("PDA", Value(true));
  Value b = bar(640, "Kilép:Esc,Enter:Módosít");
  EXPECT_EQ(at(b, 2)->caption(), " Kilép ");
  EXPECT_EQ(at(b, 3)->caption(), " Enter ");
}

}  // namespace

namespace {

TEST_F(BarTest, PickerBarCaptionsCodesAndExtraButtons) {
  openBrowse(1, {{1, "Szám"}, {2, "Kód"}});
  const Value window{rt::ObjectPtr(win)}, target{rt::ObjectPtr(ctl)};
  Value oneRow(true);
  Value b = browse::APBGEN(window, target, "Választ:Enter,Kilép:Esc,F4:Részletek,Ctrl+P:Nyomtat", false, oneRow, target);
  ASSERT_EQ(b.asArray()->size(), 5u);
  EXPECT_EQ(at(b, 1)->caption(), "i");
  EXPECT_EQ(at(b, 2)->caption(), " Választ : Enter ");
  EXPECT_EQ(at(b, 3)->caption(), " Kilép : Esc ");
  EXPECT_EQ(at(b, 4)->caption(), " Részletek : F4 ");
  EXPECT_EQ(at(b, 5)->caption(), " Nyomtat : Ctrl+P ");
  struct Case {
    size_t button;
    int code, key;
  };
  for (const Case& k : {Case{2, gui::ev::Keyboard, 13}, Case{3, gui::ev::Close, 0}, Case{4, gui::ev::Keyboard, -3},
                        Case{5, gui::ev::Keyboard, 16}}) {
    gui::clearEvents();
    rt::evalBlock(at(b, k.button)->activateBlock);
    const gui::Event e = gui::peekEvent();
    EXPECT_EQ(e.code, k.code) << k.button;
    EXPECT_EQ(e.mp1.numberOr(0), k.key) << k.button;
    EXPECT_EQ(e.target.get(), k.code == gui::ev::Close ? static_cast<gui::Control*>(win.get()) : ctl.get()) << k.button;
  }

  // A multi-choice picker: the select entry gives no button; Tovább, Bevon + and Eldob - end the bar.
  provide("WMG", [](rt::Args) { return Value("Választ:+/-,"); });
  b = browse::APBGEN(window, target, "Választ:+/-,Kilép:Esc", false, oneRow, target);
  ASSERT_EQ(b.asArray()->size(), 5u);
  EXPECT_EQ(at(b, 3)->caption(), " Tovább ");
  EXPECT_EQ(at(b, 4)->caption(), " Bevon + ");
  EXPECT_EQ(at(b, 5)->caption(), " Eldob - ");
  gui::clearEvents();
  rt::evalBlock(at(b, 3)->activateBlock);
  EXPECT_EQ(gui::peekEvent().mp1.numberOr(0), 13) << "Tovább posts Enter";
  // The column chooser without +/-: Tovább closes.
  b = browse::APBGEN(window, target, "Kilép:Esc", true, oneRow, target);
  gui::clearEvents();
  rt::evalBlock(at(b, 3)->activateBlock);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Close);
}

TEST_F(BarTest, PickerBarWrapsAtItsColumnsWidth) {
  openBrowse(1, {{1, "Szám"}});
  int spreads = 0;
  provide("BUTTONELOSZT", [&](rt::Args) {
    ++spreads;
    return Value();
  });
  Value oneRow(true);
  const Value window{rt::ObjectPtr(win)}, target{rt::ObjectPtr(ctl)};
  browse::APBGEN(window, target, "Első gomb:F2,Második gomb:F3,Harmadik gomb:F4", false, oneRow, target);
  EXPECT_FALSE(oneRow.asLogical()) << "a narrow browse wraps the bar even in a wide window";
  EXPECT_GE(spreads, 1);
  EXPECT_EQ(secondRows, 1);
}

}  // namespace
