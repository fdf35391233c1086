#include "platform/gui/events.h"

#include <QApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/gui/fiber.h"
#include "platform/gui/taskstate.h"
#include "platform/gui/window.h"

namespace vab::gui {

// ---------------------------------------------------------------- task state

namespace {
// Tasks with a GUI state by number: deliveries from other OS threads find their task here, so
// one that ended meanwhile is never touched.
std::mutex gLiveMutex;
std::unordered_map<int, rt::Task*> gLive;
}  // namespace

rt::Task* liveTask(int taskId) {
  std::lock_guard lock(gLiveMutex);
  auto it = gLive.find(taskId);
  return it == gLive.end() ? nullptr : it->second;
}

GuiTaskState::GuiTaskState(rt::Task& t) : link(std::make_shared<TaskLink>()), taskId(t.id()) {
  link->task = &t;
  std::lock_guard lock(gLiveMutex);
  gLive[taskId] = &t;
}

GuiTaskState::~GuiTaskState() {
  {
    std::lock_guard lock(gLiveMutex);
    gLive.erase(taskId);
  }
  link->task = nullptr;
  // Newest first, so owned windows go before their owners.
  auto ws = windows;
  windows.clear();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) (*it)->destroy();
}

GuiTaskState& guiState(rt::Task& t) {
  auto* st = dynamic_cast<GuiTaskState*>(t.guiSlot.get());
  if (!st) {
    t.guiSlot = std::make_unique<GuiTaskState>(t);
    st = static_cast<GuiTaskState*>(t.guiSlot.get());
  }
  return *st;
}

GuiTaskState* guiStateIf(const rt::Task& t) { return dynamic_cast<GuiTaskState*>(t.guiSlot.get()); }

// ---------------------------------------------------------------- key codes

namespace key {

namespace {
constexpr std::array<int, 12> kClassicFn = {28, -1, -2, -3, -4, -5, -6, -7, -8, -9, -40, -41};
constexpr std::array<int, 12> kGuiFn = {fn(1), fn(2), fn(3), fn(4), fn(5),  fn(6),
                                        fn(7), fn(8), fn(9), fn(10), fn(11), fn(12)};

struct Pair {
  int classic;
  int gui;
};
// Keys whose two codings differ (besides the plain function keys).
constexpr Pair kPairs[] = {
    {classic::Up, Up},
    {classic::Down, Down},
    {classic::Left, Left},
    {classic::Right, Right},
    {classic::PgUp, PgUp},
    {classic::PgDn, PgDn},
    {classic::Home, Home},
    {classic::End, End},
    {classic::Ins, Ins},
    {classic::Del, Del},
    {classic::ShiftTab, ShiftTab},
    {classic::CtrlHome, ctrl(Home)},
    {classic::CtrlEnd, ctrl(End)},
    {classic::CtrlPgUp, ctrl(PgUp)},
    {classic::CtrlPgDn, ctrl(PgDn)},
    {classic::CtrlLeft, ctrl(Left)},
    {classic::CtrlRight, ctrl(Right)},
    {classic::CtrlIns, ctrl(Ins)},
    {classic::AltHome, alt(Home)},
    {classic::AltIns, alt(Ins)},
    {classic::AltP, altLetter('P')},
};
}  // namespace

const int* classicFnTable() { return kClassicFn.data(); }
const int* guiFnTable() { return kGuiFn.data(); }

int classicToGui(int c) {
  for (int i = 0; i < 12; ++i)
    if (kClassicFn[i] == c) return kGuiFn[i];
  // Shift/Ctrl/Alt + F1..F10: -10..-19, -20..-29, -30..-39; F11/F12 with them: -42..-47.
  if (c <= -10 && c >= -39) {
    int group = (-c) / 10;  // 1 shift, 2 ctrl, 3 alt
    int n = (-c) % 10 + 1;
    int mod = group == 1 ? ShiftMod : group == 2 ? CtrlMod : AltMod;
    return fn(n) + mod;
  }
  if (c <= -42 && c >= -47) {
    int i = -42 - c;  // 0 sh F11, 1 sh F12, 2 ctrl F11, 3 ctrl F12, 4 alt F11, 5 alt F12
    int mod = i < 2 ? ShiftMod : i < 4 ? CtrlMod : AltMod;
    return fn(11 + i % 2) + mod;
  }
  for (const auto& p : kPairs)
    if (p.classic == c) return p.gui;
  return c;
}

int guiToClassic(int g) {
  for (int i = 0; i < 12; ++i)
    if (kGuiFn[i] == g) return kClassicFn[i];
  for (const auto& p : kPairs)
    if (p.gui == g) return p.classic;
  if (g >= Virtual) {
    int vk = g & 0xFFFF;
    int n = g >> 16;
    if ((n & 1) && vk >= 112 && vk <= 123) {
      int f = vk - 111;
      int mods = n >> 1;  // bit0 shift, bit1 alt, bit2 ctrl
      if (mods == 1 || mods == 2 || mods == 4) {
        if (f <= 10) {
          int group = mods == 1 ? 1 : mods == 4 ? 2 : 3;
          return -(group * 10 + f - 1);
        }
        int i = (mods == 1 ? 0 : mods == 4 ? 2 : 4) + (f - 11);
        return -42 - i;
      }
    }
  }
  return g;
}

}  // namespace key

