// The date printed on the cash-closing list: a small modal form with one date field.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::closing {

// PTZARDATBEKER(): today's date unless the clerk types another; Esc keeps the date the field
// holds (never empty). The caller's entry fields and active field list are put back.
rt::Value PTZARDATBEKER();

}  // namespace vab::finance::closing
