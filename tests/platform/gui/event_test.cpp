// Event and key codes: the Qt mapping, the two codings, queues and handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"

namespace vab::gui {
namespace {

struct QtCase {
  int qtKey;
  int mods;
  char32_t text;
  int code;
};

TEST(EventKeys, QtKeysMapToTheCodesTheSystemCompares) {
  const QtCase cases[] = {
      {Qt::Key_PageDown, 0, 0, 65570},
      {Qt::Key_PageUp, 0, 0, 65569},
      {Qt::Key_Up, 0, 0, 65574},
      {Qt::Key_Down, 0, 0, 65576},
      {Qt::Key_Left, 0, 0, 65573},
      {Qt::Key_Right, 0, 0, 65575},
      {Qt::Key_Home, 0, 0, 65572},
      {Qt::Key_End, 0, 0, 65571},
      {Qt::Key_Insert, 0, 0, 65581},
      {Qt::Key_Delete, 0, 0, 65582},
      {Qt::Key_F1, 0, 0, 65648},
      {Qt::Key_F2, 0, 0, 65649},
      {Qt::Key_F8, 0, 0, 65655},
      {Qt::Key_F11, 0, 0, 65658},
      {Qt::Key_F12, 0, 0, 65659},
      {Qt::Key_Up, Qt::ShiftModifier, 0, 196646},
      {Qt::Key_Down, Qt::ShiftModifier, 0, 196648},
      {Qt::Key_Up, Qt::AltModifier, 0, 327718},
      {Qt::Key_Down, Qt::AltModifier, 0, 327720},
      {Qt::Key_Up, Qt::ControlModifier, 0, 589862},
      {Qt::Key_Down, Qt::ControlModifier, 0, 589864},
      {Qt::Key_PageDown, Qt::ControlModifier, 0, 589858},
      {Qt::Key_A, Qt::AltModifier, 0, 327745},
      {Qt::Key_F, Qt::AltModifier, 0, 327750},
      {Qt::Key_P, Qt::AltModifier, 0, 327760},
      {Qt::Key_S, Qt::AltModifier, 0, 327763},
      {Qt::Key_T, Qt::AltModifier, 0, 327764},
      {Qt::Key_Z, Qt::AltModifier, 0, 327770},
      {Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier, '+', 327787},
      {Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier, '-', 327789},
      {Qt::Key_Return, 0, '\r', 13},
      {Qt::Key_Enter, Qt::KeypadModifier, '\r', 13},
      {Qt::Key_Return, Qt::ControlModifier, 0, 10},
      {Qt::Key_Escape, 0, 27, 27},
      {Qt::Key_Tab, 0, '\t', 9},
      {Qt::Key_Backtab, Qt::ShiftModifier, 0, 131081},
      {Qt::Key_Backspace, 0, 8, 8},
      {Qt::Key_C, Qt::ControlModifier, 3, 3},
      {Qt::Key_A, Qt::ControlModifier, 1, 1},
      {Qt::Key_A, 0, 'a', 'a'},
      {Qt::Key_A, Qt::ShiftModifier, 'A', 'A'},
      {Qt::Key_Space, 0, ' ', 32},
      {Qt::Key_Plus, Qt::KeypadModifier, '+', '+'},
      {0x151, 0, U'ő', 0x151},
      {Qt::Key_Shift, Qt::ShiftModifier, 0, 0},
      {Qt::Key_Control, Qt::ControlModifier, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyCodeFromQt(c.qtKey, c.mods, c.text), c.code) << "qt key " << std::hex << c.qtKey << " mods " << c.mods;
    if (c.code == 0) continue;
    // Replaying the code gives a Qt key that maps back to the same code.
    QtKey k = qtKeyFromCode(c.code);
    EXPECT_EQ(keyCodeFromQt(k.key, k.modifiers, k.text), c.code) << "code " << c.code;
  }
}

TEST(EventKeys, ClassicAndGuiCodingsConvert) {
  struct Case {
    int classic;
    int gui;
  };
  const Case cases[] = {
      {28, 65648},      {-1, 65649},      {-7, 65655},   {-9, 65657},     {-40, 65658},
      {-41, 65659},     {5, 65574},       {24, 65576},   {3, 65570},      {18, 65569},
      {22, 65581},      {7, 65582},       {271, 131081}, {29, 589860},    {402, 589869},
      {407, 327716},    {418, 327725},    {281, 327760}, {-10, 196720},   {-20, 589936},
      {-30, 327792},    {-42, 196730},    {-47, 327803},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key::classicToGui(c.classic), c.gui) << c.classic;
    EXPECT_EQ(key::guiToClassic(c.gui), c.classic) << c.gui;
  }
  // Keys coded the same in both stay as they are.
  EXPECT_EQ(key::classicToGui(13), 13);
  EXPECT_EQ(key::guiToClassic(27), 27);
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(key::classicFnTable()[n - 1], key::classic::fn(n));
    EXPECT_EQ(key::guiFnTable()[n - 1], key::fn(n));
  }
  EXPECT_EQ(key::altLetter('t'), 327764);
  EXPECT_EQ(key::ctrlLetter('C'), 3);
}

