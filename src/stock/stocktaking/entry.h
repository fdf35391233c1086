// Count entry: one line per form into the selected count, by hand or with a barcode reader.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::count {

// The menu entry: the clerk picks a count, then enters lines until a form is left unsaved.
void LELTAR();
// The line form on the current record of the count-lines table: mode 1 a new line, 2 the
// current one (under its record lock). nRaktar: the count's warehouse for the article picker.
// True when a line was written.
bool LELTFELV(const rt::Value& nMode, const rt::Value& nRaktar = {});

}  // namespace vab::stock::count
