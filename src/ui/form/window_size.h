// Form window sizing and tab pages: the rows a generated form needs, resizing a window with its
// full-width frames (status lines) and tab pages, widening it to its buttons or a wanted width,
// moving it by rows, the tab-strip offsets and the focus on tab activation.
#pragma once

#include <memory>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::form {

int ABLAKSOR(const rt::Value& fields, const rt::Value& placement, const rt::Value& pages);
void SETWINSIZE(gui::Window& win, gui::Size size, bool carry);
void SIZEGETWIN(const rt::Value& oldSize, const rt::Value& newSize, gui::Control& container);
void WINSIZEELL(const rt::Value& spec, gui::Window& win, const rt::Value& buttons);
void ABLAKNOVEL(gui::Window& win, double width, bool carry);
void SETABLPOS(gui::Window& win, const rt::Value& move);
void ABLAKALJSET(gui::Window& win);
// {pre offset, post offset} in percent of the strip.
std::pair<double, double> CALCOFFSET(int index, double total, double tabWidth);
void ACTIVATETAB(const rt::Value& tab, const rt::Value& pages);
void TABACTGET(gui::Control& page);

// A status line or other framed area: a static of the recessed-box type.
bool isRecessedFrame(const gui::Control& c);

}  // namespace vab::form
