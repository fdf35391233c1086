// The message box, driven offscreen: answers by button, by letter key, by Enter on the focused
// button and by Esc; the yes/no buttons and letters of each language; the window array it adjusts.
#include <gtest/gtest.h>

#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/msgbox.h"

namespace vab {
namespace {

using rt::Value;

struct BoxRun {
  std::string result = "?";
  Value esc;
  std::shared_ptr<gui::FunctionThread> thread;
  std::shared_ptr<gui::Window> window;

  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(*window, gui::ControlKind::PushButton)) out.push_back(gui::test::textOf(*c));
    return out;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(*window, gui::ControlKind::Static)) out.push_back(gui::test::textOf(*c));
    return out;
  }
  void key(int k) const { gui::test::sendKey(*thread, k); }
  // Waits for the box to close; false when it is still open.
  bool done() const { return gui::test::waitThreadEnd(*thread, 3000); }
  bool stillOpen() const {
    gui::test::pump(60);
    return thread->running();
  }
};

// Opens a box in a function thread of its own: body(esc) calls the box.
std::shared_ptr<BoxRun> openBox(std::function<std::string(Value& esc)> body) {
  auto run = std::make_shared<BoxRun>();
  run->thread = gui::test::startThread([run, body] { run->result = body(run->esc); });
  run->window = gui::test::waitWindow(*run->thread);
  return run;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::set("R_Nyelv", 1);
  }
  void TearDown() override {
    rt::publics::release("R_Nyelv");
    rt::unregisterFunction("MENUKETNYELV");
  }
  void language(int code) { rt::publics::set("R_Nyelv", code); }
};

std::shared_ptr<BoxRun> plainBox() {
  return openBox([](Value& esc) { return RMESSAGEBOX({}, {}, "Nincs adat", {}, {}, &esc); });
}

TEST_F(MessageBoxTest, PlainMessageShowsStandardTitleOneLineAndOneOkButton) {
  auto run = plainBox();
  ASSERT_TRUE(run->window);
  EXPECT_EQ(run->window->title(), "Figyelem !");
  EXPECT_EQ(run->lines(), std::vector<std::string>{"Nincs adat"});
  EXPECT_EQ(run->buttons(), std::vector<std::string>{"OK"});
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
}

TEST_F(MessageBoxTest, PlainMessageAnswers) {
  struct Case {
    const char* how;
    std::function<void(BoxRun&)> act;
    std::string want;
    bool escSet;
  };
  const Case cases[] = {
      {"Enter", [](BoxRun& r) { r.key(gui::key::Enter); }, "O", false},
      {"key O", [](BoxRun& r) { r.key('O'); }, "O", false},
      {"key o", [](BoxRun& r) { r.key('o'); }, "O", false},
      {"button", [](BoxRun& r) { gui::test::answer(*r.thread, "O"); }, "O", false},
      {"Esc", [](BoxRun& r) { r.key(gui::key::Esc); }, " ", true},
      {"close box", [](BoxRun& r) { gui::postEvent(*r.thread->task(), gui::Event{gui::ev::Quit, {}, {}, r.window}); }, " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto run = plainBox();
    ASSERT_TRUE(run->window);
    c.act(*run);
    ASSERT_TRUE(run->done());
    EXPECT_EQ(run->result, c.want);
    if (c.escSet)
      EXPECT_EQ(run->esc.numberOr(0), 27);
    else
      EXPECT_TRUE(run->esc.isNil());
  }
}

// A BREAK from a key handler unwinds through the box: the box closes as an answer would and
// gives its owner back.
TEST_F(MessageBoxTest, BreakThroughTheBoxClosesIt) {
  size_t windowsAfter = 99;
  bool ownerEnabled = false;
  Value recovered;
  std::shared_ptr<gui::Window> owner;
  auto thread = gui::test::startThread([&] {
    owner = gui::Window::createDialog("Számla", {100, 100}, {400, 300});
    owner->show();
    gui::setEventHandler(gui::key::fn(5), Value(rt::CodeBlock::fromFunction([](rt::Args) -> Value {
      rt::breakSequence(Value("F5"));
    })));
    rt::beginSequence([] { RMESSAGEBOX({}, {}, "Nincs adat", {}, {}); }, [&](const Value& v) { recovered = v; });
    windowsAfter = gui::Window::windowsOf(rt::currentTask()).size();
    ownerEnabled = owner->drawingArea().acceptsInput();
    owner->destroy();
  });
  auto box = gui::test::waitWindow(*thread, "Figyelem");
  ASSERT_TRUE(box);
  EXPECT_FALSE(owner->drawingArea().acceptsInput());
  gui::test::sendKey(*thread, gui::key::fn(5));
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread));
  EXPECT_EQ(recovered.stringOr(""), "F5");
  EXPECT_TRUE(box->destroyed());
  EXPECT_EQ(windowsAfter, 1u);
  EXPECT_TRUE(ownerEnabled);
}

