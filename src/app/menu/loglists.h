// The lists of the processing log: a browse of the whole log and a list selected by criteria,
// with the menu caption of each logged call text.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// "I" when the current log row has an end time, else "N".
std::string BEFOK();
// The menu caption of a call text, padded to the widest caption of the menu table.
std::string FELDMENUNEV(const std::string& call);
void FLDNAPLLST();
void FLDNAPLLEV();

namespace loglists_detail {
// Forgets the caption cache (tests).
void reset();
}  // namespace loglists_detail

}  // namespace vab
