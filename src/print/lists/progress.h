// The progress window of long runs, MOZIZ: a run opens it ("E"), reports its position as often
// as it likes (a number) and closes it ("U"). The window shows one or two text lines, the record
// count, a bar with a percentage, the elapsed and the estimated remaining time, a status line
// and, on request, a stop button. Each thread has its own stack of windows: a run inside a run
// gets a second window on top, and updates and the close go to the newest one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/rt/value.h"

namespace vab {

// One progress window (class "Mozi"). Members as the callers know them.
class Mozi : public rt::Object {
 public:
  std::string className() const override { return "Mozi"; }

  // Area and count: nRekDb := max(1, count), the area's record count when count is empty.
  // Init also empties aStatic; Reconfigure keeps it. Nothing happens for an empty area.
  Mozi& Init(const rt::Value& area, const rt::Value& count);
  Mozi& Reconfigure(const rt::Value& area, const rt::Value& count);
  // Empties every member but the bar; the controls go with the window.
  Mozi& Destroy();

  rt::Value nDBWork;
  double nRekDb = 1;
  double nStartTime = 0;    // whole seconds of the time of day
  double nKiirTime = 0;     // whole seconds: last refresh of the time line
  double nElozoTime = 0;    // seconds with fractions: last redraw
  double nElozoHanyad = 1;  // bar length in pixels at the last redraw
  std::shared_ptr<gui::Static> oBox;
  std::shared_ptr<gui::Static> oIdoIro;
  std::vector<std::shared_ptr<gui::Static>> aStatic;  // text lines, then the record-count line
  std::shared_ptr<gui::Static> oKivDb;
  rt::Value oElozoMozi;
  std::shared_ptr<gui::PushButton> oStopButton;
  std::shared_ptr<gui::Static> oCsik;
  std::shared_ptr<gui::Static> oTxtBG;
  std::shared_ptr<gui::Static> oTxtFG;
  double nCsikMeretX = 0;
  double nCsikMeretY = 0;
  bool lMegallit = false;
  std::shared_ptr<gui::Window> oElozoWindow;
  // The window itself (as ABLAKNYIT made it); null when none could be made.
  std::shared_ptr<gui::Window> window;
};

// MOZIZ(xCode, cText, xArea, xStop, nCount, xReuse, cDefault): "E" opens (or, with xReuse,
// resets the current window), a number updates (true when the user asked to stop), "U" closes
// unless cText is given. Anything else does nothing. Always false but for a stop.
bool MOZIZ(const rt::Value& code, const rt::Value& text = {}, const rt::Value& area = {}, const rt::Value& stop = {},
           const rt::Value& count = {}, const rt::Value& reuse = {}, const rt::Value& defaultText = {});

// The calling thread's open progress windows, oldest first.
std::vector<std::shared_ptr<Mozi>> progressWindowsOfThread();

}  // namespace vab
