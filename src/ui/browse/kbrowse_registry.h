// Where code running inside a table browse finds it: the grid and browse state of the table
// browse open in the current thread (in the thread object of a function thread, in two slots of
// this module for the main thread), and the browse state made active last.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// True when the current thread object has the browse members (a function thread of the menu
// dispatcher).
bool RTHREAD();
// The grid / browse state of the table browse open in the current thread, NIL when none.
rt::Value GETKBROWS();
rt::Value GETKBROWSDATA();

// What a browse keeps at its start and puts back at its end, so that a browse opened inside
// another browse or form of the same thread leaves the outer one as it was.
struct KBrowseSlots {
  rt::Value grid, data, last;
};
KBrowseSlots saveKBrowse();
// Registers an open browse: its grid and state (also as the state made active last).
void registerKBrowse(const rt::Value& grid, const rt::Value& data);
void restoreKBrowse(const KBrowseSlots& saved);

}  // namespace vab::browse