// A task reads input while it waits long or without limit on an empty queue; a brief wait (a
// drain of pending events) or a queued event does not count.
TEST(EventKeys, ReadsInputOnlyInALongWaitOnAnEmptyQueue) {
  test::app();
  struct Case {
    int waitMs;
    bool reads;
  };
  for (const Case& c : {Case{-1, true}, Case{500, true}, Case{10, false}}) {
    SCOPED_TRACE(c.waitMs);
    bool stop = false;
    auto t = test::startThread([&] {
      while (!stop) nextEvent(c.waitMs);
    });
    ASSERT_TRUE(test::pumpUntil([&] { return t->task() != nullptr; }));
    EXPECT_EQ(test::waitReading(*t, 300), c.reads);
    stop = true;
    postKey(*t->task(), 'x');
    ASSERT_TRUE(test::waitThreadEnd(*t));
  }
  bool stop = false;
  auto t = test::startThread([&] {
    while (!stop) nextEvent();
  });
  ASSERT_TRUE(test::waitReading(*t));
  stop = true;
  postKey(*t->task(), 'x');
  EXPECT_FALSE(test::readsInput(*t->task()));  // the key is queued, not yet taken
  ASSERT_TRUE(test::waitThreadEnd(*t));
}

TEST(EventKeys, PostedKeysReachTheRightControl) {
  test::app();
  std::shared_ptr<EntryField> f1, f2;
  std::shared_ptr<Window> w;
  int handled = 0;
  auto t = test::startThread([&] {
    w = Window::createDialog("Kulcsok", {50, 50}, {300, 150});
    f1 = makeControl<EntryField>(*w, {10, 100}, {200, 24});
    f2 = makeControl<EntryField>(*w, {10, 60}, {200, 24});
    w->show();
    f2->setFocus();
    for (;;) {
      Event e = nextEvent();
      if (e.code == ev::Close) break;
      dispatchEvent(e);
      if (e.code == ev::Keyboard) ++handled;
    }
  });
  ASSERT_TRUE(test::waitWindow(*t));
  test::sendKeys(f1, "Öt");
  test::sendKeys(f2, "hat");
  ASSERT_TRUE(test::pumpUntil([&] { return handled == 5; }));
  EXPECT_EQ(f1->text(), "Öt");
  EXPECT_EQ(f2->text(), "hat");
  // Editing keys work through the same path: Home, Del.
  test::sendKey(f2, key::Home);
  test::sendKey(f2, key::Del);
  ASSERT_TRUE(test::pumpUntil([&] { return handled == 7; }));
  EXPECT_EQ(f2->text(), "at");
  // A key without a target goes to the task's control that has the focus.
  test::sendKey(*t, 'x');
  ASSERT_TRUE(test::pumpUntil([&] { return handled == 8; }));
  EXPECT_EQ(f2->text(), "xat");
  EXPECT_EQ(f1->text(), "Öt");
  w->post(ev::Close);
  ASSERT_TRUE(test::waitThreadEnd(*t));
}

