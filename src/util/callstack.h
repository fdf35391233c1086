// Who called: whether a routine of a name is on the calling thread's call stack, and whether a
// routine runs in more than one function thread at once.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// names: one name (an entry matches when it begins with it, letter case counting) or an array
// of names (an entry matches when equal to one). level: where the search starts, 0 being
// VOLTPROC itself.
bool VOLTPROC(const rt::Value& names, const rt::Value& level = {});
// False, after a message, when the routine is active in two or more of the threads 1 to 10.
bool CSAK1PROC(const rt::Value& name);

}  // namespace vab
