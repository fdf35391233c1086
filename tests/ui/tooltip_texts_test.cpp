// Tooltip texts in the four languages, the function-key finder, and the popup-help switch of the
// main thread and of a function thread with the info button's picture.
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/tips/tooltip_texts.h"

namespace vab {
namespace {

using rt::Value;

class TooltipTextTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::publics::clearAll(); }
  void TearDown() override { rt::publics::clearAll(); }
  void language(int code) { rt::publics::set("R_Nyelv", code); }
};

TEST_F(TooltipTextTest, EntriesAndMarkersInEachLanguage) {
  struct Case {
    int lang;
    Value key;
    Value text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {3, Value(1), Value(), "Exit. Click on the button or press ESC key"},
      {1, Value(3), Value(), "Jóváhagyás. Egérrel a gombra kattint, vagy PGDN billentyűt nyom."},
      {2, Value(1), Value(), "Zurück. Mit Maustaste anklicken, oder ESC Taste drücken"},
      // The caller's text names the key that the placeholder takes.
      {3, Value(22), Value("Print F5"), "Print F5\r\nClick on the button or press F5 key"},
      {3, Value(22), Value("Quit"), "Quit\r\nClick on the button or press XXX key"},
      {3, Value(22), Value("Save with Ctrl+Enter"), "Save with Ctrl+Enter\r\nClick on the button or press CTRL+Enter key"},
      {3, Value(22), Value("Go on with Enter"), "Go on with Enter\r\nClick on the button or press Enter key"},
      {3, Value(22), Value("back: esc"), "back: esc\r\nClick on the button or press Esc key"},
      {3, Value(22), Value("Open Ctrl+O"), "Open Ctrl+O\r\nClick on the button or press Ctrl+O key"},
      // The phrase's own blank and the entry's blank make two.
      {3, Value(31), Value(), "Clicking on the button  modifies the record."},
      {3, Value::array({Value(2), Value(3)}), Value(),
       "Exit without saving.\r\nClick on the button or press ESC key\r\nAccept/OK. Click on the button or press PGDN key"},
      {1, Value(), Value("Nettósítás és áfa sor képzés. Az összeg rovatról enterrel|a következő sorra való átlépés után aktivizálható."),
       "Nettósítás és áfa sor képzés. Az összeg rovatról enterrel\r\na következő sorra való átlépés után aktivizálható."},
      // Serbian: English phrases; an empty variant after the caller's text leaves a line break.
      {4, Value(2), Value(), "Exit without saving.\r\nClick on the button or press ESC key"},
      {4, Value(1), Value("x"), "x\r\n"},
      {2, Value(11), Value(), "Mustertext angabe mit ALT+Taste, oder mit F2 Taste ."},
      {3, Value(25), Value(), "Click on the button or press \"+\" key"},
      // Numbers outside the table add nothing; a non-text text counts as empty.
      {3, Value(36), Value(7), ""},
      {3, Value(0), Value("a|b"), "a\r\nb"},
  };
  for (const auto& c : cases) {
    language(c.lang);
    EXPECT_EQ(R_TOOL(c.key, c.text), c.want) << "lang " << c.lang << " key " << rt::debugString(c.key);
  }
}

TEST_F(TooltipTextTest, FunctionKeyNumberFromText) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"F10: Mentés", 10}, {"Ctrl+F5", 5}, {"File", 0}, {"F2B", 2}, {"", 0},
      {"Fájl F3", 3}, {"f4", 0}, {"FF12x", 12}, {"F0 F7", 7},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(F1_12(text), want) << text;
}

// A function-thread object with the members the switch reads.
class ThreadObj : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  Value getMember(std::string_view n) override {
    const std::string u = rt::upperName(n);
    if (u == "LTOOLTIP") return lToolTip;
    if (u == "OLASTWIN") return oLastWin;
    return FunctionThread::getMember(n);
  }
  void setMember(std::string_view n, const Value& v) override {
    const std::string u = rt::upperName(n);
    if (u == "LTOOLTIP") lToolTip = v;
    else if (u == "OLASTWIN") oLastWin = v;
    else FunctionThread::setMember(n, v);
  }
  Value lToolTip{false};
  Value oLastWin;
};

