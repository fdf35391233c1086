// Element n (1-based) of an array value, NIL outside it or for a value that is no array: the
// cash voucher routines read their form array and their callers' hand-overs through it.
#pragma once

#include <cstddef>

#include "platform/rt/value.h"
#include "platform/rt/value_access.h"

namespace vab::finance::cash::detail {

using rt::at;

}  // namespace vab::finance::cash::detail
