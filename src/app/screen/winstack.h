// The window stack of every thread: ABLAKNYIT opens a window from a window plan (rows
// and columns of the screen grid) on top of the calling thread's stack, ABLAKZAR closes the top
// one; the owner of a new window is the thread's top window (the root window when it has none).
// A THREAD_R thread keeps its top window and window plan in its members oLastWin and aAblak;
// the main thread (and a function thread of another class) keeps them here.
#pragma once

#include <memory>

#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab {

// The program's dialog class: members aSle, aStatic, aKodKif (empty arrays) and lSetPushB.
class XbpDialogR : public gui::Window {
 public:
  static std::shared_ptr<XbpDialogR> create(const std::string& title, gui::Point pos, gui::Size size,
                                            const std::shared_ptr<gui::Window>& owner);
  std::string className() const override { return "XbpDialogR"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  void destroy() override;

  rt::Value aSle = rt::Value::array();
  rt::Value aStatic = rt::Value::array();
  rt::Value aKodKif = rt::Value::array();
  bool lSetPushB = false;

 private:
  XbpDialogR();
};

// ABLAKNYIT(aWin, xTitle, cKeyHelp, lDialog, nIcon, xMax, xBitmap, xOnTop).
std::shared_ptr<gui::Window> ABLAKNYIT(const rt::Value& spec, const rt::Value& title = {}, const rt::Value& keyHelp = {},
                                       const rt::Value& dialog = {}, const rt::Value& icon = {},
                                       const rt::Value& maxButton = {}, const rt::Value& bitmap = {},
                                       const rt::Value& onTop = {});
void ABLAKZAR();
std::shared_ptr<gui::Window> WINOWNERGET(bool& disabledOwner);
// Elements 1 to 7 of the thread's last window plan.
rt::Value GETABLAK();
std::shared_ptr<gui::Window> GETWIN();
std::shared_ptr<gui::Window> GETLASTWIN1();
rt::Value WINDEF(int rows, int cols, const rt::Value& x3 = {}, const rt::Value& x4 = {});

// The application window (the one GETWIN answers).
void setApplicationWindow(const std::shared_ptr<gui::Window>& w);
// The calling thread's top window and last window plan (NIL when none).
rt::Value lastWindowOfThread();
rt::Value lastSpecOfThread();
// Makes a window the calling thread's top window (NIL: none) without opening or closing one:
// for dialogs built outside ABLAKNYIT, so that the program's quit counts them too.
void setLastWindowOfThread(const rt::Value& win);

namespace winstack_detail {
// Forgets the main thread's stack and the application window.
void reset();
}  // namespace winstack_detail

// ---- placement and window text ----------------------------------------------------------

void ABLAKIGAZIT(const rt::Value& spec, const std::shared_ptr<gui::Window>& w);
// A pick list opened over the form that asked for it: ABLAKIGAZIT keeps it there, centred over
// that form, whenever its browse fits it again.
void keepOverOwner(const std::shared_ptr<gui::Window>& w);
void ABLAKIR0(double row, double col, const rt::Value& value, const rt::Value& centred = {});
void ABLAKCENTER(double row, const rt::Value& value);
void CENTER(int row, const std::string& text);
// True when the parent has no static text at (row, col); `found` gets the one it has.
bool NINCSSTATIC(gui::Control& parent, double row, double col, std::shared_ptr<gui::Control>* found = nullptr);

// ---- disabling and enabling the window below ----------------------------------------------

bool SETDISABLED(const rt::Value& list);
void SETENABLED(const rt::Value& list);
bool ISENABLEMETHOD(const rt::Value& obj);
bool LBROWSWINDOW(const rt::Value& v);
bool LXBPIWINDOW(const rt::Value& v);
// The children of a control as an array of objects (what a window's child list gives).
rt::Value childListValue(gui::Control& c);

}  // namespace vab
