// Hot keys per function thread: each function thread keeps its own list of {key, block} pairs
// (THREAD_R's aSetKey); the main thread and threads of other kinds share one list. Every change
// also goes to the runtime's key table.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// The query form (no block given): the key's block, a function thread falling back to the shared
// list. The set form: sets (NIL clears) and returns the block the key had.
rt::Value SETKEY_R(int key);
rt::Value SETKEY_R(int key, const rt::Value& block);
// Saves and clears F2..F10 but F8 (element key + 10); RESTSETK puts them back.
rt::Value SAVSETK();
void RESTSETK(const rt::Value& saved);

namespace hotkeys_detail {
// Forgets the shared list (tests).
void reset();
}  // namespace hotkeys_detail

}  // namespace vab
