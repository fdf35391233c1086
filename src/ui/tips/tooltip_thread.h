// The tooltip watcher: one object for the run that watches one GUI thread at a time (the
// producer). Ten times a second it reads the last event that thread took (or the last mouse
// motion over one of its controls); when the mouse has rested on one spot of a control for more
// than a second it shows the control's tooltip text in a small frameless window, and hides it
// when the mouse goes to another control or anything else happens there. It runs as a timer on
// the GUI thread, so the tip window never leaves that thread.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/geometry.h"
#include "platform/rt/value.h"

class QTimer;
class QWidget;

namespace vab {
namespace gui {
class Control;
}

class MagicHelp : public rt::Object {
 public:
  MagicHelp();  // init: rest time 1 s, the creating thread as producer, not paused
  ~MagicHelp() override;
  std::string className() const override { return "MagicHelp"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // atStart, then a poll every 0.1 s for the rest of the run.
  void start();
  void atStart();
  // One turn of the watching loop (the timer's work; tests call it on a fixed clock).
  void poll();
  void showTip();
  void hideTip();
  // Makes a thread (the calling one when `thread` is 0) the producer; returns the previous one.
  int setThread(int thread = 0);

  int producerID = 1;
  std::shared_ptr<gui::Control> oLastMotionXBP;
  std::shared_ptr<gui::Control> oLastTipXBP;
  std::shared_ptr<gui::Control> oBlockedXBP;
  rt::Value nLastTipTime;    // NIL until a tip has been hidden
  rt::Value aLastMotionPos;  // {x, y} or NIL
  bool lTipIsShown = false;
  double nTipSensitivity = 1;
  rt::Value nYMeret;  // line height learned from the first tip painted
  bool lNemActive = false;

  // The tip window while one is up (null otherwise), its text and its place in GUI pixels
  // (lower-left corner on the desktop, y up).
  QWidget* tipWindow() const;
  std::string tipText() const { return tipText_; }
  gui::Point tipPos() const { return tipPos_; }
  gui::Size tipSize() const { return tipSize_; }

 private:
  void displayToolTip(const std::shared_ptr<gui::Control>& control);
  void paintTheTip(const std::string& text);
  QWidget* tip_ = nullptr;
  QTimer* timer_ = nullptr;
  double restStart_ = 0;
  std::string tipText_;
  gui::Point tipPos_;
  gui::Size tipSize_;
  rt::Value cargo_;  // the thread class's cargo: kept for others, never read here
};

// The absolute place of a position within a control: the positions of the control and its
// parents added up, and the y lowered by (lines - 1) line heights (16 when empty).
rt::Value CALCABSOLUTEPOSITION(const rt::Value& pos, const gui::Control* control, int lines, const rt::Value& lineHeight);
// Non-blank lines of a text (memo lines at the default width), at least 1.
int TEXTSORDB(const std::string& text);

// A help label carrying a numeric id; the language id is shared by all labels.
class MagicHelpLabel : public rt::Object {
 public:
  explicit MagicHelpLabel(rt::Value id) : nID(std::move(id)) {}
  std::string className() const override { return "MagicHelpLabel"; }
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;
  static void setLanguage(int id);
  static int nLangID;
  rt::Value nID;
};

}  // namespace vab
