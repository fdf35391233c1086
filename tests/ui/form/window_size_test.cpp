// Row counts of generated forms, resizing with status frames and tab pages, widening to a
// wanted width or the last button, moving by rows, tab offsets and the focus on tab activation.
#include "ui/form/window_size.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class WindowSizeTest : public EntryFormTest {
 protected:
  std::shared_ptr<gui::Static> frame(double x, double width, double y = 0) {
    return gui::makeControl<gui::Static>(area(), gui::Point{x, y}, gui::Size{width, 20}, 13);
  }
  static Value n(int k) { return Value::array(std::vector<Value>(static_cast<size_t>(k))); }
};

TEST_F(WindowSizeTest, RowsWithAndWithoutPages) {
  const Value placement = Value::array({Value(), Value(2), Value(), Value("t"), Value::array({Value(1), Value(5)})});
  EXPECT_EQ(form::ABLAKSOR(n(5), placement, Value()), 5);
  EXPECT_EQ(form::ABLAKSOR(n(5), Value::array(), Value()), 6);
  const Value p2 = Value::array({Value(), Value(), Value(2), Value(), Value()});
  const Value pages = Value::array({Value::array({Value("a"), n(3)}), Value::array({Value("b"), n(2)})});
  EXPECT_EQ(form::ABLAKSOR(n(5), p2, pages), 3);
  EXPECT_EQ(form::ABLAKSOR(n(5), p2, Value::array()), 5);
}

TEST_F(WindowSizeTest, WidthChangeIsCarriedToFramesAndPages) {
  win->setSize({600, 400});
  auto status = frame(30, 560);
  auto text = gui::makeControl<gui::Static>(*status, gui::Point{2, 2}, gui::Size{500, 16});
  auto narrow = frame(30, 370);
  auto page = gui::makeControl<gui::TabPage>(area(), gui::Point{0, 30}, gui::Size{580, 300});
  form::SETWINSIZE(*win, {700, 400}, true);
  EXPECT_EQ(win->size().width, 700);
  EXPECT_EQ(status->size().width, 660);
  EXPECT_EQ(text->size().width, 600);
  EXPECT_EQ(narrow->size().width, 370);
  EXPECT_EQ(page->size(), (gui::Size{680, 300}));

  form::SETWINSIZE(*win, {600, 400}, false);
  EXPECT_EQ(status->size().width, 560);  // 690 reaches 590
  EXPECT_EQ(text->size().width, 600);
  EXPECT_EQ(page->size().width, 680);
  form::SETWINSIZE(*win, {600, 380}, false);
  EXPECT_EQ(status->size().width, 560);
}

TEST_F(WindowSizeTest, UserResizeMovesTheBottomStatusAndPages) {
  auto status = frame(0, 600, 2);
  auto page = gui::makeControl<gui::TabPage>(area(), gui::Point{0, 30}, gui::Size{580, 300});
  form::SIZEGETWIN(gui::toValue(gui::Size{600, 400}), gui::toValue(gui::Size{650, 450}), area());
  EXPECT_EQ(status->size().width, 650);
  EXPECT_EQ(page->size(), (gui::Size{630, 350}));
  form::SIZEGETWIN(gui::toValue(gui::Size{650, 450}), gui::toValue(gui::Size{650.5, 450}), area());
  form::SIZEGETWIN(gui::toValue(gui::Size{650, 450}), Value(), area());
  EXPECT_EQ(status->size().width, 650);
}

TEST_F(WindowSizeTest, WideningToAWantedWidthStaysOnTheDesktop) {
  desktopW = 1000;
  win->setPosAndSize({100, 50}, {500, 300});
  form::ABLAKNOVEL(*win, 990, false);
  EXPECT_EQ(win->size().width, 965);
  EXPECT_EQ(win->position().x, 2);  // 100 - 480/2 would leave the desktop
  win->setPosAndSize({300, 50}, {500, 300});
  form::ABLAKNOVEL(*win, 400, false);
  EXPECT_EQ(win->size().width, 415);
  EXPECT_EQ(win->position().x, 300 + 42.5);
}

TEST_F(WindowSizeTest, WideningToTheLastButton) {
  std::vector<Value> fitted;
  stand("ABLAKIGAZIT", [&](rt::Args a) {
    fitted.push_back(a[1]);
    return Value();
  });
  win->setSize({300, 200});
  const double frameW = win->size().width - area().size().width;
  auto b = gui::makeControl<gui::PushButton>(area(), gui::Point{280, 5}, gui::Size{100, 24});
  form::WINSIZEELL(Value("spec"), *win, Value::array({obj(b)}));
  EXPECT_EQ(win->size().width, 280 + 100 + cellW + frameW);
  ASSERT_EQ(fitted.size(), 1u);
  form::WINSIZEELL(Value("spec"), *win, Value::array({obj(b)}));
  form::WINSIZEELL(Value("spec"), *win, Value::array());
  EXPECT_EQ(fitted.size(), 1u);
}

TEST_F(WindowSizeTest, MovingByRowsAndUnderTheLine) {
  win->setPos({10, 100});
  form::SETABLPOS(*win, Value());
  form::SETABLPOS(*win, Value(2));
  EXPECT_EQ(win->position().y, 100 + 2.5 * cellH);
  form::SETABLPOS(*win, gui::toValue(gui::Point{5, 6}));
  EXPECT_EQ(win->position(), (gui::Point{5, 6}));
  form::ABLAKALJSET(*win);
  EXPECT_EQ(win->position().y, 6);
  rt::PrivateScope s;
  s.declare("nTBKezdPosY", Value(200));
  form::ABLAKALJSET(*win);
  EXPECT_EQ(win->position(), (gui::Point{5, 200.0 - cellH}));
}

TEST_F(WindowSizeTest, TabOffsetsActivationAndFocus) {
  auto [pre, post] = form::CALCOFFSET(2, 400, 100);
  EXPECT_DOUBLE_EQ(pre, 25);
  EXPECT_DOUBLE_EQ(post, 49.9);

  auto p1 = gui::makeControl<gui::TabPage>(area(), gui::Point{0, 0}, gui::Size{400, 300});
  auto p2 = gui::makeControl<gui::TabPage>(area(), gui::Point{0, 0}, gui::Size{400, 300});
  p2->maximize();
  const Value pages = Value::array({obj(p1), obj(p2)});
  form::ACTIVATETAB(Value(2), pages);
  EXPECT_TRUE(p2->isMaximized());
  EXPECT_FALSE(p1->isMaximized());
  form::ACTIVATETAB(obj(p1), pages);
  EXPECT_TRUE(p1->isMaximized());
  EXPECT_FALSE(p2->isMaximized());

  win->show();
  auto var = std::make_shared<Value>("x");
  std::vector<Value> a(17);
  a[0] = obj(p1);
  a[3] = Value(1);
  a[4] = Value(1);
  a[5] = Value(block([](rt::Args) { return Value(false); }));
  a[7] = varBlock(var);
  auto refused = as<FakeGet>(form::GETGEN(rt::Args(std::span<Value>(a))));
  a[3] = Value(2);
  a[5] = Value();
  auto next = as<FakeGet>(form::GETGEN(rt::Args(std::span<Value>(a))));
  ASSERT_TRUE(refused && next);
  gui::test::pumpUntil([&] { return win->widget()->isActiveWindow(); }, 1000);
  form::TABACTGET(*p1);
  gui::test::pumpUntil([&] { return next->hasFocus(); }, 1000);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_FALSE(refused->hasFocus());
}

}  // namespace
}  // namespace vab::testing::entry_form
