// The modal reader under every data-entry screen: sets a form window up once (its buttons, the
// handlers, the first field's focus), then runs the thread's own event loop until the form is
// accepted (3), cancelled or closed (27), or one of the caller's exit keys ends it.
#pragma once

#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::entry {

// READMODALR(aGets, aExitKeys, xButtons, bKeyboard, aExtraButtons, xButtonY, oWin, lNoAccept,
// @nGetPos, lFitCancel).
int READMODALR(const rt::Value& gets, const rt::Value& exitKeys = {}, const rt::Value& buttons = {},
               const rt::Value& keyboard = {}, const rt::Value& extraButtons = {}, rt::Value buttonY = {},
               const rt::Value& window = {}, const rt::Value& noAccept = {}, rt::Value* getPos = nullptr,
               const rt::Value& fitCancel = {});
rt::Value PBGENR(const rt::Value& caption, int event, const rt::Value& param, const rt::Value& window,
                 const rt::Value& x, const rt::Value& buttonY, const rt::Value& fit = {}, const rt::Value& colours = {});
void BUTTONELOSZT(const rt::Value& buttons, const rt::Value& window, const rt::Value& spread);
void SIZEREADWIN(const rt::Value& oldSize, const rt::Value& newSize, gui::Control& area);
void READWINELL(gui::Window& win, const rt::Value& gets);

}  // namespace vab::entry