TEST_F(MessageBoxTest, OtherKeysLeaveTheOkBoxOpen) {
  auto run = plainBox();
  run->key('x');
  run->key(' ');
  EXPECT_TRUE(run->stillOpen());
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, " ");
}

// Letters "INV" with a caller's caption: the language's yes/no buttons come first.
std::shared_ptr<BoxRun> yesNoBack(const char* letters = "INV") {
  return openBox([letters](Value& esc) {
    return RMESSAGEBOX({}, "Kérdés", "Mehet ?", "Visszalép", letters, &esc);
  });
}

TEST_F(MessageBoxTest, YesNoButtonsAndLettersFollowTheLanguage) {
  struct Case {
    int lang;
    std::vector<std::string> buttons;
    const char* yes;
  };
  const Case cases[] = {
      {1, {"Igen", "Nem", "Visszalép"}, "I"},
      {2, {"Ja", "Nein", "Visszalép"}, "J"},
      {3, {"Yes", "No", "Visszalép"}, "Y"},
      {4, {"Da", "Ne", "Visszalép"}, "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    // By button: each of the three, through the test driver's letter.
    for (std::string letter : {std::string(c.yes), std::string("N"), std::string("V")}) {
      auto run = yesNoBack();
      ASSERT_TRUE(run->window);
      EXPECT_EQ(run->buttons(), c.buttons);
      ASSERT_TRUE(gui::test::answer(*run->thread, letter));
      ASSERT_TRUE(run->done());
      EXPECT_EQ(run->result, letter);
    }
    // By letter key, lower case accepted.
    auto run = yesNoBack();
    run->key(std::tolower(c.yes[0]));
    ASSERT_TRUE(run->done());
    EXPECT_EQ(run->result, c.yes);
  }
}

TEST_F(MessageBoxTest, HungarianYesLetterIsIgnoredInOtherLanguages) {
  language(2);
  auto run = yesNoBack();
  run->key('i');
  run->key('Y');
  EXPECT_TRUE(run->stillOpen());
  run->key('v');
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "V");
}

TEST_F(MessageBoxTest, CaptionWithoutItsLetterAnswersByButtonOnly) {
  // Letters "IN": the third button still answers "V" when pressed, the key V does nothing.
  auto run = yesNoBack("IN");
  EXPECT_EQ(run->buttons(), (std::vector<std::string>{"Igen", "Nem", "Visszalép"}));
  run->key('v');
  run->key('n');
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "N");

  run = yesNoBack("IN");
  gui::test::answer(*run->thread, "V");
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "V");
}

TEST_F(MessageBoxTest, EnterAnswersTheFocusedButtonAndArrowsWrapAround) {
  struct Case {
    const char* letters;
    std::vector<int> keys;
    const char* want;
  };
  const Case cases[] = {
      {"INV", {}, "I"},                                        // the first button has the focus
      {"INV", {gui::key::Right}, "N"},
      {"INV", {gui::key::Tab, gui::key::Tab}, "V"},
      {"INV", {gui::key::Right, gui::key::Right, gui::key::Right}, "I"},  // after the last, the first
      {"INV", {gui::key::Left}, "V"},                          // before the first, the last
      {"INV", {gui::key::ShiftTab, gui::key::ShiftTab}, "N"},
      {"NIV", {}, "N"},                                        // "NI": the no button is the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters + std::to_string(c.keys.size()));
    auto run = yesNoBack(c.letters);
    for (int k : c.keys) {
      run->key(k);
      gui::test::pump(20);  // one key after the other, as typed: the next goes to the new focus
    }
    run->key(gui::key::Enter);
    ASSERT_TRUE(run->done());
    EXPECT_EQ(run->result, c.want);
  }
}

TEST_F(MessageBoxTest, EscLeavesAQuestionWithBlankAndSetsTheMarker) {
  auto run = yesNoBack();
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, " ");
  EXPECT_EQ(run->esc.numberOr(0), 27);
}

TEST_F(MessageBoxTest, CallerCaptionsMarkTheirOwnLetters) {
  auto run = openBox([](Value& esc) {
    return RMESSAGEBOX({}, {}, "Mit tegyek ?", "Kilép/Megnézi/Fel~dolgozza", "KMD", &esc);
  });
  EXPECT_EQ(run->buttons(), (std::vector<std::string>{"Kilép", "Megnézi", "Feldolgozza"}));
  run->key('d');
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "D");
}

