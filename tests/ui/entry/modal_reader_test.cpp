// The modal reader run in a function thread and driven by keys: cancel, close, accept with
// and without failing checks, exit keys, a second read of the same window; the spreading of a
// button row and the window's widening.
#include "ui/entry/modal_reader.h"
#include "ui/entry_form_support.h"
#include "ui/form/window_size.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class ModalReaderTest : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    stand("WMG_S", [](rt::Args a) { return Value(a[1].asString() == "K" ? "Kilép : Esc" : "Jóváhagy : PgDn"); });
    stand("R_TOOL", [](rt::Args) { return Value("tip"); });
  }
  // Starts a thread that builds a window with `n` fields (field 2's VALID from `valid2`) and
  // reads it `reads` times; results land in `results`, positions in `positions`.
  void start(int n, std::function<bool()> valid2, Value exitKeys = {}, int reads = 1) {
    thread = std::make_shared<FakeThreadR>();
    thread->start([=, this] {
      form = gui::Window::createDialog("form", {100, 100}, {300, 200});
      thread->members["OLASTWIN"] = obj(form);
      std::vector<Value> list;
      for (int i = 0; i < n; ++i) {
        auto g = gui::makeControl<FakeGet>(form->drawingArea(), gui::Point{10, 150.0 - 25 * i}, gui::Size{80, 20});
        g->typed = Value("x");
        if (i == 1)
          g->setMember("bValid", Value(block([valid2](rt::Args) { return Value(valid2()); })));
        fields.push_back(g);
        list.push_back(obj(g));
      }
      for (int r = 0; r < reads; ++r) {
        Value pos;
        results.push_back(entry::READMODALR(Value::array(list), exitKeys, Value(), Value(), Value(), Value(), Value(),
                                            Value(), &pos));
        positions.push_back(pos);
        buttonCounts.push_back(gui::test::controls(form->drawingArea(), gui::ControlKind::PushButton).size());
      }
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return form && form->isVisible(); }));
    ASSERT_TRUE(gui::test::waitReading(*thread));  // input sent earlier would be drained
  }
  void key(int k) {
    EXPECT_TRUE(gui::test::waitReading(*thread));  // keys typed before the reader reads are drained
    gui::test::sendKey(*thread, k);
    gui::test::pump(30);
  }
  bool ended() { return gui::test::waitThreadEnd(*thread, 3000); }

  std::shared_ptr<FakeThreadR> thread;
  std::shared_ptr<gui::Window> form;
  std::vector<std::shared_ptr<FakeGet>> fields;
  std::vector<int> results;
  std::vector<Value> positions;
  std::vector<size_t> buttonCounts;
};

TEST_F(ModalReaderTest, EscCloseAndCtrlC) {
  struct Case {
    int key;  // 0: the window's close event
    int result;
  } cases[] = {{27, 27}, {0, 27}, {3, 3}, {gui::key::PgDn, 3}};
  for (const Case& c : cases) {
    fields.clear();
    results.clear();
    start(2, [] { return true; });
    if (c.key) key(c.key);
    else gui::postEvent(form, gui::ev::Close);
    ASSERT_TRUE(ended());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], c.result) << c.key;
    EXPECT_EQ(thread->members["NLASTKEY"].asInt(), c.result);
  }
}

TEST_F(ModalReaderTest, StandardButtonsAndTheirKeys) {
  start(2, [] { return true; });
  auto cancel = gui::test::findControl(*form, " Kilép : Esc ", gui::ControlKind::PushButton);
  auto accept = gui::test::findControl(*form, " Jóváhagy : PgDn ", gui::ControlKind::PushButton);
  ASSERT_TRUE(cancel && accept);
  EXPECT_LT(cancel->position().x, accept->position().x);
  EXPECT_EQ(cancel->position().y, 2.0 * cellH);
  std::dynamic_pointer_cast<gui::PushButton>(accept)->click();
  ASSERT_TRUE(ended());
  EXPECT_EQ(results[0], 3);
}

TEST_F(ModalReaderTest, FailingCheckKeepsTheReadAndFocusesTheField) {
  bool ok = false;
  start(3, [&] { return ok; });
  key(gui::key::PgDn);
  EXPECT_TRUE(thread->running());
  EXPECT_EQ(form::OGETACTIVE().isNil(), true);  // the main thread's own value is untouched
  EXPECT_EQ(thread->members["OGETACTIVE"].asObject(), fields[1]);
  ok = true;
  key(3);
  ASSERT_TRUE(ended());
  EXPECT_EQ(results[0], 3);
}

TEST_F(ModalReaderTest, ExitKeyReturnsItselfAndThePositionWithoutChecks) {
  start(3, [] { return false; }, Value::array({Value(gui::key::fn(5))}), 2);
  gui::test::pumpUntil([&] { return thread->members["OGETACTIVE"].isObject(); });
  key(gui::key::fn(5));
  gui::test::pumpUntil([&] { return results.size() == 1; });
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], gui::key::fn(5));
  EXPECT_EQ(positions[0].asNumber(), 1);
  key(27);  // the second read of the same window
  ASSERT_TRUE(ended());
  EXPECT_EQ(results[1], 27);
  EXPECT_EQ(buttonCounts[0], buttonCounts[1]);
}

TEST_F(ModalReaderTest, ButtonRowSpreadsAndWidensTheWindow) {
  win->setPosAndSize({200, 100}, {300, 200});
  auto status = gui::makeControl<gui::Static>(area(), gui::Point{0, 2}, gui::Size{280, 20}, 13);
  std::vector<Value> bs;
  for (int i = 0; i < 3; ++i)
    bs.push_back(obj(gui::makeControl<gui::PushButton>(area(), gui::Point{20.0 + 104 * i, 5}, gui::Size{100, 24})));
  const double room = area().size().width;
  entry::BUTTONELOSZT(Value::array(bs), obj(win), Value(true));
  // 300 + 2*20 + 2*10 = 360 wanted, plus one cell.
  const double excess = 300 + 2 * 10 + 2 * 20 + cellW - room;
  EXPECT_EQ(win->size().width, 300 + excess);
  EXPECT_EQ(win->position().x, 200 - std::trunc(excess / 2));
  EXPECT_EQ(status->size().width, 280 + excess);

  entry::BUTTONELOSZT(Value::array({bs[0]}), obj(win), Value(true));  // one button: nothing
  auto a = as<gui::PushButton>(bs[0]), b = as<gui::PushButton>(bs[1]), c = as<gui::PushButton>(bs[2]);
  const double firstX = a->position().x;
  entry::BUTTONELOSZT(Value::array(bs), Value(1000), Value());
  EXPECT_EQ(b->position().x - (a->position().x + 100), c->position().x - (b->position().x + 100));
  EXPECT_EQ(a->position().x, firstX);
  EXPECT_EQ(c->position().x + 100, 1000 - firstX);

  entry::SIZEREADWIN(gui::toValue(gui::Size{300, 200}), gui::toValue(gui::Size{300.5, 200}), area());
  const double w = status->size().width;
  entry::SIZEREADWIN(gui::toValue(gui::Size{300, 200}), gui::toValue(gui::Size{350, 200}), area());
  EXPECT_EQ(status->size().width, w + 50);
}

}  // namespace
}  // namespace vab::testing::entry_form
