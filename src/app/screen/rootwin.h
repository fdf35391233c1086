// The root window: the program's main window with the menu bar, the status bar and the
// quick-start buttons, owner of the main thread's windows; the accessors every thread uses to
// reach it, the desktop size, the caption height and the wait/arrow pointers.
#pragma once

#include <memory>
#include <optional>

#include "platform/gui/geometry.h"
#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Window;
}

// Builds the root window (may end the program through ProgramEnd when a second copy is declined).
void ROOTDIALOGGEN(const rt::Value& bitmap, const rt::Value& title, const rt::Value& fullWidth = {},
                   const rt::Value& frameState = {}, const rt::Value& icon = {});
std::shared_ptr<gui::Window> ROOTWINDOW();
// Stores `w` (also null) and returns it.
std::shared_ptr<gui::Window> ROOTWINDOW(std::shared_ptr<gui::Window> w);
gui::Point ROOTPOS();
gui::Size ROOTSIZE();
rt::Value TITLEBARY();
rt::Value TITLEBARY(const rt::Value& height);
double APPDESKTOPX();
double APPDESKTOPY();
// The calling thread's active window: its last window in a function thread, else the root.
std::shared_ptr<gui::Window> AKTWINDOW();
std::shared_ptr<gui::Window> WAITICON();
void NORMALICON(const std::shared_ptr<gui::Window>& w = nullptr);
void SETCURS(const std::shared_ptr<gui::Window>& w, int pointer);

namespace root_detail {
// Stands in for the desktop size (nullopt: the screen's).
void setDesktopSize(std::optional<gui::Size> size);
}  // namespace root_detail

}  // namespace vab