TEST_F(MessageBoxTest, CaptionsWithoutLettersBecomeOneOkButton) {
  auto run = openBox([](Value& esc) { return RMESSAGEBOX({}, {}, "Kész", "Igen/Nem", {}, &esc); });
  EXPECT_EQ(run->buttons(), std::vector<std::string>{"OK"});
  run->key('I');
  EXPECT_TRUE(run->stillOpen());
  run->key(gui::key::Enter);
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "O");
}

TEST_F(MessageBoxTest, TwoLanguageModeAddsTheHungarianButtons) {
  language(2);
  rt::registerFunction("MENUKETNYELV", [](rt::Args) { return Value(true); }, 0, 0);
  auto run = openBox([](Value& esc) { return RMESSAGEBOX({}, {}, "Weiter ?", {}, "IN", &esc); });
  EXPECT_EQ(run->buttons(), (std::vector<std::string>{"Ja", "Nein", "Igen", "Nem"}));
  run->key('i');
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "I");
}

TEST_F(MessageBoxTest, TextLinesAreSplitTrimmedAndWrapped) {
  std::string longLine(50, 'a');
  longLine += " " + std::string(40, 'b');
  auto run = openBox([&](Value& esc) { return RMESSAGEBOX({}, {}, "  első  |második|" + longLine, {}, {}, &esc); });
  EXPECT_EQ(run->lines(), (std::vector<std::string>{"első", "második", std::string(50, 'a'), std::string(40, 'b')}));
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
}

TEST_F(MessageBoxTest, ReachedByNameWithTheEscMarkerByReference) {
  Value argv[6] = {Value(), Value(), Value("Név szerint"), Value(), Value("IN"), Value(0)};
  auto run = std::make_shared<BoxRun>();
  run->thread = gui::test::startThread([run, &argv] {
    run->result = rt::callFunction("RMESSAGEBOX", rt::Args(std::span<Value>(argv))).stringOr("?");
  });
  run->window = gui::test::waitWindow(*run->thread);
  ASSERT_TRUE(run->window);
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, " ");
  EXPECT_EQ(argv[5].numberOr(0), 27);
}

TEST_F(MessageBoxTest, GetErrorShowsTheBufferAndMessageInAnOkBox) {
  language(3);
  auto run = std::make_shared<BoxRun>();
  run->thread = gui::test::startThread([run] {
    auto w = gui::Window::createDialog("Form", {10, 10}, {300, 200});
    auto ef = gui::makeControl<gui::EntryField>(w->drawingArea(), {10, 10}, {100, 20});
    ef->setText("X12");
    GET_ERROR(Value(rt::ObjectPtr(ef)), "Nincs ilyen kód", "Javít");
    run->result = "done";
  });
  run->window = gui::test::waitWindow(*run->thread, "Data error !");
  ASSERT_TRUE(run->window);
  EXPECT_EQ(run->lines(), (std::vector<std::string>{"> X12 <", "Nincs ilyen kód"}));
  EXPECT_EQ(run->buttons(), std::vector<std::string>{"OK"});
  run->key('o');
  ASSERT_TRUE(run->done());
  EXPECT_EQ(run->result, "done");
}

TEST_F(MessageBoxTest, CallersWindowArrayComesBackAdjusted) {
  Value winArr = Value::array({21, 2, 23, 40, Value(), true, 5, 3});
  auto run = openBox([winArr](Value& esc) { return RMESSAGEBOX(winArr, {}, std::string(60, 'x'), {}, {}, &esc); });
  run->key(gui::key::Enter);
  ASSERT_TRUE(run->done());
  auto& a = *winArr.asArray();
  EXPECT_EQ(a.at(1).asNumber(), 19);
  EXPECT_EQ(a.at(4).asNumber(), 48);
  EXPECT_EQ(a.at(7).asNumber(), 5);
}

// ---- the plan: rows, widths and placement, without a window

