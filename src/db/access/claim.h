// A key typed by hand claimed for a new record: the look-up and the append in one hold of the
// table's append lock.
#pragma once

#include <functional>

#include "platform/rt/value.h"

namespace vab {

enum class Claim { Appended, Taken, Refused };

// Appends a record for a key unless `taken` finds it in the table already, the look-up, the
// append and `writeKey` (which puts the key into the new record) in one hold of the table's
// append lock, with the record committed before the lock goes: a second station saving the
// same key meanwhile finds it. Appended: the new record is current and locked. Taken: nothing
// written. Refused: the lock or the append could not be had (the layer's box was shown).
Claim appendClaimed(const rt::Value& desc, const std::function<bool()>& taken, const std::function<void()>& writeKey);

}  // namespace vab
