// Before a criteria list opens the criteria window of a related table it asks whether
// criteria of that table are wanted too; run again from a saved query, the saved query answers.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// True when the related table's criteria window is to be opened; `use` (by reference) tells
// whether criteria of it are to be taken.
bool LEKMMG(const rt::Value& related, rt::Value* use = nullptr);
// Closes the calling thread's top window when the flag is true; always false.
bool LEKABLZAR(const rt::Value& flag);

}  // namespace vab
