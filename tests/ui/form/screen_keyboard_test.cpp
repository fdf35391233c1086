// The on-screen keyboard driven by its buttons in a function thread: capitals switch, closing
// on the field's last character, on-screen Esc undoing and physical Esc not, numeric pad, and the
// calendar key for date fields; the search and step buttons.
#include "ui/form/screen_keyboard.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class ScreenKeyboardTest : public EntryFormTest {
 protected:
  // Runs TGETBILL in a function thread over a field holding `value`; the field appears in
  // `field`, the keyboard window is returned (null when none opened).
  std::shared_ptr<gui::Window> open(Value value, int bufferLength = 0) {
    start = std::make_shared<Value>(value);
    thread = std::make_shared<FakeThreadR>();
    auto holder = std::make_shared<std::shared_ptr<FakeGet>>();
    thread->start([this, holder, bufferLength] {
      formWin = gui::Window::createDialog("form", {0, 0}, {400, 200});
      formWin->show();
      auto f = gui::makeControl<FakeGet>(formWin->drawingArea(), gui::Point{10, 10}, gui::Size{100, 20});
      f->dataLink = varBlock(start);
      f->callMethod("SetData", {});
      if (bufferLength) f->setBufferLength(bufferLength);
      *holder = f;
      form::SETOGETACTIVE(obj(f));
      form::TGETBILL();
      after = f->text();
      if (start->isDate()) calendarKey = gui::keyOf(gui::nextEvent(500));
    });
    gui::test::pumpUntil([&] { return *holder != nullptr; });
    field = *holder;
    gui::test::pumpUntil([&] { return !thread->running() || gui::Window::topWindowOf(*thread->task()) != formWin; });
    return thread->running() ? gui::test::waitWindow(*thread, "Billentyűzet", 1000) : nullptr;
  }
  void press(gui::Window& kb, const std::string& caption) {
    auto b = std::dynamic_pointer_cast<gui::PushButton>(gui::test::findControl(kb, caption, gui::ControlKind::PushButton));
    ASSERT_TRUE(b) << caption;
    b->click();
    gui::test::pump(20);
  }
  bool closed() { return gui::test::waitThreadEnd(*thread, 2000); }
  void TearDown() override {
    if (formWin) formWin->destroy();
    EntryFormTest::TearDown();
  }

  std::shared_ptr<Value> start;
  std::shared_ptr<FakeThreadR> thread;
  std::shared_ptr<FakeGet> field;
  std::shared_ptr<gui::Window> formWin;
  std::string after;  // the field's text when the keyboard has closed
  int calendarKey = 0;
};

TEST_F(ScreenKeyboardTest, CapitalsSwitchAndOkClose) {
  auto kb = open(Value(""));
  ASSERT_TRUE(kb);
  field->setCaret(1);
  press(*kb, "NB");
  EXPECT_TRUE(gui::test::findControl(*kb, "kb", gui::ControlKind::PushButton));
  press(*kb, "Á");
  press(*kb, "Q");
  press(*kb, "kb");
  EXPECT_TRUE(gui::test::findControl(*kb, "NB", gui::ControlKind::PushButton));
  press(*kb, "W");
  EXPECT_EQ(field->text(), "áqW");
  press(*kb, "OK");
  EXPECT_TRUE(closed());
  EXPECT_EQ(after, "áqW");
}

TEST_F(ScreenKeyboardTest, TypingTheFieldsLastCharacterCloses) {
  auto kb = open(Value("ab"), 3);
  ASSERT_TRUE(kb);
  field->setText("ab ");
  field->setCaret(3);
  field->setInsertMode(false);
  press(*kb, "C");
  EXPECT_TRUE(closed());
  EXPECT_EQ(after, "abC");
}

TEST_F(ScreenKeyboardTest, OnScreenEscUndoesThePhysicalOneDoesNot) {
  auto kb = open(Value("xy"));
  ASSERT_TRUE(kb);
  field->setCaret(3);
  press(*kb, "Z");
  EXPECT_EQ(field->text(), "xyZ");
  press(*kb, "Esc");
  EXPECT_TRUE(closed());
  EXPECT_EQ(after, "xy");

  kb = open(Value("xy"));
  ASSERT_TRUE(kb);
  field->setCaret(3);
  press(*kb, "Z");
  gui::test::sendKey(*thread, 27);
  EXPECT_TRUE(closed());
  EXPECT_EQ(after, "xyZ");
}

TEST_F(ScreenKeyboardTest, NumberFieldsGetTheNumericPad) {
  auto kb = open(Value(5));
  ASSERT_TRUE(kb);
  std::vector<std::string> captions;
  for (auto& c : gui::test::controls(*kb, gui::ControlKind::PushButton)) captions.push_back(gui::test::textOf(*c));
  EXPECT_EQ(captions, (std::vector<std::string>{"0", ".", "-", "OK", "1", "2", "3", "Esc", "4", "5", "6", "<-", "7",
                                                "8", "9", "NB"}));
  gui::test::sendKey(*thread, 27);
  EXPECT_TRUE(closed());
}

TEST_F(ScreenKeyboardTest, DateFieldsGetTheCalendarKey) {
  auto kb = open(Value(rt::Date::fromYmd(2024, 1, 2)));
  EXPECT_FALSE(kb);
  EXPECT_TRUE(closed());
  EXPECT_EQ(calendarKey, 65649);
}

TEST_F(ScreenKeyboardTest, SearchEmptiesTheFieldThenEnter) {
  std::vector<int> keys;
  auto var = std::make_shared<Value>("K12");
  auto f = getAt(Value(1), Value(1), var);
  form::SETOGETACTIVE(obj(f));
  form::TGETKERES();
  EXPECT_EQ(f->typed.asString(), "   ");
  form::TGETKERES();
  form::TGETFELLE(65574);
  form::TGETVALT("-");
  for (int i = 0; i < 4; ++i) {
    const gui::Event e = gui::nextEvent(200);
    if (e.code == gui::ev::Keyboard) keys.push_back(gui::keyOf(e));
  }
  EXPECT_EQ(keys, (std::vector<int>{13, 13, 65574, 45}));
  form::SETOGETACTIVE(Value());
  form::TGETFELLE(65574);
  EXPECT_EQ(gui::pendingEvents(), 0u);
}

}  // namespace
}  // namespace vab::testing::entry_form
