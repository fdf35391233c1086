// Events of the GUI layer: the event and key codes the system compares, one event queue per
// task, posting events and keys to a task or a control, waiting for the next event, the
// set-event handlers, the key state of Shift/Ctrl/Alt and the mapping from Qt keys.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/rt/task.h"
#include "platform/rt/value.h"

class QKeyEvent;

namespace vab::gui {

class Control;

// Event codes (the GUI numbering). Codes below `ev::Base` are key codes posted as events of
// their own: a loop reading them treats them as that key.
namespace ev {
constexpr int None = 0;               // nothing arrived (time-out)
constexpr int Base = 1048576;
constexpr int Keyboard = Base + 4;    // 1048580, mp1 = key code
constexpr int LbDown = Base + 7;      // 1048583, mp1 = {x, y}
constexpr int MbDown = Base + 8;
constexpr int RbDown = Base + 9;
constexpr int LbUp = Base + 10;       // 1048586
constexpr int MbUp = Base + 11;
constexpr int RbUp = Base + 12;
constexpr int LbClick = Base + 13;    // 1048589
constexpr int MbClick = Base + 14;
constexpr int RbClick = Base + 15;
constexpr int LbDblClick = Base + 16; // 1048592
constexpr int MbDblClick = Base + 17;
constexpr int RbDblClick = Base + 18; // 1048594
constexpr int Motion = Base + 22;     // 1048598 (never queued: see lastEventOfThread)
constexpr int Wheel = Base + 23;      // 1048599, mp2 = {0, movement}, positive when turned forward
constexpr int Activate = Base + 33;   // 1048609, push button activation
constexpr int SetFocus = Base + 40;   // a control received the input focus
constexpr int KillFocus = Base + 41;  // a control lost the input focus
constexpr int Resize = Base + 43;     // mp1 = old size {w, h}, mp2 = new size
constexpr int ItemMarked = Base + 44;    // list: an item was marked, mp1 = item (1-based)
constexpr int ItemSelected = Base + 45;  // list/combo: mp1 = item (1-based)
constexpr int Timer = Base + 50;      // 1048626
constexpr int Quit = Base + 56;       // 1048632: quit of a loop, close box of a window
constexpr int Close = Quit;
constexpr int User = Base + 256;      // first code free for the system's own events
}  // namespace ev

// Key codes. GUI coding: virtual keys are 65536 + the virtual-key number; Shift adds 131072,
// Alt 262144, Ctrl 524288. Characters are their code point; Ctrl+letter is 1..26.
namespace key {
constexpr int Virtual = 65536;
constexpr int ShiftMod = 2 * 65536;
constexpr int AltMod = 4 * 65536;
constexpr int CtrlMod = 8 * 65536;

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int CtrlEnter = 10;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;
constexpr int ShiftTab = ShiftMod + Tab;  // 131081

constexpr int PgUp = Virtual + 33;   // 65569
constexpr int PgDn = Virtual + 34;   // 65570
constexpr int End = Virtual + 35;    // 65571
constexpr int Home = Virtual + 36;   // 65572
constexpr int Left = Virtual + 37;   // 65573
constexpr int Up = Virtual + 38;     // 65574
constexpr int Right = Virtual + 39;  // 65575
constexpr int Down = Virtual + 40;   // 65576
constexpr int Ins = Virtual + 45;    // 65581
constexpr int Del = Virtual + 46;    // 65582
constexpr int NumAdd = Virtual + 107;
constexpr int NumSub = Virtual + 109;
constexpr int F1 = Virtual + 112;    // 65648 ... F12 = 65659
constexpr int fn(int n) { return F1 + n - 1; }  // F1..F12
constexpr int alt(int k) { return k + AltMod; }
constexpr int ctrl(int k) { return k + CtrlMod; }
constexpr int shift(int k) { return k + ShiftMod; }
// Alt+letter: Alt+A = 327745 ... Alt+Z = 327770.
constexpr int altLetter(char c) { return AltMod + Virtual + (c >= 'a' ? c - 32 : c); }
constexpr int ctrlLetter(char c) { return (c >= 'a' ? c - 'a' : c - 'A') + 1; }

// Whether a key code stands for a typed character: its Unicode code point, printable (no
// control character) and below the virtual keys. This is the one rule wherever a key is taken
// as a character (entry fields, hot letters, searches).
constexpr bool isChar(int code) {
  return code >= 32 && code < Virtual && code != 127 && !(code >= 0x80 && code < 0xA0) &&
         !(code >= 0xD800 && code < 0xE000);
}

// The older (character-mode) coding of the keys that differ.
namespace classic {
constexpr int Up = 5, Down = 24, Left = 19, Right = 4, PgUp = 18, PgDn = 3, Home = 1, End = 6;
constexpr int Ins = 22, Del = 7, ShiftTab = 271, F1 = 28, F11 = -40, F12 = -41;
constexpr int CtrlHome = 29, CtrlEnd = 23, CtrlPgUp = 31, CtrlPgDn = 30, CtrlLeft = 26, CtrlRight = 2;
constexpr int CtrlIns = 402, AltHome = 407, AltIns = 418, AltP = 281;
// F2..F10 are -1..-9.
constexpr int fn(int n) { return n == 1 ? F1 : n == 11 ? F11 : n == 12 ? F12 : 1 - n; }
}  // namespace classic

// The function-key tables: classic codes and GUI codes of F1..F12, in that order.
const int* classicFnTable();  // 12 entries
const int* guiFnTable();      // 12 entries
// Converts between the two codings; a key without a counterpart comes back unchanged.
int classicToGui(int classicCode);
int guiToClassic(int guiCode);
}  // namespace key

// Shift, Ctrl and Alt as last seen on keyboard input (or set by the test driver).
struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};
KeyState keyState();
void setKeyState(KeyState s);
// The state of a key by its virtual-key number, as the system asks for it: below 0 while the
// key is down (16 Shift, 17 Ctrl, 18 Alt), else 0.
int asyncKeyState(int virtualKey);

