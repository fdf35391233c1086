// The cell grid, the root window's resize handling, the no-quit flag, the window stack with
// its placement, window texts and the disabling of the window below, and the root window.
#include <cstdlib>
#include <filesystem>

#include "app_test_support.h"
#include "db/access/access.h"
#include "db/engine/opentime.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "print/screen_size.h"

namespace vab {
namespace {

using rt::Value;
using testing::ThreadR;
namespace fs = std::filesystem;

class ScreenTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("screen");
    ::setenv("HCIM", "T1", 1);
  }
  void TearDown() override {
    ::unsetenv("HCIM");
    ShellTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) {
    std::string err;
    ASSERT_TRUE(rt::writeFileAtomic((dir_ / name).string(), text, &err)) << err;
  }
  static Value spec(std::vector<Value> v) { return Value::array(std::move(v)); }
  static double el(const Value& a, int i) { return a.asArray()->at(i).asNumber(); }
};

TEST_F(ScreenTest, CellSizeFromScaleFontDesktopAndZoom) {
  struct Case {
    double dpi;
    const char* font;
    gui::Size desktop;
    const char* zoom;  // zoom file content, nullptr: none
    double h, w, h0, w0;
  } cases[] = {
      {96, "8.Arial", {1024, 768}, nullptr, 16, 8, 16, 8},
      {96, "10.Arial", {1024, 768}, nullptr, 20, 10, 20, 10},
      {120, "8.Arial", {1024, 768}, nullptr, 20, 10, 20, 10},
      {96, "10.Arial", {640, 480}, nullptr, 16, 8, 16, 8},
      {96, "8.Arial", {1024, 768}, "120,100", 16, 10, 16, 8},
      {96, "8.Arial", {1024, 768}, "160,090", 16, 8, 16, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.dpi) + " " + (c.zoom ? c.zoom : "-"));
    screen_detail::resetCells();
    screen_detail::setLogicalDpi(c.dpi);
    root_detail::setDesktopSize(c.desktop);
    fs::remove(dir_ / "TORZT1.TXT");
    if (c.zoom) write("TORZT1.TXT", c.zoom);
    rt::publics::set("cZTFont", Value(c.font));
    setupCellGrid(c.desktop.width * 0.97, c.desktop.height * 0.9);
    EXPECT_EQ(DEF_FONTHEIGHT(), c.h);
    EXPECT_EQ(DEF_FONTWIDTH(), c.w);
    EXPECT_EQ(DEF_FONTHEIGHT0(), c.h0);
    EXPECT_EQ(DEF_FONTWIDTH0(), c.w0);
  }
  // 96 DPI, 8.Arial on 1024 x 768: the root window of 993 x 691 pixels holds 41 rows, 123 columns.
  screen_detail::setLogicalDpi(96);
  root_detail::setDesktopSize(gui::Size{1024, 768});
  fs::remove(dir_ / "TORZT1.TXT");
  rt::publics::set("cZTFont", Value("8.Arial"));
  setupCellGrid(1024 * 0.97, 768 * 0.9);
  EXPECT_EQ(RMAXROW(), 41);
  EXPECT_EQ(RMAXCOL(), 123);
}

TEST_F(ScreenTest, ScreenRowsNeverBelowTheDesktopMinimum) {
  root_detail::setDesktopSize(gui::Size{1024, 1080});
  EXPECT_EQ(RMAXROW(10), 34);  // 25 + INT(312 / 32)
  EXPECT_EQ(RMAXROW(50), 50);
  EXPECT_EQ(RMAXCOL(12), 80);
  EXPECT_EQ(RMAXCOL(130), 130);
}

