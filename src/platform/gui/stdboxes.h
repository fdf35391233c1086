// The GUI library's own boxes: the confirmation box (yes/no and the like, answering the
// Windows result numbers) and the plain message box. Both are windows of this layer, run their
// own loop on the calling task, and are answered by the test driver like any window: a button's
// "~" letter, Enter on the focused button, Esc.
#pragma once

#include <memory>
#include <string>

namespace vab::gui {

class Window;

namespace box {
// Button sets.
constexpr int Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4;
// Results (the Windows numbering).
constexpr int IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7;
}  // namespace box

// The captions of the standard buttons ("~" marks the letter): yes, no, OK, cancel. The
// start-up sets them in the language of the run; English until then.
void setStandardButtonCaptions(std::string yes, std::string no, std::string ok, std::string cancel);

// Shows `text` (lines split at "\n", "\r\n" or ";" is not special) with the buttons of `buttons`
// and waits for the answer. `style` is kept for the callers (question, warning); the box shows
// no icon. Esc answers cancel, or no when the set has no cancel button.
int confirmBox(const std::shared_ptr<Window>& owner, const std::string& text, const std::string& title,
               int buttons = box::YesNo, int style = 0);
// One OK button; returns when it is pressed (or Esc).
void messageBox(const std::shared_ptr<Window>& owner, const std::string& text, const std::string& title = {});

}  // namespace vab::gui