// A window just opened over another while the focus still lies below (activation lags behind
// under load): a key without a target goes to the top window, the one that reads.
TEST(EventKeys, AKeyWithoutTargetGoesToTheTopWindowWhileTheFocusLiesBelow) {
  test::app();
  std::shared_ptr<EntryField> below;
  std::shared_ptr<Window> w1, w2;
  std::vector<Control*> reached;
  auto t = test::startThread([&] {
    w1 = Window::createDialog("Alsó", {50, 50}, {300, 150});
    below = makeControl<EntryField>(*w1, {10, 60}, {200, 24});
    w1->show();
    w2 = Window::createDialog("Felső", {80, 80}, {300, 150});
    w2->show();
    // The window below takes the activation back, as a late activation event would.
    w1->widget()->activateWindow();
    below->setFocus();
    for (;;) {
      Event e = nextEvent();
      if (e.code == ev::Close) break;
      if (e.code == ev::Keyboard) reached.push_back(e.target.get());
      dispatchEvent(e);
    }
  });
  ASSERT_TRUE(test::waitWindow(*t, "Felső"));
  ASSERT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == below->widget(); }, 2000))
      << "the focus never went below; the case cannot be shown here";
  test::sendKey(*t, 'q');
  ASSERT_TRUE(test::pumpUntil([&] { return reached.size() == 1; }));
  EXPECT_EQ(reached[0], w2.get());
  EXPECT_EQ(below->text(), "");
  w2->post(ev::Close);
  ASSERT_TRUE(test::waitThreadEnd(*t));
  w2->destroy();
  w1->destroy();
}

TEST(EventKeys, PostedKeysEditEveryKindOfEditableControl) {
  test::app();
  clearEvents();
  auto w = Window::createDialog("Szerkesztők", {0, 0}, {400, 300});
  auto memo = makeControl<MultiLineEdit>(*w, {10, 150}, {200, 100});
  auto combo = makeControl<ComboBox>(*w, {10, 100}, {200, 24}, true);
  auto spin = makeControl<SpinButton>(*w, {10, 60}, {80, 24});
  spin->setNumLimits(0, 10);
  spin->setNumber(5);
  auto check = makeControl<CheckBox>(*w, {10, 20}, {100, 24});
  w->show();
  for (int k : {int('a'), key::Enter, int('b')}) postKey(memo, k);
  for (int k : {'E', 'U', 'R'}) postKey(combo, k);
  for (int k : {key::Up, key::Up, key::Down}) postKey(spin, k);
  postKey(check, key::Space);
  for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(0)) dispatchEvent(e);
  EXPECT_EQ(memo->text(), "a\nb");
  EXPECT_EQ(combo->text(), "EUR");
  EXPECT_EQ(spin->number(), 6);
  EXPECT_TRUE(check->checked());
  w->destroy();
}

// Shift held while typing a name: Shift+Space (its own code) still types the blank, in every
// control that edits text through the replay.
TEST(EventKeys, ShiftSpaceTypesABlankInEveryTextControl) {
  test::app();
  clearEvents();
  auto w = Window::createDialog("Nagybetűvel", {0, 0}, {400, 300});
  auto field = makeControl<EntryField>(*w, {10, 250}, {200, 24});
  auto memo = makeControl<MultiLineEdit>(*w, {10, 150}, {200, 90});
  auto combo = makeControl<ComboBox>(*w, {10, 100}, {200, 24}, true);
  w->show();
  const int shiftSpace = key::shift(key::Space);
  EXPECT_EQ(shiftSpace, 131104);
  EXPECT_EQ(keyCodeFromQt(Qt::Key_Space, Qt::ShiftModifier, U' '), shiftSpace);
  for (const std::shared_ptr<Control>& c : std::vector<std::shared_ptr<Control>>{field, memo, combo})
    for (int k : {int('N'), int('A'), shiftSpace, int('K'), int('F'), int('T')}) postKey(c, k);
  for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(0)) dispatchEvent(e);
  EXPECT_EQ(field->text(), "NA KFT");
  EXPECT_EQ(memo->text(), "NA KFT");
  EXPECT_EQ(combo->text(), "NA KFT");
  // Overwrite mode replaces the character under the caret with the blank as with any other.
  field->setInsertMode(false);
  field->setCaret(3);
  postKey(field, shiftSpace);
  for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(0)) dispatchEvent(e);
  EXPECT_EQ(field->text(), "NA KFT");
  EXPECT_EQ(field->caret(), 4);
  // Ctrl+Space and Alt+Space type nothing.
  for (int k : {key::ctrl(key::Space), key::alt(key::Space)}) EXPECT_EQ(qtKeyFromCode(k).text, 0u) << k;
  w->destroy();
}

