// The code-table check of an entry field (the VALID of code fields): the typed code is looked up
// in its table (KODELL) or list (AKODELL), its description is shown beside the field, a wrong code
// is refused with the data-error box, and the pick list opens on Enter in an empty field or when
// the same wrong code is confirmed again.
#pragma once

#include "platform/rt/value.h"

namespace vab::entry {

bool KODELL(rt::Args args);
bool AKODELL(rt::Args args);

namespace code_check_detail {
// Forgets every remembered outcome (tests).
void reset();
}  // namespace code_check_detail

}  // namespace vab::entry
