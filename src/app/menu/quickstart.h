// The quick-start buttons above the main status bar (a quit button and one button per marked
// menu function or saved list), the status bar itself, and the main loop's hook that answers
// the quit event and shows a button's help while the mouse is over it.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/geometry.h"
#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Control;
class PushButton;
class Window;
}  // namespace gui

void BOOKMARKPUSHB(const rt::Value& list, const rt::Value& refresh = {});
std::shared_ptr<gui::PushButton> BUTTONGEN2(gui::Window& parent, const rt::Value& entry, double x, bool sized, int row);
gui::Size PBSIZECALC(const std::string& caption, bool bold);
double PBYSIZEMOD();
void PBSTARTER(const std::shared_ptr<gui::PushButton>& button);
// The status bar's text field.
std::shared_ptr<gui::Control> MSTATUSBAR(gui::Window& w);
// True when the main loop is to skip the event (code set to 0).
bool BOOKMARKSCAN(int& code, const std::shared_ptr<gui::Control>& target);
std::string BETUMERET(const rt::Value& keepSmallest = {});

namespace quickstart_detail {
// Forgets the bold decision and the remembered button (tests).
void reset();
}  // namespace quickstart_detail

}  // namespace vab
