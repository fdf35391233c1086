// Entry-field and text control generators: controls placed on the text grid of a form (rows
// and columns of the character cell), with the remembered position that lets an entry field
// follow the text before it, and the small helpers of the entry fields.
#pragma once

#include <memory>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/value.h"

namespace vab::form {

// The character cell and the entry row, as the window layer gives them.
double cellWidth();
double cellHeight();
double rowSize();
double desktopWidth();

// The current thread's last framework window (NIL when none) and its drawing area.
rt::Value lastWindow();
std::shared_ptr<gui::Control> drawingAreaOf(const rt::Value& window);
std::shared_ptr<gui::Control> controlOf(const rt::Value& v);

gui::Point AXBPPOS(gui::Control& parent, double row, double col);
rt::Value SETGETROW(const rt::Value& row = {});
rt::Value SETGETCOL(const rt::Value& col = {});

// GETGEN with its 17 values (1-based, as the callers pass them).
rt::Value GETGEN(rt::Args args);
// SAYGEN with its 9 values.
rt::Value SAYGEN(rt::Args args);
rt::Value WSTATGEN(double row, double col, const std::string& text);
rt::Value STATGEN(rt::Args args);
rt::Value CHECKBOXGEN(rt::Args args);
rt::Value FIRSTGET(const rt::Value& list, const rt::Value& start = {});
void HELPHOTKEY(const rt::Value& get);
rt::Value SPECBLOCK(const rt::Value& varBlock, int len);
rt::Value GETTOOLTIP(const rt::Value& help, const std::string& type, const rt::Value& valid);
rt::Value GETPOSCALC(const rt::Value& spec);

namespace generators_detail {
// Forgets every thread's remembered row and column (tests).
void reset();
}  // namespace generators_detail

}  // namespace vab::form
