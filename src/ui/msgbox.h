// The message box: every message and question goes through it. It shows centred text lines and
// one push button per answer, runs its own event loop on the caller's task, and returns the
// letter of the answer: the button pressed, the letter typed, or " " when left with Esc.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Window;
}

// RMESSAGEBOX(aWin, cTitle, cText, cCaptions, cLetters, @nEscKey, xBackColor, xPosition).
// An empty aWin is the default window array {21, 2, 23, 40, NIL, .T., 5, 3}, an empty title the
// standard one ("Figyelem !" ...). A caller's window array comes back adjusted. nEscKey,
// when given, receives 27 after Esc.
std::string RMESSAGEBOX(rt::Value aWin = {}, rt::Value cTitle = {}, rt::Value cText = {},
                        rt::Value cCaptions = {}, rt::Value cLetters = {}, rt::Value* nEscKey = nullptr,
                        rt::Value xBackColor = {}, rt::Value xPosition = {});
// The same without the defaults for aWin and cTitle (aWin must be a window array).
std::string MESSAGEBOX(rt::Value aWin, rt::Value cTitle, rt::Value cText, rt::Value cCaptions = {},
                       rt::Value cLetters = {}, rt::Value* nEscKey = nullptr, rt::Value xBackColor = {},
                       rt::Value xPosition = {});
// True when boxes are centred in the main window (MSGKOZEP.TXT, or PUBLIC MSGKOZEP).
bool MSGCENTER();
// The wrong-value box of entry fields: "> buffer <" and the message, one OK button.
void GET_ERROR(const rt::Value& entryField, const rt::Value& message, const rt::Value& captions = {});

// What the box will show, worked out before it opens; the window array is adjusted in place
// (top row, width, placement). Exposed for the callers that build their own boxes and for tests.
struct MessageBoxPlan {
  std::vector<std::string> lines;     // text lines, trimmed, wrapped at 79
  std::vector<std::string> captions;  // button captions, left to right, as given
  std::string letters;                // answer letters, upper case
  bool okBox = false;                 // no letters: one OK button, answers "O"
  bool yesNo = false;                 // the letters hold "IN" or "NI"
  double height = 0;                  // box height in rows
  int textWidth = 0;                  // characters
};
MessageBoxPlan planMessageBox(rt::Array& win, const rt::Value& cText, const rt::Value& cCaptions,
                              const rt::Value& cLetters);

// A modal dialog window of the calling task sized and placed by a window array (rows and
// columns; element 7 the placement), for boxes opened without the window service.
std::shared_ptr<gui::Window> openBoxWindow(rt::Array& win, const std::string& title);

// The default window array, a new array each call.
rt::Value defaultMsgWindow();

}  // namespace vab