namespace {
KeyState gKeyState;
std::mutex gKeyMutex;

struct VkMap {
  int qt;
  int vk;
};
constexpr VkMap kVirtual[] = {
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},   {Qt::Key_Up, 38},       {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},   {Qt::Key_Pause, 19},  {Qt::Key_Print, 44},
    {Qt::Key_Clear, 12},
};
// Keys whose base code is their character, with modifiers added on top.
constexpr VkMap kCharKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},    {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
};
constexpr VkMap kKeypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
    {Qt::Key_Slash, 111},
};

int modOffset(bool shift, bool alt, bool ctrl) {
  return (shift ? key::ShiftMod : 0) + (alt ? key::AltMod : 0) + (ctrl ? key::CtrlMod : 0);
}
}  // namespace

KeyState keyState() {
  std::lock_guard lock(gKeyMutex);
  return gKeyState;
}
void setKeyState(KeyState s) {
  std::lock_guard lock(gKeyMutex);
  gKeyState = s;
}

int asyncKeyState(int vk) {
  KeyState s = keyState();
  bool down = (vk == 16 && s.shift) || (vk == 17 && s.ctrl) || (vk == 18 && s.alt);
  return down ? -32768 : 0;
}

int keyCodeFromQt(int qtKey, int mods, char32_t text) {
  switch (qtKey) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock: case Qt::Key_AltGr:
    case Qt::Key_unknown:
      return 0;
    default:
      break;
  }
  bool shift = mods & Qt::ShiftModifier;
  bool ctrl = mods & Qt::ControlModifier;
  bool alt = mods & Qt::AltModifier;
  bool keypad = mods & Qt::KeypadModifier;
  if (qtKey == Qt::Key_Backtab) shift = true;

  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return key::Virtual + 112 + (qtKey - Qt::Key_F1) + modOffset(shift, alt, ctrl);
  for (const auto& m : kVirtual)
    if (m.qt == qtKey) return key::Virtual + m.vk + modOffset(shift, alt, ctrl);
  if (keypad && (alt || ctrl))
    for (const auto& m : kKeypad)
      if (m.qt == qtKey) return key::Virtual + m.vk + modOffset(shift, alt, ctrl);
  for (const auto& m : kCharKeys)
    if (m.qt == qtKey) {
      if (m.vk == 13 && ctrl && !alt && !shift) return key::CtrlEnter;
      return m.vk + modOffset(shift, alt, ctrl);
    }
  bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
  bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
  if (ctrl && !alt && letter) return qtKey - Qt::Key_A + 1;
  if ((alt || ctrl) && (letter || digit)) return key::Virtual + qtKey + modOffset(shift, alt, ctrl);
  if (text >= 32 && text != 127) return static_cast<int>(text);
  if (qtKey > 0 && qtKey < 0x110000) return qtKey + modOffset(false, alt, ctrl);
  return 0;
}

