// Browse to clipboard: cell texts with the decimal comma, whole-column, row and page copies that
// leave the browse where it was, and the Alt+letter push-button search.
#include "ui/browse/clipboard.h"

#include <gtest/gtest.h>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

rt::BlockPtr block(std::function<Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

TEST(ClipboardTest, CellTexts) {
  struct Case {
    Value value;
    std::string text;
  } cases[] = {
      {Value(1234.5, 1), "1234,5"},   {Value("1,234.50"), "1234,50"}, {Value("1.2.3"), "1.2.3"},
      {Value("12,5"), "12,5"},        {Value("  -7"), "-7"},          {Value("12,345,678"), "12345678"},
      {Value("1234,567"), "1234,567"}, {Value("abc"), "abc"},          {Value(""), ""},
      {Value(rt::Date::fromYmd(2019, 5, 12)), "2019.05.12"},
  };
  for (const auto& c : cases) {
    Value v = c.value;
    EXPECT_EQ(XTOSTR(Value(block([v](rt::Args) { return v; }))), c.text) << rt::debugString(c.value);
  }
}

// A state object of an array browse: NROW is the row the source stands on.
class ArrayState : public rt::Object {
 public:
  std::string className() const override { return "ABrowseData"; }
  Value getMember(std::string_view n) override { return rt::upperName(n) == "NROW" ? Value(row) : Value(buttons); }
  void setMember(std::string_view, const Value& v) override { row = static_cast<int>(v.asInt()); }
  int row = 1;
  Value buttons;
};

class ClipboardBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    win = gui::Window::createDialog("Lista", {100, 100}, {420, 320});
    grid = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 0}, {420, 320});
    gui::Browse& b = grid->browse();
    b.setRowCount(3);
    gui::BrowseSource s;
    s.skipBlock = block([this](rt::Args a) {
      const int to = std::clamp<int>(state->row + static_cast<int>(a[1].asInt()), 1, 5);
      const int moved = to - state->row;
      state->row = to;
      return Value(moved);
    });
    s.goTopBlock = block([this](rt::Args) { state->row = 1; return Value(); });
    s.goBottomBlock = block([this](rt::Args) { state->row = 5; return Value(); });
    b.setSource(s);
    gui::BrowseColumn name;
    name.heading = "Cikk;neve";
    name.dataBlock = block([this](rt::Args) { return Value("tétel " + std::to_string(state->row)); });
    b.addColumn(name);
    gui::BrowseColumn price;
    price.heading = "Ár";
    price.dataBlock = block([this](rt::Args) { return Value(state->row * 1000 + 0.5, 1); });
    b.addColumn(price);
    b.goTop();
    b.stabilize();
  }
  void TearDown() override { win->destroy(); }
  Value gridValue() { return Value(rt::ObjectPtr(grid)); }
  Value stateValue() { return Value(rt::ObjectPtr(state)); }

  std::shared_ptr<gui::Window> win;
  std::shared_ptr<gui::BrowseControl> grid;
  std::shared_ptr<ArrayState> state = std::make_shared<ArrayState>();
};

TEST_F(ClipboardBrowseTest, Scopes) {
  // The second column of the whole table: its heading and one value a line, no tabs.
  BRCLIPBOARD(gridValue(), stateValue(), Value(2));
  EXPECT_EQ(gui::clipboardText(), "Ár\r\n1000,5\r\n2000,5\r\n3000,5\r\n4000,5\r\n5000,5\r\n");
  EXPECT_EQ(state->row, 1);
  // The current row, every column followed by a tab.
  BRCLIPBOARD(gridValue(), stateValue(), Value(false));
  EXPECT_EQ(gui::clipboardText(), "Cikk neve\tÁr\t\r\ntétel 1\t1000,5\t\r\n");
  // The page from its first visible row: the cursor is on row 2 of the page.
  grid->browse().down();
  grid->browse().stabilize();
  ASSERT_EQ(grid->browse().rowPos(), 2);
  BRCLIPBOARD(gridValue(), stateValue(), Value(true));
  EXPECT_EQ(gui::clipboardText(),
            "Cikk neve\tÁr\t\r\ntétel 1\t1000,5\t\r\ntétel 2\t2000,5\t\r\ntétel 3\t3000,5\t\r\n");
  EXPECT_EQ(state->row, 2);
  EXPECT_EQ(grid->browse().rowPos(), 2);
  // Without a state: the current cell alone.
  BRCLIPBOARD(gridValue());
  EXPECT_EQ(gui::clipboardText(), "tétel 2");
}

TEST_F(ClipboardBrowseTest, AltLetterPressesAButton) {
  std::vector<Value> buttons;
  for (const char* caption : {"Kilep", "bővít", "Összesít", "Kilépés"}) {
    auto b = gui::makeControl<gui::PushButton>(win->drawingArea(), {0, 0}, {80, 20});
    b->setCaption(caption);
    buttons.push_back(Value(rt::ObjectPtr(b)));
  }
  state->buttons = Value::array(buttons);
  while (gui::nextEvent(0).code != gui::ev::None) {
  }
  auto pressed = [&](int key) -> Value {
    if (!BRPBKERES(stateValue(), key)) return Value();
    gui::Event e = gui::nextEvent(0);
    EXPECT_EQ(e.code, gui::ev::Activate);
    return Value(rt::ObjectPtr(e.target));
  };
  const int altA = 327745;
  EXPECT_EQ(pressed(altA + ('O' - 'A')).asObject(), buttons[2].asObject());  // "Összesít"
  EXPECT_EQ(pressed(altA + ('K' - 'A')).asObject(), buttons[3].asObject());  // not "Kilep"
  EXPECT_TRUE(pressed(altA + ('B' - 'A')).isNil());                          // lower-case caption
}

}  // namespace
}  // namespace vab::testing