TEST(EventKeys, RealKeyPressesQueueToTheOwnerTaskBeforeEditing) {
  test::app();
  clearEvents();
  auto w = Window::createDialog("Valós", {50, 50}, {300, 150});
  auto f = makeControl<EntryField>(*w, {10, 60}, {200, 24});
  w->show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
  QCoreApplication::sendEvent(f->widget(), &press);
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QCoreApplication::sendEvent(f->widget(), &x);
  // Nothing edited yet: the keys wait in the main task's queue.
  EXPECT_EQ(f->text(), "");
  EXPECT_TRUE(keyState().shift == false);  // the last key had no Shift
  auto nextKey = [] {
    Event e;
    do e = nextEvent(100);
    while (e.code != ev::Keyboard && e.code != ev::None);
    return e;
  };
  Event e1 = nextKey();
  EXPECT_EQ(e1.code, ev::Keyboard);
  EXPECT_EQ(e1.mp1.asInt(), 196646);
  EXPECT_EQ(e1.target, f);
  Event e2 = nextKey();
  EXPECT_EQ(e2.mp1.asInt(), 'x');
  dispatchEvent(e2);
  EXPECT_EQ(f->text(), "x");
  w->destroy();
}

TEST(EventKeys, HandlersHotKeysAndClearing) {
  test::app();
  clearEvents();
  std::vector<int> seen;
  auto block = rt::CodeBlock::fromFunction([&](rt::Args a) {
    seen.push_back(static_cast<int>(a[1].asInt()));
    return rt::Value();
  });
  EXPECT_TRUE(setEventHandler(key::PgDn, rt::Value(block)).isNil());
  rt::Task& me = rt::currentTask();
  postEvent(me, Event{key::PgDn, {}, {}, nullptr});
  postKey(me, key::PgDn);
  postEvent(me, Event{ev::User, {}, {}, nullptr});
  EXPECT_EQ(pendingEvents(), 3u);
  EXPECT_EQ(peekEvent().code, key::PgDn);
  nextEvent(0);
  nextEvent(0);
  nextEvent(0);
  // Once as an event of its own, once as a key of a keyboard event.
  EXPECT_EQ(seen, (std::vector<int>{key::PgDn, ev::Keyboard}));
  EXPECT_TRUE(setEventHandler(key::PgDn, {}).isBlock());

  postEvent(me, Event{ev::User, {}, {}, nullptr});
  clearEvents();
  EXPECT_EQ(pendingEvents(), 0u);

  EXPECT_TRUE(setHotKey(-40, rt::Value(block)).isNil());
  EXPECT_TRUE(hotKey(-40).isBlock());
  EXPECT_TRUE(hotKey(-41).isNil());
  // Hot keys are per task: another thread does not see them.
  bool otherSees = true;
  auto t = test::startThread([&] { otherSees = hotKey(-40).isBlock(); });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_FALSE(otherSees);
  setHotKey(-40, {});
}