QtKey qtKeyFromCode(int code) {
  QtKey k;
  if (code < 0) code = key::classicToGui(code);
  if (code <= 0) return k;
  if (code < key::Virtual) {
    switch (code) {
      case key::Backspace: k.key = Qt::Key_Backspace; k.text = 8; return k;
      case key::Tab: k.key = Qt::Key_Tab; k.text = 9; return k;
      case key::CtrlEnter: k.key = Qt::Key_Return; k.modifiers = Qt::ControlModifier; return k;
      case key::Enter: k.key = Qt::Key_Return; k.text = 13; return k;
      case key::Esc: k.key = Qt::Key_Escape; k.text = 27; return k;
      default: break;
    }
    if (code < 32) {  // Ctrl+letter
      k.key = Qt::Key_A + code - 1;
      k.modifiers = Qt::ControlModifier;
      k.text = static_cast<char32_t>(code);
      return k;
    }
    k.text = static_cast<char32_t>(code);
    if (code >= 'a' && code <= 'z') k.key = code - 32;
    else if (code == ' ') k.key = Qt::Key_Space;
    else k.key = code < 128 ? code : static_cast<int>(QChar::toUpper(static_cast<char32_t>(code)));
    if (code >= 'A' && code <= 'Z') k.modifiers = Qt::ShiftModifier;
    return k;
  }
  int n = code >> 16;
  int base = code & 0xFFFF;
  bool virt = n & 1;
  int mbits = virt ? (n - 1) >> 1 : n >> 1;  // bit0 shift, bit1 alt, bit2 ctrl
  int mods = 0;
  if (mbits & 1) mods |= Qt::ShiftModifier;
  if (mbits & 2) mods |= Qt::AltModifier;
  if (mbits & 4) mods |= Qt::ControlModifier;
  k.modifiers = mods;
  if (!virt) {  // a character key with modifiers (Shift+Tab, Alt+Backspace, Shift+Space...)
    // A printable key with Shift alone still types its character.
    if (base >= 32 && base != 127 && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
      k.text = static_cast<char32_t>(base);
    for (const auto& m : kCharKeys)
      if (m.vk == base) {
        k.key = (base == 9 && (mods & Qt::ShiftModifier)) ? Qt::Key_Backtab : m.qt;
        return k;
      }
    k.key = base;
    return k;
  }
  if (base >= 112 && base <= 135) {
    k.key = Qt::Key_F1 + base - 112;
    return k;
  }
  for (const auto& m : kVirtual)
    if (m.vk == base) {
      k.key = m.qt;
      return k;
    }
  for (const auto& m : kKeypad)
    if (m.vk == base) {
      k.key = m.qt;
      k.modifiers |= Qt::KeypadModifier;
      return k;
    }
  if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) {
    k.key = base;
    return k;
  }
  k.key = base;
  return k;
}

// ---------------------------------------------------------------- queue

void postEvent(rt::Task& task, Event e) {
  if (!onGuiThread()) {
    // Looked up again on arrival: a task that ended meanwhile gets nothing.
    int id = task.id();
    postToGui([id, e = std::move(e)]() mutable {
      if (rt::Task* t = liveTask(id)) postEvent(*t, std::move(e));
    });
    return;
  }
  guiState(task).queue.push_back(QueueEntry{std::move(e), {}});
  wakeTask(task);
}

