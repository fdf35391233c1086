#include "ui/browse/buttons.h"

#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class BarButtonsTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    provideFontMetrics();
    rt::publics::set("cZTFont", Value("12.Arial"));
    win = gui::Window::createDialog("t", {0, 0}, {600, 300});
  }
  Value window() { return Value(rt::ObjectPtr(win)); }
};

TEST_F(BarButtonsTest, CaptionsKeyHintsAndPlaces) {
  struct Case {
    const char* given;
    const char* shown;
  };
  for (const Case& c : {Case{"Nyomtat:Ctrl+P", " Nyomtat : Ctrl+P "}, Case{"Kilép : Esc", " Kilép : Esc "}})
    EXPECT_EQ(browse::BUTTONGEN1(window(), c.given, Value(), 5)->caption(), c.shown);
  auto b = browse::BUTTONGEN1(window(), "Nyomtat:Ctrl+P", Value(), 5);
  EXPECT_FALSE(b->isVisible());
  EXPECT_DOUBLE_EQ(b->size().width, 12.5 * 7) << "default size whatever the caption";
  EXPECT_DOUBLE_EQ(b->size().height, 1.25 * 16 + 1);
  EXPECT_DOUBLE_EQ(b->position().y, 4) << "row 1";
  EXPECT_EQ(b->fontCompoundName(), "12.Arial");
  {
    rt::PrivateScope s;
    s.declare("PDA", Value(true));
    EXPECT_EQ(browse::BUTTONGEN1(window(), "Nyomtat:Ctrl+P", Value(), 5)->caption(), " Nyomtat:Ctrl+P ");
    EXPECT_EQ(browse::BUTTONGENM1(window(), "Nyomtat:Ctrl+P", Value(), 5)->captionValue.asString(), " Nyomtat : Ctrl+P ");
  }
  struct Row {
    Value row, shift;
    bool newer;
    double y;
  };
  const Row rows[] = {{Value(1), Value(), true, 4},           {Value(false), Value(), true, 5},
                      {Value(true), Value(), false, 32},      {Value(true), Value(), true, 33},
                      {Value(2), Value(), false, 4 + 28},     {Value(1), Value(true), false, 4 + 1.75 * 16},
                      {Value(1), Value(2), false, 4 + 3.5 * 16}};
  for (const Row& r : rows) {
    newerWindows = r.newer;
    EXPECT_DOUBLE_EQ(browse::BUTTONGEN1(window(), "x", Value(), 5, Value(), r.shift, r.row)->position().y, r.y)
        << rt::debugString(r.row) << " " << rt::debugString(r.shift) << " " << r.newer;
  }
}

TEST_F(BarButtonsTest, CourierFontAndWidths) {
  EXPECT_EQ(browse::COURIERSIZE("Nyomtat:Ctr"), std::round(11 * 7 * 0.85) + 7);
  EXPECT_EQ(browse::COURIERSIZE("123456789012"), 78);
  rt::publics::set("cZTFont", Value("13.Arial"));
  EXPECT_EQ(browse::COURIERSIZE("123456789012"), std::round(12 * 7 * 0.9) + 7);
  rt::publics::set("cZTFont", Value("8.Arial"));
  EXPECT_EQ(browse::COURIERSIZE("123456789012"), std::round(12 * 7 * 0.9) + 7);
  EXPECT_EQ(browse::COURIER("10.Arial"), "10.Courier New");
  EXPECT_EQ(browse::COURIER("9.Arial"), "9.Courier New");
  rt::publics::set("cZTFont", Value("12.Arial"));
  auto b = browse::BUTTONGEN1(window(), "Nyomtat", Value(), 5, Value(), Value(), Value(), Value(true));
  EXPECT_EQ(b->fontCompoundName(), "12.Courier New");
}

TEST_F(BarButtonsTest, FlatButtonRunsItsActionOnlyForAClickCompletedInside) {
  int runs = 0;
  Value action = blk([&](rt::Args a) {
    ++runs;
    EXPECT_TRUE(a[3].isObject());
    return Value();
  });
  auto b = browse::BUTTONGENM1(window(), "Kilép:Esc", action, 5);
  EXPECT_EQ(b->className(), "FlatButton");
  EXPECT_EQ(b->nType, 1);
  ASSERT_TRUE(b->oCaption);
  EXPECT_EQ(b->oCaption->caption(), " Kilép : Esc ");
  b->motion({10, 10});
  EXPECT_EQ(b->borderType(), 12) << "hover raises";
  b->lbDown({10, 10});
  EXPECT_EQ(b->borderType(), 13);
  EXPECT_EQ(b->oCaption->position().x, 4);
  b->motion({-5, 10});
  EXPECT_EQ(b->borderType(), 13) << "dragging out keeps it sunken";
  b->lbUp({-5, 10});
  EXPECT_EQ(runs, 0) << "released outside: nothing runs";
  EXPECT_EQ(b->borderType(), 1);
  EXPECT_FALSE(b->lIsPressed);
  b->lbDown({10, 10});
  b->lbUp({10, 10});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(b->borderType(), 1) << "flat until the mouse moves";
  EXPECT_EQ(b->oCaption->position().x, 1);
  EXPECT_FALSE(b->PosOnXbp({0, 5})) << "the border is outside";

  // Colours: {foreground, background}, a background alone, or pale grey.
  EXPECT_EQ(browse::BUTTONGENM1(window(), "a", Value(), 5)->colorBG(), 15);
  EXPECT_EQ(browse::BUTTONGENM1(window(), "a", Value(), 5, {}, {}, {}, {}, Value(4))->colorBG(), 4);
  EXPECT_EQ(browse::BUTTONGENM1(window(), "a", Value(), 5, {}, {}, {}, {}, arr({Value(1), Value(15)}))->colorBG(), 15);
}

}  // namespace
