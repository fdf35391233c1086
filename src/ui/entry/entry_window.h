// Entry-window helpers: the key handler that moves the focus between the fields of an entry
// window, the event drain, the display form of numeric buffers, the decimal separator, the
// button and list box an entry field carries, the module defaults for font and parent, and the
// conversion of character-cell layouts to pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/rt/get.h"
#include "platform/rt/value.h"

namespace vab::entry {

// Key handler of entry windows: Enter, Down and Tab move to the next field that takes the focus,
// Up and Shift+Tab to the previous one, wrapping around; Esc closes the window unless a field
// shows its pick list.
void DEMOXKEYS(int key, const rt::Value& field, const rt::Value& window);
// Drops the calling thread's pending events.
void TDMTQ();
// The control that has the input focus (null when none of ours has it), to give it back later.
std::shared_ptr<gui::Control> focusControl();
rt::Value GETAGETLIST();
// The text an entry field shows for the Get's buffer: a "-" of a zero value stands only where
// the picture has one.
std::string SPECPICCONV(const rt::Get& get, std::string_view picture);
// Empty mode: the program's separator (the locale's until set); "OS": the locale's; any other
// text becomes the program's separator and the previous one is returned.
std::string TDDECSEP(const rt::Value& mode = {});
std::shared_ptr<gui::PushButton> TDPSHBTN(double row, double col, double widthCols, const rt::Value& parent,
                                          const rt::Value& caption, const rt::Value& activate,
                                          const rt::Value& group = {}, const rt::Value& tabStop = {},
                                          const rt::Value& font = {}, const rt::Value& visible = {},
                                          const rt::Value& preselect = {}, const rt::Value& heightPx = {});
std::shared_ptr<gui::ListBox> TDLISTBOX(double row, double col, const rt::Value& items, const rt::Value& markMode,
                                        const rt::Value& parent, const rt::Value& heightRows,
                                        const rt::Value& widthCols, const rt::Value& vScroll,
                                        const rt::Value& hScroll = {}, const rt::Value& tabStop = {},
                                        const rt::Value& font = {}, const rt::Value& visible = {},
                                        const rt::Value& adjustHeight = {});
// Mark mode by its first letter: "M" 2, "E" 3, anything else 1.
int listMarkMode(const rt::Value& mode);
std::string TDSETFONT(const rt::Value& font = {});
rt::Value TDSETPARENT(const rt::Value& window = {});

struct CellRect {
  double w = 0, h = 0, x = 0, y = 0;
};
CellRect CALCSTAT(double row, double col, double heightRows, double widthCols, double parentHeight,
                  std::string_view kind = {});
double TDCALCWD(double length);
double DEF_ROWSIZE();
// The fixed font for entry and edit windows; NIL when the program font has no row in the table.
rt::Value ZTDEFAULTFONT();
void GACTIVATETAB(const rt::Value& show, const rt::Value& hide);

namespace entry_window_detail {
// Back to the start-up state (tests).
void reset();
// The locale's decimal separator as the platform gives it; tests may set another.
void setLocaleSeparator(const std::string& sep);
}  // namespace entry_window_detail

// The functions above and the entry field's, registered by name (again after a test's stand-in).
void registerEntryWindowFunctions();

}  // namespace vab::entry