TEST(MessageBoxPlan, WindowArrayGrowsAsTheTextNeeds) {
  struct Case {
    const char* what;
    std::vector<Value> win;
    std::string text;
    double top, left, right;
  };
  const Case cases[] = {
      {"one line", {21, 2, 23, 40, Value(), true, 5, 3}, "Nincs adat", 19, 2, 40},
      {"five lines", {21, 2, 23, 40, Value(), true, 5, 3}, "1|2|3|4|5", 15, 2, 40},
      {"fits above the bottom", {5, 2, 23, 40, Value(), true, 5, 3}, "a|b", 4, 2, 40},
      {"60 characters widen to the right", {21, 2, 23, 40, Value(), true, 5, 3}, std::string(60, 'x'), 19, 2, 48},
      {"right column 78 widens to the left", {21, 40, 23, 78, Value(), true, 5, 3}, std::string(60, 'x'), 19, 32, 78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Array win(c.win);
    auto plan = planMessageBox(win, c.text, {}, {});
    EXPECT_EQ(win.at(1).asNumber(), c.top);
    EXPECT_EQ(win.at(2).asNumber(), c.left);
    EXPECT_EQ(win.at(4).asNumber(), c.right);
    EXPECT_EQ(win.at(7).asNumber(), 5);
    EXPECT_TRUE(plan.okBox);
  }
}

TEST(MessageBoxPlan, LettersAndCaptions) {
  rt::publics::set("R_Nyelv", 3);
  struct Case {
    Value captions, letters;
    std::vector<std::string> wantCaptions;
    std::string wantLetters;
  };
  const Case cases[] = {
      {Value(), Value("in"), {"Yes", "No"}, "YN"},
      {Value("Back"), Value("INB"), {"Yes", "No", "Back"}, "YNB"},
      {Value(), Value("NI"), {"Yes", "No"}, "NI"},  // written "NI", the letters stay
      {Value("A/B"), Value(5), {"OK"}, ""},          // letters that are no text: an OK box
      {Value("~Kilép/Fel~dolgoz"), Value("KD"), {"~Kilép", "Fel~dolgoz"}, "KD"},
  };
  for (const auto& c : cases) {
    rt::Array win(std::vector<Value>{21, 2, 23, 40});
    auto plan = planMessageBox(win, "x", c.captions, c.letters);
    EXPECT_EQ(plan.captions, c.wantCaptions);
    EXPECT_EQ(plan.letters, c.wantLetters);
    EXPECT_EQ(win.size(), 8u);  // a short array is filled up to eight elements
  }
  rt::publics::release("R_Nyelv");
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

TEST_F(MessageBoxTest, CentringAndAPositionGivenByTheCaller) {
  rt::publics::set("MSGKOZEP", true);
  rt::Array win(std::vector<Value>{21, 2, 23, 40});
  planMessageBox(win, "x", {}, {});
  EXPECT_EQ(win.at(7).asNumber(), 3);
  rt::publics::release("MSGKOZEP");

  Value winArr = defaultMsgWindow();
  Value pos = Value::array({10, 4});
  auto run = openBox([winArr, pos](Value& esc) { return RMESSAGEBOX(winArr, {}, "Itt", {}, "IN", &esc, 2, pos); });
  ASSERT_TRUE(run->window);
  const gui::Grid g = gui::grid();
  EXPECT_EQ(run->window->position().x, 10 * g.cellWidth);
  if (!gui::test::pngDir().empty()) gui::test::savePng(*run->window, gui::test::pngDir() + "/msgbox_yes_no.png");
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
  EXPECT_TRUE(winArr.asArray()->at(7).isArray());
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

TEST_F(MessageBoxTest, SmallScreenLayoutSizesTheBoxToItsText) {
  rt::publics::set("PDA", Value());
  auto run = openBox([](Value& esc) { return RMESSAGEBOX({}, {}, "Kis képernyő|két sor", {}, {}, &esc); });
  rt::publics::release("PDA");
  ASSERT_TRUE(run->window);
  const gui::Grid g = gui::grid();
  EXPECT_DOUBLE_EQ(run->window->size().width, 12 * g.cellWidth * 0.65);
  EXPECT_DOUBLE_EQ(run->window->size().height, 2 * g.cellHeight * 1.5 + 2 * g.cellHeight +
                                                   (run->window->size().height - run->window->drawingArea().size().height));
  run->key(gui::key::Esc);
  ASSERT_TRUE(run->done());
}

TEST(MessageAndErrorNames, AreReachableByName) {
  for (const char* name : {"RMESSAGEBOX", "MESSAGEBOX", "MSGCENTER", "GET_ERROR", "ERRORSYS", "STANDARDEH",
                           "ERRORMESSAGE", "LINESPLIT", "RQUIT", "ERRORLOG", "DBFENV", "GETBEKER", "FELTTOSTR"})
    EXPECT_NE(rt::findFunction(name), nullptr) << name;
  EXPECT_EQ(rt::callFunction("LINESPLIT", {Value("egy ketto harom"), Value(5)}).stringOr(""), "egy;ketto;harom");
}

}  // namespace
}  // namespace vab