TEST_F(ScreenTest, ResizeWrapsAndPullsBackTheQuickButtons) {
  auto root = makeRoot({0, 0}, {800, 600});
  gui::Control& area = root->drawingArea();
  auto status = gui::makeControl<gui::Static>(area, {0, 0}, {800, 24});
  auto panel = gui::makeControl<gui::Static>(*status, {0, 0}, {800, 24});
  // The second child ends where the first button begins (gap 0 there: the gap comes from the next).
  gui::makeControl<gui::Static>(area, {0, 30}, {10, 20});
  std::vector<std::shared_ptr<gui::PushButton>> b;
  for (int i = 0; i < 5; ++i) b.push_back(gui::makeControl<gui::PushButton>(area, {10.0 + 130 * i, 30}, {120, 24}));
  auto xy = [&](int i) { return std::pair{b[i]->position().x, b[i]->position().y}; };
  auto sizeTo = [&](double oldW, double newW, double oldH = 600, double newH = 600) {
    SIZE(gui::toValue(gui::Size{oldW, oldH}), gui::toValue(gui::Size{newW, newH}), area.self());
  };

  // Minimised and restored: the restore compares with the width from before; nothing moves.
  sizeTo(800, 0);
  EXPECT_TRUE(area.cargo.isNumeric());
  sizeTo(0, 800);
  EXPECT_TRUE(area.cargo.isNil());
  EXPECT_EQ(xy(4), (std::pair{530.0, 30.0}));
  EXPECT_EQ(status->size().width, 800);
  // Height only: the rows and columns stay.
  RMAXROW(30);
  sizeTo(800, 800, 600, 400);
  EXPECT_EQ(RMAXROW(), 30);

  // Narrower: the limit is MAX(520 - 10, 512); the last two buttons go one row step up.
  root->setSize({520, 600});
  sizeTo(800, 520);
  EXPECT_EQ(xy(2), (std::pair{270.0, 30.0}));
  EXPECT_EQ(xy(3), (std::pair{10.0, 55.0}));
  EXPECT_EQ(xy(4), (std::pair{140.0, 55.0}));
  EXPECT_EQ(status->size().width, 520);
  EXPECT_EQ(panel->size().width, 520);
  // Wider again: they come back into the lower row.
  root->setSize({800, 600});
  sizeTo(520, 800);
  EXPECT_EQ(xy(3), (std::pair{400.0, 30.0}));
  EXPECT_EQ(xy(4), (std::pair{530.0, 30.0}));

  // With PDA the buttons stay, the status bar still follows.
  rt::publics::set("PDA", Value(true));
  root->setSize({520, 600});
  sizeTo(800, 520);
  EXPECT_EQ(xy(4), (std::pair{530.0, 30.0}));
  EXPECT_EQ(status->size().width, 520);
}

TEST_F(ScreenTest, NoQuitFlag) {
  struct Step {
    Value flag, level;
    bool result, after;
  } steps[] = {
      {Value(true), Value(), false, false},   // no level: nothing changes
      {Value(true), Value(3), false, false},   // level 3 and more: nothing
      {Value(true), Value(1), true, true},     // raised by this call
      {Value(true), Value(1), false, true},    // already raised
      {Value(false), Value(1), false, false},  // cleared whatever the level
      {Value(), Value(), false, false},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SET_NO_X(s.flag, s.level), s.result);
    EXPECT_EQ(rt::publics::get("NO_X").logicalOr(true), s.after);
  }
}

TEST_F(ScreenTest, WindowSizeFromThePlan) {
  makeRoot({0, 40}, {1024, 700});
  struct Case {
    const char* font;
    const char* caller;
    double height;
  } cases[] = {{"10.Arial", "TESTCALLER", 198}, {"12.Arial", "TESTCALLER", 192}, {"12.Arial", "KODBROWGEN", 198}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.caller);
    rt::publics::set("cZTFont", Value(c.font));
    Value s = spec({Value(5), Value(20), Value(15), Value(59), Value(), Value(true), Value(3), Value(1)});
    std::shared_ptr<gui::Window> w;
    {
      rt::ProcFrame caller(c.caller);
      w = ABLAKNYIT(s, Value::array({Value("  Pénztárzárás  "), Value("F1")}), Value("K:Esc"));
    }
    EXPECT_EQ(el(s, 3), 16);
    EXPECT_EQ(el(s, 4), 60);
    EXPECT_EQ(w->size().width, 328);
    EXPECT_EQ(w->size().height, c.height);
    EXPECT_EQ(w->title(), "Pénztárzárás");
    EXPECT_EQ(GETWIN(), w);
    EXPECT_EQ(GETLASTWIN1(), w);
    EXPECT_EQ(w->owner(), ROOTWINDOW());
    ABLAKZAR();
    EXPECT_EQ(GETLASTWIN1(), nullptr);
    EXPECT_EQ(GETWIN(), ROOTWINDOW());
    // The closed window's plan stays.
    EXPECT_EQ(el(GETABLAK(), 3), 16);
    EXPECT_EQ(GETABLAK().asArray()->size(), 7u);
  }
  // A blank title gives none.
  auto w = ABLAKNYIT(spec({Value(5), Value(20), Value(15), Value(59), Value(), Value(true), Value(3), Value(1)}), Value("   "));
  EXPECT_EQ(w->title(), "");
  ABLAKZAR();
}