void postEvent(const std::shared_ptr<Control>& target, int code, rt::Value mp1, rt::Value mp2) {
  if (!target) return;
  rt::Task* t = target->ownerTask();
  if (!t) return;
  postEvent(*t, Event{code, std::move(mp1), std::move(mp2), target});
}

void postKey(rt::Task& task, int keyCode, const std::shared_ptr<Control>& target) {
  std::shared_ptr<Control> to = target;
  const std::shared_ptr<Window> top = target ? nullptr : Window::topWindowOf(task);
  if (!to) {
    // The focus counts only inside the task's top window: just after a window opens, the focus
    // may still lie in the one below until activation catches up, and a key sent there would
    // never reach the window that reads.
    if (QWidget* fw = QApplication::focusWidget()) {
      Control* c = Control::fromWidget(fw);
      if (c && c->ownerTask() == &task && (!top || c->window() == top.get())) to = c->self();
    }
  }
  if (!to) to = top;
  postEvent(task, Event{ev::Keyboard, keyCode, {}, to});
}

void postKey(const std::shared_ptr<Control>& target, int keyCode) {
  if (!target) return;
  if (rt::Task* t = target->ownerTask()) postKey(*t, keyCode, target);
}

int keyOf(const Event& e) {
  if (e.code == ev::Keyboard) return static_cast<int>(e.mp1.numberOr(0));
  return e.code > ev::None && e.code < ev::Base ? e.code : 0;
}

void postWork(rt::Task& task, std::function<void()> fn) {
  guiState(task).queue.push_back(QueueEntry{Event{}, std::move(fn)});
  wakeTask(task);
}

namespace {
// Last events by thread number (GUI thread only), read by the tooltip watcher. The control is
// held weakly: a record keeps no window alive. Never destroyed, so the end of the process does
// not release controls after the application has gone.
struct LastEvent {
  int code = ev::None;
  rt::Value mp1, mp2;
  std::weak_ptr<Control> target;
};
std::map<int, LastEvent>& lastEvents() {
  static auto* m = new std::map<int, LastEvent>;
  return *m;
}
}  // namespace

Event lastEventOfThread(int threadNumber) {
  auto& m = lastEvents();
  auto it = m.find(threadNumber);
  if (it == m.end()) return {};
  return Event{it->second.code, it->second.mp1, it->second.mp2, it->second.target.lock()};
}

void recordMotion(Control& c, rt::Value pos) {
  rt::Task* task = c.ownerTask();
  if (!task) return;
  lastEvents()[threadNumberOfTask(task)] = LastEvent{ev::Motion, std::move(pos), {}, c.weak_from_this()};
}

namespace {
constexpr int kReadingWaitMs = 50;
}

Event nextEvent(int timeoutMs) {
  rt::Task& task = rt::currentTask();
  guiState(task);
  QElapsedTimer clock;
  clock.start();
  Event e;
  for (;;) {
    int left = timeoutMs < 0 ? -1 : std::max<int>(0, timeoutMs - static_cast<int>(clock.elapsed()));
    // A loop reading input waits long or without limit; a drain of pending events waits briefly.
    guiState(task).readingInput = timeoutMs < 0 || timeoutMs >= kReadingWaitMs;
    bool got = waitUntil(
        [&task] {
          auto* st = guiStateIf(task);
          return st && !st->queue.empty();
        },
        left);
    if (auto* st = guiStateIf(task)) st->readingInput = false;
    if (!got) return {};
    GuiTaskState& st = guiState(task);
    QueueEntry q = std::move(st.queue.front());
    st.queue.pop_front();
    if (!q.work) {
      e = std::move(q.event);
      break;
    }
    q.work();
  }
  if (e.code == ev::Timer && !e.target) timerTickLeftQueue(static_cast<int>(e.mp1.numberOr(0)));
  GuiTaskState& st = guiState(task);
  if (int k = keyOf(e)) st.lastKey = k;
  lastEvents()[threadNumber()] = LastEvent{e.code, e.mp1, e.mp2, e.target};
  // Set-event handlers: by event code, and for keys also by the key code.
  rt::Value h;
  if (auto it = st.handlers.find(e.code); it != st.handlers.end()) h = it->second;
  if (h.isNil() && e.code == ev::Keyboard && e.mp1.isNumeric())
    if (auto it = st.handlers.find(static_cast<int>(e.mp1.asInt())); it != st.handlers.end()) h = it->second;
  if (h.isBlock()) {
    std::vector<rt::Value> args{e.code, e.mp1, e.mp2, e.target ? rt::Value(rt::ObjectPtr(e.target)) : rt::Value()};
    rt::evalBlock(h, args);
  }
  return e;
}

