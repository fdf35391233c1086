// The key help of a browse's data area: the mouse action and the keys of the browse, in the
// user's language, shown as the tool tip of every data cell.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// arrayPicker: the caller is the array picker; sortArea: the table browse's sort work area;
// specs: its column specs (asked only whether a saved layout exists).
std::string BRDATAHELP(bool arrayPicker, const rt::Value& sortArea = {}, const rt::Value& specs = {});

namespace keyhelp_detail {
// Forgets whether the saved-list table exists (tests).
void reset();
}  // namespace keyhelp_detail

}  // namespace vab::browse