TEST(EventKeys, InkeyTakesKeysFromTheQueueAndLastKeyRemembersThem) {
  test::app();
  std::vector<int> got;
  int handled = 0;
  auto t = test::startThread([&] {
    auto w = Window::createDialog("Billentyű", {0, 0}, {100, 100});
    rt::Task& me = rt::currentTask();
    auto call = [](const char* name, std::vector<rt::Value> args = {}) {
      return static_cast<int>(rt::callFunction(name, std::move(args)).numberOr(-1));
    };
    got.push_back(call("LASTKEY"));  // a new task has read no key
    got.push_back(call("INKEY"));    // nothing waiting: no wait, 0
    // A non-key event ahead of the key: INKEY without a wait leaves both; with a wait it hands
    // the event to its target and returns the key.
    auto block = rt::CodeBlock::fromFunction([&](rt::Args) {
      ++handled;
      return rt::Value();
    });
    setEventHandler(ev::User, rt::Value(block));
    postEvent(me, Event{ev::User, {}, {}, w});
    postKey(me, key::PgDn, w);
    got.push_back(call("INKEY"));
    got.push_back(static_cast<int>(pendingEvents()));
    got.push_back(call("INKEY", {rt::Value(5)}));
    got.push_back(call("LASTKEY"));
    got.push_back(call("INKEY", {rt::Value::number(0.05)}));  // times out: 0, the last key stays
    got.push_back(call("LASTKEY"));
    // A key taken by any event loop is the last key too, also a key posted as an event.
    postKey(me, 'a', w);
    nextEvent(0);
    got.push_back(lastKey());
    postEvent(me, Event{key::Esc, {}, {}, nullptr});
    got.push_back(inkey(-1));
    got.push_back(lastKey());
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 2, key::PgDn, key::PgDn, 0, key::PgDn, 'a', key::Esc, key::Esc}));
  EXPECT_EQ(handled, 1);
}

// A derived field that edits by itself, as the system's entry field does.
class UpperField : public EntryField {
 public:
  UpperField() { setAutoKeyboard(false); }
  bool keyboard(int k) override {
    EntryField::keyboard(k);  // runs the keyboard block only
    if (k >= 'a' && k <= 'z') setText(text() + static_cast<char>(k - 32));
    return true;
  }
};

TEST(EventMouseAndFocus, ClicksAndFocusChangesReachTheQueue) {
  test::app();
  clearEvents();
  auto w = Window::createDialog("Egér", {50, 50}, {300, 150});
  auto b = makeControl<PushButton>(*w, {10, 10}, {80, 30});
  auto f = makeControl<UpperField>(*w, {10, 60}, {100, 24});
  w->show();
  QPoint mid(40, 15);
  QMouseEvent down(QEvent::MouseButtonPress, mid, b->widget()->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, mid, b->widget()->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(b->widget(), &down);
  QCoreApplication::sendEvent(b->widget(), &up);
  std::vector<int> codes;
  for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(50))
    if (e.target == b && e.code != ev::SetFocus && e.code != ev::KillFocus) codes.push_back(e.code);
  // Down, up, click from the pointer; the activation from the button itself.
  EXPECT_EQ(codes, (std::vector<int>{ev::LbDown, ev::LbUp, ev::LbClick, ev::Activate}));
  EXPECT_EQ(down.position().toPoint(), mid);

  f->setFocus();
  bool gotFocus = false;
  for (Event e = nextEvent(200); e.code != ev::None; e = nextEvent(50))
    if (e.code == ev::SetFocus && e.target == f) gotFocus = true;
  EXPECT_TRUE(gotFocus);

  postKey(f, 'a');
  postKey(f, '1');
  postKey(f, 'b');
  for (Event e = nextEvent(50); e.code != ev::None; e = nextEvent(0)) dispatchEvent(e);
  EXPECT_EQ(f->text(), "AB");
  w->destroy();
}

TEST(EventKeys, WheelWithModifiersSetsTheKeyState) {
  test::app();
  clearEvents();
  auto w = Window::createDialog("Görgő", {0, 0}, {200, 200});
  auto l = makeControl<ListBox>(*w, {0, 0}, {200, 200});
  w->show();
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(l->widget(), &wheel);
  EXPECT_LT(asyncKeyState(17), 0);
  EXPECT_EQ(asyncKeyState(16), 0);
  EXPECT_EQ(asyncKeyState(18), 0);
  Event e;
  do e = nextEvent(50);
  while (e.code != ev::Wheel && e.code != ev::None);
  ASSERT_EQ(e.code, ev::Wheel);
  EXPECT_GT(e.mp2.asArray()->at(2).asNumber(), 0);  // turned forward
  setKeyState({});
  EXPECT_EQ(asyncKeyState(17), 0);
  w->destroy();
}