// The tooltip thread: records the producer it is handed.
class TipThreadObj : public rt::Object {
 public:
  std::string className() const override { return "MagicHelp"; }
  Value callMethod(std::string_view n, rt::Args a) override {
    if (rt::upperName(n) == "SETTHREAD") producers.push_back(static_cast<int>(a[1].numberOr(-1)));
    return {};
  }
  std::vector<int> producers;
};

TEST_F(TooltipTextTest, SwitchPerThreadAndInfoButton) {
  gui::test::app();
  auto tip = std::make_shared<TipThreadObj>();
  rt::publics::set("oToolTip", Value(rt::ObjectPtr(tip)));
  rt::publics::set("lToolTip", false);
  auto win = gui::Window::createDialog("Ablak", {0, 0}, {300, 200});
  auto other = gui::makeControl<gui::PushButton>(win->drawingArea(), {0, 0}, {60, 20});
  other->cargo = Value::array({Value("a"), Value("b")});
  auto info = gui::makeControl<gui::PushButton>(win->drawingArea(), {70, 0}, {60, 20});
  info->cargo = Value::array({Value("BE"), Value("KI"), Value()});
  auto thread = std::make_shared<ThreadObj>();
  thread->oLastWin = Value(rt::ObjectPtr(win));
  rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(thread))}));
  const int n = thread->number();

  EXPECT_FALSE(VANTOOLTIP(n));
  TOOLTIPSET(Value(rt::ObjectPtr(thread)));
  EXPECT_TRUE(VANTOOLTIP(n));
  EXPECT_FALSE(VANTOOLTIP(1));   // the main thread's switch is apart
  EXPECT_FALSE(VANTOOLTIP(999)); // a thread not in aThread: the main thread's switch
  EXPECT_EQ(info->captionValue().stringOr("?"), "BE");
  EXPECT_TRUE(other->captionValue().isNil());
  TOOLTIPSET(Value(rt::ObjectPtr(thread)));
  EXPECT_FALSE(VANTOOLTIP(n));
  EXPECT_EQ(info->captionValue().stringOr("?"), "KI");
  EXPECT_EQ(tip->producers, (std::vector<int>{n, n}));

  rt::publics::set("lToolTip", true);
  EXPECT_TRUE(VANTOOLTIP(999));
  EXPECT_FALSE(VANTOOLTIP(n));
  win->destroy();
}

TEST_F(TooltipTextTest, MainThreadSwitchUsesItsLastWindow) {
  gui::test::app();
  auto win = gui::Window::createDialog("Fő", {0, 0}, {300, 200});
  auto info = gui::makeControl<gui::PushButton>(win->drawingArea(), {70, 0}, {60, 20});
  info->cargo = Value::array({Value("BE"), Value("KI"), Value()});
  rt::registerFunction("GETLASTWIN1", [win](rt::Args) { return Value(rt::ObjectPtr(win)); }, 0, 0);
  rt::publics::set("lToolTip", false);
  // A thread object standing for the main thread answers 1 through ThreadId.
  class MainObj : public rt::Object {
   public:
    std::string className() const override { return "THREAD_R"; }
    Value getMember(std::string_view n) override { return rt::upperName(n) == "THREADID" ? Value(1) : Value(); }
  };
  TOOLTIPSET(Value(rt::ObjectPtr(std::make_shared<MainObj>())));
  EXPECT_TRUE(rt::publics::get("lToolTip").logicalOr(false));
  EXPECT_EQ(info->captionValue().stringOr("?"), "BE");
  TOOLTIPSET(Value(rt::ObjectPtr(std::make_shared<MainObj>())));
  EXPECT_FALSE(rt::publics::get("lToolTip").logicalOr(true));
  EXPECT_EQ(info->captionValue().stringOr("?"), "KI");
  rt::unregisterFunction("GETLASTWIN1");
  win->destroy();
}

}  // namespace
}  // namespace vab
