// Layout shared by the browse windows: the button rows along the bottom edge of the drawing
// area, the browse above them and an optional strip of controls along the top.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::browse {

using ControlList = std::vector<std::shared_ptr<gui::Control>>;

// The character cell height of the user font (DEF_FONTHEIGHT), 16 while that is not there.
double fontHeight();
// The vertical distance between two button rows.
double PBSORNOVELY();
// 1-based index of the last push button of the child list (see the layout rules).
int UTOLSOPB(const ControlList& children);
// y of the browse's lower edge above the button rows; `topHeight` receives the top strip's
// height plus 1 (0 when there is none).
double BRKEZDY(bool oneRow, const ControlList* children = nullptr, bool search = false, double* topHeight = nullptr);
// Re-flows the buttons after the area's width changed by `widthChange`; moves and resizes
// the browse when the row count changed.
void PBRESIZE(gui::Control& area, gui::Control& browse, bool& oneRow, double widthChange, bool search = false);
// A block giving the input focus to the browse.
rt::Value ZT_SETBRFOCUS(const rt::Value& browse);

// The controls of an array value (members that are not controls are left out).
ControlList controlsOf(const rt::Value& list);
std::shared_ptr<gui::Control> controlOf(const rt::Value& v);

}  // namespace vab::browse