// Maps a Qt key press to a key code of the GUI coding; 0 for keys that give none (modifier
// keys alone). `text` is the character the press produced, if any.
int keyCodeFromQt(int qtKey, int qtModifiers, char32_t text);
// The other way, for replaying a key into a widget: Qt key, modifiers, produced text.
struct QtKey {
  int key = 0;
  int modifiers = 0;
  char32_t text = 0;
};
QtKey qtKeyFromCode(int code);

// One event: code, two parameters and the object it is addressed to (a control, or none).
struct Event {
  int code = ev::None;
  rt::Value mp1;
  rt::Value mp2;
  std::shared_ptr<Control> target;
};

// Posts an event to a task's queue (callable from any OS thread: other threads are queued to
// the GUI thread). Wakes the task when it waits for an event.
void postEvent(rt::Task& task, Event e);
// Posts to the task that owns the control, addressed to the control.
void postEvent(const std::shared_ptr<Control>& target, int code, rt::Value mp1 = {}, rt::Value mp2 = {});
// A keyboard event (1048580 with the key code) to a control, or to the task's current focus
// owner when `target` is null.
void postKey(rt::Task& task, int keyCode, const std::shared_ptr<Control>& target = nullptr);
void postKey(const std::shared_ptr<Control>& target, int keyCode);

// The key an event carries: mp1 of a keyboard event, the code of a key posted as an event of
// its own; 0 for any other event.
int keyOf(const Event& e);

// Queues work of the layer to run in `task`'s own fiber (or its main context), in order with
// its events: the task's next wait for an event runs it. Work that reads business data (a
// browse's blocks, a list box's draw block) goes this way from painting and mouse handlers,
// so waits and errors inside it behave as anywhere in that task. GUI thread only.
void postWork(rt::Task& task, std::function<void()> fn);

// Waits for the next event of the current task; timeoutMs < 0 waits without limit. Gives
// an event with code ev::None on time-out. In a fiber the wait yields to the Qt loop; in the
// main context it runs a nested loop of ours.
Event nextEvent(int timeoutMs = -1);
// The same in the form the system's loops use: waits `timeoutCs` hundredths of a second
// (0: no limit), fills mp1, mp2 and the target (NIL without one), returns the code (0 on
// time-out).
int appEvent(rt::Value& mp1, rt::Value& mp2, rt::Value& target, int timeoutCs = 0);
// Posts to the target's task, or to the current task without a target; false when the
// target's task has ended.
bool postAppEvent(int code, rt::Value mp1 = {}, rt::Value mp2 = {}, const std::shared_ptr<Control>& target = nullptr);

// The next event without taking it (ev::None when the queue is empty); never waits. Queued
// work is not counted as an event here or by pendingEvents.
Event peekEvent();
// Number of events waiting in the current task's queue.
size_t pendingEvents();
// Drops every waiting event of the current task (after letting Qt deliver what it holds).
// Queued work stays; a dropped timer tick only loses that tick.
void clearEvents();

// Set-event handlers: a block evaluated with (code, mp1, mp2, target) when the event is taken
// from the queue by nextEvent; NIL removes it. Returns the previous block.
rt::Value setEventHandler(int code, rt::Value block);

// The keyboard as the runtime's key functions see it, on the current task's queue.
// INKEY: waits up to `seconds` for a key (0: without limit; below 0: does not wait, takes a key
// only when one is next in the queue) and returns its code, 0 when none came. Other events
// taken while waiting go to their targets, so the task's windows stay alive.
int inkey(double seconds);
// The last key taken from the current task's queue, by INKEY or by any event loop; 0 before
// the first.
int lastKey();

// The last event that a thread (by number, 1 the main context) took from its queue, or the last
// mouse motion over one of its controls when that came later: motion is recorded here and never
// queued. Code ev::None before either. GUI thread only.
Event lastEventOfThread(int threadNumber);
// Records a mouse motion over a control ({x, y} within it) as its owner thread's last event.
void recordMotion(Control& c, rt::Value pos);

// Hands an event to its target's own handling (Control::handleEvent); events without a target
// go to the task's top window. The usual loop body: dispatchEvent(nextEvent()).
void dispatchEvent(const Event& e);

// The runtime's hot-key table of the current task: key code (classic coding) -> block.
// Returns the previous block (NIL when none).
rt::Value setHotKey(int classicCode, rt::Value block);
rt::Value hotKey(int classicCode);

}  // namespace vab::gui