TEST_F(ScreenTest, WindowOverAnotherDisablesItsButtonsUntilItCloses) {
  makeRoot({0, 40}, {1024, 700});
  auto t = std::make_shared<ThreadR>();
  std::shared_ptr<gui::Window> first, second;
  std::shared_ptr<gui::PushButton> enabled, disabled;
  bool lSetPushB = false;
  std::vector<bool> during, after;
  t->start([&] {
    first = ABLAKNYIT(spec({Value(2), Value(2), Value(12), Value(50), Value(), Value(true), Value(3), Value(1)}), Value("A"));
    enabled = gui::makeControl<gui::PushButton>(first->drawingArea(), {10, 10}, {80, 24});
    enabled->setCaption("~Rendben");
    disabled = gui::makeControl<gui::PushButton>(first->drawingArea(), {100, 10}, {80, 24});
    disabled->setCaption("~Mégse");
    disabled->disable();
    first->show();
    second = ABLAKNYIT(spec({Value(4), Value(4), Value(8), Value(30), Value(), Value(true), Value(3), Value(1)}), Value("B"));
    lSetPushB = second->getMember("lSetPushB").logicalOr(false);
    during = {enabled->isEnabled(), disabled->isEnabled(), first->drawingArea().isEnabled()};
    EXPECT_EQ(t->oLastWin.asObject(), second);
    EXPECT_EQ(second->owner(), first);
    ABLAKZAR();
    after = {enabled->isEnabled(), disabled->isEnabled(), first->drawingArea().isEnabled()};
    EXPECT_EQ(t->oLastWin.asObject(), first);
    ABLAKZAR();
    EXPECT_TRUE(t->oLastWin.isNil());
    // The root window was never disabled nor enabled by the stack.
    EXPECT_TRUE(ROOTWINDOW()->drawingArea().isEnabled());
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_TRUE(lSetPushB);
  EXPECT_EQ(during, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(after, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(enabled->cargo.logicalOr(false), true);
  EXPECT_EQ(disabled->cargo.logicalOr(true), false);
}

TEST_F(ScreenTest, CharacterCellWindow) {
  makeRoot({0, 40}, {1024, 700});
  rt::publics::set("ABLAKSZIN", Value("B/W,N/BG,,,W/B"));
  auto w = ABLAKNYIT(spec({Value(2), Value(2), Value(9), Value(41)}), Value("Crt"), Value(), Value(false));
  auto* crt = dynamic_cast<gui::CrtWindow*>(w.get());
  ASSERT_TRUE(crt);
  EXPECT_EQ(crt->rows(), 8);
  EXPECT_EQ(crt->cols(), 40);
  EXPECT_EQ(crt->color(), "B/W,N/BG,,,W/B");
  EXPECT_TRUE(crt->isVisible());
  ABLAKIR0(1, 35, Value("0123456789"));  // only the room of the main thread's 60 columns is cut
  EXPECT_EQ(crt->rowText(1).substr(35, 5), "01234");
  ABLAKZAR();
}

TEST_F(ScreenTest, EventsPostedByName) {
  auto w = gui::Window::createDialog("w", {0, 0}, {100, 100});
  gui::clearEvents();
  EXPECT_TRUE(rt::callFunction("POSTAPPEVENT", {Value(gui::ev::Keyboard), Value(gui::key::Esc), Value(), Value(rt::ObjectPtr(w))})
                  .logicalOr(false));
  ASSERT_TRUE(gui::test::pumpUntil([] { return gui::pendingEvents() == 1; }, 2000));
  const gui::Event e = gui::nextEvent(0);
  EXPECT_EQ(e.code, gui::ev::Keyboard);
  EXPECT_EQ(e.mp1.numberOr(0), gui::key::Esc);
  EXPECT_EQ(e.target, w);
  w->destroy();
}

TEST_F(ScreenTest, CentredPlan) {
  RMAXROW(25);
  RMAXCOL(80);
  auto list = [](const Value& v) {
    std::vector<std::string> out;
    for (const Value& e : v.asArray()->items) out.push_back(e.isNil() ? "NIL" : e.isLogical() ? ".T." : std::to_string(e.asInt()));
    return out;
  };
  EXPECT_EQ(list(WINDEF(8, 40)), (std::vector<std::string>{"8", "19", "16", "59", "NIL", ".T.", "3", "1"}));
  EXPECT_EQ(list(WINDEF(8, 40, Value(true), Value(9))),
            (std::vector<std::string>{"8", "19", "16", "59", "NIL", ".T.", "9", "1", "-1"}));
}

TEST_F(ScreenTest, PlacementModes) {
  makeRoot({0, 40}, {1024, 700});
  auto w = gui::Window::createDialog("w", {5, 5}, {328, 198});
  auto place = [&](Value mode, Value raise = Value(1)) {
    w->setPos({5, 5});
    ABLAKIGAZIT(spec({Value(5), Value(20), Value(16), Value(60), Value(), Value(true), mode, raise}), w);
    return std::pair{w->position().x, w->position().y};
  };
  EXPECT_EQ(place(Value(3)), (std::pair{348.0, 275.0}));
  EXPECT_EQ(place(Value(3), Value(-2)), (std::pair{348.0, 307.0}));
  EXPECT_EQ(place(Value(2)), (std::pair{5.0, 5.0}));
  EXPECT_EQ(place(Value::array({Value(3), Value(-1)})), (std::pair{372.0, 259.0}));
  rt::publics::set("oMainStatus", Value());
  EXPECT_EQ(place(Value(3)), (std::pair{348.0, 285.0}));
  w->destroy();
}

TEST_F(ScreenTest, TextsWrittenIntoTheWindowAreReused) {
  makeRoot({0, 40}, {1024, 700});
  auto w = ABLAKNYIT(spec({Value(5), Value(5), Value(15), Value(60), Value(), Value(true), Value(3), Value(1)}), Value("T"));
  auto statics = [&] { return gui::test::controls(w->drawingArea(), gui::ControlKind::Static); };
  EXPECT_FALSE(w->isVisible());
  ABLAKIR0(2, 1, Value("Másolás"));
  EXPECT_TRUE(w->isVisible());
  ABLAKIR0(2, 1, Value("Másolás kész"));
  ASSERT_EQ(statics().size(), 1u);
  EXPECT_EQ(statics()[0]->caption(), "Másolás kész");
  ABLAKIR0(2, -1, Value("x"));
  ASSERT_EQ(statics().size(), 1u);
  EXPECT_EQ(statics()[0]->caption(), "x");
  ABLAKIR0(3, 1, Value(12));
  EXPECT_EQ(statics().size(), 2u);
  ABLAKZAR();

  // In a function thread the row is centred within the plan's width.
  auto t = std::make_shared<ThreadR>();
  std::vector<std::pair<std::string, Value>> seen;
  t->start([&] {
    auto fw = ABLAKNYIT(spec({Value(8), Value(18), Value(14), Value(62), Value(), Value(true), Value(3), Value(1)}), Value("C"));
    ABLAKCENTER(3, Value(std::string(50, 'a')));
    ABLAKCENTER(4, Value("abcd"));
    ABLAKCENTER(4, Value(std::string(60, 'b')));  // an existing row: re-captioned, neither cut nor centred
    for (auto& c : gui::test::controls(fw->drawingArea(), gui::ControlKind::Static)) seen.push_back({c->caption(), c->cargo});
    ABLAKZAR();
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, std::string(44, 'a'));
  EXPECT_EQ(el(seen[0].second, 2), 0);
  EXPECT_EQ(seen[1].first, std::string(60, 'b'));
  EXPECT_EQ(el(seen[1].second, 2), 20);
}

TEST_F(ScreenTest, OpenNoticeIsShownWithItsCaption) {
  makeRoot({0, 40}, {1024, 700});
  ROPENJELZ(makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}));
  const Value top = lastWindowOfThread();
  ASSERT_TRUE(top.isObject());
  auto* w = dynamic_cast<gui::Window*>(top.asObject().get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->title(), "Állomány nyitás");
  std::vector<std::string> captions;
  for (auto& c : gui::test::controls(w->drawingArea(), gui::ControlKind::Static)) captions.push_back(c->caption());
  EXPECT_EQ(captions, std::vector<std::string>{"Partnerek állomány megnyitása"});
  ABLAKZAR();
}

TEST_F(ScreenTest, DisablingAndEnablingTheWindowBelow) {
  auto owner = gui::Window::createDialog("o", {0, 0}, {400, 300});
  gui::Control& area = owner->drawingArea();
  auto mk = [&](const char* caption) {
    auto b = gui::makeControl<gui::PushButton>(area, {10, 10}, {60, 20});
    b->setCaption(caption);
    return b;
  };
  auto on = mk("~A");
  auto off = mk("~B");
  off->disable();
  auto img2 = gui::makeControl<gui::PushButton>(area, {10, 40}, {60, 20});
  auto img3 = gui::makeControl<gui::PushButton>(area, {10, 70}, {60, 20});
  auto bA = std::make_shared<gui::Bitmap>(), bB = std::make_shared<gui::Bitmap>(), bC = std::make_shared<gui::Bitmap>();
  auto v = [](const std::shared_ptr<gui::Bitmap>& b) { return Value(rt::ObjectPtr(b)); };
  img2->setCaptionValue(v(bA));
  img2->cargo = Value::array({v(bA), v(bB)});
  img3->setCaptionValue(v(bA));
  img3->cargo = Value::array({v(bA), v(bB), v(bC)});
  auto field = gui::makeControl<gui::EntryField>(area, {100, 100}, {80, 20});
  auto browseLike = std::make_shared<gui::EntryField>();  // stands for a control directly in the list

  struct Row {
    const char* what;
    Value list;
    bool disabledResult;
    std::function<void()> check;
  };
  auto caption = [](gui::PushButton& b) { return b.captionValue().asObject(); };
  std::vector<Row> rows = {
      {"drawing area", childListValue(*owner), true,
       [&] {
         EXPECT_FALSE(on->isEnabled());
         EXPECT_FALSE(area.isEnabled());
         EXPECT_EQ(caption(*img2), bB);
         EXPECT_EQ(caption(*img3), bB);
       }},
      {"entry field alone", Value::array({Value(rt::ObjectPtr(field))}), true, [&] { EXPECT_FALSE(field->isEnabled()); }},
      {"empty list", Value::array(), false, [] {}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(SETDISABLED(r.list), r.disabledResult);
    r.check();
    SETENABLED(r.list);
  }
  // Enabled again: the button that was enabled and the area; the disabled one stays; the image
  // buttons show their first picture, or (three pictures, popup help off) the second.
  EXPECT_TRUE(on->isEnabled());
  EXPECT_FALSE(off->isEnabled());
  EXPECT_TRUE(area.isEnabled());
  EXPECT_TRUE(field->isEnabled());
  EXPECT_EQ(caption(*img2), bA);
  EXPECT_EQ(caption(*img3), bB);
  EXPECT_TRUE(LXBPIWINDOW(Value(rt::ObjectPtr(area.self()))));
  EXPECT_FALSE(LBROWSWINDOW(Value(rt::ObjectPtr(area.self()))));
  owner->destroy();
}

TEST_F(ScreenTest, RootWindowGeometryAndPointers) {
  rt::publics::set("cZTFont", Value("8.Arial"));
  ROOTDIALOGGEN(Value(905), Value(" KERESKEDELMI RENDSZER Win 1.3 (2019.06.28) 1.91"));
  auto root = ROOTWINDOW();
  ASSERT_TRUE(root);
  EXPECT_NEAR(root->size().width, 993.28, 0.01);
  EXPECT_NEAR(root->size().height, 691.2, 0.01);
  EXPECT_NEAR(root->position().x, 15.36, 0.01);
  EXPECT_NEAR(root->position().y, 57.6, 0.01);
  EXPECT_EQ(root->cargo.stringOr(""), " KERESKEDELMI RENDSZER Win 1.3 (2019.06.28) 1.91");
  EXPECT_EQ(root->drawingArea().pointer(), 3);
  NORMALICON();
  EXPECT_EQ(root->drawingArea().pointer(), 1);
  // A function thread without a window: the active window is the root.
  auto t = std::make_shared<ThreadR>();
  std::shared_ptr<gui::Window> got;
  t->start([&] { got = WAITICON(); });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(got, root);
  EXPECT_EQ(root->drawingArea().pointer(), 3);
  root->destroy();

  ROOTDIALOGGEN(Value(905), Value("x"), Value(true));
  root = ROOTWINDOW();
  EXPECT_EQ(root->size().width, 1024);
  EXPECT_EQ(root->size().height, 740);
  EXPECT_EQ(root->position().x, 0);
  EXPECT_EQ(root->position().y, 28);
  auto bar = gui::MenuBar::of(*root);
  EXPECT_TRUE(!bar || bar->numItems() == 0);
  root->destroy();
  EXPECT_EQ(ROOTWINDOW(nullptr), nullptr);
  EXPECT_EQ(ROOTWINDOW(), nullptr);
}

}  // namespace
}  // namespace vab