int appEvent(rt::Value& mp1, rt::Value& mp2, rt::Value& target, int timeoutCs) {
  Event e = nextEvent(timeoutCs > 0 ? timeoutCs * 10 : -1);
  mp1 = e.mp1;
  mp2 = e.mp2;
  target = e.target ? rt::Value(rt::ObjectPtr(e.target)) : rt::Value();
  return e.code;
}

bool postAppEvent(int code, rt::Value mp1, rt::Value mp2, const std::shared_ptr<Control>& target) {
  rt::Task* t = target ? target->ownerTask() : &rt::currentTask();
  if (!t) return false;
  postEvent(*t, Event{code, std::move(mp1), std::move(mp2), target});
  return true;
}

Event peekEvent() {
  auto* st = guiStateIf(rt::currentTask());
  if (!st) return {};
  for (const QueueEntry& q : st->queue)
    if (!q.work) return q.event;
  return {};
}

size_t pendingEvents() {
  auto* st = guiStateIf(rt::currentTask());
  if (!st) return 0;
  return static_cast<size_t>(std::count_if(st->queue.begin(), st->queue.end(), [](const QueueEntry& q) { return !q.work; }));
}

void clearEvents() {
  if (onGuiThread()) yield();
  auto* st = guiStateIf(rt::currentTask());
  if (!st) return;
  std::erase_if(st->queue, [](const QueueEntry& q) {
    if (q.work) return false;
    const Event& e = q.event;
    // The timer posts its next tick only once this one is taken: dropping it must say so.
    if (e.code == ev::Timer && !e.target) timerTickLeftQueue(static_cast<int>(e.mp1.numberOr(0)));
    return true;
  });
}

namespace {
// Sets (NIL: removes) the block of `key` in a table of blocks and returns the one it replaces.
rt::Value swapBlock(std::map<int, rt::Value>& table, int key, rt::Value block) {
  rt::Value prev;
  if (auto it = table.find(key); it != table.end()) prev = it->second;
  if (block.isNil()) table.erase(key);
  else table[key] = std::move(block);
  return prev;
}
}  // namespace

rt::Value setEventHandler(int code, rt::Value block) {
  return swapBlock(guiState(rt::currentTask()).handlers, code, std::move(block));
}

void dispatchEvent(const Event& e) {
  if (e.code == ev::None) return;
  if (e.code == ev::Timer && !e.target) {
    runTimerEvent(static_cast<int>(e.mp1.numberOr(0)));
    return;
  }
  std::shared_ptr<Control> to = e.target;
  if (!to) to = Window::topWindowOf(rt::currentTask());
  if (to && !to->destroyed()) to->handleEvent(e.code, e.mp1, e.mp2);
}

rt::Value setHotKey(int classicCode, rt::Value block) {
  return swapBlock(guiState(rt::currentTask()).hotKeys, classicCode, std::move(block));
}

rt::Value hotKey(int classicCode) {
  auto* st = guiStateIf(rt::currentTask());
  if (!st) return {};
  auto it = st->hotKeys.find(classicCode);
  return it == st->hotKeys.end() ? rt::Value() : it->second;
}

}  // namespace vab::gui
