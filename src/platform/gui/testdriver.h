// The test driver: runs the GUI headless (offscreen), starts function threads, posts keys and
// events to them, finds controls by caption or kind, reads their texts and values, answers a
// message-box-like window by its letter, waits for a task to end, saves PNGs of windows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"

class QApplication;

namespace vab::gui {
class Browse;
}

namespace vab::gui::test {

// The one QApplication of the process, made on first use with the offscreen platform unless
// QT_QPA_PLATFORM is already set.
QApplication& app();

// Starts `fn` as a function thread (a fiber with its own task).
std::shared_ptr<FunctionThread> startThread(std::function<void()> fn);

// The number the next function thread object gets. Numbers only grow while a program runs, and
// the single-instance guard scans threads 1 to 10 only: a test program puts the series back
// after each test (rewindThreadNumbers), so that a test's threads are numbered as in a fresh
// program. The series goes back no further than past every number still held by a thread
// object or a background thread.
int nextThreadNumber();
void rewindThreadNumbers(int next);

// Runs the event loop until `ready` holds or the time-out passes; returns `ready`'s answer.
bool pumpUntil(const std::function<bool()>& ready, int timeoutMs = 20000);
// Runs the event loop for a while.
void pump(int ms);
// Waits until the thread's run has ended.
bool waitThreadEnd(const FunctionThread& t, int timeoutMs = 20000);
// Whether the task waits for an event (without limit, or long: not a brief drain wait) and none is queued: its loop reads,
// past any drain of pending events, so a key posted now reaches that loop.
bool readsInput(const rt::Task& task);
// Waits until the thread's task reads input (see readsInput).
bool waitReading(const FunctionThread& t, int timeoutMs = 20000);
// Waits until the task has a visible window (whose title contains `title`, when given) and
// reads input; null when that does not happen in time.
std::shared_ptr<Window> waitWindow(const FunctionThread& t, const std::string& title = {}, int timeoutMs = 20000);

// Forgets the last key of the current task (LASTKEY answers 0 again, as before the first key):
// a test that reads it starts from the state a fresh program has.
void resetLastKey();

// Keys and events, addressed as the user's input would be.
void sendKey(const std::shared_ptr<Control>& target, int keyCode);
void sendKeys(const std::shared_ptr<Control>& target, const std::string& text);
void sendKey(const FunctionThread& t, int keyCode);
// The mouse moves over a control to {x, y} within it (pixels from its lower-left corner).
void moveMouse(Control& c, Point p);

// Controls of a window (depth first, in creation order), all or of one kind.
std::vector<std::shared_ptr<Control>> controls(Control& root);
std::vector<std::shared_ptr<Control>> controls(Control& root, ControlKind kind);
// The first control whose caption, with "~" removed, equals `caption` (any kind when none).
std::shared_ptr<Control> findControl(Control& root, const std::string& caption,
                                     std::optional<ControlKind> kind = std::nullopt);
// A control's text: caption, edit buffer or selected item.
std::string textOf(Control& c);
// The texts of every control of a window that has one, in order.
std::vector<std::string> texts(Control& root);

// Answers the task's top window by letter: activates the push button whose "~" letter it is
// (case-insensitive), else types the letter. False when the task has no window.
bool answer(const FunctionThread& t, const std::string& letter);

// What of a control's caption the user does not see ("" when it shows whole): for push, radio
// and check buttons, the caption's text (without the spaces round it) in the control's font
// against the room its style leaves for the text.
std::string captionCut(Control& c);
// The same for each heading line of a browse's columns against the column's painted width.
std::string headingsCut(Browse& b);

// Saves a picture of a window or control as PNG.
bool savePng(Control& c, const std::string& path);
// VAB_GUI_PNG_DIR, or "" when unset.
std::string pngDir();

}  // namespace vab::gui::test