TEST(EventQueue, AppEventFormFillsTheParametersAndTimesOut) {
  test::app();
  clearEvents();
  std::shared_ptr<Window> w;
  rt::Value mp1, mp2, obj;
  int code = -1, timedOut = -1;
  auto t = test::startThread([&] {
    w = Window::createDialog("Esemény", {0, 0}, {100, 100});
    timedOut = appEvent(mp1, mp2, obj, 2);  // 20 ms
    code = appEvent(mp1, mp2, obj);
  });
  ASSERT_TRUE(test::pumpUntil([&] { return timedOut != -1; }));
  EXPECT_EQ(timedOut, 0);
  EXPECT_TRUE(obj.isNil());
  EXPECT_TRUE(postAppEvent(ev::Keyboard, key::PgDn, rt::Value("x"), w));
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(code, ev::Keyboard);
  EXPECT_EQ(mp1.asInt(), key::PgDn);
  EXPECT_EQ(mp2.asString(), "x");
  EXPECT_EQ(obj.asObject().get(), w.get());
  // The thread has ended: its window is gone and a post to it is refused.
  EXPECT_FALSE(postAppEvent(ev::User, {}, {}, w));
  EXPECT_TRUE(postAppEvent(ev::User));
  EXPECT_EQ(nextEvent(0).code, ev::User);
}

TEST(EventTimers, TimerRunsItsBlockInTheOwnerLoop) {
  test::app();
  int ticks = 0;
  rt::Task* ranIn = nullptr;
  auto t = test::startThread([&] {
    int id = setTimer(1, rt::Value(rt::CodeBlock::fromFunction([&](rt::Args) {
      ++ticks;
      ranIn = &rt::currentTask();
      return rt::Value();
    })));
    while (ticks < 3) dispatchEvent(nextEvent(2000));
    clearTimer(id);
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(ranIn, t->task());
}

// A tick dropped by clearEvents (as every message box does on closing) or taken by a loop that
// does not dispatch it loses only that tick: the timer goes on.
TEST(EventTimers, DroppedOrUndispatchedTickDoesNotStopTheTimer) {
  test::app();
  int ticks = 0;
  size_t dropped = 0;
  bool undispatched = false;
  auto t = test::startThread([&] {
    int id = setTimer(1, rt::Value(rt::CodeBlock::fromFunction([&](rt::Args) {
      ++ticks;
      return rt::Value();
    })));
    sleep(50);
    dropped = pendingEvents();
    clearEvents();
    // A loop of its own that takes a tick and leaves it.
    for (int i = 0; i < 100 && !undispatched; ++i) undispatched = nextEvent(100).code == ev::Timer;
    for (int i = 0; i < 100 && ticks < 2; ++i) dispatchEvent(nextEvent(100));
    clearTimer(id);
  });
  ASSERT_TRUE(test::waitThreadEnd(*t, 15000));
  EXPECT_EQ(dropped, 1u);
  EXPECT_TRUE(undispatched);
  EXPECT_EQ(ticks, 2);
}

TEST(EventTimers, TicksDoNotPileUpWhileTheTaskIsBusy) {
  test::app();
  size_t waiting = 0;
  int ticks = 0;
  auto t = test::startThread([&] {
    int id = setTimer(1, rt::Value(rt::CodeBlock::fromFunction([&](rt::Args) {
      ++ticks;
      return rt::Value();
    })));
    sleep(100);  // ten intervals pass without the loop running
    waiting = pendingEvents();
    while (pendingEvents() > 0) dispatchEvent(nextEvent(0));
    clearTimer(id);
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(waiting, 1u);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace vab::gui
