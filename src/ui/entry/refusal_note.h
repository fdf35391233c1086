// Why an entry refused its value: every refusal says so, in its own message box or on the status
// line of the entry's form (the main window's when the form has none).
#pragma once

#include <memory>
#include <string>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Control;
}

// How many message boxes have been opened so far in this process: whether a check said something.
long messageBoxesShown();

namespace entry {

class TdcXget;

// The reason on the status line: `field` the entry, or the entry whose check runs now. The note
// stays while the entry is refused; the next try to leave it takes it away.
void refusalNote(TdcXget& field, const std::string& text);
void refusalNote(const std::string& text);

// What had been said before a check of `field` ran (the boxes shown, its status line's text), so
// that a refusal that said nothing still says a short sentence (sayIfSilent).
struct RefusalWatch {
  long boxes = 0;
  std::string note;
  std::weak_ptr<gui::Control> line;
};
RefusalWatch watchRefusal(const rt::Value& field);
void sayIfSilent(const RefusalWatch& before, const rt::Value& field);

}  // namespace entry
}  // namespace vab
