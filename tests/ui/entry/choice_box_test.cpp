// Choice boxes in a function thread driven by keys: hot letters, wrap-around, hidden entries
// and MITEMRET, the window spec's result element, a key pressed before the box, and the menu
// wrap setting given back.
#include "ui/entry/choice_box.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

Value texts(std::vector<std::string> ts) {
  std::vector<Value> items;
  for (auto& t : ts) items.push_back(Value::array({Value(t), Value("extra " + t)}));
  return Value::array(std::move(items));
}

class ChoiceBox : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    stand("TO_852", [](rt::Args a) { return a[1]; });
    stand("R_TOOL", [](rt::Args a) { return Value(a[2].stringOr("") + "|keys"); });
  }
  // Runs BOXMENU in a thread; `keys` go to the box once it shows; `early` is posted before.
  int run(Value items, Value spec, std::vector<int> keys, int start = 1, int early = 0, bool shows = true) {
    int result = -2;
    bool wrapAfter = true;
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] {
      if (early) gui::postKey(rt::currentTask(), early);
      result = entry::BOXMENU(items, Value(), Value("Válasszon"), Value(start), spec);
      wrapAfter = rt::currentTask().settings.wrap;
      caps.clear();
      if (!openedWindows().empty())
        for (auto& c : gui::test::controls(openedWindows().back()->drawingArea())) caps.push_back(c->caption());
    });
    if (shows) {
      EXPECT_TRUE(gui::test::pumpUntil([&] { return !openedWindows().empty() && openedWindows().back()->isVisible(); }));
      // The box gives its first choice the focus, then drops what was typed before it showed
      // (for at most 0.2 second): keys sent earlier could be dropped on a busy machine.
      gui::test::pumpUntil([&] {
        for (auto& c : gui::test::controls(openedWindows().back()->drawingArea()))
          if (c->hasFocus()) return true;
        return !th->running();
      });
      gui::test::pump(250);
    } else {
      gui::test::pump(150);  // pending events let through
    }
    if (th->running()) {
      shown = gui::test::controls(openedWindows().back()->drawingArea());
      tips.clear();
      for (auto& c : shown) tips[c->caption()] = c->tooltipText();
      for (int k : keys) {
        gui::test::sendKey(*th, k);
        gui::test::pump(20);
      }
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    EXPECT_FALSE(wrapAfter);
    return result;
  }
  static Value buttonSpec() {
    return Value::array({Value(7), Value(22), Value(13), Value(58), Value(), Value(true), Value(3), Value(1), Value(-1)});
  }
  static Value radioSpec() {
    return Value::array({Value(6), Value(15), Value(14), Value(55), Value(), Value(true), Value(9), Value(1), Value(-1)});
  }
  std::vector<std::string> caps;  // of the controls left after the box
  std::map<std::string, std::string> tips;  // by caption, while the box shows
  std::vector<std::shared_ptr<gui::Control>> shown;
};

TEST_F(ChoiceBox, KeysPickAnEntry) {
  using namespace gui::key;
  const Value three = texts({"alma", " körte", "kalács"});
  struct Case {
    const char* what;
    bool radio;
    std::vector<int> keys;
    int start, result;
  } cases[] = {
      {"radio: a hot letter at once", true, {'K'}, 1, 2},
      {"radio: the lower case too, first of two", true, {'k'}, 3, 2},
      {"button: a hot letter", false, {'a'}, 2, 1},
      {"button: Up on the first wraps to the last", false, {Up, Enter}, 1, 3},
      {"button: Down on the last wraps to the first", false, {Down, PgDn}, 3, 1},
      {"radio: Up on the first wraps", true, {Up, Enter}, 1, 3},
      {"radio: Page Down does not choose", true, {PgDn, Esc}, 2, 0},
      {"button: Esc", false, {Down, Esc}, 1, 0},
      {"start beyond the list", false, {Enter}, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value spec = c.radio ? radioSpec() : buttonSpec();
    EXPECT_EQ(run(three, spec, c.keys, c.start), c.result);
    EXPECT_EQ(spec.asArray()->at(9).asInt(), c.result);
    entry::MENUZAR(spec);
    EXPECT_EQ(spec.asArray()->at(9).asInt(), -1);
  }
}

TEST_F(ChoiceBox, HiddenEntriesAndTheFullList) {
  const Value five = texts({"egy", "*kettő", "három", "négy", "öt"});
  Value spec = buttonSpec();
  EXPECT_EQ(run(five, spec, {gui::key::Down, gui::key::Enter}), 2);
  // Height for all five entries (7 + 5 x 1.5 + 1.9, no short-list rows); width for the title.
  EXPECT_EQ(spec.asArray()->at(3).asInt(), 16);
  EXPECT_EQ(spec.asArray()->at(4).asInt(), 58);
  // Four controls shown (besides the info button), captions padded alike to the title's room less
  // one, a leading "~".
  std::vector<std::string> buttons;
  for (auto& c : shown)
    if (c->caption().starts_with("~")) buttons.push_back(c->caption());
  EXPECT_EQ(buttons, (std::vector<std::string>{"~egy       ", "~három     ", "~négy      ", "~öt        "}));
  EXPECT_EQ(entry::MITEMRET(five, Value(2), Value(2)).stringOr(""), "extra három");
  EXPECT_TRUE(entry::MITEMRET(five, Value(2), Value(3)).isNil());
  EXPECT_TRUE(entry::MITEMRET(five, Value(0), Value(1)).isNil());  // after Esc
  EXPECT_TRUE(entry::MITEMRET(five, Value(5), Value(1)).isNil());  // beyond the shown ones
  // The box is empty afterwards, its window hidden but still open.
  for (const std::string& c : caps) EXPECT_FALSE(c.starts_with("~")) << c;
  EXPECT_FALSE(openedWindows().back()->isVisible());
}

TEST_F(ChoiceBox, PlainTextEntriesAreTheirOwnCaptions) {
  // Callers may give the entries as plain texts instead of {text, …} arrays.
  const Value plain = Value::array({Value("egy"), Value("*kettő"), Value("három")});
  Value spec = buttonSpec();
  EXPECT_EQ(run(plain, spec, {gui::key::Down, gui::key::Enter}), 2);
  std::vector<std::string> buttons;
  for (auto& c : shown)
    if (c->caption().starts_with("~")) buttons.push_back(c->caption());
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0].starts_with("~egy ")) << buttons[0];
  EXPECT_TRUE(buttons[1].starts_with("~három ")) << buttons[1];
}

TEST_F(ChoiceBox, ToolTipsAndMessages) {
  Value spec = buttonSpec();
  run(texts({"egy"}), spec, {gui::key::Esc});
  // The entry's own text is its message.
  EXPECT_EQ(tips["~egy       "], "egy\r\nkeys");
  EXPECT_EQ(entry::BMTOOL("a|b"), "a\r\nb\r\nkeys");
}

TEST_F(ChoiceBox, AKeyBeforeTheBoxIsDroppedAndNoEntryGivesZero) {
  Value spec = buttonSpec();
  EXPECT_EQ(run(texts({"alma", "barack"}), spec, {gui::key::Esc}, 1, gui::key::Enter), 0);
  Value none = buttonSpec();
  EXPECT_EQ(run(texts({"*rejtett"}), none, {}, 1, 0, false), 0);
  EXPECT_EQ(none.asArray()->at(9).asInt(), 0);
}

}  // namespace
}  // namespace vab::testing::entry_form
